/*
 * Checks where each special folder comes from by putting logging sources under the lookup
 * functions. Every question a source gets becomes a text key that passes through Answer, which
 * logs it and then fails it, replaces it with a crafted text or passes it to the real source. A
 * test steers this through g_failing and g_crafted and reads the order of the questions from
 * g_asked; FolderSourcesTest clears all three before each test. The chain test walks a table of
 * folders with more and more sources failing, and later tests cover bitness, registry values and
 * the live system without the logging sources where they need the real ones.
 */
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

#include <knownfolders.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/OsVersion.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "tests/platform/FileFixture.h"

namespace {
// Sources are named "csidl:16", "user:Desktop", "common:Common Desktop", "cv:DevicePath",
// "known:ProgramFiles", "sysdir" and "www". The failing sources answer empty; every other one
// is the real source. Every question is logged.
std::vector<std::string> g_failing;
std::vector<std::string> g_asked;
// An empty result means there is no crafted text for that key, so the real source is asked.
std::function<String(const std::string&)> g_crafted;  // a text in place of a real answer

// Gives the GUID a readable key for the log. An id outside this list is logged as known:? and Real
// answers it with an empty text.
std::string KnownName(const GUID& id) {
    if (IsEqualGUID(id, FOLDERID_ProgramFiles)) return "ProgramFiles";
    if (IsEqualGUID(id, FOLDERID_ProgramFilesCommon)) return "ProgramFilesCommon";
    if (IsEqualGUID(id, FOLDERID_ProgramFilesX64)) return "ProgramFilesX64";
    if (IsEqualGUID(id, FOLDERID_ProgramFilesCommonX64)) return "ProgramFilesCommonX64";
    return "?";
}

// The question is logged before anything else, so a failing source still counts as asked. Failing
// wins over a crafted text, and a crafted text wins over the real answer.
String Answer(const std::string& key, String (*real)()) {
    g_asked.push_back(key);
    for (const std::string& f : g_failing)
        if (f == key) return String();
    if (g_crafted) {
        String crafted = g_crafted(key);
        if (!crafted.IsEmpty()) return crafted;
    }
    return real();
}

// The real answer of a source by its name.
String Real(const std::string& key) {
    // Asks the real sources directly and not through Answer, so working out an expected value adds
    // nothing to g_asked.
    const FolderSources& real = RealFolderSources();
    size_t colon = key.find(':');
    // "csidl:16" splits into "csidl" and "16". A key without a colon, such as "sysdir", is all
    // kind: find gives npos, substr(0, npos) takes the whole text and rest stays empty.
    std::string kind = key.substr(0, colon), rest = colon == std::string::npos ? "" : key.substr(colon + 1);
    if (kind == "csidl") return real.specialFolder(std::stoi(rest));
    if (kind == "user") return real.shellFolderValue(rest.c_str(), false);
    if (kind == "common") return real.shellFolderValue(rest.c_str(), true);
    if (kind == "cv") return real.currentVersionValue(rest.c_str());
    if (kind == "sysdir") return real.systemDirectory();
    if (kind == "www") return real.wwwRootValue();
    if (rest == "ProgramFiles") return real.knownFolder(FOLDERID_ProgramFiles);
    if (rest == "ProgramFilesCommon") return real.knownFolder(FOLDERID_ProgramFilesCommon);
    // The 64-bit known folders end here as well, so under the logging sources they answer empty
    // whatever Windows version is set.
    return String();
}

// Carries the key into the inner lambdas. Answer takes a plain function pointer, and a lambda that
// captured the key could not be converted to one.
thread_local std::string t_key;
// The entries are matched to the members of FolderSources by position, so their order must follow
// that of the struct.
const FolderSources kLoggingSources = {
    [](int csidl) { t_key = "csidl:" + std::to_string(csidl); return Answer(t_key, [] { return Real(t_key); }); },
    [](const GUID& id) { t_key = "known:" + KnownName(id); return Answer(t_key, [] { return Real(t_key); }); },
    [](const char* name, bool common) {
        t_key = std::string(common ? "common:" : "user:") + name;
        return Answer(t_key, [] { return Real(t_key); });
    },
    [](const char* name) { t_key = std::string("cv:") + name; return Answer(t_key, [] { return Real(t_key); }); },
    [] { t_key = "sysdir"; return Answer(t_key, [] { return Real(t_key); }); },
    [] { t_key = "www"; return Answer(t_key, [] { return Real(t_key); }); },
};

class FolderSourcesTest : public testing::Test {
protected:
    void SetUp() override {
        g_failing.clear();
        g_asked.clear();
        g_crafted = nullptr;
    }
    // Drops the crafted function so that nothing a test captured stays in the global after it.
    void TearDown() override { g_crafted = nullptr; }
    // Being a member, the override is in force before SetUp runs and until after TearDown.
    ScopedFolderSources sources_{kLoggingSources};
};

std::wstring Windows() { return Std(GetWindowsFolderW()); }
std::wstring Join(const String& folder, const wchar_t* part) { return Std(folder) + L"\\" + part; }
std::wstring RealW(const char* key) { return Std(Real(key)); }

// One source in a folder's chain. The expectation is a function, so it is worked out when the test
// compares and not when the table is built.
struct ChainStep {
    const char* source;
    std::function<std::wstring()> expected;  // what the folder is when this source answers
};
// One folder with its sources in the order they must be asked. The fallback applies only when all
// of them have failed.
struct ChainRow {
    const char* name;
    String (*folder)();
    std::vector<ChainStep> steps;
    std::function<std::wstring()> fallback;  // what the folder is when every step fails
};

// Gives the one-argument lookup the shape that ChainRow stores. View 3 is the one that stays 3
// with either bitness, as FolderViews checks.
String ProgramFiles3() { return GetProgramFilesDir(3); }
String CommonFiles3() { return GetCommonFilesDir(3); }

// The step's own source answers unless a row says otherwise.
#define OWN(key) ChainStep{key, [] { return RealW(key); }}

// Most steps expect the answer of their own source. The Common Startup steps do not: they expect
// that folder with its last one or two levels cut off, which must equal what csidl:23 or csidl:22
// gives. Several fallbacks are other folders, such as the user's desktop for the common one; those
// sources are not in the row's steps and so still answer.
const std::vector<ChainRow>& ChainRows() {
    static const std::vector<ChainRow> rows = {
        {"desktop", GetDesktopDir, {OWN("csidl:16"), OWN("user:Desktop")}, [] { return Windows() + L"\\Desktop"; }},
        {"common desktop", GetCommonDesktopDir, {OWN("csidl:25"), OWN("common:Common Desktop")},
         [] { return RealW("csidl:16"); }},
        {"start menu", GetStartMenuDir, {OWN("csidl:11"), OWN("user:Start Menu")},
         [] { return Windows() + L"\\Start Menu"; }},
        // Common Startup lies two levels below the common Start menu.
        {"common start menu", GetCommonStartMenuDir,
         {OWN("csidl:22"), OWN("common:Common Start Menu"),
          ChainStep{"common:Common Startup", [] { return RealW("csidl:22"); }}},
         [] { return RealW("csidl:11"); }},
        {"programs", GetProgramsDir, {OWN("csidl:2"), OWN("user:Programs")},
         [] { return Join(Real("csidl:11"), L"Programs"); }},
        // ... and one level below the common Programs folder.
        {"common programs", GetCommonProgramsDir,
         {OWN("csidl:23"), OWN("common:Common Programs"),
          ChainStep{"common:Common Startup", [] { return RealW("csidl:23"); }}},
         [] { return RealW("csidl:2"); }},
        {"startup", GetStartupDir, {OWN("csidl:7"), OWN("user:Startup")},
         [] { return Join(Real("csidl:2"), L"StartUp"); }},
        {"common startup", GetCommonStartupDir, {OWN("csidl:24"), OWN("common:Common Startup")},
         [] { return RealW("csidl:7"); }},
        {"documents", GetDocumentsDir, {OWN("csidl:5"), OWN("user:Personal")},
         [] { return std::wstring(L"c:\\My Documents"); }},
        {"common documents", GetCommonDocumentsDir, {OWN("csidl:46"), OWN("common:Common Documents")},
         [] { return RealW("csidl:5"); }},
        {"favorites", GetFavoritesDir, {OWN("csidl:6"), OWN("user:Favorites")},
         [] { return Windows() + L"\\Favorites"; }},
        {"common favorites", GetCommonFavoritesDir, {OWN("csidl:31"), OWN("common:Common Favorites")},
         [] { return RealW("csidl:6"); }},
        // Without any application-data source the Common Files folder stands in.
        {"app data", GetAppDataDir, {OWN("csidl:26"), OWN("user:AppData")}, [] { return RealW("csidl:43"); }},
        {"common app data", GetCommonAppDataDir, {OWN("csidl:35"), OWN("common:Common AppData")},
         [] { return RealW("csidl:43"); }},
        {"fonts", GetFontsDir, {OWN("csidl:20"), OWN("user:Fonts")}, [] { return Windows() + L"\\Fonts"; }},
        {"system", GetSystemDir, {OWN("sysdir")}, [] { return Windows() + L"\\System32"; }},
        {"system x86", GetSystemX86Dir, {OWN("csidl:41")}, [] { return RealW("sysdir"); }},
        {"profile", GetProfileDir, {OWN("csidl:40")},
         [] { return Windows() + L"\\Profiles\\" + Std(GetCurrentUserName()); }},
        {"program files", ProgramFiles3,
         {OWN("csidl:38"), OWN("known:ProgramFiles"), OWN("cv:ProgramFilesDir")},
         [] { return std::wstring(L"c:\\Program Files"); }},
        {"common files", CommonFiles3,
         {OWN("csidl:43"), OWN("known:ProgramFilesCommon"), OWN("cv:CommonFilesDir")},
         [] { return Join(Real("csidl:38"), L"Common Files"); }},
    };
    return rows;
}
#undef OWN

// A row with two steps runs three times: with no source failing, with the first failing, and with
// both failing, where the fallback is due. The upper bound of the loop is therefore inclusive.
TEST_F(FolderSourcesTest, EachFolderTakesTheFirstSourceThatAnswersThenItsFallback) {
    for (const ChainRow& row : ChainRows()) {
        for (size_t failed = 0; failed <= row.steps.size(); ++failed) {
            SCOPED_TRACE(testing::Message() << row.name << ", first " << failed << " sources failing");
            g_failing.clear();
            for (size_t i = 0; i < failed; ++i) g_failing.push_back(row.steps[i].source);
            g_asked.clear();
            std::wstring expected = failed < row.steps.size() ? row.steps[failed].expected() : row.fallback();
            // Without this, a source that is empty on the test system would match an empty result
            // and the step would prove nothing.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(expected, Std(row.folder()));
            // The sources are asked in order, and a source that answers ends the chain.
            size_t asked = failed < row.steps.size() ? failed + 1 : row.steps.size();
            // Guards the indexing below. The count is exact only when a step answers; a fallback
            // may look up another folder and log further questions.
            ASSERT_GE(g_asked.size(), asked);
            if (failed < row.steps.size()) {
                EXPECT_EQ(asked, g_asked.size());
            }
            for (size_t i = 0; i < asked; ++i) EXPECT_EQ(row.steps[i].source, g_asked[i]);
        }
    }
}

// Only the version record is changed, so the Windows folder is still the live one. The same record
// also switches the fonts key from the Windows NT path to the plain Windows one.
TEST_F(FolderSourcesTest, WithoutTheKernelAnswerTheSystemFolderFollowsTheWindowsFamily) {
    g_failing = {"sysdir"};
    OsVersionInfo record = TheOsVersionInfo();
    record.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    record.version.dwMajorVersion = 4;
    record.version.dwMinorVersion = 10;
    ScopedOsVersion windows98(record);
    EXPECT_EQ(Windows() + L"\\System", Std(GetSystemDir()));
    EXPECT_EQ(L"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", Std(FontsKeyPath()));
}

// The text is cut at the first semicolon and the variable is then replaced:
// %SystemRoot%\inf;D:\drivers gives the root followed by \inf. In the row that starts with a
// semicolon the source does answer, but its first entry is empty, so the fallback \INF is due.
TEST_F(FolderSourcesTest, DevicePathUsesItsFirstEntryWithTheSystemRootExpanded) {
    String root;
    ASSERT_TRUE(GetEnvironmentValue(L"SystemRoot", root));
    struct Row {
        const wchar_t* value;  // the registry's DevicePath
        std::wstring expected;
    } rows[] = {
        {L"%SystemRoot%\\inf;D:\\drivers", Std(root) + L"\\inf"},
        {L"%SYSTEMROOT%\\Inf", Std(root) + L"\\Inf"},          // found without regard to case
        {L"D:\\drivers;%SystemRoot%\\inf", L"D:\\drivers"},     // only the first entry counts
        {L";D:\\drivers", Windows() + L"\\INF"},                 // an empty first entry fails
        {nullptr, Windows() + L"\\INF"},                         // no value at all
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.value ? row.value : L"(none)"));
        // A local copy, so that the lambda captures just the pointer and not the row.
        const wchar_t* value = row.value;
        g_crafted = [value](const std::string& key) { return key == "cv:DevicePath" && value ? String(value) : String(); };
        // Needed for the row without a value: the crafted function answers empty there, and Answer
        // would go on to the real registry. Rows with a value clear the list again.
        g_failing = {"cv:DevicePath"};
        if (row.value) g_failing.clear();
        EXPECT_EQ(row.expected, Std(GetDeviceDir()));
    }
}

