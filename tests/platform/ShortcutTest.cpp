#include "platform/Shortcut.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "platform/OsVersion.h"
#include "platform/SpecialFolders.h"
#include "tests/platform/FileFixture.h"

namespace {
// What a link file says, read back through the shell's own link object.
struct LinkFields {
    // False when the link object cannot be created or the file does not load; the texts then stay
    // empty, while show, read separately from the bytes, may still be set.
    bool loaded = false;
    std::wstring target, arguments, folder, icon;
    int iconIndex = -1;
    int show = -1;  // the show command stored in the file
};

// Reads the file twice, through the link object for the texts and the icon and as raw bytes for
// the show command. Failure is reported through loaded, so the caller has to check that first.
LinkFields ReadLink(const std::wstring& path) {
    LinkFields fields;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return fields;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        // Compared with S_OK, so another success code such as S_FALSE does not count as loaded.
        if (file->Load(path.c_str(), STGM_READ) == S_OK) {
            fields.loaded = true;
            wchar_t text[1024];
            // Emptied before each getter, so that one which writes nothing yields an empty text
            // and not the text of the getter before it.
            text[0] = 0;
            link->GetPath(text, 1024, nullptr, SLGP_RAWPATH);
            fields.target = text;
            text[0] = 0;
            link->GetArguments(text, 1024);
            fields.arguments = text;
            text[0] = 0;
            link->GetWorkingDirectory(text, 1024);
            fields.folder = text;
            text[0] = 0;
            link->GetIconLocation(text, 1024, &fields.iconIndex);
            fields.icon = text;
        }
        file->Release();
    }
    link->Release();
    // Wine's link object does not hand the stored show command back, so it is read from the
    // file's header, where it lies at offset 60.
    std::string bytes = FileBytes(path);
    // Reads the low 16 bits, low byte first: bytes 07 00 give 7 | 0 << 8 = 7. A file too short to
    // hold offsets 60 to 63 leaves show at -1.
    if (bytes.size() >= 64) fields.show = int(static_cast<unsigned char>(bytes[60]) | bytes[61] << 8);
    return fields;
}

class ShortcutTest : public testing::Test {
protected:
    // S_FALSE, the answer when the thread already has COM, passes SUCCEEDED and still needs the
    // matching CoUninitialize in TearDown.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }

    ScratchFolder scratch_{L"links"};
    std::wstring target_ = Std(GetSystemDir()) + L"\\notepad.exe";
};

