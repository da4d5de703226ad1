/*
 * Checks how programs and files are started through the shell: first with a scripted shell, then
 * with the real one. The fake shell functions store their arguments in g_calls and take their
 * answers from g_answers, so a test can fix the outcome of each attempt and then compare the calls
 * in order. The last two tests start a real command prompt and wait for a marker file, because the
 * shell returns before the program has done its work.
 */
#include "platform/ShellLaunch.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "platform/SpecialFolders.h"
#include "tests/platform/FileFixture.h"

namespace {
// A shell that records each call and answers from a script (then 42, a success).
struct Call {
    bool wide;
    std::wstring verb, file, parameters, folder;  // "(null)" for a null pointer
    int show;
};
// Calls are stored in order, and answers are used up from the front. Both outlive a single test,
// so the fixture empties them.
std::vector<Call> g_calls;
std::vector<INT_PTR> g_answers;

std::wstring Text(const wchar_t* text) { return text ? text : L"(null)"; }
std::wstring Text(const char* text) {
    if (!text) return L"(null)";
    std::wstring wide;
    // Each byte becomes one wide character without decoding. The cast to unsigned char keeps bytes
    // above 0x7F from turning into negative values.
    for (const char* p = text; *p; ++p) wide += wchar_t(static_cast<unsigned char>(*p));
    return wide;
}

// Gives the next scripted answer, or 42 once the script is used up. As with ShellExecute, a value
// above 32 means success; anything else also sets access denied as the last error, whatever the
// answer was.
HINSTANCE Next() {
    INT_PTR answer = 42;
    if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.erase(g_answers.begin());
    }
    ::SetLastError(answer > 32 ? 0 : ERROR_ACCESS_DENIED);
    return reinterpret_cast<HINSTANCE>(answer);
}

HINSTANCE WINAPI FakeA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show) {
    g_calls.push_back({false, Text(verb), Text(file), Text(parameters), Text(folder), show});
    return Next();
}
HINSTANCE WINAPI FakeW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
    g_calls.push_back({true, Text(verb), Text(file), Text(parameters), Text(folder), show});
    return Next();
}

// Sends shell calls to the fakes for the length of one test.
class FakeShellTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_answers.clear();
    }
    // Declared before the member that installs it, because members are initialised in order of
    // declaration.
    const ShellExecuteCalls fake_ = {FakeA, FakeW};
    ScopedShellExecuteCalls scoped_{fake_};
};

// An answer of 5 (access denied) leads to one more try with "runas", but only for the default verb
// or "open". In the first row the script holds a single 5, so the retry gets 42 and succeeds; with
// {5, 5} the retry fails as well, and there is no third call.
TEST_F(FakeShellTest, AccessDeniedRetriesOnceAsAdministratorForTheDefaultVerbOnly) {
    struct Row {
        const char* verb;  // null: the default verb
        std::vector<INT_PTR> answers;
        std::vector<std::wstring> verbs;  // the verbs the shell saw, in order
        bool result;
    } rows[] = {
        {nullptr, {5}, {L"(null)", L"runas"}, true},
        {"open", {5}, {L"open", L"runas"}, true},
        {"OPEN", {5}, {L"OPEN", L"runas"}, true},        // without regard to case
        {nullptr, {5, 5}, {L"(null)", L"runas"}, false},  // one retry only
        {"edit", {5}, {L"edit"}, false},                  // another verb: 5 is final
        {"runas", {5}, {L"runas"}, false},
        {nullptr, {2}, {L"(null)"}, false},               // not found: no retry
        {"print", {33}, {L"print"}, true},
    };
    // Both character widths must behave alike, so each row runs through both.
    for (bool wide : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << (wide ? "W " : "A ") << (row.verb ? row.verb : "(null)") << " "
                                            << row.answers[0]);
            g_calls.clear();
            g_answers = row.answers;
            bool result;
            if (wide) {
                // The string keeps the converted verb alive during the call. A null verb is still
                // passed on as null, not as this empty text.
                std::wstring verb = row.verb ? Text(row.verb) : L"";
                result = RunShellW(L"C:\\setup.exe", L"/x", nullptr, row.verb ? verb.c_str() : nullptr, SW_SHOWNORMAL);
            } else {
                result = RunShell("C:\\setup.exe", "/x", nullptr, row.verb, SW_SHOWNORMAL);
            }
            // Saved at once, before the checks have a chance to change it.
            DWORD error = ::GetLastError();
            EXPECT_EQ(row.result, result);
            EXPECT_EQ(row.result ? 0u : DWORD(ERROR_ACCESS_DENIED), error);  // the shell's own on failure
            // Fatal on a mismatch, since the loop below uses the same index for both lists.
            ASSERT_EQ(row.verbs.size(), g_calls.size());
            for (size_t i = 0; i < g_calls.size(); ++i) {
                EXPECT_EQ(row.verbs[i], g_calls[i].verb);
                EXPECT_EQ(wide, g_calls[i].wide);
                EXPECT_EQ(L"C:\\setup.exe", g_calls[i].file);
                EXPECT_EQ(L"/x", g_calls[i].parameters);
                EXPECT_EQ(L"", g_calls[i].folder);  // a null folder is the empty text
                EXPECT_EQ(SW_SHOWNORMAL, g_calls[i].show);
            }
        }
    }
}

