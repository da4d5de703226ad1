/*
 * Runs the file operations on real files and compares return value, last error and the bytes or
 * names left on disk. Each test gets its own scratch folder through the fixture, and files are
 * prepared and read back with the fixture's plain helpers. Operations put off until a reboot are
 * checked by reading the system's list in the registry, filtered to the test's folder. Some tests
 * reach beyond that folder, to wininit.ini in the Windows folder and to the temp folder, and
 * delete what they made there themselves.
 */
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Random.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "tests/platform/FileFixture.h"

namespace {
const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// The strings of PendingFileRenameOperations (empty when the value is missing).
std::vector<std::wstring> PendingRenames() {
    std::vector<std::wstring> items;
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return items;
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the size in bytes.
    if (::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        size > 0) {
        std::wstring data(size / 2 + 1, L'\0');
        ::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                           reinterpret_cast<BYTE*>(&data[0]), &size);
        data.resize(size / 2);
        // Pairs of strings; an empty destination (deletion) is an empty string between zeros.
        size_t start = 0;
        // One deletion is stored as s,0,0,0 and splits into s, "", "". The last empty string comes
        // from the zero that ends the list; the loop below drops it because the count is odd,
        // which leaves the pair (s, "").
        while (start < data.size()) {
            size_t end = data.find(L'\0', start);
            if (end == std::wstring::npos) end = data.size();
            items.push_back(data.substr(start, end - start));
            start = end + 1;
        }
        while (!items.empty() && items.back().empty() && items.size() % 2 == 1) items.pop_back();
    }
    ::RegCloseKey(key);
    return items;
}

// The pairs whose source lies in the folder (other tests may schedule their own meanwhile).
std::vector<std::wstring> PendingRenamesIn(const std::wstring& folder) {
    std::vector<std::wstring> all = PendingRenames(), mine;
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
        if (all[i].find(folder + L"\\") != std::wstring::npos) {
            mine.push_back(all[i]);
            mine.push_back(all[i + 1]);
        }
    }
    return mine;
}

// Holds a file open without sharing for as long as it lives.
class HeldOpen {
public:
    // Share mode 0 makes other opens fail with a sharing violation while the handle lives. The
    // file must exist already, since OPEN_EXISTING creates nothing.
    explicit HeldOpen(const std::wstring& path)
        : handle_(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    // Tests assert this first; without the lock their expected failures would prove nothing.
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
}  // namespace

// googletest builds a new fixture for each test, so no files carry over. TearDown runs while dir_
// still exists, and locals of the test body, such as a HeldOpen, are gone before the folder is
// removed.
class FileOpsTest : public testing::Test {
protected:
    void TearDown() override { ForgetPendingRenamesIn(dir_.Path()); }
    ScratchFolder dir_{L"ops"};
};

TEST_F(FileOpsTest, RebootTimeOperationsAreRecordedForTheSystem) {
    ASSERT_TRUE(MakeFile(dir_.Path(L"old.dll"), "old"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"new.dll"), "new"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"gone.txt"), "x"));
    EXPECT_TRUE(RemoveFile(dir_.Path(L"gone.txt").c_str(), kRemoveAtReboot));
    EXPECT_TRUE(RenameFile(dir_.Path(L"new.dll").c_str(), dir_.PathString(L"old.dll"), kRenameAtReboot));
    // True alone does not tell done from scheduled; the last error does. It has to be read before
    // another system call can change it.
    EXPECT_EQ(DWORD(ERROR_BUSY), ::GetLastError()) << "scheduled, not yet done";
    std::vector<std::wstring> expected = {
        L"\\??\\" + dir_.Path(L"gone.txt"), L"",
        L"\\??\\" + dir_.Path(L"new.dll"), L"!\\??\\" + dir_.Path(L"old.dll"),
    };
    EXPECT_EQ(expected, PendingRenamesIn(dir_.Path()));
    EXPECT_EQ("old", FileBytes(dir_.Path(L"old.dll"))) << "nothing changes before the reboot";
    EXPECT_EQ("new", FileBytes(dir_.Path(L"new.dll")));
    EXPECT_TRUE(Exists(dir_.Path(L"gone.txt")));
}