TEST_F(FolderSourcesTest, WebFoldersFallBackAndTheParentIsCutFromTheRoot) {
    // No web server in the test system: both fall back.
    EXPECT_EQ(L"c:\\Inetpub\\wwwroot", Std(GetWwwRootDir()));
    EXPECT_EQ(L"c:\\Inetpub", Std(GetInetpubDir()));
    EXPECT_EQ(Windows() + L"\\Media", Std(GetMediaDir()));
    g_crafted = [](const std::string& key) { return key == "www" ? String(L"D:\\sites\\public\\\\") : String(); };
    EXPECT_EQ(L"D:\\sites", Std(GetInetpubDir()));
}

// The first path fits the ANSI code page and comes back unmarked. The second does not, so it comes
// back as UTF-8 behind a bar, its two characters taking three bytes each.
TEST_F(FolderSourcesTest, DesktopPathTextsAreAnsiWhenTheyCanBeAndUtf8Otherwise) {
    g_crafted = [](const std::string& key) {
        if (key == "csidl:16") return String(L"C:\\Users\\Ann\\Desktop");
        if (key == "csidl:25") return String(L"C:\\Users\\\x65E5\x672C\\Desktop");
        return String();
    };
    EXPECT_STREQ("C:\\Users\\Ann\\Desktop", GetDesktopDirA().Chars());
    EXPECT_STREQ("|C:\\Users\\\xE6\x97\xA5\xE6\x9C\xAC\\Desktop", GetCommonDesktopDirA().Chars());
}

