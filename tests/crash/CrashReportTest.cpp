// Reports written from records made by hand, in this process.
#include "crash/CrashReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "core/ProductIdentity.h"
#include "platform/Thread.h"
#include "tests/crash/ReportReader.h"

#include <psapi.h>

namespace {

// Feeds hand-made crash records to WriteCrashReport and checks the resulting text, mostly after
// ReadCrashReport has parsed it into fields. The report also takes in process-wide state, the
// product identity and the out-of-memory flag, so the fixture sets both to known values and puts
// the old ones back. The module-list functions are compared with one another and with what Windows
// says about this process. Call stacks are tested apart from the records, by walking contexts
// captured from live functions, since the hand-made records carry zero frame and stack pointers.
constexpr char kExeName[] = "kx_crash_tests.exe";

__attribute__((noinline)) void InstructionInTheProgram() { asm volatile(""); }

// One byte past the function's start, so the address lies within the program's own code and the
// report has a module to name for it.
uint32_t AddressInTheProgram() { return uint32_t(uintptr_t(&InstructionInTheProgram)) + 1; }

std::string Report(const CrashRecord& record) {
    Streng out;
    WriteCrashReport(record, out);
    return std::string(out.Data().Chars(), size_t(out.Size()));
}

// Upper case without leading zeros, the form the locale line uses: 1033 becomes "409".
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved as a whole, because tests overwrite single texts, some with null, and later tests
        // share the same object.
        saved_ = TheProductIdentity();
        savedOutOfMemory_ = OutOfMemoryOccurred();
        TheProductIdentity().productName = "Crash Test Product";
        TheProductIdentity().versionText = "4.2";
        TheProductIdentity().editionText = "Standard Edition";
        // Starts from a cleared flag, so the out-of-memory note can appear only where a test sets
        // it.
        SetOutOfMemoryOccurred(false);
    }
    void TearDown() override {
        TheProductIdentity() = saved_;
        SetOutOfMemoryOccurred(savedOutOfMemory_);
    }

    // A record whose registers are all different, with nothing to walk from.
    static CrashRecord ExceptionRecord(uint32_t code, uint32_t address) {
        CrashRecord record;
        record.code = code;
        record.address = address;
        CONTEXT& c = record.context;
        c.EFlags = 0x00010246;
        // Distinct values make a register printed under another one's label fail the comparison.
        c.Eax = 0xA0A0A0A0, c.Ebx = 0xB0B0B0B0, c.Ecx = 0xC0C0C0C0, c.Edx = 0xD0D0D0D0;
        c.Edi = 0xD1D1D1D1, c.Esi = 0x51515151, c.Eip = address, c.Ebp = 0, c.Esp = 0;
        c.SegCs = 0x23, c.SegDs = 0x2B, c.SegEs = 0x2C, c.SegFs = 0x53, c.SegGs = 0x2D, c.SegSs = 0x2E;
        return record;
    }

    ProductIdentity saved_;
    bool savedOutOfMemory_ = false;
};

