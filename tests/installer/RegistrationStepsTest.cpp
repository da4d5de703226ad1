// The registration steps one by one: shared-file counts, driver results, shortcuts read back
// from their link files, readme and licence copies, the system path's text, and the pairs of
// the product's fonts.
#include "installer/Registration.h"

#include <gtest/gtest.h>

#include "platform/Win.h"

#include <oleauto.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "installer/Drivers.h"
#include "installer/FontRemoval.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/Payload.h"
#include "installer/RegistrationLists.h"
#include "installer/Settings.h"
#include "installer/SystemPath.h"
#include "installer/UninstallRecord.h"
#include "installer/WizardFlow.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace {

// The stored length sets how much is copied, so zero bytes inside the text survive. The UTF-16
// licence file compared further down relies on that.
std::string Bytes(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

// The log and the uninstall list are compared as narrow text, so wide paths are converted to UTF-8
// before they are put into an expected string.
std::string Utf8(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kUtf8CodePage);
    return Bytes(out);
}

// Rebuilds the language tables from nothing: one language and 100 texts with one translation each.
// The number of every text given must therefore lie between 0 and 99, and CurrentLanguage has to
// be 0, the only column there is.
void UseTexts(std::initializer_list<std::pair<int, const wchar_t*>> texts) {
    LanguageNames.Reset(1);
    LanguageTexts.Reset(100);
    for (int i = 0; i < 100; ++i) LanguageTexts.At(i)->Reset(1);
    for (auto& t : texts) *LanguageTexts.At(t.first)->At(0) = String(t.second);
    CurrentLanguage = 0;
}

// A folder of this test process: the shards of the suite run side by side.
String ScratchFolder() {
    return JoinPath(GetTempFolder(), String::FormatW(L"KxRegistrationSteps%lu", ::GetCurrentProcessId()));
}

// The state every step reads, with a scratch folder as the installation folder.
class StepTest : public testing::Test {
protected:
    // The order matters. The scratch folder is deleted before it is created, so files left by an
    // aborted run with the same process id cannot satisfy a check. Derived fixtures must call this
    // first, because it overwrites the option words and Settings that they then adjust.
    void SetUp() override {
        Settings = InstallerSettings();
        InstallOptions1 = 0x4;
        InstallOptions2 = 0;
        AutomaticMode = true;
        PortableInstall = false;
        ProductName = String(L"Step Product");
        InstallDir = ScratchFolder();
        DeleteDirectoryTree(InstallDir, 0);
        CreateDirectoryTree(InstallDir);
        ResetUninstallList();
        // Text 31 begins the error lines about files that could not be written, and text 38 is the
        // pattern for naming a shortcut that has no name of its own.
        UseTexts({{31, L"Error writing"}, {38, L"Shortcut to %s"}});
        // The error text is shared by the whole process and earlier tests may have added to it, so
        // its present state is kept as the mark from which AddedErrors reads.
        errorsBefore_ = InstallErrorsCopy();
        ASSERT_TRUE(OpenLog());
    }
    void TearDown() override {
        CloseLog();
        DeleteDirectoryTree(InstallDir, 0);
    }

    // Returns what was appended since SetUp by skipping as many characters as the text had then.
    // This holds only as long as the error text grows at its end and is not cleared during a test.
    std::wstring AddedErrors() const { return std::wstring(InstallErrorsCopy().CharsW() + errorsBefore_.LengthW()); }
    static std::string Log() { return Bytes(RunningLogContent()); }
    std::string Folder() const { return Utf8(InstallDir); }

    String errorsBefore_;
};

// ---- Shared-file counts ----