TEST_F(FileOpsTest, AFileInUseIsDeletedAtTheNextReboot) {
    std::wstring path = dir_.Path(L"busy.dll");
    ASSERT_TRUE(MakeFile(path, "busy"));
    HeldOpen held(path);
    ASSERT_TRUE(held.Held());
    // Without the reboot flag a locked file is a plain failure, and the next check shows that
    // nothing was scheduled.
    EXPECT_FALSE(RemoveFile(path.c_str(), 0));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError());
    EXPECT_TRUE(PendingRenamesIn(dir_.Path()).empty());
    // The same locked file now counts as success, because the deletion was recorded instead.
    EXPECT_TRUE(RemoveFile(path.c_str(), kRemoveRebootIfInUse));
    std::vector<std::wstring> expected = {L"\\??\\" + path, L""};
    EXPECT_EQ(expected, PendingRenamesIn(dir_.Path()));
}

TEST_F(FileOpsTest, RemoveFileFlags) {
    ASSERT_TRUE(MakeFile(dir_.Path(L"full.txt"), "content"));
    ASSERT_TRUE(MakeFile(dir_.Path(L"empty.txt"), ""));
    ASSERT_TRUE(MakeFile(dir_.Path(L"ro.txt"), "r"));
    ASSERT_TRUE(SetReadOnly(dir_.Path(L"ro.txt").c_str(), true));
    // Apart from the missing one, each row with a path has its own file, so no row depends on what
    // an earlier one deleted.
    struct Case {
        std::wstring path;
        unsigned flags;
        bool ok;
        DWORD error;  // when not ok
        bool remains;
        const char* why;
    } cases[] = {
        {dir_.Path(L"missing.txt"), 0, false, ERROR_FILE_NOT_FOUND, false, "a missing file"},
        {dir_.Path(L"missing.txt"), kRemoveMissingIsDone, true, 0, false, "counts as done with 0x800"},
        {dir_.Path(L"full.txt"), kRemoveOnlyIfEmpty, false, ERROR_FILE_EXISTS, true, "content refused with 0x100"},
        {dir_.Path(L"empty.txt"), kRemoveOnlyIfEmpty, true, 0, false, "an empty file goes"},
        {dir_.Path(L"ro.txt"), 0, true, 0, false, "the read-only attribute is cleared first"},
        {L"", 0, false, ERROR_INVALID_PARAMETER, false, "no path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ::SetLastError(0);
        // The last error was reset to 0 just before, so a code left over from an earlier row
        // cannot satisfy the check.
        EXPECT_EQ(c.ok, RemoveFile(c.path.c_str(), c.flags));
        if (!c.ok) {
            EXPECT_EQ(c.error, ::GetLastError());
        }
        // An empty path names no file, so there is nothing to look for.
        if (!c.path.empty()) {
            EXPECT_EQ(c.remains, Exists(c.path));
        }
    }
}

TEST_F(FileOpsTest, RenameKeepsTheDestinationUntilTheMoveSucceeds) {
    std::wstring source = dir_.Path(L"source.txt"), target = dir_.Path(L"target.txt");
    ASSERT_TRUE(MakeFile(source, "new"));
    ASSERT_TRUE(MakeFile(target, "old"));
    {
        // The inner block ends the lock before the second rename, which needs the source to be
        // movable.
        HeldOpen held(source);
        ASSERT_TRUE(held.Held());
        EXPECT_FALSE(RenameFile(source.c_str(), W(target), 0));
        EXPECT_EQ("old", FileBytes(target)) << "a source that cannot move must not cost the destination";
    }
    // A read-only destination must not stop the replacement, so this covers the attribute as well
    // as the move.
    ASSERT_TRUE(SetReadOnly(target.c_str(), true));
    EXPECT_TRUE(RenameFile(source.c_str(), W(target), 0));
    EXPECT_EQ("new", FileBytes(target));
    EXPECT_FALSE(Exists(source));
}

TEST_F(FileOpsTest, RenameFlags) {
    ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"into").c_str(), nullptr));
    // The source is a.txt in every row. A refused rename therefore names a.txt as its result, and
    // a successful one names the new place.
    struct Case {
        const wchar_t* destination;  // relative to the scratch folder unless absolute is set
        unsigned flags;
        bool existing;               // the destination exists before
        bool ok;
        DWORD error;
        const wchar_t* result;       // where the content is afterwards
        const char* why;
    } cases[] = {
        {L"b.txt", 0, false, true, 0, L"b.txt", "a plain move"},
        {L"b.txt", kRenameMustNotExist, true, false, ERROR_FILE_EXISTS, L"a.txt", "0x2 refuses an existing one"},
        {L"b.txt", kRenameMustExist, false, false, ERROR_FILE_NOT_FOUND, L"a.txt", "0x1 needs one"},
        {L"into", kRenameIntoFolder, false, true, 0, L"into\\a.txt", "0x80 moves into a folder"},
        {L"new\\sub\\c.txt", kRenameCreateFolder, false, true, 0, L"new\\sub\\c.txt", "0x4 makes the folders"},
        {L"A.TXT", 0, false, true, 0, L"a.txt", "a change of case only (Wine keeps the old case)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new folder for each row, since a successful rename uses up a.txt and may leave new
        // folders behind.
        ScratchFolder dir(L"rename");
        ASSERT_TRUE(::CreateDirectoryW(dir.Path(L"into").c_str(), nullptr));
        ASSERT_TRUE(MakeFile(dir.Path(L"a.txt"), "a"));
        if (c.existing) {
            // The different content "b" shows which file is found at the result path afterwards.
            ASSERT_TRUE(MakeFile(dir.Path(c.destination), "b"));
        }
        ::SetLastError(0);
        EXPECT_EQ(c.ok, RenameFile(dir.Path(L"a.txt").c_str(), dir.PathString(c.destination), c.flags));
        if (!c.ok) {
            EXPECT_EQ(c.error, ::GetLastError());
        }
        EXPECT_EQ("a", FileBytes(dir.Path(c.result)));
        // The search reports the name as stored in the folder, not as passed in. The comparison
        // ignores case, so the case-only rename passes whether the file system keeps the old case
        // or takes the new one.
        WIN32_FIND_DATAW found;
        HANDLE h = ::FindFirstFileW(dir.Path(c.result).c_str(), &found);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        ::FindClose(h);
        EXPECT_EQ(0, _wcsicmp(FileNamePart(W(c.result)).CharsW(), found.cFileName)) << "the name as asked";
    }
    ASSERT_TRUE(MakeFile(dir_.Path(L"x.txt"), "x"));
    // A bare name is placed in the source's folder here, not in the current directory.
    EXPECT_TRUE(RenameFile(dir_.Path(L"x.txt").c_str(), W(L"y.txt"), kRenameBesideSource));
    EXPECT_EQ("x", FileBytes(dir_.Path(L"y.txt")));
    EXPECT_FALSE(RenameFile(dir_.Path(L"none.txt").c_str(), W(L"z.txt"), 0));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), ::GetLastError());
}