TEST_F(CrashReportTest, ExceptionReportsLineByLine) {
    struct Row {
        const char* what;
        uint32_t code;
        bool inProgram;  // the exception address lies in the test program, else at 0
        uint8_t write;
        uint32_t memory;
        const char* firstLine;
        const char* access;  // empty: no read/write lines
    };
    const Row rows[] = {
        {"read of address 0", 0xC0000005, true, 0, 0, "Exception: Illegal memory access.", "read"},
        {"write to 0x10 outside every module", 0xC0000005, false, 1, 0x10, "Exception: Illegal memory access.", "write"},
        {"divide by zero", 0xC0000094, true, 0, 0, "Exception: Integer divide by zero.", ""},
        // No name: the first line has no end of its own, so no empty line follows it.
        {"a code the table lacks", 0xC0000409, true, 0, 0, "Exception: ", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Address 0 belongs to no module, so those rows expect an empty list of module names,
        // while the others expect just this program.
        CrashRecord record = ExceptionRecord(row.code, row.inProgram ? AddressInTheProgram() : 0);
        record.write = row.write;
        record.memoryAddress = row.memory;
        ReadReport report;
        ASSERT_TRUE(ReadCrashReport(Report(record), report));
        EXPECT_EQ(row.firstLine, report.firstLine);
        EXPECT_EQ("Crash Test Product 4.2 Standard Edition", report.product);
        EXPECT_EQ(row.code, report.code);
        EXPECT_EQ(record.address, report.address);
        EXPECT_EQ(row.inProgram ? std::vector<std::string>{kExeName} : std::vector<std::string>{}, report.moduleNames);
        EXPECT_EQ(row.access, report.access);
        EXPECT_EQ(row.memory, report.memory);
        // The record carries no thread id here; the report is expected to name the thread that
        // writes it.
        EXPECT_EQ(::GetCurrentThreadId(), report.threadId);
        EXPECT_EQ(GetMainThreadId(), report.mainThreadId);
        EXPECT_TRUE(report.times);
        EXPECT_FALSE(report.outOfMemory);
        // Built from the live system values, so the test holds whatever locale and code page the
        // machine uses.
        EXPECT_EQ("Locale: 0x" + Hex(::GetUserDefaultLCID()) + "  Codepage: " + std::to_string(::GetACP()),
                  report.localeLine);
        // The command line is expected without the program's name in it.
        EXPECT_EQ(std::string::npos, report.commandLine.find(kExeName));

        const CONTEXT& c = record.context;
        const std::pair<const char*, DWORD> registers[] = {
            {"Flags", c.EFlags}, {"EAX", c.Eax}, {"EBX", c.Ebx}, {"ECX", c.Ecx}, {"EDX", c.Edx}, {"EDI", c.Edi},
            {"ESI", c.Esi}, {"EIP", c.Eip}, {"EBP", c.Ebp}, {"ESP", c.Esp}, {"CS", c.SegCs}, {"DS", c.SegDs},
            {"ES", c.SegEs}, {"FS", c.SegFs}, {"GS", c.SegGs}, {"SS", c.SegSs},
        };
        for (const auto& r : registers) EXPECT_EQ(r.second, report.Register(r.first)) << r.first;
        EXPECT_FALSE(report.modules.empty());
    }
}

// The note follows the out-of-memory flag, except when a fatal error's message already says "Out
// Of Memory". The last row has that text in its message too, but an exception's report does not
// use the message, so the note still appears.
TEST_F(CrashReportTest, FatalErrorsAndTheOutOfMemoryNote) {
    struct Row {
        const char* what;
        uint32_t code;
        const char* message;
        bool outOfMemoryBefore;
        const char* firstLine;
        bool note;
    };
    const Row rows[] = {
        {"fatal error", kFatalErrorCode, "Disk on fire", false, "Fatal error: Disk on fire", false},
        {"fatal error after low memory", kFatalErrorCode, "Disk on fire", true, "Fatal error: Disk on fire", true},
        // The message says it already.
        {"out-of-memory fatal error", kFatalErrorCode, "Out Of Memory in the queue", true,
         "Fatal error: Out Of Memory in the queue", false},
        // Without a message the line stops at its label, line end included.
        {"fatal error without message", kFatalErrorCode, nullptr, true, "Fatal error: ", true},
        {"exception after low memory", 0xC0000005, "Out Of Memory", true, "Exception: Illegal memory access.", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetOutOfMemoryOccurred(row.outOfMemoryBefore);
        CrashRecord record = ExceptionRecord(row.code, AddressInTheProgram());
        record.message = row.message;
        ReadReport report;
        ASSERT_TRUE(ReadCrashReport(Report(record), report));
        EXPECT_EQ(row.firstLine, report.firstLine);
        EXPECT_EQ(row.note, report.outOfMemory);
        EXPECT_EQ(row.code == kFatalErrorCode, report.fatal);
        // A fatal error is raised by the program itself, so its report has no register section,
        // although the record here has its context filled in.
        EXPECT_EQ(row.code == kFatalErrorCode, report.registers.empty());
        EXPECT_FALSE(report.modules.empty());
    }
}

// An empty text still counts as present: name, blank, "", blank, edition gives two blanks in a
// row. A null one ends the line right where it would have stood, so a null version leaves the name
// and one blank, and the edition is not reached.
TEST_F(CrashReportTest, ProductLineStopsAtTheFirstMissingText) {
    struct Row {
        const char* name;
        const char* version;
        const char* edition;
        const char* line;
    };
    const Row rows[] = {
        {"Crash Test Product", "", "Standard Edition", "Crash Test Product  Standard Edition"},
        {"Crash Test Product", nullptr, "Standard Edition", "Crash Test Product "},
        {"Crash Test Product", "4.2", nullptr, "Crash Test Product 4.2 "},
        {nullptr, "4.2", "Standard Edition", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        TheProductIdentity().productName = row.name;
        TheProductIdentity().versionText = row.version;
        TheProductIdentity().editionText = row.edition;
        ReadReport report;
        ASSERT_TRUE(ReadCrashReport(Report(ExceptionRecord(0xC0000005, 0)), report));
        EXPECT_EQ(row.line, report.product);
    }
}

TEST_F(CrashReportTest, WritesFromThePositionAndCutsWhatFollows) {
    Streng out;
    // Far longer than a report, so old text would remain behind it if the stream were not cut.
    std::string old(300000, 'x');
    out.Write(old.data(), int(old.size()));
    ASSERT_TRUE(out.Seek(5));
    WriteCrashReport(ExceptionRecord(0xC0000005, 0), out);
    // The stream must end exactly where writing stopped.
    EXPECT_EQ(out.Size(), out.Tell());
    EXPECT_LT(out.Size(), 300000);
    std::string text(out.Data().Chars(), size_t(out.Size()));
    // The 5 old bytes before the position survive, followed by the 18 characters of "Exception:
    // Illegal", 23 in all.
    EXPECT_EQ("xxxxxException: Illegal", text.substr(0, 23));
    ReadReport report;
    EXPECT_TRUE(ReadCrashReport(text.substr(5), report));
}

// Takes the vectors by value and sorts them, so the order in which a source lists its modules does
// not matter and the caller's vectors keep theirs. Names are compared without regard to case;
// paths are not compared.
bool SameModules(std::vector<ProcessModule*> a, std::vector<ProcessModule*> b) {
    auto byBase = [](const ProcessModule* x, const ProcessModule* y) { return x->base < y->base; };
    std::sort(a.begin(), a.end(), byBase);
    std::sort(b.begin(), b.end(), byBase);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i]->base != b[i]->base || a[i]->size != b[i]->size || strcasecmp(a[i]->name.Chars(), b[i]->name.Chars()))
            return false;
    return true;
}

// Hands out the list's own pointers, not copies of the modules, so the list must outlive the
// result.
std::vector<ProcessModule*> Pointers(const PtrVector<ProcessModule>& list) {
    std::vector<ProcessModule*> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i));
    return out;
}

