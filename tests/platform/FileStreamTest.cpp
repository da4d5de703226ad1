/*
 * Exercises a file stream on real files: opening and its failure codes, retries on a locked file,
 * reads and writes, 64-bit positions, an in-memory copy, temporary names and the end of the
 * program when a required file is missing. Failures are checked through the returned code, the
 * stream's own error text and the system's last error, which is read before another system call
 * can replace it. A helper thread supplies the lock, and its lifetime sets the timing of the retry
 * test. Where the bytes on disk are compared, the stream has been closed, left its memory mode or
 * was opened with shared reading.
 */
#include "platform/FileStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Fatal.h"
#include "platform/FileOps.h"
#include "platform/Path.h"
#include "tests/platform/FileFixture.h"

namespace {
constexpr uint32_t kNormal = FILE_ATTRIBUTE_NORMAL;

// Holds a file open without sharing from another thread, for a while or until released.
class Holder {
public:
    // The event must exist before the thread starts, because the thread signals it. Waiting here
    // means the open has been tried when the constructor returns, so the caller can read held at
    // once. The wait ends after 5 seconds even without a signal.
    Holder(const std::wstring& path, DWORD ms) : path_(path), ms_(ms) {
        ready_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
        ::WaitForSingleObject(ready_, 5000);
    }
    // Waits until the thread has slept its time and closed the file, so the next holder finds the
    // path free. Only then may the handles and the members go, since the thread uses them through
    // its pointer to this object.
    ~Holder() {
        ::WaitForSingleObject(thread_, 10000);
        ::CloseHandle(thread_);
        ::CloseHandle(ready_);
    }
    // Written by the thread before it sets the event and read after the wait on that event, so no
    // further lock is needed.
    bool held = false;

private:
    static DWORD WINAPI Run(void* p) {
        Holder* self = static_cast<Holder*>(p);
        // Share mode 0 makes each later open of the file fail with a sharing violation until this
        // handle is closed.
        HANDLE h = ::CreateFileW(self->path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        self->held = h != INVALID_HANDLE_VALUE;
        ::SetEvent(self->ready_);
        ::Sleep(self->ms_);
        if (self->held) ::CloseHandle(h);
        return 0;
    }
    std::wstring path_;
    DWORD ms_;
    HANDLE ready_;
    HANDLE thread_;
};

// Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
// 0x20, or 32 ms.
uint32_t Elapsed(uint32_t start) { return ::GetTickCount() - start; }

// The angle brackets show where the text begins and ends, so a test can match the whole message
// and not just a part. The flush gets it out before the process ends.
void WriteFatalToStderr(const wchar_t* text) {
    String utf8;
    ToCodePage(String(text), utf8, 65001);
    std::fprintf(stderr, "<%s>", utf8.Chars());
    std::fflush(stderr);
}
}  // namespace

TEST(FileError, TextsOfTheCodes) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "Success."},
        {1, "An unknown error occurred."},
        {5, "The file is locked by another application."},
        {20, "The device is not ready (usually because no disk is inserted)."},
        {23, "The filepath points to a folder, not a file."},
        {26, "The file is not open."},
        {27, "An unknown error occurred."},
        {-1, "An unknown error occurred."},
    };
    // 27 and -1 have no text of their own and must fall back to the unknown-error text, not read
    // outside a table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(c.text, FileErrorText(c.code));
        EXPECT_EQ(std::wstring(c.text, c.text + strlen(c.text)), Std(FileErrorString(c.code)));
    }
}

class FileStreamTest : public testing::Test {
protected:
    ScratchFolder dir_{L"stream"};
};