TEST_F(FakeShellTest, AnEmptyFileIsRefusedBeforeTheShell) {
    // The cast gives both items the same type, which the braced list needs.
    for (const char* file : {static_cast<const char*>(nullptr), ""}) {
        ::SetLastError(0);
        EXPECT_FALSE(RunShell(file, nullptr, nullptr, nullptr, 1));
        EXPECT_EQ(DWORD(ERROR_INVALID_NAME), ::GetLastError());
    }
    ::SetLastError(0);
    EXPECT_FALSE(ShellOpenW(L"", nullptr, 1));
    EXPECT_EQ(DWORD(ERROR_INVALID_NAME), ::GetLastError());
    // The refusals must happen before any call: the fake would have answered 42 and reported
    // success.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(FakeShellTest, FileAddressesResolveToExistingFilesOrGoOnInUtf16) {
    ScratchFolder scratch(L"shellopen");
    ASSERT_TRUE(MakeFile(scratch.Path(L"plain.txt"), "x"));
    ASSERT_TRUE(MakeFile(scratch.Path(L"a b.txt"), "x"));
    ASSERT_TRUE(MakeFile(scratch.Path(L"a+b c.txt"), "x"));
    // The name on disk really contains "%25". Decoding would turn it into "50%.txt", which was not
    // created, so the file is found only if the name is first tried as it stands.
    ASSERT_TRUE(MakeFile(scratch.Path(L"50%25.txt"), "x"));
    std::string dir(scratch.Path().begin(), scratch.Path().end()), url = "file:///" + dir + "\\";
    std::wstring wdir = scratch.Path();
    // An address that leads to an existing file goes to the 8-bit call; a missing one is decoded
    // and goes to the UTF-16 call. For instance, "caf%C3%A9.txt" holds the UTF-8 bytes C3 A9 and
    // arrives as one character, U+00E9. An upper-case scheme is not treated as a file address, so
    // its "%20" stays.
    struct Row {
        const char* why;
        std::string file;
        bool wide;           // which shell call decides
        std::wstring seen;   // the file it gets
    } rows[] = {
        {"an existing file as it is", url + "plain.txt", false, wdir + L"\\plain.txt"},
        {"an escaped blank", url + "a%20b.txt", false, wdir + L"\\a b.txt"},
        {"a plus sign stays a plus sign", url + "a+b%20c.txt", false, wdir + L"\\a+b c.txt"},
        {"a name that itself looks escaped is found before decoding", url + "50%25.txt", false,
         wdir + L"\\50%25.txt"},
        {"a missing file goes on decoded", url + "no%20such.txt", true, wdir + L"\\no such.txt"},
        {"decoded bytes are UTF-8", url + "caf%C3%A9.txt", true, wdir + L"\\caf\x00E9.txt"},
        {"the scheme is compared with case", "FILE:///" + dir + "\\a%20b.txt", false,
         L"FILE:///" + wdir + L"\\a%20b.txt"},
        {"a marked UTF-8 path goes to the UTF-16 shell", "|" + dir + "\\\xE6\x97\xA5.txt", true,
         wdir + L"\\\x65E5.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        g_calls.clear();
        EXPECT_TRUE(RunShell(row.file.c_str(), "-p", nullptr, "open", 1));
        // The script is empty, so the first call succeeds and no retry may follow.
        ASSERT_EQ(1u, g_calls.size());
        EXPECT_EQ(row.wide, g_calls[0].wide);
        EXPECT_EQ(row.seen, g_calls[0].file);
        EXPECT_EQ(L"-p", g_calls[0].parameters);
        EXPECT_EQ(L"open", g_calls[0].verb);
    }
}

// Waits up to ten seconds for a program started elsewhere to write its marker.
bool MarkerAppears(const std::wstring& path) {
    // 200 rounds of 50 ms make the ten seconds.
    for (int i = 0; i < 200; ++i) {
        // Looks for the text and not just for the file, because the command prompt creates the
        // file before it writes to it.
        if (FileBytes(path).find("started") != std::string::npos) return true;
        ::Sleep(50);
    }
    return false;
}

TEST(ShellLaunch, TheRealShellReportsAMissingFileAndStartsAProgram) {
    ScratchFolder scratch(L"shellrun");
    std::wstring missing = scratch.Path(L"missing.txt");
    ::SetLastError(0);
    EXPECT_FALSE(RunShellW(missing.c_str(), nullptr, nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), ::GetLastError());
    ::SetLastError(0);
    EXPECT_FALSE(ShellOpenW(missing.c_str(), scratch.Path().c_str(), SW_SHOWNORMAL));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), ::GetLastError());

    // A program started through the shell runs in the given folder.
    std::wstring cmd = Std(GetSystemDir()) + L"\\cmd.exe";
    ::SetLastError(5);
    // The marker has no path of its own, so finding it in the scratch folder shows that the given
    // folder was used.
    ASSERT_TRUE(RunShellW(cmd.c_str(), L"/c echo started>marker.txt", scratch.Path().c_str(), nullptr, SW_HIDE));
    // The last error was 5 before the call, so a zero here shows that success clears it.
    EXPECT_EQ(0u, ::GetLastError());
    EXPECT_TRUE(MarkerAppears(scratch.Path(L"marker.txt")));
}