TEST(ModuleListTest, ToolHelpAndPsapiSeeTheSameModules) {
    PtrVector<ProcessModule> toolhelp, psapi, built;
    // The 0 and the null handles below stand for the calling process, as the search for its own
    // program and base address confirms.
    ASSERT_TRUE(ListModulesToolhelp(toolhelp, 0));
    ASSERT_TRUE(ListModulesPsapi(psapi, nullptr));
    ASSERT_TRUE(BuildModuleList(built, 0, nullptr));
    EXPECT_TRUE(SameModules(Pointers(toolhelp), Pointers(psapi)));
    EXPECT_TRUE(SameModules(Pointers(toolhelp), Pointers(built)));

    bool program = false, kernel = false;
    for (ProcessModule* m : Pointers(toolhelp)) {
        SCOPED_TRACE(m->path.Chars());
        std::string path = m->path.Chars(), name = m->name.Chars();
        // Guards the subtraction in the next check, which would wrap around if the path were no
        // longer than the name.
        ASSERT_GT(path.size(), name.size());
        EXPECT_EQ("\\" + name, path.substr(path.size() - name.size() - 1));
        EXPECT_GT(m->size, 0u);
        // A module handle is the module's load address, so it must equal the listed base.
        if (name == kExeName) program = m->base == uint32_t(uintptr_t(::GetModuleHandleW(nullptr)));
        if (strcasecmp(name.c_str(), "kernel32.dll") == 0) kernel = true;
    }
    EXPECT_TRUE(program);
    EXPECT_TRUE(kernel);
}

TEST(ModuleListTest, SortingComparesBasesAcrossTheWholeAddressSpace) {
    // Bases on both sides of 0x80000000: compared as signed numbers, 0x90000000 and 0xF0000000
    // would be negative and sort ahead of 0x00010000.
    const uint32_t bases[] = {0x90000000, 0x00400000, 0x10000000, 0xF0000000, 0x7FFF0000, 0x00010000};
    PtrVector<ProcessModule> list;
    for (uint32_t base : bases) list.AppendNew()->base = base;
    SortModulesByBase(list);
    std::vector<uint32_t> sorted;
    for (ProcessModule* m : Pointers(list)) sorted.push_back(m->base);
    EXPECT_EQ((std::vector<uint32_t>{0x00010000, 0x00400000, 0x10000000, 0x7FFF0000, 0x90000000, 0xF0000000}), sorted);
}

