/*
 * Walks the stack of the calling thread from a captured x86 context and writes one text line per
 * frame: frame position, code address, then module and symbol. The debug-help functions are bound
 * at run time, so if a needed one is absent the result is simply no lines. After binding, the
 * symbol handler is initialised and a frame is seeded from the context. Then each walk step, which
 * updates frame and context in place, is followed by a name lookup for the address it produced.
 */
#include "platform/Win.h"

#include <dbghelp.h>

#include <cstring>

#include "crash/CrashReport.h"
#include "platform/DynamicLibrary.h"
#include "platform/Process.h"

namespace {

using SymFromAddrFn = BOOL(WINAPI*)(HANDLE process, DWORD64 address, DWORD64* displacement, SYMBOL_INFO* symbol);
using SymInitializeFn = BOOL(WINAPI*)(HANDLE process, PCSTR searchPath, BOOL invadeProcess);
using StackWalk64Fn = BOOL(WINAPI*)(DWORD machine, HANDLE process, HANDLE thread, STACKFRAME64* frame,
                                    PVOID context, PREAD_PROCESS_MEMORY_ROUTINE64 readMemory,
                                    PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTable,
                                    PGET_MODULE_BASE_ROUTINE64 moduleBase,
                                    PTRANSLATE_ADDRESS_ROUTINE64 translateAddress);
using SymSetOptionsFn = DWORD(WINAPI*)(DWORD options);
using SymCleanupFn = BOOL(WINAPI*)(HANDLE process);

constexpr DWORD kSymbolOptions = 0x2006;  // undecorated names, deferred loads, 32-bit modules
// Bounds the walk, so a damaged stack whose frames lead back to each other still gives a report of
// finite length.
constexpr int kMaxFrames = 100;
constexpr int kMaxNameLength = 2000;

struct DebugHelp {
    SymFromAddrFn symFromAddr = nullptr;
    SymInitializeFn symInitialize = nullptr;
    StackWalk64Fn stackWalk = nullptr;
    PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTableAccess = nullptr;
    PGET_MODULE_BASE_ROUTINE64 getModuleBase = nullptr;
    SymSetOptionsFn symSetOptions = nullptr;
    SymCleanupFn symCleanup = nullptr;
};

bool Bind(DynamicLibrary& library, DebugHelp& help) {
    if (!library.Load("DBGHELP.DLL", DynamicLibrary::kFromSystemFolder)) return false;
    // The third column is 1 for the two functions that WriteCallStack tests for null before
    // calling. The rows with 0 are called untested, so moving one of them to 1 needs such a test
    // as well.
    const ProcTableRow rows[] = {
        {"SymFromAddr", reinterpret_cast<void**>(&help.symFromAddr), 0},
        {"SymInitialize", reinterpret_cast<void**>(&help.symInitialize), 0},
        {"StackWalk64", reinterpret_cast<void**>(&help.stackWalk), 0},
        {"SymFunctionTableAccess64", reinterpret_cast<void**>(&help.functionTableAccess), 0},
        {"SymGetModuleBase64", reinterpret_cast<void**>(&help.getModuleBase), 0},
        {"SymSetOptions", reinterpret_cast<void**>(&help.symSetOptions), 1},
        {"SymCleanup", reinterpret_cast<void**>(&help.symCleanup), 1},
        {nullptr, nullptr, 0},
    };
    return library.GetProcs(rows);
}

// The module name in upper case and, when the debug-help library knows one, the symbol.
void FrameText(const DebugHelp& help, HANDLE process, const PtrVector<ProcessModule>& modules,
               uint32_t pc, String& text) {
    // The caller passes the same String for each frame. Without this, an address outside the
    // listed modules would keep the previous frame's text.
    text.Clear();
    for (int i = 0; i < modules.Count(); ++i) {
        if (modules.At(i)->Holds(pc)) {
            text = modules.At(i)->name;
            text.MakeUpper();
            break;
        }
    }
    // SYMBOL_INFO ends in a one-character Name array and the library writes the name on past it,
    // so the extra bytes must directly follow the structure. The alignment suits its 64-bit
    // fields.
    alignas(8) char buffer[sizeof(SYMBOL_INFO) + kMaxNameLength];
    SYMBOL_INFO* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
    std::memset(symbol, 0, sizeof(SYMBOL_INFO));
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = kMaxNameLength;
    DWORD64 displacement = 0;
    // An address without a symbol is no failure of the frame: the line keeps the module name
    // alone.
    if (!help.symFromAddr(process, pc, &displacement, symbol)) return;
    // NameLen can exceed what was stored, so it is capped by the buffer: 2500 gives 2000, while 40
    // stays 40.
    int length = int(symbol->NameLen < ULONG(kMaxNameLength) ? symbol->NameLen : kMaxNameLength);
    if (length <= 0 || !IsReadableMemory(symbol->Name, length)) return;
    int n = 0;
    while (n < length && symbol->Name[n]) ++n;
    text.AppendChar(' ');
    text.AppendBytes(symbol->Name, n);
}

}  // namespace

void WriteCallStack(CONTEXT& context, OutputStream& out) {
    DynamicLibrary library;
    DebugHelp help;
    if (!Bind(library, help)) return;
    HANDLE process = ::GetCurrentProcess();
    // Has to precede symInitialize, which loads the process's modules at once (its TRUE argument)
    // and follows the options in force then.
    if (help.symSetOptions) help.symSetOptions(kSymbolOptions);
    help.symInitialize(process, nullptr, TRUE);

    // A call through a null pointer leaves nothing to walk from: start at the caller.
    const DWORD* framePointer = reinterpret_cast<const DWORD*>(uintptr_t(context.Ebp));
    // A frame holds the saved frame pointer at index 0 and the return address at index 1, hence 8
    // bytes. Ebp may hold anything after a crash, so it is probed before it is read.
    if (context.Eip == 0 && IsReadableMemory(framePointer, 8)) {
        context.Eip = framePointer[1];
        context.Ebp = framePointer[0];
    }

    STACKFRAME64 frame;
    // Zeroing matters because the walk keeps state of its own in the structure between calls; only
    // the three starting addresses are set by hand.
    std::memset(&frame, 0, sizeof frame);
    frame.AddrPC.Offset = context.Eip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context.Esp;
    frame.AddrStack.Mode = AddrModeFlat;

    PtrVector<ProcessModule> modules;
    BuildModuleList(modules, 0, nullptr);
    String text;
    for (int i = 0; i < kMaxFrames; ++i) {
        // The context must belong to the thread running this code, since that thread's handle is
        // passed. The null arguments select the library's default memory reading and no address
        // translation.
        if (!help.stackWalk(IMAGE_FILE_MACHINE_I386, process, ::GetCurrentThread(), &frame, &context, nullptr,
                            help.functionTableAccess, help.getModuleBase, nullptr))
            break;
        uint32_t pc = uint32_t(frame.AddrPC.Offset);
        uint32_t framePosition = uint32_t(frame.AddrFrame.Offset);
        // A zero code address or frame position marks the end of the chain, even when the walk
        // itself reports success.
        if (pc == 0 || framePosition == 0) break;
        FrameText(help, process, modules, pc, text);
        out.WriteHex32(framePosition);
        out.WriteCStr(" ");
        out.WriteHex32(pc);
        out.WriteCStr(" ");
        out.WriteString(text);
        out.WriteCStr("\r\n");
    }
    if (help.symCleanup) help.symCleanup(process);
}