TEST_F(FileStreamTest, OpenFailuresNameTheirReason) {
    ASSERT_TRUE(MakeFile(dir_.Path(L"present.txt"), "abc"));
    ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"folder").c_str(), nullptr));
    // The rows share one folder and run in order. Both opens of present.txt and the create-new
    // attempt need the file made above, while new.txt must not exist until its own row creates it.
    struct Case {
        std::wstring name;
        uint32_t flags;
        FileError code;
        DWORD error;  // the last error after the open (0: not checked)
        const char* why;
    } cases[] = {
        {dir_.Path(L"present.txt"), FileStream::kOpenExisting, kFileOk, 0, "an existing file"},
        {dir_.Path(L"missing.txt"), FileStream::kOpenExisting, kFileNotFound, ERROR_FILE_NOT_FOUND, "a missing file"},
        {dir_.Path(L"new.txt"), FileStream::kOpenAlways, kFileOk, 0, "created when missing"},
        {dir_.Path(L"present.txt"), FileStream::kCreateNew, kFileExists, ERROR_FILE_EXISTS, "create-new on a file"},
        {dir_.Path(L"a<b.txt"), FileStream::kOpenExisting, kFileBadName, ERROR_INVALID_NAME, "a forbidden character"},
        {L"", FileStream::kOpenExisting, kFileBadName, ERROR_INVALID_NAME, "no name"},
        {dir_.Path(L"folder"), FileStream::kOpenExisting, kFileIsFolder, 0, "a folder"},
        {dir_.Path(L"nodir\\f.txt"), FileStream::kOpenExisting, kFileNoFolder, ERROR_PATH_NOT_FOUND, "a missing folder"},
        {L"Q:\\kx\\f.txt", FileStream::kOpenExisting, kFileNoDrive, 0, "a drive that does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FileStream file;
        EXPECT_EQ(c.code, file.Open(c.name.c_str(), c.flags, kNormal));
        // The last error is compared directly after the open, so the stream must leave it as it
        // was at the failure, even if it did more work to find the reason.
        if (c.error) {
            EXPECT_EQ(c.error, ::GetLastError());
        }
        EXPECT_EQ(c.code == kFileOk, file.IsOpen());
    }
    FileStream file;
    // The probe gives the same code as a real open, but the stream ends closed and can be opened
    // again just below.
    EXPECT_EQ(kFileOk, file.Open(dir_.Path(L"present.txt").c_str(), FileStream::kOpenExisting | FileStream::kProbe, kNormal));
    EXPECT_FALSE(file.IsOpen()) << "a probe closes again";
    String ansi;
    ToCodePage(dir_.PathString(L"present.txt"), ansi, -1);
    EXPECT_EQ(kFileOk, file.Open(ansi.Chars(), FileStream::kOpenExisting, kNormal)) << "8-bit names";
}

TEST_F(FileStreamTest, SharingViolationsAreRetriedForHalfASecond) {
    std::wstring path = dir_.Path(L"held.txt");
    ASSERT_TRUE(MakeFile(path, "held"));
    // The limits come from the retry schedule: 5 x 100 ms is 500, and 150 + 4 x 100 is 550 with
    // kRetryOnce. The lower limits sit 20 ms under these because GetTickCount moves in coarse
    // steps. Holding for 1500 ms outlasts the largest upper limit, so the lock is still there when
    // the open gives up.
    struct Case {
        uint32_t flags;
        DWORD holdMs;
        FileError code;
        uint32_t minMs, maxMs;
        const char* why;
    } cases[] = {
        {FileStream::kOpenExisting | FileStream::kNoSharingRetry, 1500, kFileLocked, 0, 90, "no retry: at once"},
        {FileStream::kOpenExisting, 1500, kFileLocked, 480, 1200, "five retries 100 ms apart, then locked"},
        {FileStream::kOpenExisting | FileStream::kRetryOnce, 1500, kFileLocked, 530, 1300,
         "150 ms first, counted as one of the five"},
        {FileStream::kOpenExisting, 250, kFileOk, 180, 1000, "released while retrying: opens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Declared before the stream, so it is destroyed after it. The stream has closed the file
        // by the time the next row's holder asks for it without sharing.
        Holder holder(path, c.holdMs);
        ASSERT_TRUE(holder.held);
        FileStream file;
        uint32_t start = ::GetTickCount();
        EXPECT_EQ(c.code, file.Open(path.c_str(), c.flags, kNormal));
        uint32_t ms = Elapsed(start);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LE(ms, c.maxMs);
        // The sharing violation must still be the last error after all the waiting between the
        // tries.
        if (c.code != kFileOk) {
            EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError());
        }
    }
}