const wchar_t kCounts[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The text with "@" standing for this process's own folder of shared files.
std::string Shared(const char* text) {
    // In a process with the id 42, "@\\a.dll" becomes "C:\\KxShared42\\a.dll". The tests create
    // neither the folder nor the files, since only the counts in the registry are looked at.
    std::string out, folder = "C:\\KxShared" + std::to_string(::GetCurrentProcessId());
    for (const char* p = text; *p; ++p) out += *p == '@' ? folder : std::string(1, *p);
    return out;
}

// The entries are handed over as narrow text while the registry is asked with wide names, so the
// name is built exactly like an entry and then converted.
String SharedName(const char* file) {
    String wide;
    ToWide(String(Shared(("@\\" + std::string(file)).c_str()).c_str()), wide, kAnsiCodePage);
    return wide;
}

// Works on the real SharedDLLs key under HKEY_LOCAL_MACHINE, so it needs the right to write there.
// The counts outlive the process, which is why they are removed both before and after each test.
class SharedFilesTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        SharedFileEntries().RemoveAll();
        SharedFilesText().Clear();
        OldSharedFiles.Clear();
        Forget();
    }
    void TearDown() override {
        Forget();
        SharedFileEntries().RemoveAll();
        StepTest::TearDown();
    }
    // Deletes the values of this process only, as the names contain its id. A file that a new test
    // counts must be added to this list, or its count stays in the registry of the machine. When
    // the key cannot be opened there is nothing to remove.
    static void Forget() {
        RegistryKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, kCounts, kRegOpenOnly, KEY_ALL_ACCESS) == kRegOpenFailed) return;
        for (const char* name : {"a.dll", "com.dll", "keep.dll", "lib.tlb", "old.dll"})
            key.DeleteValueW(SharedName(name).CharsW());
    }
    // Gives -1 both when the key is absent and when the value is, so a file that was never counted
    // differs from one whose count is 0.
    static int Count(const char* name) {
        RegistryKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, kCounts, kRegOpenOnly, KEY_READ) == kRegOpenFailed) return -1;
        return key.GetIntW(SharedName(name).CharsW(), -1);
    }
};

TEST_F(SharedFilesTest, EachFileIsCountedOnceAndListedWithItsMarker) {
    {
        RegistryKey key;
        // Opened without kRegOpenOnly, unlike in the helpers above, so that the key may be missing
        // beforehand.
        ASSERT_NE(kRegOpenFailed, key.Open(HKEY_LOCAL_MACHINE, kCounts, 0, KEY_ALL_ACCESS));
        // Starts at 4, so that the 5 expected below proves an increment. A file without a value
        // starts at 1 instead.
        key.SetDwordW(SharedName("com.dll").CharsW(), 4, 0);
    }
    // The earlier installation of the same product counted this one already.
    OldSharedFiles = String(Shared("\"@\\old.dll\"").c_str());
    // The characters after some names (^, a blank, \xA9) are markers and not part of the file
    // name. The counts below are therefore looked up under the bare name, while the resulting list
    // keeps each marker.
    for (const char* entry : {"@\\a.dll", "@\\A.DLL", "@\\com.dll^", "@\\keep.dll ", "@\\lib.tlb\xA9", "@\\old.dll"})
        SharedFileEntries().AddTail(String(Shared(entry).c_str()));
    IncrementSharedFileCounts();
    EXPECT_EQ(1, Count("a.dll"));  // the second spelling is the same file
    EXPECT_EQ(5, Count("com.dll"));
    EXPECT_EQ(1, Count("keep.dll"));
    EXPECT_EQ(1, Count("lib.tlb"));
    // The file is in the old list, so it gets no further count. As the test never wrote a value
    // for it, none may exist.
    EXPECT_EQ(-1, Count("old.dll"));
    // The text begins with the old list and continues with the new entries in their order, each in
    // quotes and separated by semicolons. Neither A.DLL nor the second mention of old.dll appears
    // again.
    EXPECT_EQ(Shared("\"@\\old.dll\";\"@\\a.dll\";\"@\\com.dll^\";\"@\\keep.dll \";\"@\\lib.tlb\xA9\""),
              Bytes(SharedFilesText()));
    EXPECT_EQ(L"", AddedErrors());
}

TEST_F(SharedFilesTest, WithoutSharedFilesNothingIsOpenedOrReported) {
    OldSharedFiles = String(Shared("\"@\\old.dll\"").c_str());
    // SetUp emptied the entries, so this call has only the old list to work with.
    IncrementSharedFileCounts();
    EXPECT_EQ(Shared("\"@\\old.dll\""), Bytes(SharedFilesText()));  // still handed to the uninstaller
    EXPECT_EQ(L"", AddedErrors());
}