// The name given and the file expected are separate columns because they differ when the extension
// is added: box.lnk\app becomes box.lnk\app.LNK, while old.lnk.kept stays, since its last part
// already contains .lnk.
TEST_F(ShortcutTest, LinkFieldsReadBackAsWritten) {
    struct Row {
        const wchar_t* why;
        const wchar_t* link;     // under the scratch folder
        const wchar_t* saved;    // the file that must exist afterwards
        const wchar_t* arguments;
        const wchar_t* folder;   // working folder as given
        const wchar_t* icon;     // icon file as given
        int flags;
        const wchar_t* readFolder;
        int show;
    } rows[] = {
        {L"plain link: extension added, icon from the target, default show command", L"plain", L"plain.LNK",
         L"", L"", L"", 0, L"", SW_SHOWNORMAL},
        {L"minimised without activation", L"min", L"min.LNK", L"/a b", L"", L"", kShortcutMinimised, L"", 7},
        {L"maximised", L"max", L"max.LNK", L"", L"", L"", kShortcutMaximised, L"", 3},
        {L"minimised wins over maximised", L"both", L"both.LNK", L"", L"", L"",
         kShortcutMinimised | kShortcutMaximised, L"", 7},
        {L"a drive letter in blanks becomes the drive root", L"drive", L"drive.LNK", L"", L" \tC: ", L"", 0,
         L"C:\\", SW_SHOWNORMAL},
        {L"every trailing backslash goes", L"slashes", L"slashes.LNK", L"", L"C:\\Tools\\\\\\ ", L"", 0,
         L"C:\\Tools", SW_SHOWNORMAL},
        {L"a folder of blanks and backslashes sets none", L"blank", L"blank.LNK", L"", L"  \\\\ ", L"", 0, L"",
         SW_SHOWNORMAL},
        {L"an icon file of its own", L"icon", L"icon.LNK", L"", L"", L"C:\\windows\\app.ico", 0, L"",
         SW_SHOWNORMAL},
        {L"the name already ends in .lnk, in any case", L"named.Lnk", L"named.Lnk", L"", L"", L"", 0, L"",
         SW_SHOWNORMAL},
        {L".lnk inside the name stops the extension", L"old.lnk.kept", L"old.lnk.kept", L"", L"", L"", 0, L"",
         SW_SHOWNORMAL},
        {L".lnk in a folder name does not", L"box.lnk\\app", L"box.lnk\\app.LNK", L"", L"", L"", 0, L"",
         SW_SHOWNORMAL},
        {L"missing folders are created", L"a\\b\\c\\deep", L"a\\b\\c\\deep.LNK", L"", L"", L"", 0, L"",
         SW_SHOWNORMAL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_TRUE(CreateShortcut(scratch_.PathString(row.link), W(target_), W(row.arguments), W(row.folder),
                                   W(row.icon), row.flags));
        LinkFields fields = ReadLink(scratch_.Path(row.saved));
        ASSERT_TRUE(fields.loaded);
        EXPECT_EQ(target_, fields.target);
        EXPECT_EQ(row.arguments, fields.arguments);
        EXPECT_EQ(row.readFolder, fields.folder);
        // An empty icon column makes *row.icon zero, and the target itself is then expected as the
        // icon file.
        EXPECT_EQ(*row.icon ? std::wstring(row.icon) : target_, fields.icon);
        EXPECT_EQ(0, fields.iconIndex);
        EXPECT_EQ(row.show, fields.show);
    }
}

// The last error is cleared before each call, so the code found afterwards must come from that
// call. The first call lacks a target, the other two lack a name.
TEST_F(ShortcutTest, EmptyTargetOrNameIsRefusedAndWritesNothing) {
    ::SetLastError(0);
    EXPECT_FALSE(CreateShortcut(scratch_.PathString(L"none"), String(), String(), String(), String(), 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
    EXPECT_FALSE(Exists(scratch_.Path(L"none.LNK")));
    ::SetLastError(0);
    String out(L"untouched");
    EXPECT_FALSE(CreateDesktopShortcut(String(), W(target_), String(), String(), &out, String(), 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
    ::SetLastError(0);
    EXPECT_FALSE(CreateProgramsShortcut(String(), W(target_), String(), String(), &out, nullptr, String(), 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
}

// The desktop and Programs folders, pointed at scratch folders.
std::wstring g_folders[4];  // user desktop, common desktop, user programs, common programs
// Replaces only the lookups that decide where links go; any other id still gets its real folder.
String ScratchSpecial(int csidl) {
    switch (csidl) {
    case 16: return W(g_folders[0]);
    case 25: return W(g_folders[1]);
    case 2: return W(g_folders[2]);
    case 23: return W(g_folders[3]);
    }
    return RealFolderSources().specialFolder(csidl);
}

class FolderShortcutTest : public ShortcutTest {
protected:
    // Fills the globals that ScratchSpecial reads, so it has to run before a link is made. A test
    // may pass the same name twice to make both Programs folders one.
    void PointFolders(const wchar_t* userPrograms, const wchar_t* commonPrograms) {
        g_folders[0] = scratch_.Path(L"desktop");
        g_folders[1] = scratch_.Path(L"public desktop");
        g_folders[2] = scratch_.Path(userPrograms);
        g_folders[3] = scratch_.Path(commonPrograms);
    }
    // Has to stay above scoped_, which is initialised from it, because members are initialised in
    // the order of their declaration.
    FolderSources sources_ = [] {
        FolderSources s = RealFolderSources();
        s.specialFolder = ScratchSpecial;
        return s;
    }();
    ScopedFolderSources scoped_{sources_};
};

// The last two rows lead to the same file, so the third call also has to succeed over the link
// left by the second.
TEST_F(FolderShortcutTest, DesktopLinksGoToTheChosenDesktopWithTheDefaultShowCommand) {
    PointFolders(L"programs", L"all programs");
    struct Row {
        int flags;
        const wchar_t* saved;
    } rows[] = {
        {0, L"desktop\\Tool.LNK"},
        {kShortcutCommon, L"public desktop\\Tool.LNK"},
        {kShortcutCommon | kShortcutMinimised, L"public desktop\\Tool.LNK"},  // show flags are not used
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        String out;
        ASSERT_TRUE(CreateDesktopShortcut(W(L"Tool"), W(target_), String(), String(), &out, String(), row.flags));
        EXPECT_EQ(scratch_.Path(row.saved), Std(out));  // the path the uninstaller must delete
        EXPECT_EQ(SW_SHOWNORMAL, ReadLink(Std(out)).show);
    }
}

// Changes only the platform and version in a copy of the live record; nothing takes effect until a
// ScopedOsVersion installs it.
OsVersionInfo Windows98() {
    OsVersionInfo record = TheOsVersionInfo();
    record.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    record.version.dwMajorVersion = 4;
    record.version.dwMinorVersion = 10;
    return record;
}

// Each row has folder names of its own, so a link left by an earlier row cannot spoil the check
// for an absent one. In the first row the common link in c1 is minimised (7), while the one in u1
// has SW_SHOWNORMAL despite the same flags.
TEST_F(FolderShortcutTest, CommonProgramsLinksOnWindows98AreRepeatedInTheUsersFolder) {
    struct Row {
        const wchar_t* why;
        bool windows98;
        int flags;
        const wchar_t* userPrograms;  // scratch folder names; the same name means the same folder
        const wchar_t* commonPrograms;
        const wchar_t* first;
        const wchar_t* second;  // empty: no second link is handed out
        const wchar_t* absent;  // a link that must not have been written (or empty)
        int firstShow;
    } rows[] = {
        {L"98, common: a second, plainly shown link for the user", true, kShortcutCommon | kShortcutMinimised,
         L"u1", L"c1", L"c1\\Suite\\Tool.LNK", L"u1\\Suite\\Tool.LNK", L"", 7},
        {L"98, the user's own link only", true, 0, L"u2", L"c2", L"u2\\Suite\\Tool.LNK", L"",
         L"c2\\Suite\\Tool.LNK", SW_SHOWNORMAL},
        {L"98, both folders the same: one link", true, kShortcutCommon, L"same", L"same",
         L"same\\Suite\\Tool.LNK", L"", L"", SW_SHOWNORMAL},
        {L"NT, common: one link", false, kShortcutCommon | kShortcutMaximised, L"u3", L"c3",
         L"c3\\Suite\\Tool.LNK", L"", L"u3\\Suite\\Tool.LNK", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        PointFolders(row.userPrograms, row.commonPrograms);
        OsVersionInfo record = row.windows98 ? Windows98() : TheOsVersionInfo();
        ScopedOsVersion os(record);
        // Starts with a text so that the IsEmpty check below proves the call cleared it when there
        // is no second link.
        String first, second(L"stale");
        ASSERT_TRUE(CreateProgramsShortcut(W(L"Suite\\Tool"), W(target_), String(), String(), &first, &second,
                                           String(), row.flags));
        EXPECT_EQ(scratch_.Path(row.first), Std(first));
        EXPECT_EQ(row.firstShow, ReadLink(Std(first)).show);
        if (*row.second) {
            EXPECT_EQ(scratch_.Path(row.second), Std(second));
            EXPECT_EQ(SW_SHOWNORMAL, ReadLink(Std(second)).show);
        } else {
            EXPECT_TRUE(second.IsEmpty());
        }
        if (*row.absent) {
            EXPECT_FALSE(Exists(scratch_.Path(row.absent)));
        }
    }
}

TEST(ShellNotifications, AnswerWhetherTheShellWasToldAndRefuseBlankFolders) {
    EXPECT_TRUE(NotifyAssocChanged());
    EXPECT_TRUE(RefreshDesktop(false));
    EXPECT_TRUE(RefreshDesktop(true));
    EXPECT_TRUE(NotifyDirUpdated("C:\\windows"));
    EXPECT_TRUE(NotifyDirUpdated("|C:\\windows"));
    // The cast gives the list a single element type; a bare nullptr beside the literals would not
    // let it be deduced.
    for (const char* blank : {static_cast<const char*>(nullptr), "", " \t"}) {
        ::SetLastError(0);
        EXPECT_FALSE(NotifyDirUpdated(blank));
        EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
    }
}
}  // namespace
