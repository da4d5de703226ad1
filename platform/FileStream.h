// The file-backed Stream and OutputStream through which every file is read and written, and the
// file error codes with their fixed English texts.
//
// Open takes a set of behaviour flags (creation mode, access, sharing, retries, temporary names,
// a whole-file memory copy) and answers a FileError. Every failing operation leaves a short text
// in LastErrorText(); the read and write operations also leave the thread's last error.
// A FileStream belongs to one thread at a time.
#pragma once
#include <cstdint>

#include "core/Stream.h"
#include "core/Streng.h"
#include "core/String.h"
#include "platform/FileTime.h"
#include "platform/Win.h"

enum FileError : int32_t {
    kFileOk = 0,
    kFileUnknownError = 1,
    kFileBadName = 2,
    kFileNotFound = 3,
    kFileNoFolder = 4,
    kFileLocked = 5,
    kFileReadIntoMemoryFailed = 6,
    kFileWriteFailed = 7,
    kFileTooManyOpen = 8,
    kFileBadParameter = 9,
    kFileExists = 10,
    kFileTooManyIndexed = 11,
    kFileAccessDenied = 12,
    kFileReadOnly = 13,
    kFileCorrupt = 14,
    kFileDeleteFailed = 15,
    kFileTooLarge = 16,
    kFileAborted = 17,
    kFileFolderNotCreated = 18,
    kFileBadNetworkPath = 19,
    kFileDeviceNotReady = 20,
    kFileNoDrive = 21,
    kFileEraseNotVerified = 22,
    kFileIsFolder = 23,
    kFileTooManyTabs = 24,
    kFileNoChange = 25,
    kFileNotOpen = 26,
};

// The English text of a code; codes outside 0..26 read as 1.
const char* FileErrorText(int code);
String FileErrorString(int code);  // UTF-16, from the ANSI code page

class FileStream : public Stream, public OutputStream {
public:
    enum : uint32_t {
        kOpenAlways = 0x0,    // open, creating the file when missing
        kOpenExisting = 0x1,
        kCreateNew = 0x2,     // fails when the file exists
        kCreateAlways = 0x3,  // create or truncate
        kCreationMask = 0x3,
        kNoRead = 0x8,
        kNoWrite = 0x10,
        kRequired = 0x20,       // OpenRequired: a failure ends the program
        kRetryOnce = 0x40,      // after the first failure wait 150 ms and try again
        kMemory = 0x80,         // the whole file in memory after opening
        kShareRead = 0x100,
        kShareWrite = 0x200,
        kAtEnd = 0x400,
        kProbe = 0x800,         // close again at once
        kNoSharingRetry = 0x1000,
        kWideName = 0x2000,     // the name is UTF-16, else 8-bit with the "|" convention
        kTempMask = 0xE0000000,
        kTempInTempFolder = 0x20000000,   // a new temporary file in the temp folder
        kTempInFolder = 0x40000000,       // a new temporary file in the folder named
        kInTempFolder = 0x60000000,       // the name is relative to the temp folder
        kTempBesidePath = 0x80000000,     // a new temporary file in the folder of the path
        kTempWithExtension = 0xA0000000,  // a new temporary file with the name as extension
    };
    // FinalPath flags.
    enum : uint32_t {
        kFinalPathNormal = 0x1,
        kFinalPathVolumeGuid = 0x2,
        kFinalPathNtName = 0x4,
        kFinalPathAsOpened = 0x8,
    };

    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // attributes go to CreateFileW as its flags and attributes (FILE_ATTRIBUTE_NORMAL mostly).
    FileError Open(const char* name, uint32_t flags, uint32_t attributes);     // kWideName cleared
    FileError Open(const wchar_t* name, uint32_t flags, uint32_t attributes);  // kWideName set
    // Open; a failure's text goes to LastErrorText(), and with kRequired the program ends with
    // "Failed to open required file:".
    FileError OpenRequired(const char* name, uint32_t flags, uint32_t attributes);
    FileError OpenRequiredW(const wchar_t* name, uint32_t flags, uint32_t attributes);
    // Leaves memory mode first (a written copy goes back to the file); false when that write-back
    // failed. The stream is closed either way.
    bool Close();