// ---- Drivers ----

DWORD g_copyError = 0;
// What FakeCopy does next: a nonzero g_copyError makes it fail with that code, otherwise it
// succeeds and hands back this path. An empty path stands for a success without a known
// destination.
const wchar_t* g_copyResult = L"";

// Stands in for the system's driver copy. It also checks its caller: with another media type or
// buffer size it fails at once, and the cases that expect "OK" then fail too.
BOOL WINAPI FakeCopy(PCWSTR, PCWSTR, DWORD mediaType, DWORD, PWSTR destination, DWORD size, PDWORD, PWSTR*) {
    if (mediaType != 1 || size != 260) return FALSE;
    if (g_copyError) {
        ::SetLastError(g_copyError);
        return FALSE;
    }
    lstrcpyW(destination, g_copyResult);
    return TRUE;
}

// Runs each outcome of the driver copy through InstallInfDrivers. The case with a null text takes
// its wording from the system, which depends on the Windows language, so the expected line is put
// together at run time.
TEST_F(StepTest, DriverResultsAreLoggedAndInstalledPathsRecorded) {
    struct Case {
        DWORD error;
        const wchar_t* result;
        const char* logged;
        const char* recorded;
    } cases[] = {
        {0, L"C:\\Windows\\INF\\oem7.inf", "OK\r\nFinal driver location: C:\\Windows\\INF\\oem7.inf\r\n",
         "C:\\Windows\\INF\\oem7.inf\r\n"},
        {0, L"", "OK, but resulting filepath is unknown\r\n", ""},
        // The Setup API's own code has no system wording.
        {0xE000022F, L"", "FAILED!  Code 0xE000022F: The INF does not contain digital signature information.\r\n", ""},
        {ERROR_FILE_NOT_FOUND, L"", nullptr, ""},
    };
    DriverCalls calls = {FakeCopy, nullptr};
    ScopedDriverCalls fake(calls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged ? c.logged : "file not found");
        // The fake is a plain function without state of its own, so the case reaches it through
        // the two globals, which must be set before the installation step runs.
        g_copyError = c.error;
        g_copyResult = c.result;
        InfFiles().RemoveAll();
        InfFiles().AddTail(String("C:\\Drivers\\dev.inf"));
        UninstallInf().Clear();
        // Closing and reopening starts an empty log, so the comparison below can cover the whole
        // content and not just search in it.
        CloseLog();
        ASSERT_TRUE(OpenLog());
        InstallInfDrivers();
        std::string logged = c.logged ? c.logged
                                      : "FAILED!  Code 0x00000002: " + Utf8(SystemErrorText(ERROR_FILE_NOT_FOUND)) + "\r\n";
        EXPECT_EQ("\r\nInstalling driver \"C:\\Drivers\\dev.inf\"..." + logged, Log());
        EXPECT_EQ(c.recorded, Bytes(UninstallInf()));
    }
    // Both lists belong to the process and are not reset by SetUp, so they are emptied here for
    // the tests that follow.
    InfFiles().RemoveAll();
    UninstallInf().Clear();
}

// ---- Type libraries ----

// A type library of its own with a fresh id; its registration key.
std::wstring MakeTypeLibrary(const String& path) {
    using CreateFn = HRESULT(WINAPI*)(SYSKIND, LPCOLESTR, ICreateTypeLib2**);
    // The function is looked up at run time. The step through void* keeps compilers from warning
    // about a cast between unrelated function types.
    auto create = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(::GetProcAddress(::LoadLibraryW(L"oleaut32.dll"), "CreateTypeLib2")));
    GUID id;
    ICreateTypeLib2* library = nullptr;
    if (!create || FAILED(::CoCreateGuid(&id)) || FAILED(create(SYS_WIN32, path.CharsW(), &library))) return L"";
    // The chain stops at the first failure. SaveAllChanges comes last because it writes the file,
    // which must already contain the id, version and name.
    bool ok = SUCCEEDED(library->SetGuid(id)) && SUCCEEDED(library->SetVersion(1, 0)) &&
              SUCCEEDED(library->SetName(const_cast<LPOLESTR>(L"KxStepLibrary"))) && SUCCEEDED(library->SaveAllChanges());
    // Released whether or not the steps succeeded, and before the caller registers the file.
    library->Release();
    wchar_t text[64];
    ::StringFromGUID2(id, text, 64);
    // The id in braces takes 38 characters and a terminator, so 64 are enough. The result is the
    // path below HKEY_CLASSES_ROOT where a registered library appears; an empty string tells the
    // caller that no library was made.
    return ok ? std::wstring(L"TypeLib\\") + text : L"";
}