// 64-bit Windows, in a copy of the live record.
OsVersionInfo Record64(bool native64) {
    // Only the bitness field differs from the live record, so the version checks behave as on the
    // test system.
    OsVersionInfo record = TheOsVersionInfo();
    record.native64 = native64 ? 1 : 0;
    return record;
}

// On 32-bit Windows every row ends as 3. On 64-bit Windows views 1 and 3 give 3, views 2 and 4
// give 2, and a number outside 1 to 4 comes back unchanged.
TEST(FolderViews, NormaliseByBitness) {
    struct Row {
        int view;
        int on32, on64;
    } rows[] = {
        {1, 3, 3},  // this program's folder
        {2, 3, 2},  // the 64-bit folder exists only on 64-bit Windows
        {3, 3, 3},
        {4, 3, 2},  // native
        {0, 3, 0},  // unknown views stay on 64-bit Windows
        {7, 3, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        {
            // The enclosing block ends this override before the 64-bit one below is installed.
            ScopedOsVersion os(Record64(false));
            EXPECT_EQ(row.on32, NormaliseFolderView(row.view));
        }
        ScopedOsVersion os(Record64(true));
        EXPECT_EQ(row.on64, NormaliseFolderView(row.view));
    }
}

// Sets an environment variable for the test's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        wchar_t old[512];
        DWORD n = ::GetEnvironmentVariableW(name, old, 512);
        // A return of 0 means there was no text to read; 512 or more means the buffer was too
        // small and holds no usable value.
        had_ = n > 0 && n < 512;
        if (had_) old_ = old;
        ::SetEnvironmentVariableW(name, value);
    }
    // A null value removes the variable, which is how one that was absent before becomes absent
    // again.
    ~ScopedVariable() { ::SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const wchar_t* name_;
    bool had_ = false;
    std::wstring old_;
};