TEST_F(FileOpsTest, WininitLinesGoIntoTheRenameSection) {
    // This is the real file in the Windows folder. It is deleted before and after the test, so
    // nothing already in it survives.
    String ini = JoinPath(GetWindowsFolderW(), W(L"wininit.ini"));
    ::DeleteFileW(ini.CharsW());
    EXPECT_TRUE(WininitRename("NUL", "C:\\OLD.DLL"));
    // No line break follows the last line when the file is new.
    EXPECT_EQ("[rename]\r\nNUL=C:\\OLD.DLL", FileBytes(Std(ini))) << "a missing file is made";
    ASSERT_TRUE(MakeFile(Std(ini), "[boot]\r\nx=1\r\n[Rename]\r\nA=B\r\n"));
    EXPECT_TRUE(WininitRename("C:\\DST.DLL", "C:\\SRC.DLL"));
    // The section is found whatever its case, and the new line goes directly below its heading,
    // ahead of the older A=B.
    EXPECT_EQ("[boot]\r\nx=1\r\n[Rename]\r\nC:\\DST.DLL=C:\\SRC.DLL\r\nA=B\r\n", FileBytes(Std(ini)));
    ASSERT_TRUE(MakeFile(Std(ini), "[boot]"));
    EXPECT_TRUE(WininitRename("NUL", "C:\\X"));
    // Without a rename section one is added at the end, after a line break because [boot] had
    // none.
    EXPECT_EQ("[boot]\r\n[rename]\r\nNUL=C:\\X", FileBytes(Std(ini)));
    // An empty destination is refused.
    EXPECT_FALSE(WininitRename("", "C:\\X"));
    ::DeleteFileW(ini.CharsW());
}