// Registers one real library and one file with unsuitable content, in that order, to see that each
// gets its own line in the log.
TEST_F(StepTest, TypeLibrariesAreRegisteredOrTheirFailureLogged) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    String good = JoinPath(InstallDir, String(L"good.tlb")), bad = JoinPath(InstallDir, String(L"bad.tlb"));
    std::wstring key = MakeTypeLibrary(good);
    ASSERT_FALSE(key.empty());
    // The file exists but holds plain text, so the failure comes from its content and not from a
    // missing file.
    WriteFileString(bad.CharsW(), String("not a type library"));
    TypeLibraryFiles().RemoveAll();
    // The list holds narrow paths, so each one is converted to the ANSI code page first.
    for (const String* f : {&good, &bad}) {
        String path8;
        ToCodePage(*f, path8, kAnsiCodePage);
        TypeLibraryFiles().AddTail(path8);
    }
    RegisterTypeLibraries();
    TypeLibraryFiles().RemoveAll();
    EXPECT_TRUE(RegistryKey::KeyExists(HKEY_CLASSES_ROOT, key.c_str(), kRegKeyReadOnly));
    // The registration is real and would outlast the test, so its key is deleted before the
    // remaining checks.
    RegistryKey().DeleteKeyPath(HKEY_CLASSES_ROOT, key.c_str());
    std::string log = Log(), folder = Folder();
    // Position 0 means that the log starts with these two lines. Text after them is allowed, which
    // an exact comparison would refuse.
    EXPECT_EQ(0u, log.find("Registering Type Library \"" + folder + "\\good.tlb\"...OK\r\n"
                           "Registering Type Library \"" + folder + "\\bad.tlb\"...FAILED\r\n")) << log;
    ::CoUninitialize();
}

// ---- Shortcuts ----

struct LinkFields {
    // Stays false unless the file could be read as a link, so a test can tell a missing link from
    // one with empty fields.
    bool loaded = false;
    std::wstring target, arguments, folder, icon;
};

// Reads the link back through the shell's own object instead of parsing the file. COM must be
// initialised on this thread, which ShortcutsTest does in SetUp. Each interface obtained is
// released on the way out, also when loading fails.
LinkFields ReadLink(const String& path) {
    LinkFields fields;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return fields;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (file->Load(path.CharsW(), STGM_READ) == S_OK) {
            wchar_t text[1024];
            int index = 0;
            fields.loaded = true;
            // Blanks the buffer after each copy. A getter that writes nothing then yields an empty
            // field and not the text of the one before.
            auto take = [&](std::wstring& into) { into = text, text[0] = 0; };
            text[0] = 0;
            // SLGP_RAWPATH returns the path as it is stored, with any environment variables
            // unexpanded.
            link->GetPath(text, 1024, nullptr, SLGP_RAWPATH), take(fields.target);
            link->GetArguments(text, 1024), take(fields.arguments);
            link->GetWorkingDirectory(text, 1024), take(fields.folder);
            link->GetIconLocation(text, 1024, &index), take(fields.icon);
        }
        file->Release();
    }
    link->Release();
    return fields;
}

