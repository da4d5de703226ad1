/*
 * Composes the crash report section by section into one stream, from a crash record and from facts
 * queried about the process and system at that moment. A record carrying the fatal-error code gets
 * its message as the headline and skips the exception details and registers. The module list is
 * built once, sorted, and used both to place the faulting address and to print the modules. The
 * call stack comes last, followed by the cut of the stream. Sections share line breaks, since
 * several labels begin with the CR LF that ends the line before.
 */
#include "crash/CrashReport.h"

#include "core/CharClass.h"
#include "core/DateText.h"
#include "core/DateTime.h"
#include "core/Memory.h"
#include "core/Number.h"
#include "core/ProductIdentity.h"
#include "platform/OsVersion.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Thread.h"

namespace {

// Pairs an exception code with its sentence for the report's headline.
struct ExceptionNameRow {
    uint32_t code;
    const char* text;
};

// Searched from the top by ExceptionName, so the order of rows is free; if a code appeared twice,
// the first row would win.
const ExceptionNameRow kExceptionNames[] = {
    {0xC0000005, "Illegal memory access."},
    {0xC000008C, "Array element is out of bounds."},
    {0x80000003, "Breakpoint encountered."},
    {0x80000002, "Misaligned memory access."},
    {0xC000008D, "One of the operands in a floating-point operation is denormal (too small to represent)."},
    {0xC000008E, "Floating-point division by zero."},
    {0xC000008F, "Floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090, "Invalid floating point operation."},
    {0xC0000091, "The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding type."},
    {0xC0000092, "The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093, "The exponent of a floating-point operation is less than the magnitude allowed by the corresponding type."},
    {0xC000001D, "Invalid instruction executed."},
    {0xC0000006, "Failed to load page into physical memory."},
    {0xC0000094, "Integer divide by zero."},
    {0xC0000095, "Integer overflow."},
    {0xC0000026, "An exception handler returned an invalid disposition."},
    {0xC0000025, "Cannot continue after a noncontinuable exception occurred."},
    {0xC0000096, "Attempt to execute a privileged instruction."},
    {0x80000004, "Single step."},
    {0xC00000FD, "Stack overflow."},
    {0xC000013A, "Ctrl+C pressed."},
    {0x80000001, "Memory Allocated as PAGE_GUARD by VirtualAlloc() was accessed."},
    {0xC0000017, "Called by HeapAlloc() if you specify HEAP_GENERATE_EXCEPTIONS and there is no memory or heap corruption."},
    {0xC015000F, "The activation context being deactivated is not the most recently activated one."},
    {0xE06D7363, "Visual C++ structured exception handling."},
    {0x8007000E, "Out of memory."},
};

// The label may start with CR LF to close a line left open. "\r\nAddress: " does so for the
// exception code, which is written without a line end.
void WriteHexLine(OutputStream& out, const char* label, uint32_t value) {
    out.WriteCStr(label);
    out.WriteHex32(value);
    out.WriteCStr("\r\n");
}

// The first figure is elapsed time since the process was created, the other two are processor time
// spent in kernel and user mode. When the query fails the line is left out.
void WriteProcessTimes(OutputStream& out) {
    ProcessTimes times;
    if (!QueryProcessTimes(nullptr, times)) return;
    String running = DurationText(times.creation.SecondsSinceUtc(), 0);
    String kernel = TimeSpanText(times.kernelMs);
    String user = TimeSpanText(times.userMs);
    out.WriteConcat("Process/kernel/user time: ", running.Chars(), " / ", kernel.Chars(), " / ",
                    user.Chars(), "\r\n", nullptr);
}

// Each label opens its own line, so the last register is left without a line end. The next section
// has to start with CR LF, as both the module and the call stack headings do.
void WriteRegisters(OutputStream& out, const CONTEXT& c) {
    struct Register {
        const char* label;
        DWORD value;
    };
    const Register registers[] = {
        {"\r\nCPU Registers:\r\nFlags: ", c.EFlags},
        {"\r\n  EAX: ", c.Eax}, {"\r\n  EBX: ", c.Ebx}, {"\r\n  ECX: ", c.Ecx},
        {"\r\n  EDX: ", c.Edx}, {"\r\n  EDI: ", c.Edi}, {"\r\n  ESI: ", c.Esi},
        {"\r\n  EIP: ", c.Eip}, {"\r\n  EBP: ", c.Ebp}, {"\r\n  ESP: ", c.Esp},
        {"\r\n   CS: ", c.SegCs}, {"\r\n   DS: ", c.SegDs}, {"\r\n   ES: ", c.SegEs},
        {"\r\n   FS: ", c.SegFs}, {"\r\n   GS: ", c.SegGs}, {"\r\n   SS: ", c.SegSs},
    };
    for (const Register& r : registers) {
        out.WriteCStr(r.label);
        out.WriteHex32(r.value);
    }
}

}  // namespace

const char* ExceptionName(uint32_t code) {
    for (const ExceptionNameRow& row : kExceptionNames)
        if (row.code == code) return row.text;
    return nullptr;
}

void WriteCrashReport(const CrashRecord& record, Streng& out) {
    const bool fatal = record.code == kFatalErrorCode;
    PtrVector<ProcessModule> modules;
    // Id 0 and a null handle stand for this process.
    BuildModuleList(modules, 0, nullptr);
    SortModulesByBase(modules);

    if (fatal)
        out.WriteConcat("Fatal error: ", record.message, "\r\n", nullptr);
    else
        out.WriteConcat("Exception: ", ExceptionName(record.code), "\r\n", nullptr);

    const ProductIdentity& product = TheProductIdentity();
    out.WriteConcat("\r\nProduct: ", product.productName, " ", product.versionText, " ",
                    product.editionText, nullptr);
    out.WriteCStr("\r\n");

    // The code of a fatal record is only a marker and no exception address belongs to it, so this
    // block is for real exceptions.
    if (!fatal) {
        out.WriteCStr("Exception code: ");
        out.WriteHex32(record.code);
        WriteHexLine(out, "\r\nAddress: ", record.address);
        for (int i = 0; i < modules.Count(); ++i) {
            const ProcessModule& module = *modules.At(i);
            // No line appears when the address lies in no module, for instance after a jump to a
            // wild address. The test is one unsigned subtraction: with base 0x400000, address
            // 0x3FFFFF wraps to 0xFFFFFFFF and falls outside any smaller size.
            if (module.Holds(record.address)) out.WriteConcat("Module: ", module.name.Chars(), "\r\n", nullptr);
        }
        // The filter fills the write flag and memory address for this code alone; for others they
        // are zero and would read as a fact.
        if (record.code == 0xC0000005u) {
            out.WriteConcat("Read/write: ", record.write ? "write" : "read", nullptr);
            WriteHexLine(out, "\r\nMemory address: ", record.memoryAddress);
        }
    }

    // The record holds no thread id, so the report has to be written on the faulting thread. Equal
    // numbers mean that the main thread crashed.
    out.Printf("Thread ID: %u  Main Thread: %u\r\n", unsigned(::GetCurrentThreadId()), unsigned(GetMainThreadId()));
    WriteProcessTimes(out);
    out.WriteConcat("OS: ", GetOsDescription(0).Chars(), "\r\n", nullptr);
    out.WriteConcat("IE: ", GetInternetExplorerVersion().Chars(), "\r\n", nullptr);
    String release;
    // Fills release as well as returning the version, so it must run before the line is composed.
    // An empty version drops the line.
    String word = GetWordVersion(release);
    if (!word.IsEmpty()) out.WriteConcat("Office: ", word.Chars(), " (", release.Chars(), ")\r\n", nullptr);
    out.WriteConcat("Language: ", LocaleLanguageName().Chars(), "\r\n", nullptr);
    // Leaves the line open; the code page that follows completes it.
    out.WriteConcat("Locale: 0x", HexToString(::GetUserDefaultLCID()).Chars(), nullptr);
    out.Printf("  Codepage: %u\r\n", unsigned(::GetACP()));
    // The note is skipped when the fatal message already speaks of memory running out. The message
    // is tested for null before it is searched.
    if (OutOfMemoryOccurred() && !(fatal && record.message && StrContains(record.message, "Out Of Memory")))
        out.WriteCStr("A previous out-of-memory condition occurred.\r\n");
    String arguments = GetCommandLineArgsA();
    if (!arguments.IsEmpty()) out.WriteConcat("Command line: ", arguments.Chars(), "\r\n", nullptr);

    if (!fatal) WriteRegisters(out, record.context);

    if (modules.Count() > 0) {
        out.WriteCStr("\r\n\r\nModules:\r\n");
        for (int i = 0; i < modules.Count(); ++i) {
            const ProcessModule& module = *modules.At(i);
            out.WriteHex32(module.base);
            out.WriteCStr(" ");
            // Prints the last address inside the module, not the first one after it: base
            // 0x10000000 with size 0x5000 gives 0x10004FFF.
            out.WriteHex32(module.base + module.size - 1);
            out.WriteConcat(" ", module.path.Chars(), "\r\n", nullptr);
        }
    }

    out.WriteCStr("\r\nCall Stack:\r\n");
    // The walk changes the context it is given; the record stays as the filter filled it.
    CONTEXT walked = record.context;
    WriteCallStack(walked, out);
    // Cuts at the current position, so it has to stay after the last write.
    out.Truncate();
}