TEST(DesktopUserLaunch, TheDesktopsShellStartsTheProgramAndEachFailureHasItsResult) {
    ScratchFolder scratch(L"desktopuser");
    // The next check needs a thread on which COM is not yet started, so it has to stay ahead of
    // CoInitializeEx.
    std::wstring cmd = Std(GetSystemDir()) + L"\\cmd.exe";
    // Without COM the first step, the shell-window list, already fails.
    EXPECT_EQ(CO_E_NOTINITIALIZED, ShellExecuteAsDesktopUser(cmd.c_str(), L"/c exit", nullptr, nullptr, SW_HIDE));

    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    EXPECT_EQ(S_OK, ShellExecuteAsDesktopUser(cmd.c_str(), L"/c echo started>marker.txt", scratch.Path().c_str(),
                                              nullptr, SW_HIDE));
    // S_OK only says that the desktop's shell accepted the request; the marker proves that the
    // program ran, and in the given folder.
    EXPECT_TRUE(MarkerAppears(scratch.Path(L"marker.txt")));
    // The desktop's shell reports a program it cannot start as S_FALSE, which is no failure code.
    EXPECT_EQ(S_FALSE, ShellExecuteAsDesktopUser(scratch.Path(L"missing.exe").c_str(), nullptr, nullptr, nullptr,
                                                 SW_HIDE));
    ::CoUninitialize();
}
}  // namespace