TEST_F(FileOpsTest, AppendTextGuardsAndConversions) {
    // Texts with zero bytes carry explicit lengths, since a plain literal would stop at the first
    // zero. The marks are split from the next letter because "\xFEa" would be read as one longer
    // hex escape. In the ANSI row the result is 2 bytes of mark, 6 for abc and 2 for d, 10 in all.
    struct Case {
        std::string before;
        std::string text;
        unsigned flags;
        int64_t limit;
        const char* header;
        std::string after;
        const char* why;
    } cases[] = {
        {"abc", "d", kAppendLineBreak8, 0, nullptr, "abc\r\nd", "a new line after a letter"},
        {"abc\n", "d", kAppendLineBreak8, 0, nullptr, "abc\nd", "already on a new line"},
        {"", "d", kAppendLineBreak8, 0, nullptr, "d", "an empty file needs none"},
        {std::string(150, 'x'), "d", 0, 100, nullptr, std::string(150, 'x'), "over the limit: unchanged"},
        {"", "line", 0, 100, "head\r\n", "head\r\nline", "a header starts an empty file"},
        {"abc", std::string("d\0", 2), kAppendUtf16, 0, nullptr,
         std::string("\xFF\xFE" "a\0b\0c\0d\0", 10), "an ANSI file becomes UTF-16"},
        {std::string("\xFF\xFE" "a\0", 4), std::string("b\0", 2), kAppendUtf16 | kAppendLineBreak16, 0, nullptr,
         std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), "a UTF-16 line break"},
        {std::string("\xFF\xFE", 2), std::string("b\0", 2), kAppendLineBreak16, 0, nullptr,
         std::string("\xFF\xFE" "b\0", 4), "the mark alone needs no break"},
        {std::string("\xFE\xFF\0a", 4), std::string("\0b", 2), kAppendLineBreak16BE, 0, nullptr,
         std::string("\xFE\xFF\0a\0\r\0\n\0b", 10), "a big-endian break"},
        {"", std::string("x\0", 2), kAppendUtf16, 0, "h",
         std::string("\xFF\xFE" "h\0x\0", 6), "a UTF-16 file's header is UTF-16 too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::wstring path = dir_.Path(L"append.txt");
        // Rewrites the same file from scratch for each row, so earlier appends do not add up.
        ASSERT_TRUE(MakeFile(path, c.before));
        // Expected to be true in each row, even where the file is over its limit: 150 bytes
        // against 100 leaves it unchanged without reporting a failure.
        EXPECT_TRUE(AppendText(path.c_str(), String(c.text.data(), int(c.text.size())), c.flags, c.limit, c.header));
        EXPECT_EQ(c.after, FileBytes(path));
    }
    // With this flag a missing file is not created and the call fails.
    EXPECT_FALSE(AppendText(dir_.Path(L"none.txt").c_str(), String("x"), kAppendExistingOnly, 0, nullptr));
    EXPECT_FALSE(AppendText(L"", String("x"), 0, 0, nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_NAME), ::GetLastError());
}

TEST_F(FileOpsTest, AppendToALockedFileRetriesForAboutASecond) {
    std::wstring path = dir_.Path(L"locked.log");
    ASSERT_TRUE(MakeFile(path, "x"));
    HeldOpen held(path);
    // The tick count is unsigned, so the difference stays right even if the counter wraps between
    // the two readings.
    uint32_t start = ::GetTickCount();
    EXPECT_FALSE(AppendText(path.c_str(), String("y"), kAppendNoRetry, 0, nullptr));
    EXPECT_LT(::GetTickCount() - start, 100u) << "0x1: at once";
    start = ::GetTickCount();
    EXPECT_FALSE(AppendText(path.c_str(), String("y"), 0, 0, nullptr));
    uint32_t ms = ::GetTickCount() - start;
    // The lower bound proves that the call really waited and retried; the upper one leaves room
    // for a slow machine.
    EXPECT_GE(ms, 900u);
    EXPECT_LE(ms, 4000u);
}

TEST_F(FileOpsTest, TemporaryNames) {
    // Neither new nor tmp exists yet, so this also checks that the folders are made.
    String name = MakeTempName(dir_.PathString(L"new\\tmp"), L".log", 0);
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_TRUE(FileExists(name.CharsW())) << "the empty file stays";
    EXPECT_EQ(0, FileSize(name.CharsW()));
    EXPECT_TRUE(SamePath(DirectoryPart(name), dir_.PathString(L"new\\tmp")));
    std::wstring file = Std(FileNamePart(name));
    // The name is KXT, then four characters, then the extension, which is why the extension starts
    // at position 7.
    EXPECT_EQ(L"KXT", file.substr(0, 3));
    EXPECT_EQ(L".log", file.substr(7));
    String plain = MakeTempName(dir_.PathString(), nullptr, 0);
    EXPECT_TRUE(FileExists(plain.CharsW())) << "the system's own temporary file";

    // Every candidate taken already: with 0x1 the folder never changes, so the answer is empty.
    uint64_t state = RandomState();
    std::vector<std::wstring> taken;
    // Draws from the saved random state the names that MakeTempName will try, so the format must
    // match its own. %4X pads with blanks: 0x2A gives "KXT  2A.dat". A number drawn twice does no
    // harm, as the file is simply written again.
    for (int i = 0; i < 400; ++i) {
        wchar_t candidate[32];
        swprintf(candidate, 32, L"KXT%4X.dat", unsigned(Random31() & 0xFFFF));
        taken.push_back(candidate);
    }
    for (const std::wstring& t : taken) ASSERT_TRUE(MakeFile(dir_.Path(t), "taken"));
    // Going back to the saved state makes MakeTempName draw the same numbers and meet only taken
    // names. It is restored again before the second call, because the first one has moved it on.
    SeedRandom(state);
    EXPECT_TRUE(MakeTempName(dir_.PathString(), L"dat", 1).IsEmpty());
    SeedRandom(state);
    String moved = MakeTempName(dir_.PathString(), L"dat", 0);
    ASSERT_FALSE(moved.IsEmpty()) << "without 0x1 the temp folder takes over";
    EXPECT_TRUE(SamePath(DirectoryPart(moved), GetTempFolder()));
    ::DeleteFileW(moved.CharsW());

    // The file lies outside the scratch folder's control, so it is deleted by hand below.
    String written = WriteTempFileString(String("payload"), L"bat");
    ASSERT_FALSE(written.IsEmpty());
    EXPECT_EQ("payload", FileBytes(Std(written)));
    ::DeleteFileW(written.CharsW());
}

