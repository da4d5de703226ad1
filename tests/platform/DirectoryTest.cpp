/*
 * Runs the directory, file time and drive helpers against the real Windows file system. The
 * fixture-based tests build their files in a scratch folder and check each result both by its
 * return value and by what is left on disk. Several checks read GetLastError, which belongs to the
 * call just before it, so nothing may be put between the two. The cases take it that drive C:
 * exists and Q: does not. The service table and the current folder belong to the whole process, so
 * the tests that change them keep the earlier value to put back.
 */
#include "platform/Directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FileOps.h"
#include "platform/FileServices.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "tests/platform/FileFixture.h"

namespace {
// The fields are stored as given, with no range check. That lets a test pass an hour of -1 to get
// a stamp with a date but no time.
FileTimeStamp Stamp(int year, int month, int day, int hour, int minute, int second) {
    FileTimeStamp s;
    s.year = year;
    s.month = month;
    s.day = day;
    s.hour = hour;
    s.minute = minute;
    s.second = second;
    return s;
}

// Returns the names sorted, since the order of a directory listing depends on the file system.
// Each step overwrites the same entry, so its name is taken out before the search moves on. The
// search object stays with the caller.
std::vector<std::wstring> Scan(const std::wstring& pattern, DirectorySearch& search) {
    std::vector<std::wstring> names;
    FileInfoW entry;
    for (bool more = search.FindFirst(W(pattern), &entry); more; more = search.FindNext(&entry))
        names.push_back(Std(entry.name));
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(FileTimeStamp, ComparesWithTwoSecondsTolerance) {
    FileTimeStamp noDate, noTime = Stamp(2024, 5, 1, -1, 0, 0);
    struct Case {
        FileTimeStamp a, b;
        // Zero means equal within the tolerance. On the same day the result is the difference in
        // seconds, so 10:00:00 against 10:00:02 gives -2, while 10:01:00 against 10:00:59 is one
        // second and gives 0. When the dates differ the tolerance no longer applies: one second
        // across midnight still gives -1.
        int expected;
        const char* why;
    } cases[] = {
        {Stamp(2024, 5, 1, 10, 0, 0), Stamp(2024, 5, 1, 10, 0, 1), 0, "one second apart: equal"},
        {Stamp(2024, 5, 1, 10, 0, 0), Stamp(2024, 5, 1, 10, 0, 2), -2, "two seconds: the difference"},
        {Stamp(2024, 5, 1, 10, 1, 0), Stamp(2024, 5, 1, 10, 0, 59), 0, "across a minute"},
        {Stamp(2024, 5, 1, 23, 59, 59), Stamp(2024, 5, 2, 0, 0, 0), -1, "across midnight the date decides"},
        {Stamp(2024, 5, 1, 10, 0, 0), noDate, -1, "a date sorts before none"},
        {noDate, Stamp(2024, 5, 1, 10, 0, 0), 1, "and none after"},
        {noTime, Stamp(2024, 5, 1, 0, 0, 0), 1, "no time sorts after a time"},
        {noTime, noTime, 0, "two without time"},
        {Stamp(2023, 12, 31, 0, 0, 0), Stamp(2024, 1, 1, 0, 0, 0), -1, "the year first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.expected, c.a.Compare(c.b));
    }
    EXPECT_EQ("2024/05/01 10:00:07", Bytes(Stamp(2024, 5, 1, 10, 0, 7).Format()));
    // A FILETIME counts steps of 100 nanoseconds, so a stamp in whole seconds must come back
    // unchanged from the round trip.
    FILETIME time;
    ASSERT_TRUE(Stamp(2024, 5, 1, 10, 0, 7).ToFileTime(time));
    FileTimeStamp back;
    ASSERT_TRUE(back.FromFileTime(time));
    EXPECT_EQ("2024/05/01 10:00:07", Bytes(back.Format()));
    // A stamp without a date has no point in time to convert, so the call has to report failure.
    EXPECT_FALSE(noDate.ToFileTime(time));
}

// GoogleTest builds a new fixture object for each test, so dir_ is constructed before and
// destroyed after every body.
class DirectoryTest : public testing::Test {
protected:
    ScratchFolder dir_{L"dir"};
};

TEST_F(DirectoryTest, TreesAreCreatedScannedAndDeleted) {
    // None of the four levels tree, a, b and c has been made yet, so one call must create the
    // parents before the last folder.
    String deep = dir_.PathString(L"tree\\a\\b\\c");
    EXPECT_TRUE(CreateDirectoryTree(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(CreateDirectoryTree(deep)) << "an existing folder";
    ASSERT_TRUE(MakeFile(dir_.Path(L"tree\\top.txt"), "1"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"tree\\a\\b\\deep.txt"), "22"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"tree\\semi;colon.txt"), "3"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"tree\\a\\ro.txt"), "4"));
    // Windows refuses to delete a read-only file, so the tree deletion at the end also has to get
    // past this attribute.
    ASSERT_TRUE(SetReadOnly(dir_.Path(L"tree\\a\\ro.txt").c_str(), true));

    DirectorySearch search;
    // Only direct children are listed: the folder a is there, but ro.txt and deep.txt below it are
    // not.
    std::vector<std::wstring> expected = {L"a", L"top.txt"};
    EXPECT_EQ(expected, Scan(dir_.Path(L"tree\\*"), search)) << "\".\", \"..\" and names with \";\" passed over";
    FileInfoW info;
    ASSERT_TRUE(GetFileInfo(info, dir_.PathString(L"tree\\a\\b\\deep.txt"), kTimeUtc));
    EXPECT_EQ(2, info.Size());
    EXPECT_FALSE(info.IsFolder());
    EXPECT_TRUE(info.lastWrite.HasDate());

    // The file with the semicolon is hidden from a scan but still keeps its folder from being
    // empty. The deletion therefore cannot work from the names a scan returns.
    EXPECT_TRUE(DeleteDirectoryTree(dir_.PathString(L"tree"), 0));
    EXPECT_FALSE(Exists(dir_.Path(L"tree"))) << "also the file whose name a scan passes over";
}

TEST_F(DirectoryTest, ScanCallbacksTakeSkipOrStop) {
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"}) ASSERT_TRUE(MakeFile(dir_.Path(name), "x"));
    // The callback reaches this state through its user pointer. It is declared before the search
    // and so outlives it.
    struct Answers {
        std::wstring skip, stop;
        int seen = 0;
    } answers{L"b.txt", L"d.txt"};
    DirectorySearch search;
    search.SetCallback(
        [](const FileInfoW& entry, const String&, void* user) {
            Answers* a = static_cast<Answers*>(user);
            // Counted before the decision, so skipped entries and the one that stops the scan are
            // included.
            ++a->seen;
            // Both return statements convert to int because a lambda without a stated return type
            // must deduce the same type from each of them.
            if (Std(entry.name) == a->stop) return int(kScanStop);
            return Std(entry.name) == a->skip ? 1 : int(kScanTake);
        },
        &answers);
    std::vector<std::wstring> taken;
    FileInfoW entry;
    // The counts below need d.txt to be listed last. Then a.txt and c.txt are taken, b.txt is
    // skipped and d.txt stops the scan, which makes four callback calls and two names.
    for (bool more = search.FindFirst(W(dir_.Path(L"*.txt")), &entry); more; more = search.FindNext(&entry))
        taken.push_back(Std(entry.name));
    EXPECT_EQ(DWORD(ERROR_OPERATION_ABORTED), ::GetLastError());
    EXPECT_TRUE(search.Aborted());
    EXPECT_EQ(4, answers.seen);
    EXPECT_EQ(2u, taken.size());
    EXPECT_EQ(taken.end(), std::find(taken.begin(), taken.end(), L"b.txt"));
    EXPECT_FALSE(search.FindNext(&entry));
    EXPECT_EQ(DWORD(ERROR_OPERATION_ABORTED), ::GetLastError()) << "stays stopped";
}

TEST_F(DirectoryTest, ProtectedAndRootFoldersAreRefused) {
    ASSERT_TRUE(MakeFile(dir_.Path(L"keep.txt"), "k"));
    wchar_t programFiles[MAX_PATH];
    ASSERT_NE(0u, ::ExpandEnvironmentStringsW(L"%ProgramFiles%", programFiles, MAX_PATH));
    // Several spellings lead to the same folder: C:\kx-none\.. comes down to C:\, and the scratch
    // path with \..\. is its parent. A plain text comparison with the protected folders would miss
    // these. The last row is refused because a relative path depends on the current folder.
    const String refused[] = {
        W(L"C:\\"),
        W(L"C:\\."),
        W(L"C:\\.\\"),
        W(L"C:\\kx-none\\.."),
        W(dir_.Path() + L"\\..\\."),
        GetWindowsFolderW(),
        SystemX86Dir(),
        W(programFiles),
        DirectoryPart(TheFileServices().profileFolder()),
        W(L"relative\\folder"),
    };
    for (const String& path : refused) {
        // Converted to narrow text so that a failure message shows which path was being tried.
        String ansi;
        ToCodePage(path, ansi, -1);
        SCOPED_TRACE(ansi.Chars());
        EXPECT_FALSE(DeleteDirectoryTree(path, 0));
    }
    EXPECT_TRUE(Exists(dir_.Path(L"keep.txt")));
    EXPECT_TRUE(Exists(Std(GetWindowsFolderW()) + L"\\system32"));

    // The whole table is copied before one entry is cleared, so a single assignment puts
    // everything back.
    FileServices saved = TheFileServices();
    TheFileServices().profileFolder = nullptr;
    ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"sub").c_str(), nullptr));
    // The folder sub is empty and lies in the scratch folder, so the cleared profileFolder entry
    // is what makes the deletion fail.
    EXPECT_FALSE(DeleteDirectoryTree(dir_.PathString(L"sub"), 0)) << "without the protected list nothing goes";
    EXPECT_EQ(DWORD(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());
    TheFileServices() = saved;
    EXPECT_TRUE(Exists(dir_.Path(L"sub")));

    EXPECT_FALSE(DeleteDirectory(W(L"C:\\"), 0));
    EXPECT_EQ(DWORD(ERROR_BAD_PATHNAME), ::GetLastError());
}