TEST_F(CrashReportTest, ModuleSectionIsSortedAndEndsEachModuleAtItsLastByte) {
    ReadReport report;
    ASSERT_TRUE(ReadCrashReport(Report(ExceptionRecord(0xC0000005, 0)), report));
    ASSERT_FALSE(report.modules.empty());
    bool program = false;
    for (size_t i = 0; i < report.modules.size(); ++i) {
        const ReportModule& m = report.modules[i];
        SCOPED_TRACE(m.path);
        if (i > 0) {
            // Strictly less, so a module listed twice fails as well.
            EXPECT_LT(report.modules[i - 1].first, m.first);
        }
        MODULEINFO info = {};
        ASSERT_TRUE(::GetModuleInformation(::GetCurrentProcess(), HMODULE(uintptr_t(m.first)), &info, sizeof info));
        // The last address is inclusive: a module at 0x00400000 with a size of 0x5000 ends at
        // 0x00404FFF.
        EXPECT_EQ(m.first + info.SizeOfImage - 1, m.last);
        // sizeof counts the terminating zero, which makes up for the backslash: 19 is the 18
        // characters of the name plus one. The size comparison comes first, so that substr never
        // gets a start position that has wrapped around.
        if (m.path.size() > sizeof kExeName && m.path.substr(m.path.size() - sizeof kExeName) == std::string("\\") + kExeName)
            program = true;
    }
    EXPECT_TRUE(program);
}

// The call-stack lines of a walk, each checked for its form.
std::vector<ReportFrame> Walk(CONTEXT context) {
    Streng out;
    WriteCallStack(context, out);
    std::string text(out.Data().Chars(), size_t(out.Size()));
    std::vector<ReportFrame> frames;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(std::string::npos, end);
        // Stops here because npos + 2 wraps around to 1, and the loop would start over near the
        // beginning of the text.
        if (end == std::string::npos) break;
        std::string line = text.substr(start, end - start);
        unsigned frame = 0, pc = 0;
        char blank1 = 0, blank2 = 0;
        // Reads two hex numbers of up to 8 digits, each followed by one character. %c does not
        // skip blanks, so the separators themselves can be checked, and a count of 4 shows that
        // the second one is there.
        EXPECT_EQ(4, std::sscanf(line.c_str(), "%8X%c%8X%c", &frame, &blank1, &pc, &blank2)) << line;
        EXPECT_EQ(' ', blank1);
        EXPECT_EQ(' ', blank2);
        // The fixed part takes 8 + 1 + 8 + 1 = 18 characters; a line of just that length has no
        // text after it.
        frames.push_back({frame, pc, line.size() > 18 ? line.substr(18) : ""});
        start = end + 2;
    }
    EXPECT_LE(frames.size(), 100u);
    return frames;
}

struct Captured {
    CONTEXT context;
    // The place in CaptureFromCaller where Capture returns to, which a correct walk has to pass
    // through.
    uint32_t returnAddress;
};

// Not inlined and with a frame pointer, so that this function and its caller each have a real
// frame linked through EBP for the walk to follow.
__attribute__((noinline, optimize("no-omit-frame-pointer"))) void Capture(Captured& out) {
    ::RtlCaptureContext(&out.context);
    out.returnAddress = uint32_t(uintptr_t(__builtin_return_address(0)));
    asm volatile("" ::: "memory");
}

__attribute__((noinline, optimize("no-omit-frame-pointer"))) void CaptureFromCaller(Captured& out) {
    Capture(out);
    // Work after the call keeps it from becoming a tail call, which would take this function's
    // frame off the stack before Capture runs.
    asm volatile("" ::: "memory");
}

TEST(CallStackTest, WalksFromTheContextThroughTheCallers) {
    Captured captured;
    CaptureFromCaller(captured);
    std::vector<ReportFrame> frames = Walk(captured.context);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(captured.context.Eip, frames[0].pc);
    EXPECT_EQ(0u, frames[0].text.find("KX_CRASH_TESTS.EXE")) << frames[0].text;
    bool caller = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Accepted at any depth, not just in the second line.
        if (frames[i].pc == captured.returnAddress) caller = true;
        if (i > 0) {
            // The stack grows downwards, so each caller's frame must lie at a higher address than
            // the one before it.
            EXPECT_LT(frames[i - 1].frame, frames[i].frame);
        }
    }
    EXPECT_TRUE(caller);
}

TEST(CallStackTest, AZeroInstructionPointerStartsAtTheCaller) {
    Captured captured;
    CaptureFromCaller(captured);
    // What a call through a null pointer leaves: the return address on top of the stack and
    // the caller's frame pointer still in EBP.
    uint32_t frame[2] = {captured.context.Ebp, captured.context.Eip};
    CONTEXT context = captured.context;
    context.Eip = 0;
    // EBP now points at the pair, which reads like an ordinary frame: the saved EBP at offset 0
    // and the return address at offset 4. The walk can go on from there into the real frames.
    context.Ebp = uint32_t(uintptr_t(frame));
    std::vector<ReportFrame> frames = Walk(context);
    ASSERT_FALSE(frames.empty());
    // The first line already shows the return address; no line is written for address 0.
    EXPECT_EQ(captured.context.Eip, frames[0].pc);
}

}  // namespace
