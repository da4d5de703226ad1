/*
 * Checks a Windows process library by running it for real: starting and ending programs, splitting
 * command lines, reading the environment, matching windows and writing ini values. The fixture
 * tests work in a scratch folder, where SetUp unpacks a child program from this executable's own
 * resources. That child is steered by arguments such as "exit:3", "sleep:200" or "cwd:path", and
 * its behaviour comes back as an exit code or a report file. The tests outside the fixture mostly
 * feed tables of inputs to text helpers. Several tests change state shared by the whole process,
 * such as the current folder, COMSPEC or the reported system version, so the order of setting and
 * restoring matters.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Gui.h"
#include "platform/LastError.h"
#include "platform/OsVersion.h"
#include "tests/platform/BoxWatcher.h"

namespace {
// Returns the start of a UTF-16 file, at most 1023 characters: 2046 bytes are asked for, and the
// byte count is halved to get wchar_t units. A file that cannot be opened gives a visible marker,
// so a comparison fails with a telling text.
std::wstring Read(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"<missing>";
    wchar_t buffer[1024];
    DWORD got = 0;
    ::ReadFile(file, buffer, sizeof buffer - 2, &got, nullptr);
    ::CloseHandle(file);
    return std::wstring(buffer, got / 2);
}

// Copies resource 1 of the running executable to a file, replacing one that exists. LockResource
// yields a pointer into the loaded module, so nothing has to be freed. Comparing the written count
// with the size turns a short write into a failure.
bool WriteResource(const std::wstring& path) {
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return false;
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* bytes = ::LockResource(loaded);
    DWORD size = ::SizeofResource(nullptr, found);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(file, bytes, size, &written, nullptr) && written == size;
    ::CloseHandle(file);
    return ok;
}

// Empties the folder depth first, because RemoveDirectoryW refuses a folder that still has
// entries. Failures are ignored, so it also copes with a folder that does not exist.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Without this skip the recursion would re-enter the same folder or climb into its
            // parent. In a do-while loop, continue still evaluates the condition, so the search
            // moves on to the next entry.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
            else ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(search, &data));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// A scratch folder under C:\ with a space in its name, holding the child program in a
// sub folder ("child dir") and a separate working folder.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root_ = L"C:\\kx process " + std::to_wstring(::GetCurrentProcessId());
        childFolder_ = root_ + L"\\child dir";
        work_ = root_ + L"\\work";
        // CreateDirectoryW makes one level at a time, so the root comes first. It also fails when
        // the folder already exists, so leftovers under the same name stop the test here.
        ASSERT_TRUE(::CreateDirectoryW(root_.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(childFolder_.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(work_.c_str(), nullptr));
        child_ = childFolder_ + L"\\kx_test_child.exe";
        ASSERT_TRUE(WriteResource(child_)) << "the child program travels as resource 1";
        wchar_t current[MAX_PATH];
        ::GetCurrentDirectoryW(MAX_PATH, current);
        // Kept for TearDown, since some tests move the current folder into the scratch tree.
        savedFolder_ = current;
    }
    // The old current folder has to come back before the removal: Windows will not remove a folder
    // that a running process has as its current one.
    void TearDown() override {
        ::SetCurrentDirectoryW(savedFolder_.c_str());
        RemoveTree(root_);
    }
    // Builds a command line for the child. The path contains spaces, so without the quotes the
    // program name could be taken to end at "C:\kx".
    std::wstring Child(const std::wstring& args) const { return L"\"" + child_ + L"\" " + args; }

    std::wstring root_, childFolder_, work_, child_, savedFolder_;
};

// Waits up to ten seconds for a child that RunProcess left running. Windows does not delete the
// file of a running program, so the scratch folder could not be removed before the child ends. A
// process that can no longer be opened is not waited for.
void WaitForProcess(DWORD pid) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return;
    ::WaitForSingleObject(process, 10000);
    ::CloseHandle(process);
}
}  // namespace

TEST_F(ProcessTest, RunAnswersExitCodesAndSentinels) {
    struct Row {
        const char* why;
        std::wstring command;
        int flags;
        // Either the child's exit code or one of the sentinels. Exit codes are unsigned here, so
        // -5 is expected as 0xFFFFFFFB.
        uint32_t result;
        DWORD error;     // checked when not started
        bool startsPid;  // a process id comes back
    } rows[] = {
        {"waited for: its exit code", Child(L"exit:3"), kRunWait, 3, 0, true},
        {"a negative exit code, hidden", Child(L"exit:-5"), kRunWait | kRunHidden, uint32_t(-5), 0, true},
        {"not waited for: started, no code", Child(L"exit:3"), 0, kRunNoExitCode, 0, true},
        {"waiting while pumping", Child(L"sleep:200 exit:4"), kRunWait | kRunPumpMessages, 4, 0, true},
        {"minimised, idle, new console", Child(L"exit:6"), kRunWait | kRunMinimised | kRunIdlePriority | kRunNewConsole,
         6, 0, true},
        {"maximised, high priority, inheriting", Child(L"exit:8"),
         kRunWait | kRunMaximised | kRunHighPriority | kRunInheritHandles, 8, 0, true},
        {"a program that is not there", L"\"" + root_ + L"\\missing.exe\" x", kRunWait, kRunNotStarted,
         ERROR_FILE_NOT_FOUND, false},
        {"an empty command", L"", kRunWait, kRunNotStarted, ERROR_INVALID_PARAMETER, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Starts out nonzero so that a failed start has to clear it: the rows with startsPid false
        // expect exactly 0 afterwards.
        DWORD pid = 12345;
        uint32_t result = RunProcess(row.command.c_str(), row.flags, nullptr, &pid);
        EXPECT_EQ(row.result, result);
        EXPECT_EQ(row.startsPid, pid != 0);
        if (result == kRunNotStarted) {
            EXPECT_EQ(row.error, ::GetLastError());
        }
        // The child of the row without kRunWait may still be running; let it end before the
        // fixture deletes its file.
        if (!(row.flags & kRunWait)) WaitForProcess(pid);
    }
    // A null command is refused like an empty one, and the process id pointer may be null.
    EXPECT_EQ(kRunNotStarted, RunProcess(nullptr, 0, nullptr, nullptr));
}

TEST_F(ProcessTest, NotWaitingReturnsAtOnceAndTheProcessCanBeEnded) {
    DWORD pid = 0;
    DWORD start = ::GetTickCount();
    ASSERT_EQ(kRunNoExitCode, RunProcess(Child(L"sleep:20000").c_str(), 0, nullptr, &pid));
    // The child is told to sleep for 20000, so returning within 5000 ms shows that nobody waited
    // for it, with slack for a slow start. Unsigned subtraction stays right even if the tick
    // counter wraps in between.
    EXPECT_LT(::GetTickCount() - start, 5000u);
    // One access right for each later step: terminating, waiting for the end and reading the exit
    // code.
    HANDLE process = OpenProcessById(pid, false, PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION);
    ASSERT_NE(nullptr, process);
    EXPECT_TRUE(KillProcess(process, 9));
    // Termination completes asynchronously. Read before the process has ended, the exit code could
    // still be STILL_ACTIVE instead of 9.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process, 10000));
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    EXPECT_EQ(9u, code);
    ::CloseHandle(process);
}

namespace {
// Counts the WM_APP messages that reach CountingWindow. It is a global because the window
// procedure has no other link to the test, which resets it first.
int g_dispatched = 0;
LRESULT CALLBACK CountingWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) ++g_dispatched;
    return ::DefWindowProcW(w, m, wp, lp);
}
}  // namespace

// A message posted before the call sits in this thread's queue and is counted only if someone
// dispatches it. The count therefore goes from 0 to 1 during the pumped wait, and stays at 1 when
// a second message is posted before a plain wait.
TEST_F(ProcessTest, WaitingWithPumpingDispatchesTheThreadsMessages) {
    g_dispatched = 0;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingWindow;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KxPumpWhileWaiting";
    ::RegisterClassW(&wc);
    // A message-only window is never visible but still receives posted messages.
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    ::PostMessageW(window, WM_APP, 0, 0);
    EXPECT_EQ(0u, RunProcess(Child(L"sleep:300").c_str(), kRunWait | kRunPumpMessages, nullptr, nullptr));
    EXPECT_EQ(1, g_dispatched) << "pumped while the child ran";
    ::PostMessageW(window, WM_APP, 0, 0);
    EXPECT_EQ(0u, RunProcess(Child(L"sleep:100").c_str(), kRunWait, nullptr, nullptr));
    EXPECT_EQ(1, g_dispatched) << "a plain wait leaves the queue alone";
    ::DestroyWindow(window);
}

TEST_F(ProcessTest, TheWorkingFolderIsGivenOwnOrInherited) {
    // The caller's folder, the given folder and the program's folder must be three different
    // places, or a row could pass with the wrong one chosen.
    ASSERT_TRUE(::SetCurrentDirectoryW(root_.c_str()));
    const std::wstring report = root_ + L"\\cwd.txt";
    struct Row {
        const char* why;
        std::wstring command;
        const wchar_t* folder;
        int flags;
        std::wstring expected;
    } rows[] = {
        {"a given folder", Child(L"\"cwd:" + report + L"\""), work_.c_str(), 0, work_},
        {"none: the caller's", Child(L"\"cwd:" + report + L"\""), nullptr, 0, root_},
        {"own folder", Child(L"\"cwd:" + report + L"\""), nullptr, kRunInOwnFolder, childFolder_},
        {"own folder of the program, not of a path among the arguments",
         Child(L"C:\\windows\\system32 \"cwd:" + report + L"\""), nullptr, kRunInOwnFolder, childFolder_},
        {"a blank folder counts as none", Child(L"\"cwd:" + report + L"\""), L"   ", kRunInOwnFolder, childFolder_},
        {"a given folder wins over the own folder", Child(L"\"cwd:" + report + L"\""), work_.c_str(),
         kRunInOwnFolder, work_},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ::DeleteFileW(report.c_str());
        // Waiting is added to each row because the report must be complete before it is read. The
        // old report is deleted first, so a child that writes nothing shows up as "<missing>"
        // rather than as the previous row's answer.
        ASSERT_EQ(0u, RunProcess(row.command.c_str(), row.flags | kRunWait, row.folder, nullptr));
        EXPECT_EQ(row.expected, Read(report));
    }
}

TEST_F(ProcessTest, SystemProgramsByBareNameNeverComeFromTheCurrentOrProgramFolder) {
    // A planted "cmd.exe" in the current folder would run for the bare name in the system's
    // search order; the child exits with 0 where the real interpreter exits with 7.
    ASSERT_TRUE(::CopyFileW(child_.c_str(), (work_ + L"\\cmd.exe").c_str(), FALSE));
    // Makes the planted copy a candidate for the bare names that follow.
    ASSERT_TRUE(::SetCurrentDirectoryW(work_.c_str()));
    EXPECT_EQ(7u, RunProcess(L"cmd.exe /c exit 7", kRunWait, nullptr, nullptr));
    EXPECT_EQ(7u, RunProcess(L"\"cmd\" /c exit 7", kRunWait, nullptr, nullptr));
    EXPECT_EQ(0u, RunProcess((L"\"" + work_ + L"\\cmd.exe\" /c exit 7").c_str(), kRunWait, nullptr, nullptr))
        << "a program named by its path is started as named";

    String system = SystemX86Dir();
    // A name is looked up regardless of case and with or without ".exe". A name that carries a
    // path, an unknown program and an empty name give an empty result.
    struct Row {
        const wchar_t* name;
        bool found;
    } rows[] = {
        {L"cmd.exe", true},     {L"CMD", true},          {L"regsvr32.exe", true}, {L"regedit", true},
        {L"notepad.exe", true}, {L"C:\\x\\cmd.exe", false}, {L"setup.exe", false}, {L"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << static_cast<const void*>(row.name));
        String path = SystemProgramPath(row.name);
        EXPECT_EQ(row.found, !path.IsEmpty());
        if (row.found) {
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(path.CharsW())) << "a real file";
        }
    }
    EXPECT_FALSE(system.IsEmpty());
}

// The unit changes at 1000 ms, 100000 ms, one hour and one day. Seconds are rounded to a tenth, so
// 99999 ms reads "100.0 seconds", while 100000 ms is already split into 1 minute and 40 seconds.
// The larger forms cut off what is left: 3599999 ms loses its last 999 ms. Only the leading unit
// has a singular, hence "1 day, 1 hours" for 90000000 ms, which is 25 hours.
TEST(ProcessTexts, TimeSpansNameTheirUnits) {
    struct Row {
        // 64 bits wide, as the 400 day row is 34560000000 ms and does not fit in 32.
        int64_t ms;
        const char* text;
    } rows[] = {
        {-5, "-5 milliseconds"},          {0, "0 milliseconds"},
        {1, "1 millisecond"},             {999, "999 milliseconds"},
        {1000, "1.0 seconds"},            {1500, "1.5 seconds"},
        {99999, "100.0 seconds"},         {100000, "1 minute, 40 seconds"},
        {3599999, "59 minutes, 59 seconds"}, {3600000, "1 hour, 0 minutes"},
        {7260000, "2 hours, 1 minutes"},  {90000000, "1 day, 1 hours"},
        {int64_t(400) * 86400000, "400 days, 0 hours"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ms);
        EXPECT_STREQ(row.text, TimeSpanText(row.ms).Chars());
    }
}

// A tick counts as reached when now minus tick, modulo 2^32, is below half the range. For now +
// half + 60000 the difference wraps to half - 60000, so it reads as past; for now + half - 60000
// it is half + 60000, so it lies ahead.
TEST(ProcessTexts, TicksAreReachedAcrossTheWrap) {
    // Read once, while TickReached has only the tick to go by and needs the clock itself. The
    // 60000 ms margins keep the rows valid while time passes between the two readings.
    const uint32_t now = ::GetTickCount();
    const uint32_t half = 0x80000000u;
    struct Row {
        const char* why;
        uint32_t tick;
        bool reached;
    } rows[] = {
        {"now", now, true},
        {"a little in the past", now - 1000, true},
        {"a little ahead", now + 60000, false},
        {"almost half the counter in the past", now - (half - 60000), true},
        {"more than half ahead reads as past: the counter wrapped", now + half + 60000, true},
        {"less than half ahead", now + half - 60000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.reached, TickReached(row.tick));
    }
}

// Leading blanks are dropped, quoted blanks do not split, and the rest keeps its own leading
// blank. The two splitters differ in one point: SplitCommandLine removes quotes that enclose the
// whole token. Those inside a token, as in a"b c"d, and an unterminated one stay.
TEST(ProcessTexts, CommandTokensKeepQuotesAndSplit) {
    struct Row {
        const wchar_t* line;
        const wchar_t* token;
        const wchar_t* rest;
        const wchar_t* unquoted;  // SplitCommandLine's token
    } rows[] = {
        {L"\"C:\\Program Files\\a.exe\" /s -x", L"\"C:\\Program Files\\a.exe\"", L" /s -x", L"C:\\Program Files\\a.exe"},
        {L"   plain.exe arg", L"plain.exe", L" arg", L"plain.exe"},
        {L"a\"b c\"d e", L"a\"b c\"d", L" e", L"a\"b c\"d"},
        {L"\"unterminated quote", L"\"unterminated quote", L"", L"\"unterminated quote"},
        {L"\tone", L"one", L"", L"one"},
        {L"", L"", L"", L""},
        {L"\"\" x", L"\"\"", L" x", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << static_cast<const void*>(row.line));
        String line(row.line);
        // Cuts the token off the string it is given, so the next check finds the remainder in
        // line.
        EXPECT_STREQ(row.token, TakeCommandToken(line).CharsW());
        EXPECT_STREQ(row.rest, line.CharsW());
        String token, rest;
        // Gets a fresh copy of the row's text because line has been consumed above.
        SplitCommandLine(String(row.line), token, rest);
        EXPECT_STREQ(row.unquoted, token.CharsW());
        EXPECT_STREQ(row.rest, rest.CharsW());

        String narrow, narrowToken, narrowRest;
        // Narrowing by a plain cast is enough here because the table holds ASCII only.
        for (const wchar_t* c = row.line; *c; ++c) narrow.AppendChar(char(*c));
        for (const wchar_t* c = row.token; *c; ++c) narrowToken.AppendChar(char(*c));
        for (const wchar_t* c = row.rest; *c; ++c) narrowRest.AppendChar(char(*c));
        EXPECT_STREQ(narrowToken.Chars(), TakeCommandTokenA(narrow).Chars());
        EXPECT_STREQ(narrowRest.Chars(), narrow.Chars());
    }
    EXPECT_TRUE(IsSwitchToken(String(L"/silent")));
    EXPECT_TRUE(IsSwitchToken(String(L"-a")));
    // A slash further inside does not make a switch; the accepted tokens begin with "/" or "-".
    EXPECT_FALSE(IsSwitchToken(String(L"a/b")));
    EXPECT_FALSE(IsSwitchToken(String()));
}

TEST(ProcessTexts, TheProgramKnowsItsPathAndArguments) {
    String path;
    ASSERT_TRUE(GetModulePath(path));
    wchar_t expected[MAX_PATH];
    ::GetModuleFileNameW(nullptr, expected, MAX_PATH);
    EXPECT_STREQ(expected, path.CharsW());
    // Ties the test to the name of its own executable: renaming the program breaks this check and
    // the ANSI one below.
    EXPECT_STREQ(L"kx_platform_tests.exe", ProgramFileName().CharsW());
    std::wstring full = expected;
    std::wstring folder = full.substr(0, full.rfind(L'\\'));
    EXPECT_EQ(folder, std::wstring(ProgramFolder().CharsW()));
    // Holds only while the tests run from a path of plain ASCII, since other characters can take a
    // different number of units in the ANSI code page.
    EXPECT_EQ(full.size(), size_t(ProgramPathA().Length())) << "an ASCII path stays as it is";
    EXPECT_STREQ("kx_platform_tests.exe", ProgramFileNameA().Chars());
    // Clearing bit 0x20 turns an ASCII lower case letter into upper case: 'c' (0x63) becomes 'C'
    // (0x43). The drive letter is expected in upper case whatever the path uses.
    EXPECT_EQ(char(full[0] & ~0x20), ProgramDriveLetter());
    EXPECT_EQ(std::wstring(1, full[0] & ~0x20) + L":", std::wstring(ProgramDriveTextW().CharsW()));
    EXPECT_EQ(2, ProgramDriveText().Length());
    // Works out the expected arguments a second way: take the program token off the full command
    // line, then skip the blanks before what remains.
    String line(::GetCommandLineW());
    TakeCommandToken(line);
    String args = GetCommandLineArgs();
    EXPECT_TRUE(args.IsEmpty() || (args.CharsW()[0] != L' ' && args.CharsW()[0] != L'\t'));
    std::wstring rest = line.CharsW();
    size_t first = rest.find_first_not_of(L" \t");
    // Without arguments find_first_not_of gives npos, and substr would throw for that position, so
    // this case is mapped to an empty string.
    EXPECT_EQ(first == std::wstring::npos ? std::wstring() : rest.substr(first), std::wstring(args.CharsW()));
    String argsA = GetCommandLineArgsA();
    EXPECT_EQ(args.LengthW(), argsA.Length());
}

// A line goes only if "pause" is all it holds, apart from blanks, a leading "@" and letter case;
// "pause x" and "@echo pause" stay. CR, LF, CRLF and LFCR each count as one line break, so
// "a\rb\n\rc" is three lines without an empty one. Real empty lines survive, and a last line
// without an ending gets one, but empty text stays empty.
TEST(ProcessTexts, PauseLinesAreDroppedAndLinesEndWithCrLf) {
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"echo a\npause\necho b", "echo a\r\necho b\r\n"},
        {"@ PAUSE\r\n  Pause  \n@pause\r\n", ""},
        {"pause x\r\n@echo pause\r\n", "pause x\r\n@echo pause\r\n"},
        {"a\rb\n\rc\r\n", "a\r\nb\r\nc\r\n"},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        String text(row.in);
        RemovePauseLines(text);
        EXPECT_STREQ(row.out, text.Chars());
    }
}

namespace {
// Builds a version record for an NT workstation. Fields not set here are zero, so no service pack
// or build number is claimed.
OsVersionInfo NtRecord(DWORD major, DWORD minor) {
    OsVersionInfo r;
    memset(&r, 0, sizeof r);
    r.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    r.version.dwMajorVersion = major;
    r.version.dwMinorVersion = minor;
    r.version.wProductType = VER_NT_WORKSTATION;
    return r;
}
}  // namespace

TEST(ProcessTexts, BatchTextsGetTheirCodePageLine) {
    // Versions 6.1 and 5.1 are Windows 7 and XP, one on either side of the switch to UTF-8.
    OsVersionInfo seven = NtRecord(6, 1), xp = NtRecord(5, 1);
    struct Row {
        const char* why;
        const OsVersionInfo* os;
        const wchar_t* text;
        // Compared as bytes. U+00E9 becomes C3 A9 in UTF-8 but the single byte E9 in 1252, where
        // U+4E2D has no code and turns into "?".
        std::string out;
    } rows[] = {
        {"ASCII stays in 1252", &seven, L"echo a\r\n", "@chcp 1252 >nul\r\necho a\r\n"},
        {"beyond ASCII on 7: UTF-8", &seven, L"echo \x00E9\x4E2D", "@chcp 65001 >nul\r\necho \xC3\xA9\xE4\xB8\xAD"},
        {"before 7: 1252 with ? for the rest", &xp, L"echo \x00E9\x4E2D", "@chcp 1252 >nul\r\necho \xE9?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The pretended version has to be in force before the text is prepared, and lasts until
        // the end of this pass of the loop.
        ScopedOsVersion scoped(*row.os);
        String text(row.text);
        PrepareBatchCodePage(text);
        EXPECT_EQ(row.out, std::string(text.Chars(), size_t(text.Length())));
    }
}

TEST(ProcessEnvironment, VariablesReadAndExpand) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"KX_EMPTY", L""));
    ASSERT_TRUE(::SetEnvironmentVariableW(L"KX_WORD", L"value"));
    // Close to the 32767 characters Windows allows for a variable, to show that long values are
    // not cut.
    std::wstring big(30000, L'x');
    ASSERT_TRUE(::SetEnvironmentVariableW(L"KX_BIG", big.c_str()));
    String value(L"stale");
    EXPECT_FALSE(GetEnvironmentValue(L"KX_MISSING_VARIABLE", value));
    EXPECT_TRUE(GetEnvironmentValue(L"KX_WORD", value));
    EXPECT_STREQ(L"value", value.CharsW());
    // An empty variable still counts as present: the call succeeds with length 0, unlike the
    // missing one above. The stale "value" must be gone too.
    EXPECT_TRUE(GetEnvironmentValue(L"KX_EMPTY", value));
    EXPECT_EQ(0, value.LengthW());
    EXPECT_TRUE(GetEnvironmentValue(L"KX_BIG", value));
    EXPECT_EQ(30000, value.LengthW());

    // An unknown name is left in the text with its percent signs, and the call still succeeds.
    String text(L"[%KX_WORD%] %KX_MISSING_VARIABLE%");
    EXPECT_TRUE(ExpandEnvironment(text));
    EXPECT_STREQ(L"[value] %KX_MISSING_VARIABLE%", text.CharsW());
    // Would expand to 60001 characters. The refusal must leave the text as it was and set the
    // error code checked below.
    String twice(L"%KX_BIG%%KX_BIG%!");
    EXPECT_FALSE(ExpandEnvironment(twice)) << "longer than the system expands: refused, not cut short";
    EXPECT_STREQ(L"%KX_BIG%%KX_BIG%!", twice.CharsW());
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), ::GetLastError());
    ::SetEnvironmentVariableW(L"KX_BIG", nullptr);
}

TEST(ProcessEnvironment, FoldersAndTheCommandInterpreter) {
    String windows = GetWindowsFolderW();
    ASSERT_FALSE(windows.IsEmpty());
    EXPECT_EQ(windows.LengthW(), GetWindowsFolderA().Length());
    String temp = GetTempFolder();
    ASSERT_FALSE(temp.IsEmpty());
    // No trailing backslash is expected, so a caller can append one with a file name.
    EXPECT_NE(L'\\', temp.CharsW()[temp.LengthW() - 1]);
    DWORD attributes = ::GetFileAttributesW(temp.CharsW());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_STREQ(temp.CharsW(), GetTempFolder().CharsW()) << "found once";

    // The real value is saved because the test removes COMSPEC to reach the fallbacks and puts it
    // back at the end.
    wchar_t comspec[MAX_PATH] = L"";
    ::GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH);
    EXPECT_STREQ(comspec, CommandInterpreter().CharsW());
    ::SetEnvironmentVariableW(L"COMSPEC", nullptr);
    String x86 = SystemX86Dir();
    // With COMSPEC gone, an NT system falls back to cmd.exe in the x86 system folder.
    EXPECT_EQ(std::wstring(x86.CharsW()) + L"\\cmd.exe", std::wstring(CommandInterpreter().CharsW()));
    // Platform VER_PLATFORM_WIN32_WINDOWS with version 4.90 is Windows Me, where the fallback is
    // command.com in the Windows folder.
    OsVersionInfo me;
    memset(&me, 0, sizeof me);
    me.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    me.version.dwMajorVersion = 4;
    me.version.dwMinorVersion = 90;
    {
        ScopedOsVersion scoped(me);
        EXPECT_EQ(std::wstring(windows.CharsW()) + L"\\command.com", std::wstring(CommandInterpreter().CharsW()));
    }
    ::SetEnvironmentVariableW(L"COMSPEC", comspec);
}

TEST(ProcessMemory, ReadabilityAndMovableBlocks) {
    int local = 5;
    EXPECT_TRUE(IsReadableMemory(&local, sizeof local));
    EXPECT_FALSE(IsReadableMemory(nullptr, 4));
    EXPECT_FALSE(IsReadableMemory(&local, 0));
    // Address 0x10 lies in the lowest 64 KB, which Windows keeps unmapped in ordinary processes.
    EXPECT_FALSE(IsReadableMemory(reinterpret_cast<void*>(0x10), 4));

    // An empty string yields no block at all, so callers have to expect null.
    EXPECT_EQ(nullptr, StringToGlobal(String()));
    HGLOBAL block = StringToGlobal(String("abc"));
    ASSERT_NE(nullptr, block);
    // Three bytes for "abc": the block carries no terminator. A reader must take the length from
    // the block, which is why the content is compared with memcmp.
    EXPECT_EQ(3u, ::GlobalSize(block));
    const char* bytes = static_cast<const char*>(LockMovable(block));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0, memcmp(bytes, "abc", 3));
    UnlockMovable(block);
    FreeMovable(block);
    // Freeing null is allowed.
    FreeMovable(nullptr);
}

namespace {
// DefWindowProcW stores the title given at creation, which the title patterns are matched against.
LRESULT CALLBACK PlainWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }
}  // namespace

// An empty pattern leaves its side out, but two empty ones match nothing; if both are given, both
// must fit. Case counts. Without a star the whole text must be equal, so "Alpha" fails for "Alpha
// Beta". A leading star means "contains" rather than "ends with": "*Match" fits KxMatchClass.
TEST(ProcessWindows, WindowMatchesByClassAndTitle) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainWindow;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KxMatchClass";
    ::RegisterClassW(&wc);
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"Alpha Beta", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                    nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    struct Row {
        const wchar_t* classPattern;
        const char* titlePattern;
        bool matches;
    } rows[] = {
        {L"KxMatchClass", "", true},    {L"*Match", "", true},       {L"kxmatchclass", "", false},
        {L"*Other", "", false},         {L"", "Alpha Beta", true},   {L"", "*Beta", true},
        {L"", "Alpha", false},          {L"", "*beta", false},       {L"", "", false},
        {L"KxMatchClass", "*Alpha", true}, {L"KxMatchClass", "Gamma", false}, {L"*", "*", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.titlePattern);
        WindowMatch match{String(row.classPattern), String(row.titlePattern)};
        EXPECT_EQ(row.matches, match.Matches(window));
    }
    String name;
    EXPECT_TRUE(GetClassNameText(window, name));
    EXPECT_STREQ(L"KxMatchClass", name.CharsW());
    EXPECT_STREQ(L"Alpha Beta", GetWindowTextW16(window).CharsW());
    // A null window gives a failure or an empty text.
    EXPECT_FALSE(GetClassNameText(nullptr, name));
    EXPECT_EQ(0, GetWindowTextA8(nullptr).Length());
    ::DestroyWindow(window);
}

TEST_F(ProcessTest, ProcessTimesOfARunningAndAnEndedProcess) {
    ProcessTimes own;
    // A null handle stands for the calling process. Its exit time is null because it has not
    // ended.
    ASSERT_TRUE(QueryProcessTimes(nullptr, own));
    EXPECT_FALSE(own.creation.IsNull());
    EXPECT_TRUE(own.exit.IsNull()) << "still running";
    EXPECT_GE(own.kernelMs + own.userMs, 0);

    DWORD pid = 0;
    ASSERT_EQ(kRunNoExitCode, RunProcess(Child(L"exit:0").c_str(), 0, nullptr, &pid));
    HANDLE process = OpenProcessById(pid, false, SYNCHRONIZE | PROCESS_QUERY_INFORMATION);
    ASSERT_NE(nullptr, process);
    ::WaitForSingleObject(process, 10000);
    ProcessTimes ended;
    // The open handle keeps the process object alive, so its times can still be read after it has
    // ended.
    ASSERT_TRUE(QueryProcessTimes(process, ended));
    EXPECT_FALSE(ended.exit.IsNull());
    // At least 0 means that the exit is not earlier than the creation.
    EXPECT_GE(ended.exit.CompareWithTime(ended.creation), 0);
    ::CloseHandle(process);
}

TEST_F(ProcessTest, IniValuesAreWrittenAndRemoved) {
    // "|" + UTF-8 names a file beyond the ANSI code page.
    const std::wstring file = root_ + L"\\\x4E2D.ini";
    // The same path as file: E4 B8 AD is U+4E2D in UTF-8, and the rest is ASCII.
    std::string utf8 = "|C:\\kx process " + std::to_string(::GetCurrentProcessId()) + "\\\xE4\xB8\xAD.ini";
    auto read = [&](const wchar_t* key) {
        wchar_t buffer[64];
        ::GetPrivateProfileStringW(L"Section", key, L"<none>", buffer, 64, file.c_str());
        return std::wstring(buffer);
    };
    EXPECT_TRUE(WriteIniValue("Section", "Key", "caf\xE9", String(utf8.c_str())));
    EXPECT_EQ(L"caf\x00E9", read(L"Key")) << "the value from the ANSI code page";
    EXPECT_TRUE(WriteIniValue("Section", "Other", "2", String(utf8.c_str())));
    EXPECT_TRUE(WriteIniValue("Section", "Key", nullptr, String(utf8.c_str())));
    EXPECT_EQ(L"<none>", read(L"Key")) << "a null value removes the key";
    // Removing one key must leave its neighbour in the section alone.
    EXPECT_EQ(L"2", read(L"Other"));
}

TEST_F(ProcessTest, AFailedStartCanBeShownInABox) {
    const std::wstring command = L"\"" + root_ + L"\\missing.exe\" /x";
    // Has to exist before the call, since the box appears while RunProcess is still running.
    BoxWatcher box;
    EXPECT_EQ(kRunNotStarted, RunProcess(command.c_str(), kRunErrorBox, nullptr, nullptr));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), ::GetLastError()) << "the box keeps the reason";
    ASSERT_TRUE(box.Seen());
    EXPECT_EQ(L"Error", box.caption);
    // The box shows the command exactly as passed, quotes and arguments included, then a blank
    // line and the system's text for the error.
    EXPECT_EQ(L"Unable to create process:\r\n" + command + L"\r\n\r\n" +
                  SystemErrorText(ERROR_FILE_NOT_FOUND).CharsW(),
              box.text);
}