// Adds COM and an uninstall subfolder to the common state. COM is released last, after the base
// class has cleaned up.
class ShortcutsTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        Settings.UninstallSubdir = String(L"uninst");
        // Must follow StepTest::SetUp, which assigns the whole word and would drop this bit.
        InstallOptions1 |= 0x100000;
    }
    void TearDown() override {
        Settings.shortcuts.RemoveAll();
        StepTest::TearDown();
        ::CoUninitialize();
    }
    // An entry that puts its link into the "links" folder and points to app.exe. No test creates
    // that program, so the links are made for a target that does not exist.
    static ShortcutEntry InFolder(const wchar_t* name, const wchar_t* arguments) {
        ShortcutEntry e;
        e.name = String(name);
        e.arguments = String(arguments);
        e.target = String(L"%InstallDir%\\app.exe");
        e.expandTarget = true;
        e.folder = String("%InstallDir%\\links");
        return e;
    }
};

TEST_F(ShortcutsTest, LinksTakeTheirTargetNameAndFolderFromTheEntry) {
    // Arguments that begin with "~" and a quoted path replace the target. From this text the link
    // gets C:\Prog\a.exe as its target and "-x" as its arguments, without the blanks between them;
    // the app.exe set by InFolder is not used.
    ShortcutEntry quoted = InFolder(L"Quoted", L"~\"C:\\Prog\\a.exe\"   -x");
    quoted.workingFolder = String(L"\"%InstallDir%\\nowhere\"");
    // A bare file name for the icon is looked for in the uninstall subfolder, hence
    // "uninst\\app.ico" below.
    quoted.icon = String(L"app.ico");
    Settings.shortcuts.AddTail(quoted);
    Settings.shortcuts.AddTail(InFolder(L"  ", L""));  // no name: text 38 names it after the target
    // The backslash in the name asks for a subfolder: the link becomes App.LNK in links\Tools.
    ShortcutEntry nested = InFolder(L"Tools\\App", L"-y");
    nested.target = String(L"bin\\tool.exe");  // relative to the installation folder
    nested.workingFolder = String(L"%InstallDir%");
    Settings.shortcuts.AddTail(nested);
    CreateShortcuts();

    String links = JoinPath(InstallDir, String(L"links"));
    LinkFields q = ReadLink(JoinPath(links, String(L"Quoted.LNK")));
    ASSERT_TRUE(q.loaded);
    EXPECT_EQ(L"C:\\Prog\\a.exe", q.target);
    EXPECT_EQ(L"-x", q.arguments);
    EXPECT_EQ(std::wstring(InstallDir.CharsW()), q.folder);  // the missing folder gives way
    EXPECT_EQ(std::wstring(InstallDir.CharsW()) + L"\\uninst\\app.ico", q.icon);
    LinkFields unnamed = ReadLink(JoinPath(links, String(L"Shortcut to app.exe.LNK")));
    ASSERT_TRUE(unnamed.loaded);
    EXPECT_EQ(std::wstring(InstallDir.CharsW()) + L"\\app.exe", unnamed.target);
    LinkFields tool = ReadLink(JoinPath(links, String(L"Tools\\App.LNK")));
    ASSERT_TRUE(tool.loaded);
    EXPECT_EQ(std::wstring(InstallDir.CharsW()) + L"\\bin\\tool.exe", tool.target);

    std::string folder = Folder();
    // A line with "~" names a folder and follows the link for which it was made. The links folder
    // appears once although three entries lead into it, and links\Tools gets a line of its own.
    EXPECT_EQ(folder + "\\links\\Quoted.LNK\r\n~" + folder + "\\links\r\n" + folder +
                  "\\links\\Shortcut to app.exe.LNK\r\n" + folder + "\\links\\Tools\\App.LNK\r\n~" + folder +
                  "\\links\\Tools\r\n",
              Bytes(UninstallList()));
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("Shortcut folder \"" + folder + "\\nowhere\" doesn't exist.\r\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Shortcut(Tools\\App) >>> " + folder + "\\links\\Tools\\App.LNK\r\n")) << log;
    EXPECT_EQ(L"", AddedErrors());
}