TEST_F(FileStreamTest, ReadsAndWritesReportFailuresWithoutMoving) {
    std::wstring path = dir_.Path(L"data.bin");
    ASSERT_TRUE(MakeFile(path, "0123456789"));
    FileStream file;
    ASSERT_EQ(kFileOk, file.Open(path.c_str(), FileStream::kOpenExisting, kNormal));
    char buffer[16] = {};
    // Four of the ten bytes are left after position 6. Read takes all or nothing, so asking for 8
    // fails and the position stays, while ReadSome returns the 4 that are there.
    ASSERT_TRUE(file.Seek(6));
    EXPECT_FALSE(file.Read(buffer, 8));
    EXPECT_EQ("Read past end of file", Bytes(file.LastErrorText()));
    EXPECT_EQ(6, file.Tell()) << "a short read keeps the position";
    EXPECT_EQ(4, file.ReadSome(buffer, 8));
    EXPECT_FALSE(file.Write("x", -1));
    EXPECT_EQ("Illegal write size", Bytes(file.LastErrorText()));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
    EXPECT_FALSE(file.Read(buffer, -2));
    EXPECT_EQ("Illegal block size -2", Bytes(file.LastErrorText()));
    EXPECT_FALSE(file.Read(nullptr, 2));
    EXPECT_EQ("read(NULL)", Bytes(file.LastErrorText()));

    file.Close();
    FileStream readOnly;
    ASSERT_EQ(kFileOk, readOnly.Open(path.c_str(), FileStream::kOpenExisting | FileStream::kNoWrite, kNormal));
    EXPECT_FALSE(readOnly.Write("x", 1));
    EXPECT_EQ("Write access denied", Bytes(readOnly.LastErrorText()));
    // A stream that was not opened answers with failure values instead of crashing. Tell gives -1,
    // and the last error tells the reason.
    FileStream closed;
    EXPECT_FALSE(closed.Write("x", 1));
    EXPECT_EQ(-1, closed.Tell());
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
    // The string starts filled to show that ReadAll empties it even when it fails, so a caller
    // does not take old text for content.
    String all("stale");
    EXPECT_EQ(kFileNotOpen, closed.ReadAll(all));
    EXPECT_TRUE(all.IsEmpty());
}

TEST_F(FileStreamTest, PositionsPastTwoGigabytes) {
    std::wstring path = dir_.Path(L"big.bin");
    FileStream file;
    ASSERT_EQ(kFileOk, file.Open(path.c_str(), FileStream::kCreateAlways, kNormal));
    // 3221225477, above the largest 32-bit signed value 2147483647. The cast comes before the
    // shift because 3 << 30 does not fit in an int.
    const int64_t beyond = (int64_t(3) << 30) + 5;
    ASSERT_TRUE(file.Seek64(beyond));
    ASSERT_TRUE(file.Write("end", 3));  // the file is sparse where the file system allows it
    EXPECT_EQ(beyond + 3, file.Size());
    // The 32-bit Tell cannot express this position and returns -1 with an overflow error, where
    // Tell64 returns it. Callers of Tell have to look at the last error to tell this from a closed
    // stream.
    EXPECT_EQ(-1, file.Tell());
    EXPECT_EQ(DWORD(ERROR_ARITHMETIC_OVERFLOW), ::GetLastError());
    EXPECT_EQ(beyond + 3, file.Tell64());
    EXPECT_EQ(-1, file.SizeByStack()) << "the 32-bit size cannot hold it";
    String tail;
    // Three bytes from this offset reach exactly the end of the file. The same read with 4 fails
    // and leaves the string empty, not holding the three bytes it could have had.
    ASSERT_TRUE(file.ReadAt(tail, beyond, 3));
    EXPECT_EQ("end", Bytes(tail));
    EXPECT_FALSE(file.ReadAt(tail, beyond, 4)) << "past the end";
    EXPECT_TRUE(tail.IsEmpty());
    String all;
    EXPECT_EQ(kFileTooLarge, file.ReadAll(all));
    EXPECT_TRUE(file.SeekFromEnd(-3));
    char bytes[3];
    ASSERT_TRUE(file.Read(bytes, 3));
    EXPECT_EQ("end", std::string(bytes, 3));
    // DeleteFileW fails on a file that is still open without delete sharing, so the stream is
    // closed first.
    file.Close();
    EXPECT_TRUE(::DeleteFileW(path.c_str()));
}

