// Real crashes, each in a child process of its own (a death test), reported through the
// filter to a callback that writes the report to a file the test then reads.
#include "crash/CrashReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/OsVersion.h"
#include "tests/crash/ReportReader.h"

namespace {

std::string gReportPath;
int gAnswer = 1;
HANDLE gReported = nullptr;

void AppendToReportFile(const char* bytes, int n) {
    HANDLE file = ::CreateFileA(gReportPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes, DWORD(n), &written, nullptr);
    ::CloseHandle(file);
}

int WriteReport(CrashRecord* record) {
    Streng out;
    WriteCrashReport(*record, out);
    AppendToReportFile(out.Data().Chars(), out.Size());
    if (gReported) {
        // Keeps reporting while another thread crashes.
        ::SetEvent(gReported);
        ::Sleep(20000);
    }
    return gAnswer;
}

void WriteTo(uintptr_t address, int value) {
    volatile int* volatile target = reinterpret_cast<int*>(address);
    *target = value;
}

__attribute__((noinline)) void WriteToAddress0x10() { WriteTo(0x10, 1); }

__attribute__((noinline)) void DivideByZero() {
    volatile int zero = 0;
    volatile int result = 100 / zero;
    (void)result;
}

__attribute__((noinline, optimize("no-omit-frame-pointer"))) int Recurse(volatile int* depth) {
    volatile char pad[200];
    pad[0] = char(*depth);
    if (++*depth < 0) return 0;
    return Recurse(depth) + pad[0];
}

void OverflowTheStack() {
    volatile int depth = 0;
    Recurse(&depth);
}

// The faulting thread's report, read back from the file.
class CrashChildTest : public ::testing::Test {
protected:
    void Prepare(const char* name, int answer) {
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        gReportPath = ChildReportPath(name);
        gAnswer = answer;
        ::DeleteFileA(gReportPath.c_str());
    }
    void TearDown() override { ::DeleteFileA(gReportPath.c_str()); }

    std::string ReportText() { return ReadFileText(gReportPath); }