// The first two entries fail in the same way and differ only in name and the automatic flag, so
// the flag alone decides whether the user hears of the failure. The test needs a machine without a
// drive Q.
TEST_F(ShortcutsTest, AFailedLinkIsReportedUnlessTheInstallerMadeTheEntry) {
    ShortcutEntry mine = InFolder(L"Mine", L"");
    mine.folder = String("Q:\\KxNoSuchDrive");
    ShortcutEntry automatic = mine;
    automatic.name = String(L"Automatic");
    automatic.automatic = true;
    ShortcutEntry unrecorded = InFolder(L"Unrecorded", L"");
    // This link is really made but must not be listed. As the other two fail, the uninstall list
    // has to stay empty.
    unrecorded.notRecorded = 1;
    for (const ShortcutEntry& e : {mine, automatic, unrecorded}) Settings.shortcuts.AddTail(e);
    CreateShortcuts();
    std::wstring errors = AddedErrors();
    EXPECT_EQ(0u, errors.find(L"Error writing Q:\\KxNoSuchDrive\\Mine.LNK\r\n")) << errors;
    EXPECT_EQ(std::wstring::npos, errors.find(L"Automatic"));
    EXPECT_TRUE(ReadLink(JoinPath(InstallDir, String(L"links\\Unrecorded.LNK"))).loaded);
    EXPECT_EQ("", Bytes(UninstallList()));
}