TEST_F(FolderSourcesTest, ProgramFolderViews) {
    // Taken from the real sources up front, so these stay the yardstick for the 32-bit folder
    // while the bitness is overridden below.
    const std::wstring programs = RealW("csidl:38"), common = RealW("csidl:43");
    ASSERT_FALSE(programs.empty());
    {
        // The live 32-bit system: every view is the 32-bit folder.
        for (int view = 1; view <= 4; ++view) {
            SCOPED_TRACE(view);
            EXPECT_EQ(programs, Std(GetProgramFilesDir(view)));
            EXPECT_EQ(common, Std(GetCommonFilesDir(view)));
        }
    }
    // Stays in force for both blocks that follow, which differ only in whether the environment
    // variables are set.
    ScopedOsVersion os(Record64(true));
    {
        // A 32-bit program never gets the 64-bit known folders: the environment names them.
        ScopedVariable p(L"ProgramW6432", L"D:\\Programs64");
        ScopedVariable c(L"CommonProgramW6432", L"D:\\Programs64\\Shared");
        // Views 4 and 2 both normalise to 2, so both must take the variable.
        EXPECT_EQ(L"D:\\Programs64", Std(GetProgramFilesDir(4)));
        EXPECT_EQ(L"D:\\Programs64", Std(GetProgramFilesDir(2)));
        EXPECT_EQ(L"D:\\Programs64\\Shared", Std(GetCommonFilesDir(4)));
        // Views 1 and 3 normalise to 3 and must ignore the variables, even on 64-bit Windows.
        EXPECT_EQ(programs, Std(GetProgramFilesDir(1)));
        EXPECT_EQ(common, Std(GetCommonFilesDir(3)));
    }
    {
        // Without them, the 32-bit folder less its " (x86)".
        ScopedVariable p(L"ProgramW6432", nullptr);
        ScopedVariable c(L"CommonProgramW6432", nullptr);
        g_crafted = [](const std::string& key) {
            if (key == "csidl:38") return String(L"C:\\Program Files (x86)");
            if (key == "csidl:43") return String(L"C:\\Program Files (x86)\\Common Files");
            return String();
        };
        EXPECT_EQ(L"C:\\Program Files", Std(GetProgramFilesDir(2)));
        // The suffix sits in the middle here: C:\Program Files (x86)\Common Files loses " (x86)"
        // and keeps the part after it.
        EXPECT_EQ(L"C:\\Program Files\\Common Files", Std(GetCommonFilesDir(4)));
        EXPECT_EQ(L"C:\\Program Files (x86)", Std(GetProgramFilesDir(1)));
    }
}