    bool FrameInProgram(const ReadReport& report) {
        for (const ReportFrame& f : report.frames)
            if (f.text.rfind("KX_CRASH_TESTS.EXE", 0) == 0) return true;
        return false;
    }
};

using testing::ExitedWithCode;

// The system ends a process whose filter answers 1 with the exception's code.
ExitedWithCode EndedBy(uint32_t code) { return ExitedWithCode(int(code)); }

TEST_F(CrashChildTest, AWriteToAddress0x10IsReportedWithItsAddressAndRegisters) {
    Prepare("write", 1);
    EXPECT_EXIT((SetCrashHandler(WriteReport), WriteToAddress0x10()), EndedBy(0xC0000005), "");
    ReadReport report;
    ASSERT_TRUE(ReadCrashReport(ReportText(), report)) << ReportText();
    EXPECT_EQ("Exception: Illegal memory access.", report.firstLine);
    EXPECT_EQ(0xC0000005u, report.code);
    EXPECT_EQ("write", report.access);
    EXPECT_EQ(0x10u, report.memory);
    EXPECT_EQ(std::vector<std::string>{"kx_crash_tests.exe"}, report.moduleNames);
    EXPECT_EQ(report.address, report.Register("EIP"));
    EXPECT_EQ(report.threadId, report.mainThreadId);
    ASSERT_FALSE(report.frames.empty());
    EXPECT_EQ(report.address, report.frames[0].pc);
    EXPECT_TRUE(FrameInProgram(report));
}

TEST_F(CrashChildTest, ADivisionByZeroIsReportedWithoutMemoryLines) {
    Prepare("divide", 1);
    EXPECT_EXIT((SetCrashHandler(WriteReport), DivideByZero()), EndedBy(0xC0000094), "");
    ReadReport report;
    ASSERT_TRUE(ReadCrashReport(ReportText(), report)) << ReportText();
    EXPECT_EQ("Exception: Integer divide by zero.", report.firstLine);
    EXPECT_EQ(0xC0000094u, report.code);
    EXPECT_EQ("", report.access);
    EXPECT_EQ(report.address, report.Register("EIP"));
    EXPECT_TRUE(FrameInProgram(report));
}

// The callback runs to its end on the overflowed thread, and the process then ends, even
// though the callback's answer would leave the crash to the system.
TEST_F(CrashChildTest, AStackOverflowIsReportedAndEndsTheProcess) {
    Prepare("overflow", 0);
    EXPECT_EXIT((SetCrashHandler(WriteReport), OverflowTheStack()), ExitedWithCode(int(kStackOverflowExitCode)), "");
    ReadReport report;
    ASSERT_TRUE(ReadCrashReport(ReportText(), report)) << ReportText();
    EXPECT_EQ("Exception: Stack overflow.", report.firstLine);
    EXPECT_EQ(0xC00000FDu, report.code);
    EXPECT_EQ(100u, report.frames.size());
    EXPECT_TRUE(FrameInProgram(report));
}

// A second thread that crashes while the first one reports goes to the system's own handling,
// which ends the process with that thread's code without waiting for the report in progress.
TEST_F(CrashChildTest, ASecondCrashingThreadIsLeftToTheSystem) {
    Prepare("second", 1);
    auto crashBoth = [] {
        gReported = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        SetCrashHandler(WriteReport);
        std::thread([] {
            ::WaitForSingleObject(gReported, INFINITE);
            WriteTo(0x20, 2);
        }).detach();
        DivideByZero();
    };
    DWORD start = ::GetTickCount();
    EXPECT_EXIT(crashBoth(), EndedBy(0xC0000005), "");
    EXPECT_LT(::GetTickCount() - start, 15000u);
    // One report only, the first thread's.
    ReadReport report;
    ASSERT_TRUE(ReadCrashReport(ReportText(), report)) << ReportText();
    EXPECT_EQ(0xC0000094u, report.code);
    EXPECT_EQ(report.threadId, report.mainThreadId);
}

// Wine switches a library off for one program name through its per-program settings, so the
// child is a copy of this program under a name of its own, started by hand with the scenario
// named in its environment.
TEST_F(CrashChildTest, WithoutTheDebugHelpLibraryTheCallStackIsEmpty) {
    Prepare("nodbghelp", 1);
    char scenario[16] = "";
    if (::GetEnvironmentVariableA("KX_CRASH_SCENARIO", scenario, sizeof scenario) && !strcmp(scenario, "nodbghelp")) {
        SetCrashHandler(WriteReport);
        WriteToAddress0x10();
        return;
    }
    if (!GetWineVersion()) GTEST_SKIP() << "needs Wine's per-program library settings";
    const char kCopyName[] = "kx_crash_nodbghelp.exe";
    const std::string key = std::string("Software\\Wine\\AppDefaults\\") + kCopyName + "\\DllOverrides";
    char self[MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string copy = ChildReportPath("copy").substr(0, ChildReportPath("copy").rfind('\\') + 1) + kCopyName;
    ASSERT_TRUE(::CopyFileA(self, copy.c_str(), FALSE));
    HKEY overrides;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                               &overrides, nullptr));
    ::RegSetValueExA(overrides, "dbghelp", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    ::RegCloseKey(overrides);

    std::string command = "\"" + copy + "\" --gtest_filter=CrashChildTest.WithoutTheDebugHelpLibraryTheCallStackIsEmpty";
    // The child runs the one test, whatever shard of the suite this process is.
    const char* const kShardVariables[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"};
    std::string shards[2];
    for (int i = 0; i < 2; ++i) {
        char value[32] = "";
        if (::GetEnvironmentVariableA(kShardVariables[i], value, sizeof value)) shards[i] = value;
        ::SetEnvironmentVariableA(kShardVariables[i], nullptr);
    }
    ::SetEnvironmentVariableA("KX_CRASH_SCENARIO", "nodbghelp");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    BOOL started = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
    ::SetEnvironmentVariableA("KX_CRASH_SCENARIO", nullptr);
    for (int i = 0; i < 2; ++i)
        if (!shards[i].empty()) ::SetEnvironmentVariableA(kShardVariables[i], shards[i].c_str());
    DWORD exitCode = 0;
    if (started) {
        ::WaitForSingleObject(child.hProcess, 60000);
        ::GetExitCodeProcess(child.hProcess, &exitCode);
        ::CloseHandle(child.hProcess);
        ::CloseHandle(child.hThread);
    }
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key.substr(0, key.rfind('\\')).c_str());
    ::DeleteFileA(copy.c_str());
    ASSERT_TRUE(started);
    EXPECT_EQ(0xC0000005u, exitCode);

    std::string text = ReportText();
    ReadReport report;
    ASSERT_TRUE(ReadCrashReport(text, report)) << text;
    EXPECT_FALSE(report.modules.empty());
    EXPECT_TRUE(report.frames.empty());
    EXPECT_EQ("\r\n\r\nCall Stack:\r\n", text.substr(text.size() - 17));
}

}  // namespace