TEST_F(DirectoryTest, AFolderThatStaysKeepsItsShellFiles) {
    ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"stays").c_str(), nullptr));
    ASSERT_TRUE(MakeFile(dir_.Path(L"stays\\desktop.ini"), "[.ShellClassInfo]"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"stays\\thumbs.db"), "t"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"stays\\other.txt"), "o"));
    // The two shell files may be removed only if nothing else is in the folder. Here other.txt
    // keeps it, so both must still be there after the failure.
    EXPECT_FALSE(DeleteDirectory(dir_.PathString(L"stays"), 0));
    EXPECT_EQ(DWORD(ERROR_DIR_NOT_EMPTY), ::GetLastError());
    EXPECT_TRUE(Exists(dir_.Path(L"stays\\desktop.ini")));
    EXPECT_TRUE(Exists(dir_.Path(L"stays\\thumbs.db")));

    ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"goes").c_str(), nullptr));
    ASSERT_TRUE(MakeFile(dir_.Path(L"goes\\Desktop.ini"), "[.ShellClassInfo]"));
    // The capital D and the hidden and system attributes check that the file is recognised
    // whatever its letter case and attributes.
    ASSERT_TRUE(SetAttributeBits(dir_.Path(L"goes\\Desktop.ini").c_str(), true, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    // With this flag desktop.ini stays, so the folder is not empty and the call fails. It has to
    // run before the next call, which removes the folder.
    EXPECT_FALSE(DeleteDirectory(dir_.PathString(L"goes"), kDeleteKeepShellFiles));
    EXPECT_TRUE(DeleteDirectory(dir_.PathString(L"goes\\"), 0)) << "only shell files: they go with it";
    EXPECT_FALSE(Exists(dir_.Path(L"goes")));
    EXPECT_FALSE(DeleteDirectory(dir_.PathString(L"goes"), 0));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), ::GetLastError());
}