    bool IsOpen() const { return handle_ != nullptr; }
    HANDLE Handle() const { return handle_; }
    const String& Name() const { return name_; }  // UTF-16: the path actually opened
    const String& LastErrorText() const { return lastErrorText_; }

    // InputStream / Stream / OutputStream.
    bool Read(void* buffer, int n) override;  // all or nothing; a short read keeps the position
    int ReadSome(void* buffer, int n) override;
    bool Skip(int n) override;
    bool AtEnd() override { return false; }
    bool AtEndW() override { return false; }
    int Tell() override;  // -1 beyond 2 GiB (last error 534)
    bool Seek(int position) override;
    bool SeekFromEnd(int offset) override;
    bool IsValidPosition() override;
    bool Write(const void* data, int n) override;

    bool ReadExact(void* buffer, int n);
    bool Seek64(int64_t position);
    int64_t Tell64();     // -1 on failure
    int64_t Size();       // -1 on failure
    int SizeByStack();    // 32-bit, through the position stack; -1 on failure
    void PushPosition();
    int PopPosition();    // the position returned to; 0x80000000 when the stack is empty

    FileError ReadAll(String& out);
    bool ReadAllOk(String& out) { return ReadAll(out) == kFileOk; }
    bool ReadAt(String& out, int64_t offset, int n);
    bool Rewrite(const String& content);  // replaces the whole content
    bool Truncate();                       // at the position
    bool CopyRange(FileStream& source, int64_t offset, int64_t count);  // appended at the position
    bool Flush();
    bool GetInformation(BY_HANDLE_FILE_INFORMATION& info);
    // Whether the file holds exactly these bytes.
    bool EqualsBuffer(const void* data, int length);

    // The path the system resolves for the handle (kFinalPath flags), else the stored name.
    String FinalPath(uint32_t flags);
    String FinalPathA(uint32_t flags);

    // Memory mode: reads, writes and seeks go to a copy of the whole file, which reaches the disk
    // only when memory mode is left (or the stream closed).
    Streng* EnterMemoryMode();
    bool LeaveMemoryMode();  // false when the write-back failed
    bool InMemoryMode() const { return inMemory_; }

    // File times of the open file: UTC, local (turned into UTC first), or a stamp in either.
    // Setting the last-write time flushes the file first.
    bool SetAccessTime(const FILETIME& utc);
    bool SetAccessTimeLocal(const FILETIME& local);
    bool SetAccessTime(const FileTimeStamp& stamp, bool local);
    bool SetCreationTime(const FILETIME& utc);
    bool SetCreationTimeLocal(const FILETIME& local);
    bool SetCreationTime(const FileTimeStamp& stamp, bool local);
    bool SetLastWriteTime(const FILETIME& utc);
    bool SetLastWriteTimeLocal(const FILETIME& local);
    bool SetLastWriteTime(const FileTimeStamp& stamp, bool local);

private:
    FileError OpenName(const void* name, uint32_t flags, uint32_t attributes);
    FileError Fail(FileError code, DWORD error);
    bool SetTimes(const FILETIME* creation, const FILETIME* access, const FILETIME* write);
    bool SetStampTime(int which, const FileTimeStamp& stamp, bool local);
    bool SetLocalTime(int which, const FILETIME& local);
    bool FailText(const char* text, DWORD error);
    void SystemErrorToText();

    HANDLE handle_ = nullptr;
    String name_;
    String positions_;  // the position stack: 32-bit values
    Streng memory_;
    String lastErrorText_;
    bool inMemory_ = false;
    bool dirty_ = false;
    bool canRead_ = false;
    bool canWrite_ = false;
};