// Uses two shortcuts so that work done per link instead of per folder would show up as repeated
// lines in the uninstall list.
TEST_F(ShortcutsTest, TheDesktopFolderGetsItsIconOnceAndEverythingIsRecorded) {
    Settings.DesktopFolder = String(L"Kx Desk");
    Settings.DesktopShortcuts = JoinPath(InstallDir, String(L"Kx Desk"));
    Settings.desktopFolderIcon = String("icon bytes");
    // The icon file is written into the uninstall folder, so that folder has to exist beforehand.
    CreateDirectoryTree(UninstallFolderPath());
    for (const wchar_t* name : {L"One", L"Two"}) {
        ShortcutEntry e = InFolder(name, L"");
        // With no folder and the desktop mark set, the link goes into Settings.DesktopShortcuts.
        e.folder.Clear();
        e.desktop = 1;
        Settings.shortcuts.AddTail(e);
    }
    CreateShortcuts();
    String desk = Settings.DesktopShortcuts;
    String ini = JoinPath(desk, String(L"Desktop.ini"));
    String icon = UninstallFolderFile(L"Desktop Icon.ico");
    wchar_t value[MAX_PATH] = {};
    ::GetPrivateProfileStringW(L".ShellClassInfo", L"IconFile", L"", value, MAX_PATH, ini.CharsW());
    EXPECT_STREQ(icon.CharsW(), value);
    // The default of 9 differs from the expected 0, so a missing IconIndex is not mistaken for a
    // written zero.
    EXPECT_EQ(UINT(0), ::GetPrivateProfileIntW(L".ShellClassInfo", L"IconIndex", 9, ini.CharsW()));
    // Both bits must be set, while others, such as the archive bit, are ignored.
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              GetAttributes(ini.CharsW()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    // Explorer reads a folder's Desktop.ini only when the folder itself has the system or
    // read-only attribute.
    EXPECT_TRUE(GetAttributes(desk.CharsW()) & FILE_ATTRIBUTE_SYSTEM);
    std::string d = Utf8(desk);
    // The lines for Desktop.ini, the folder and the icon come before the first link and are not
    // repeated for the second.
    EXPECT_EQ(d + "\\Desktop.ini\r\n~" + d + "\r\n" + Utf8(icon) + "\r\n" + d + "\\One.LNK\r\n" + d + "\\Two.LNK\r\n",
              Bytes(UninstallList()));
    EXPECT_NE(std::string::npos, Log().find("Desktop Folder Shortcut(Two) >>> " + d + "\\Two.LNK\r\n"));
}

TEST_F(ShortcutsTest, APortableInstallationGetsItsRootShortcutInsteadOfTheList) {
    PortableInstall = true;
    InstallOptions3 = 0x800;  // no shortcuts of the list when portable
    Settings.shortcuts.AddTail(InFolder(L"Listed", L""));
    // The command is split at the closing quote: the quoted part becomes the target, the rest the
    // arguments. The link's working folder is the installation folder.
    Settings.rootShortcutCommand = String(L"\"%InstallDir%\\app.exe\" -portable -x");
    Settings.rootShortcutName = String(L"<product> Root");
    CreateShortcuts();
    // SetUp does not reset InstallOptions3, so it is put back here, ahead of the assertions, where
    // a failed one cannot skip it.
    InstallOptions3 = 0;
    PortableInstall = false;
    // The link lies in the root of the installation folder's drive, with "<product>" replaced by
    // the product name. The test therefore needs the right to write there.
    String link = String::FormatW(L"%c:\\Step Product Root.lnk", InstallDir.CharAtW(0));
    LinkFields root = ReadLink(link);
    // TearDown removes only the scratch folder, so this file is deleted by hand, and before the
    // assertion that might end the test.
    RemoveFile(link.CharsW(), 0);
    ASSERT_TRUE(root.loaded);
    EXPECT_EQ(std::wstring(InstallDir.CharsW()) + L"\\app.exe", root.target);
    EXPECT_EQ(L"-portable -x", root.arguments);
    EXPECT_EQ(std::wstring(InstallDir.CharsW()), root.folder);
    EXPECT_FALSE(FileExists(JoinPath(InstallDir, String(L"links\\Listed.LNK")).CharsW()));
    EXPECT_EQ(Utf8(link) + "\r\n", Bytes(UninstallList()));
}

// ---- Readme and licence copies ----

TEST_F(StepTest, ReadmeCopiesAreNumberedOnlyWhenThereIsMoreThanOne) {
    struct Case {
        std::vector<String> texts;
        std::vector<const char*> files;  // in the installation folder, in order
        const char* why;
    } cases[] = {
        {{String(L"A")}, {"readme.txt"}, "one text"},
        {{String(L"A"), String(L"B")}, {"readme1.txt", "readme2.txt"}, "two texts"},
        {{String(), String(L"A"), String()}, {"readme.txt"}, "empty texts take no number"},
        {{String(L"A"), String(), String(L"B")}, {"readme1.txt", "readme2.txt"}, "nor a place"},
        {{String("\xEF\xBB\xBF{\\rtf1 x}")}, {"readme.rtf"}, "rich text behind a byte-order mark"},
    };
    InstallOptions1 |= 0x100000;
    // One bit is set at a time: 0x4000 while the readmes are checked and 0x8000 for the licences
    // below.
    InstallOptions2 = 0x4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts with an empty folder and list, so files of the previous case cannot
        // influence the names or the record.
        DeleteDirectoryTree(InstallDir, 0);
        CreateDirectoryTree(InstallDir);
        ResetUninstallList();
        Settings.readmes.RemoveAll();
        for (const String& t : c.texts) Settings.readmes.AddTail(t);
        SaveReadmeAndLicenceCopies();
        std::string listed;
        for (const char* f : c.files) listed += Folder() + "\\" + f + "\r\n";
        EXPECT_EQ(listed, Bytes(UninstallList()));
    }
    String rtf;
    // Reads the file left by the last case, so the rich text case has to remain at the end of the
    // table.
    ASSERT_EQ(kFileOk, ReadFileDataW(JoinPath(InstallDir, String(L"readme.rtf")).CharsW(), rtf));
    EXPECT_EQ("\xEF\xBB\xBF{\\rtf1 x}", Bytes(rtf));  // as it came

    Settings.readmes.RemoveAll();
    Settings.licences.AddTail(String(L"Licence"));
    InstallOptions2 = 0x8000;
    SaveReadmeAndLicenceCopies();
    String text;
    ASSERT_EQ(kFileOk, ReadFileDataW(JoinPath(InstallDir, String(L"eula.txt")).CharsW(), text));
    // Plain text is written as UTF-16 with its byte-order mark FF FE and no terminator: seven
    // letters give 14 bytes. Both lengths are spelled out because the zero bytes would otherwise
    // end the strings early.
    EXPECT_EQ(std::string("\xFF\xFE", 2) + std::string("L\0i\0c\0e\0n\0c\0e\0", 14), Bytes(text));
    EXPECT_NE(std::string::npos, Log().find("EULA >>> " + Folder() + "\\eula.txt\r\n"));

    // This folder is never created, so the copy cannot be written and the failure must reach the
    // log.
    InstallDir = JoinPath(InstallDir, String(L"missing\\folder"));
    SaveReadmeAndLicenceCopies();
    EXPECT_NE(std::string::npos, Log().find("Failed to save EULA to: " + Folder() + "\\eula.txt\r\n")) << Log();
    // TearDown deletes whatever InstallDir names, so it must point to the scratch folder again.
    InstallDir = ScratchFolder();
}