TEST_F(DirectoryTest, ANonEmptyFolderIsWaitedForThenReportedDone) {
    ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"busy").c_str(), nullptr));
    std::wstring held = dir_.Path(L"busy\\held.dll");
    ASSERT_TRUE(MakeFile(held, "h"));
    // A share mode of 0 keeps others from opening the file, for deletion too, as long as this
    // handle is open.
    HANDLE h = ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    uint32_t start = ::GetTickCount();
    EXPECT_TRUE(DeleteDirectoryTree(dir_.PathString(L"busy"), kRemoveRebootIfInUse));
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 gives
    // 512.
    uint32_t ms = ::GetTickCount() - start;
    ::CloseHandle(h);
    EXPECT_GE(ms, 1900u) << "waits for the folder to empty";
    EXPECT_LE(ms, 5000u);
    EXPECT_TRUE(Exists(held)) << "removed only at the next reboot";
    ForgetPendingRenamesIn(dir_.Path());
}

TEST_F(DirectoryTest, NearestExistingFolder) {
    ASSERT_TRUE(CreateDirectoryTree(dir_.PathString(L"a\\b")));
    struct Case {
        std::wstring path;
        // The function rewrites its argument, and the answer says whether it did. For a\b\c\d it
        // drops d and c, stops at a\b and returns true. False covers both a folder that exists and
        // a relative path, which is not examined.
        bool answer;
        std::wstring result;
        const char* why;
    } cases[] = {
        {dir_.Path(L"a\\b\\c\\d"), true, dir_.Path(L"a\\b"), "steps up to what exists"},
        {dir_.Path(L"a\\b"), false, dir_.Path(L"a\\b"), "already there"},
        {L"C:\\", false, L"C:\\", "an existing drive's root"},
        {L"Q:\\kx\\none", true, L"", "a missing drive ends the walk empty"},
        {L"Q:\\", true, L"", "its root too"},
        {L"rel\\path", false, L"rel\\path", "a relative path is left"},
        {L"C:\\a<b\\c", true, L"", "an invalid path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        String path = W(c.path);
        EXPECT_EQ(c.answer, NearestExistingFolder(path));
        EXPECT_EQ(c.result, Std(path));
    }
}

TEST_F(DirectoryTest, FileTimesPerPath) {
    std::wstring path = dir_.Path(L"times.txt");
    ASSERT_TRUE(MakeFile(path, "t"));
    // A leap day with an even second, which also survives on a file system that stores write times
    // in two-second steps, such as FAT.
    FileTimeStamp when = Stamp(2020, 2, 29, 12, 30, 44);
    EXPECT_TRUE(SetFileWriteTime(W(path), when, kTimeUtc));
    FileTimeStamp read;
    ASSERT_TRUE(GetFileWriteTime(W(path), read, kTimeUtc));
    EXPECT_EQ(0, read.Compare(when));
    EXPECT_EQ("2020/02/29 12:30:44", Bytes(read.Format()));
    EXPECT_FALSE(SetFileWriteTime(W(path), when, 7)) << "an unknown mode";
    EXPECT_FALSE(GetFileWriteTime(dir_.PathString(L"none"), read, kTimeUtc));
    // Wine keeps no creation time of its own, so only the write time is followed here.
    ASSERT_TRUE(MakeFile(dir_.Path(L"copy.txt"), "c"));
    EXPECT_TRUE(CopyFileTimes(path.c_str(), dir_.Path(L"copy.txt").c_str(), 0x1 | 0x2));
    ASSERT_TRUE(GetFileWriteTime(dir_.PathString(L"copy.txt"), read, kTimeUtc));
    EXPECT_EQ("2020/02/29 12:30:44", Bytes(read.Format()));
    // The source gets a newer time first. If the next call copied anything, copy.txt would show
    // 2021; it still reads 2020 although the call returns true.
    ASSERT_TRUE(SetFileWriteTime(W(path), Stamp(2021, 1, 2, 3, 4, 6), kTimeUtc));
    EXPECT_TRUE(CopyFileTimes(path.c_str(), dir_.Path(L"copy.txt").c_str(), 0x1 | 0x2 | 0x4)) << "nothing to copy";
    ASSERT_TRUE(GetFileWriteTime(dir_.PathString(L"copy.txt"), read, kTimeUtc));
    EXPECT_EQ("2020/02/29 12:30:44", Bytes(read.Format()));
    EXPECT_FALSE(CopyFileTimes(dir_.Path(L"none").c_str(), dir_.Path(L"copy.txt").c_str(), 0x1 | 0x2));
}

TEST(Drives, KindsSpaceAndVolumes) {
    EXPECT_TRUE(DriveExists("C:\\x"));
    EXPECT_TRUE(DriveExistsW(L'c'));
    EXPECT_FALSE(DriveExists("Q:\\x"));
    EXPECT_FALSE(DriveExists("\\\\srv"));
    // The leading bar is dropped and the letter keeps its case. A network path has no drive letter
    // and gives an empty text.
    EXPECT_EQ("c:", Bytes(DriveText("|c:\\x")));
    EXPECT_TRUE(DriveText("\\\\srv").IsEmpty());
    EXPECT_EQ(unsigned(kDriveExists | kDriveFixed), DriveKind("C:\\"));
    EXPECT_EQ(0u, DriveKind("Q:\\"));
    EXPECT_FALSE(IsNetworkDrive("C:\\"));
    EXPECT_FALSE(IsRemovableDrive("C:\\"));
    // Both start negative so that a call which returns true without filling them in fails the
    // checks below.
    int64_t freeBytes = -5, total = -5;
    ASSERT_TRUE(DiskSpace("C:\\", &freeBytes, &total));
    EXPECT_GT(total, 0);
    EXPECT_GE(freeBytes, 0);
    EXPECT_LE(freeBytes, total);
    EXPECT_TRUE(DiskSpace("C:", nullptr, nullptr));
    // Failure is -1, which keeps it apart from 0, a full disk.
    EXPECT_EQ(-1, FreeDiskBytes("Q:\\"));
    EXPECT_EQ(-1, FreeDiskBytes("x"));
    EXPECT_GT(ClusterSize("C:\\"), 0);
    VolumeInfo volume;
    ASSERT_TRUE(volume.Query("C:\\"));
    EXPECT_FALSE(volume.fileSystem.IsEmpty());
    EXPECT_FALSE(IsReadOnlyVolume("C:\\"));
    EXPECT_TRUE(IsReadOnlyVolume("Q:\\")) << "a failed query counts as read-only";
}

TEST_F(DirectoryTest, CurrentFolderAndExistence) {
    String before = GetCurrentFolder();
    EXPECT_TRUE(DirectoryExists(dir_.PathString()));
    // Checking for a folder must not leave the process in another current folder.
    EXPECT_EQ(Std(before), Std(GetCurrentFolder())) << "the test puts the current folder back";
    ASSERT_TRUE(MakeFile(dir_.Path(L"file"), "f"));
    EXPECT_FALSE(DirectoryExists(dir_.PathString(L"file")));
    EXPECT_FALSE(DirectoryExists(W(L"  ")));
    EXPECT_FALSE(CreateDirectoryTree(W(L"Q:\\kx\\x")));
    EXPECT_FALSE(CreateDirectoryTree(W(L"")));
    // This error belongs to the call with the empty path, not to the one with the missing drive.
    EXPECT_EQ(DWORD(ERROR_DIRECTORY), ::GetLastError());
    ASSERT_TRUE(SetCurrentFolder(dir_.PathString()));
    EXPECT_TRUE(SamePath(GetCurrentFolder(), dir_.PathString()));
    // Windows keeps the current folder open, so the scratch folder could not be removed while the
    // process still stood in it.
    ASSERT_TRUE(SetCurrentFolder(before));
}

// Run by links.sh, which makes C:\kx-links\tree\link a link to C:\kx-links\outside.
TEST(DirectoryLinks, DISABLED_ATreeDeletionRemovesLinksNotTheirTargets) {
    const std::wstring root = L"C:\\kx-links";
    DWORD attributes = ::GetFileAttributesW((root + L"\\tree\\link").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    // If link were an ordinary folder, the test would say nothing about links, so this is settled
    // before anything is deleted.
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT) << std::hex << attributes;
    DeleteDirectoryTree(W(root + L"\\tree"), 0);
    EXPECT_EQ("keep\n", FileBytes(root + L"\\outside\\keep.txt")) << "the link's target is outside the tree";
    // The file below sub must be gone, which shows that the deletion really ran and did not merely
    // leave the link alone.
    EXPECT_FALSE(Exists(root + L"\\tree\\sub\\x.txt"));
}