// A value of the user's shell-folder key that the test writes and removes.
class ShellFolderValueTest : public testing::Test {
protected:
    // The narrow form of the name for GetShellFolderValue. It must match the wide literals in
    // TearDown and Write, or the test would read a value it never wrote.
    static constexpr const char* kName = "kx-test-folder";
    // Runs after a failed assertion too, so the test value does not stay in the user's real
    // registry key.
    void TearDown() override {
        RegistryKey key;
        if (key.Open(HKEY_CURRENT_USER, kKey, kRegOpenOnly, KEY_ALL_ACCESS)) key.DeleteValueW(L"kx-test-folder");
    }
    // False if the key cannot be opened or the value cannot be stored; the caller asserts on it,
    // since a later read could otherwise find the previous row's text.
    bool Write(const wchar_t* text) {
        RegistryKey key;
        return key.Open(HKEY_CURRENT_USER, kKey, kRegOpenOnly, KEY_ALL_ACCESS) &&
               key.SetStringW(L"kx-test-folder", String(text), 0);
    }
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
};

TEST_F(ShellFolderValueTest, OnlyADriveRootKeepsItsTrailingBackslash) {
    struct Row {
        const wchar_t* stored;
        const wchar_t* read;
    } rows[] = {
        {L"D:\\", L"D:\\"},                    // a drive root stays a root
        {L"D:\\Data\\", L"D:\\Data"},          // a longer folder loses its backslash
        {L"D:\\Data\\\\", L"D:\\Data\\"},      // one backslash only
        {L"D:\\Data", L"D:\\Data"},
        {L"\\\\", L"\\"},                       // two characters are no drive root
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.stored);
        ASSERT_TRUE(Write(row.stored));
        EXPECT_EQ(std::wstring(row.read), Std(GetShellFolderValue(kName, false)));
    }
    EXPECT_TRUE(GetShellFolderValue("kx-no-such-folder", false).IsEmpty());
}