// ---- The system path ----

TEST(SystemPath, WholeEntriesAreAddedOnceAndRemovedWithTheirSeparator) {
    struct Case {
        const wchar_t* path;
        bool add;
        const wchar_t* expected;
        bool changed;
        const char* why;
    } cases[] = {
        {L"C:\\Win;C:\\Tools", true, L"C:\\Win;C:\\Tools;C:\\App", true, "appended after a separator"},
        {L"C:\\Win;", true, L"C:\\Win;C:\\App", true, "the separator there is used"},
        {L"C:\\Win;c:\\app;C:\\Tools", true, L"C:\\Win;c:\\app;C:\\Tools", false, "already there in any case"},
        {L"C:\\Win;C:\\APP", true, L"C:\\Win;C:\\APP", false, "already the last entry"},
        {L"C:\\Win;C:\\App\\bin", true, L"C:\\Win;C:\\App\\bin;C:\\App", true, "a longer entry is another one"},
        {L"C:\\Win;C:\\App;C:\\Tools", false, L"C:\\Win;C:\\Tools", true, "removed with its separator"},
        {L"C:\\Win;C:\\App", false, L"C:\\Win", true, "the last entry takes the separator before it"},
        {L"C:\\App", false, L"", true, "the only entry"},
        {L"D:\\C:\\App;C:\\Win", false, L"D:\\C:\\App;C:\\Win", false, "never part of another entry"},
        {L"C:\\Win;C:\\App\\bin", false, L"C:\\Win;C:\\App\\bin", false, "nothing to remove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        String path(c.path);
        // The text is edited in place, and the result says whether it changed. Taking C:\App from
        // "C:\Win;C:\App" gives "C:\Win" and true; adding it where it already stands gives false.
        EXPECT_EQ(c.changed, EditPathText(path, String(L"C:\\App"), c.add));
        EXPECT_STREQ(c.expected, path.CharsW());
    }
}

// ---- The product's fonts ----

TEST(ProductFonts, PairsEndWithTheTextOrAnEmptyToken) {
    struct Case {
        const char* text;
        std::vector<std::wstring> pairs;  // name, file, name, file...
        const char* why;
    } cases[] = {
        {"\"Kx Sans (TrueType)\" \"kxsans.ttf\" \"Caf\xC3\xA9\" \"|caf\xC3\xA9.ttf\" ",
         {L"Kx Sans (TrueType)", L"kxsans.ttf", L"Caf\u00e9", L"caf\u00e9.ttf"}, "names in UTF-8, files as path texts"},
        {"\"A\" \"a.ttf\" \"\" \"b.ttf\" \"C\" \"c.ttf\"", {L"A", L"a.ttf"}, "an empty name ends the list"},
        {"\"A\" \"a.ttf\" \"B\"", {L"A", L"a.ttf"}, "a pair without its file"},
        {"", {}, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        List<ProductFont> fonts;
        ParseProductFonts(String(c.text), fonts);
        std::vector<std::wstring> pairs;
        Position at;
        // Flattening the pairs lets one comparison check number, order and content. For "A"
        // "a.ttf" "B" two strings must remain, as the unfinished pair is dropped.
        for (const ProductFont* f = fonts.Begin(at); f; f = fonts.Next(at)) {
            pairs.push_back(f->name.CharsW());
            pairs.push_back(f->file.CharsW());
        }
        EXPECT_EQ(c.pairs, pairs);
    }
}

}  // namespace