TEST_F(FileStreamTest, MemoryModeReachesTheDiskOnlyWhenLeft) {
    std::wstring path = dir_.Path(L"memory.txt");
    ASSERT_TRUE(MakeFile(path, "hello world"));
    {
        FileStream file;
        // Shared reading lets FileBytes open the same path while the stream is still open.
        ASSERT_EQ(kFileOk, file.Open(path.c_str(), FileStream::kOpenExisting | FileStream::kMemory |
                                                       FileStream::kShareRead | FileStream::kShareWrite, kNormal));
        EXPECT_TRUE(file.InMemoryMode());
        ASSERT_TRUE(file.Seek(0));
        // Cuts at the current position, which the seek has set to 0, so the copy is empty before
        // two bytes go in. The disk keeps its 11 bytes until the stream closes.
        ASSERT_TRUE(file.Truncate());
        ASSERT_TRUE(file.Write("ab", 2));
        EXPECT_EQ(2, file.Size());
        EXPECT_EQ("hello world", FileBytes(path)) << "nothing written yet";
        // Loading the file again here would bring back 11 bytes and lose the two written ones.
        ASSERT_NE(nullptr, file.EnterMemoryMode());
        EXPECT_EQ(2, file.Size()) << "entering again keeps the unwritten copy";
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ("ab", FileBytes(path)) << "the whole copy, the file cut to its length";

    FileStream file;
    ASSERT_EQ(kFileOk, file.Open(path.c_str(), FileStream::kOpenExisting | FileStream::kMemory | FileStream::kAtEnd |
                                                   FileStream::kShareRead, kNormal));
    // kAtEnd puts the position behind the two bytes, so the stream has to seek back to 0 before
    // they can be read.
    EXPECT_EQ(2, file.Tell());
    char bytes[2];
    ASSERT_TRUE(file.Seek(0));
    ASSERT_TRUE(file.Read(bytes, 2));
    EXPECT_FALSE(file.Read(bytes, 1));
    EXPECT_TRUE(file.LeaveMemoryMode());
    EXPECT_FALSE(file.InMemoryMode());
    EXPECT_EQ("ab", FileBytes(path)) << "an unwritten copy changes nothing";
}

TEST_F(FileStreamTest, TemporaryNameModes) {
    ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"sub").c_str(), nullptr));
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    String tempFolder = W(temp);
    // GetTempPathW ends its path with a backslash. It is dropped so the folder can be compared
    // with the directory part of a file name.
    tempFolder.TruncateW(tempFolder.LengthW() - 1);
    // What the name means depends on the mode: unused, the folder itself, a path whose folder is
    // taken, or the extension without its dot. The file any.txt does not exist; only its folder
    // matters.
    struct Case {
        uint32_t mode;
        std::wstring name;
        String folder;      // where the file must be
        const wchar_t* extension;
    } cases[] = {
        {FileStream::kTempInTempFolder, L"", tempFolder, L".tmp"},
        {FileStream::kTempInFolder, dir_.Path(L"sub"), dir_.PathString(L"sub"), L".tmp"},
        {FileStream::kTempBesidePath, dir_.Path(L"sub\\any.txt"), dir_.PathString(L"sub"), L".tmp"},
        {FileStream::kTempWithExtension, L"log", tempFolder, L".log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode);
        FileStream file;
        ASSERT_EQ(kFileOk, file.Open(c.name.c_str(), c.mode, kNormal));
        String name = file.Name();
        EXPECT_TRUE(SamePath(DirectoryPart(name), c.folder)) << Bytes(name);
        EXPECT_EQ(L"KXT", Std(FileNamePart(name)).substr(0, 3));
        std::wstring file_name = Std(name);
        // Each expected extension is a dot and three letters, so the last four characters are
        // compared.
        EXPECT_EQ(std::wstring(c.extension), file_name.substr(file_name.size() - 4));
        EXPECT_TRUE(file.Write("t", 1));
        file.Close();
        EXPECT_EQ("t", FileBytes(Std(name)));
        ::DeleteFileW(name.CharsW());
    }
    FileStream file;
    EXPECT_EQ(kFileOk, file.Open(L"kx-relative.txt", FileStream::kInTempFolder | FileStream::kCreateAlways, kNormal));
    EXPECT_TRUE(SamePath(file.Name(), JoinPath(tempFolder, W(L"kx-relative.txt"))));
    file.Close();
    ::DeleteFileW(file.Name().CharsW());
    // An empty name is refused here, although kTempInTempFolder accepts one, because this mode
    // needs a name to join to the folder.
    EXPECT_EQ(kFileBadName, file.Open(L"", FileStream::kInTempFolder, kNormal));
}