// Uses no override, so the answers depend on the test system itself, and the literal paths below
// hold only there.
TEST(SpecialFoldersLive, TheTestSystemAnswersEveryFolderFromItsShell) {
    // Wine's user folders as the shell names them; each exists.
    String (*const folders[])() = {GetDesktopDir,       GetCommonDesktopDir, GetStartMenuDir,   GetCommonStartMenuDir,
                                   GetProgramsDir,      GetCommonProgramsDir, GetStartupDir,    GetCommonStartupDir,
                                   GetDocumentsDir,     GetCommonDocumentsDir, GetFavoritesDir, GetCommonFavoritesDir,
                                   GetAppDataDir,       GetCommonAppDataDir, GetFontsDir,       GetSystemDir,
                                   GetSystemX86Dir,     GetProfileDir,       GetProfilesRootDir};
    for (auto folder : folders) {
        String path = folder();
        SCOPED_TRACE(testing::Message() << path.CharsW());
        EXPECT_TRUE(Exists(Std(path)));
        EXPECT_FALSE(path.EndsWithCharW(L'\\'));
    }
    EXPECT_EQ(Std(GetSpecialFolder(16)), Std(GetDesktopDir()));
    EXPECT_EQ(L"C:\\users", Std(GetProfilesRootDir()));
    // On this 32-bit system the x86 system folder is system32 itself.
    EXPECT_EQ(L"C:\\windows\\system32", Std(GetSystemX86Dir()));
    EXPECT_EQ('C', GetBootDrive());
    EXPECT_TRUE(GetSpecialFolder(17).IsEmpty());  // "My Computer" is no folder
    EXPECT_TRUE(GetKnownFolder(FOLDERID_ProgramFilesX64).IsEmpty());
    EXPECT_EQ(L"C:\\Program Files", Std(GetKnownFolder(FOLDERID_ProgramFiles)));
    wchar_t user[256];
    // Holds the buffer size in characters on the way in, as GetUserNameW requires.
    DWORD n = 256;
    ASSERT_TRUE(::GetUserNameW(user, &n));
    EXPECT_EQ(std::wstring(user), Std(GetCurrentUserName()));
    EXPECT_EQ(L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", Std(FontsKeyPath()));
}
}  // namespace