TEST_F(FileOpsTest, CopyWithPreparation) {
    std::wstring source = dir_.Path(L"a.txt");
    ASSERT_TRUE(MakeFile(source, "a"));
    // The destination is a folder two levels deep that does not exist; the copy keeps the source's
    // own name inside it.
    EXPECT_TRUE(CopyFileChecked(source.c_str(), dir_.PathString(L"deep\\er"), kCopyIntoFolder | kCopyCreateFolder));
    EXPECT_EQ("a", FileBytes(dir_.Path(L"deep\\er\\a.txt")));
    // Source and destination are the same path, so the name is taken and the copy becomes a2.txt.
    EXPECT_TRUE(CopyFileChecked(source.c_str(), W(source), kCopyUniqueName));
    EXPECT_EQ("a", FileBytes(dir_.Path(L"a2.txt")));
    // The file is not empty, so it is protected, and the last error says that it exists.
    EXPECT_FALSE(CopyFileChecked(source.c_str(), W(source), kCopyNotOverContent));
    EXPECT_EQ(DWORD(ERROR_FILE_EXISTS), ::GetLastError());
    EXPECT_FALSE(CopyFileChecked(source.c_str(), W(dir_.Path(L"a2.txt")), kCopyFailIfExists));
    // A path of blanks only is treated as no path.
    EXPECT_FALSE(CopyFileChecked(L" ", W(L"x"), 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
}

TEST_F(FileOpsTest, WholeFilesAndAttributes) {
    std::wstring path = dir_.Path(L"whole.bin");
    // The count is only an upper bound here: writing stops at the zero byte, after 3 bytes.
    EXPECT_EQ(kFileOk, WriteFileData(path.c_str(), "abc\0def", 0x7FFFFFFF));
    EXPECT_EQ("abc", FileBytes(path)) << "up to the zero byte";
    // A String carries its length, so all 7 bytes are written, the zero included.
    EXPECT_EQ(kFileOk, WriteFileString(path.c_str(), String("abc\0def", 7)));
    String read;
    EXPECT_EQ(kFileOk, ReadFileDataW(path.c_str(), read));
    EXPECT_EQ(std::string("abc\0def", 7), Bytes(read));
    EXPECT_TRUE(FileEquals(path.c_str(), "abc\0def", 7));
    // The difference is in the last byte, behind the zero, so a comparison that stopped at the
    // zero would miss it.
    EXPECT_FALSE(FileEquals(path.c_str(), "abc\0deg", 7));
    EXPECT_EQ(kFileNotFound, ReadFileDataW(dir_.Path(L"none").c_str(), read));
    // The string held 7 bytes from the earlier read; a failed read must not leave them there.
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(kFileBadName, WriteFileData(L"", "x", 1));
    EXPECT_EQ(7, FileSize(path.c_str()));
    // A missing file gives -1, which keeps it apart from an empty one with size 0.
    EXPECT_EQ(-1, FileSize(dir_.Path(L"none").c_str()));
    EXPECT_FALSE(FileExists(dir_.Path().c_str())) << "a folder is no file";
    EXPECT_TRUE(SetAttributeBits(path.c_str(), true, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(IsReadOnly(path.c_str()));
    // The second argument lists bits to set and the third bits to clear, so only read-only goes
    // and hidden stays, as the next check shows.
    EXPECT_TRUE(SetAttributes(path.c_str(), 0, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN), GetAttributes(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetAttributes(L""));
}