TEST_F(FileStreamTest, WholeContentRangesAndComparison) {
    // 70000 bytes exceed one 65536-byte block, so reading and comparing must go on into a second
    // one. The 26-letter pattern does not divide evenly into a block, so a block repeated or taken
    // from the wrong place would show.
    std::string content;
    for (int i = 0; i < 70000; ++i) content += char('a' + i % 26);
    std::wstring path = dir_.Path(L"source.bin");
    ASSERT_TRUE(MakeFile(path, content));
    FileStream source;
    ASSERT_EQ(kFileOk, source.Open(path.c_str(), FileStream::kOpenExisting | FileStream::kNoWrite, kNormal));
    String all;
    ASSERT_EQ(kFileOk, source.ReadAll(all));
    EXPECT_EQ(content, Bytes(all));
    EXPECT_TRUE(source.EqualsBuffer(content.data(), int(content.size())));
    std::string changed = content;
    changed[66000] = '!';  // in the second 64 KiB block
    EXPECT_FALSE(source.EqualsBuffer(changed.data(), int(changed.size())));
    // The shorter buffer matches in all its bytes, so only the difference in length can make this
    // false.
    EXPECT_FALSE(source.EqualsBuffer(content.data(), int(content.size()) - 1));

    FileStream target;
    ASSERT_EQ(kFileOk, target.Open(dir_.Path(L"copy.bin").c_str(), FileStream::kCreateAlways, kNormal));
    // Bytes 4000 to 8999 cross the block edges at 4096 and 8192. The second copy asks for 1000
    // bytes at 69990, gets the last 10 and still succeeds, going behind the first: 5010 bytes in
    // all.
    ASSERT_TRUE(target.CopyRange(source, 4000, 5000));  // across a 4096-byte block
    ASSERT_TRUE(target.CopyRange(source, 69990, 1000));  // cut to what is left
    target.Close();
    EXPECT_EQ(content.substr(4000, 5000) + content.substr(69990), FileBytes(dir_.Path(L"copy.bin")));

    source.Close();
    FileStream rewrite;
    ASSERT_EQ(kFileOk, rewrite.Open(path.c_str(), FileStream::kOpenExisting, kNormal));
    // The new text is shorter than the old 70000 bytes, so the file must be cut as well. The
    // position ends at 5, which is what is pushed next.
    ASSERT_TRUE(rewrite.Rewrite(String("short")));
    rewrite.PushPosition();
    EXPECT_EQ(5, rewrite.SizeByStack());
    EXPECT_EQ(5, rewrite.PopPosition());
    // The first pop took the only entry, so SizeByStack has left nothing of its own on the stack.
    // The value is the smallest int, which cannot be mistaken for a position.
    EXPECT_EQ(int(0x80000000u), rewrite.PopPosition()) << "empty stack";
    rewrite.Close();
    EXPECT_EQ("short", FileBytes(path));
}

TEST_F(FileStreamTest, FinalPathKeepsWhatAPathNeeds) {
    std::wstring path = dir_.Path(L"final.txt");
    ASSERT_TRUE(MakeFile(path, "x"));
    FileStream file;
    ASSERT_EQ(kFileOk, file.Open(path.c_str(), FileStream::kOpenExisting, kNormal));
    EXPECT_EQ(path, Std(file.FinalPath(0))) << "no flags: the stored name";
    EXPECT_TRUE(SamePath(file.FinalPath(FileStream::kFinalPathNormal), W(path)));
    // Clearing bit 0x20 turns 'c' into 'C' and leaves a backslash as it is, so a prefix before the
    // drive would fail here. The scratch folder has to be on drive C.
    EXPECT_EQ('C', Std(file.FinalPath(FileStream::kFinalPathNormal))[0] & ~0x20) << "no \\\\?\\ before a drive";
    std::wstring guid = Std(file.FinalPath(FileStream::kFinalPathVolumeGuid));
    EXPECT_EQ(L"\\\\?\\Volume{", guid.substr(0, 11)) << "a volume path keeps its prefix";
}

TEST(FileStreamDeath, ARequiredFileEndsTheProgram) {
    // The statement runs in a child process, so neither the callback nor the exit affects the
    // tests that follow. The outer parentheses keep the comma expression together as one macro
    // argument.
    EXPECT_EXIT((SetFatalCallbackW(WriteFatalToStderr),
                 FileStream().OpenRequiredW(L"C:\\kx-missing\\required.dat", FileStream::kOpenExisting | FileStream::kRequired,
                                            FILE_ATTRIBUTE_NORMAL)),
                testing::ExitedWithCode(-1),
                testing::HasSubstr("<Failed to open required file:\r\nC:\\kx-missing\\required.dat\r\n\r\n"
                                   "The directory does not exist.>"));
    // Without kRequired the same missing folder is an ordinary failure: the code is returned and
    // the program goes on.
    FileStream file;
    EXPECT_EQ(kFileNoFolder, file.OpenRequiredW(L"C:\\kx-missing\\required.dat", FileStream::kOpenExisting,
                                                FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ("The directory does not exist.", Bytes(file.LastErrorText()));
}
