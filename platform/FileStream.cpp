/*
 * Opens files through the Win32 API and reads, writes and positions them, either straight on the
 * handle or in a copy held in memory. OpenName turns the flag word into a name, access, sharing
 * and disposition, retries CreateFileW, and maps a failure to a FileError with its last error
 * kept. From then on inMemory_ decides where reads, writes and seeks go, and dirty_ records
 * whether the copy must be written back by LeaveMemoryMode, which Close calls before it gives up
 * the handle. Size queries move the one shared position and put it back, so the order of seeks and
 * reads inside a method matters. Several helpers save and restore the thread's last error because
 * the calls between would overwrite it.
 */
#include "platform/FileStream.h"

#include <climits>
#include <cwchar>
#include <cstring>

#include "core/CodePage.h"
#include "core/Fatal.h"
#include "core/Module.h"
#include "core/Process.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/SystemBindings.h"

namespace {

// Indexed directly by FileError value, so the order must match the enum. A new code needs a text
// here and a new upper bound in FileErrorText.
const char* const kFileErrorTexts[] = {
    "Success.",
    "An unknown error occurred.",
    "The filename is invalid.",
    "The file was not found.",
    "The directory does not exist.",
    "The file is locked by another application.",
    "Failed to read the file into memory.",
    "Failed to write data to the file.",
    "Too many files are already open.",
    "An invalid parameter was used.",
    "The file already exists.",
    "Too many indexed files exist.",
    "Access denied.",
    "The file's Read-Only attribute is set.",
    "The file's contents are corrupted.",
    "Deletion failed.",
    "The file is too large to load into memory.",
    "Aborted by the user.",
    "Failed to create the directory.",
    "The network path is not valid.",
    "The device is not ready (usually because no disk is inserted).",
    "The drive does not exist.",
    "Erasure verification failed.",
    "The filepath points to a folder, not a file.",
    "Too many tabs are open.",
    "No change was necessary.",
    "The file is not open.",
};

constexpr int kWriteChunk = 0x100000;
constexpr int kCopyBlock = 4096;
constexpr int kCompareBlock = 65536;
constexpr DWORD kShortWriteError = 5922;  // what the system gives a partial write

// A closed stream holds null and a failed CreateFileW gives INVALID_HANDLE_VALUE; both count as
// not open.
bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

// Moves the file pointer; the new position, or -1 with the system's last error.
int64_t MovePointer(HANDLE h, int64_t distance, DWORD method) {
    // The distance is split into two 32-bit halves, with the sign kept in the high one: -1 gives
    // high -1 and low 0xFFFFFFFF, while 5 GiB gives high 1 and low 0x40000000.
    LONG high = LONG(distance >> 32);
    ::SetLastError(0);
    DWORD low = ::SetFilePointer(h, LONG(uint32_t(distance)), &high, method);
    // 0xFFFFFFFF is also a legitimate low half, for instance at position 4 GiB - 1, so only a last
    // error set since it was cleared above proves a failure. A successful move therefore wipes the
    // caller's earlier last error.
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) return -1;
    return (int64_t(high) << 32) | low;
}

// Narrows the system's code by looking at what the name refers to. Those probes can change the
// last error, so the branches that make them put the original back before returning.
FileError MapOpenError(DWORD error, const String& name, bool wantedWrite) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return IsValidPath(name, 0) ? kFileNotFound : kFileBadName;
    case ERROR_PATH_NOT_FOUND: {
        FileError code = kFileNoFolder;
        if (DirectoryExists(name)) {
            code = kFileIsFolder;
        } else {
            const wchar_t* t = name.CharsW();
            // A character from 128 up is replaced by 0 before the cast, since narrowing could turn
            // it into a letter: U+0141 would become 0x41, "A".
            if (t[0] && t[1] == L':' && IsDriveLetter(char(t[0] < 128 ? t[0] : 0)) && !DriveExistsW(t[0]))
                code = kFileNoDrive;
        }
        ::SetLastError(error);
        return code;
    }
    case ERROR_TOO_MANY_OPEN_FILES:
        return kFileTooManyOpen;
    case ERROR_ACCESS_DENIED: {
        FileError code = kFileAccessDenied;
        if (DirectoryExists(name)) {
            code = kFileIsFolder;
        } else if (wantedWrite) {
            // The read-only attribute explains a denied open only when writing was asked for; a
            // reader refused access gets the plain access code.
            DWORD attributes = ::GetFileAttributesW(name.CharsW());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) code = kFileReadOnly;
        }
        ::SetLastError(error);
        return code;
    }
    case ERROR_INVALID_DRIVE:
        return kFileNoDrive;
    case ERROR_NOT_READY:
        return kFileDeviceNotReady;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return kFileLocked;
    case ERROR_REM_NOT_LIST:
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_BAD_NET_NAME:
    case ERROR_NO_NET_OR_BAD_PATH:
        return kFileBadNetworkPath;
    case ERROR_FILE_EXISTS:
        return kFileExists;
    case ERROR_INVALID_PARAMETER:
        return kFileBadParameter;
    case ERROR_INVALID_NAME:
        return kFileBadName;
    default:
        return kFileUnknownError;
    }
}

}  // namespace

const char* FileErrorText(int code) {
    // Codes outside the table are mapped to entry 1 before indexing, so -1 and 27 both give "An
    // unknown error occurred."
    if (code < 0 || code > kFileNotOpen) code = kFileUnknownError;
    return kFileErrorTexts[code];
}

String FileErrorString(int code) {
    String text;
    CodePageToString(FileErrorText(code), INT_MAX, text, kAnsiCodePage);
    return text;
}

FileStream::~FileStream() { Close(); }

// Returns the code so that a caller can fail in one statement. Methods with another result type
// use the comma operator, as in "return Fail(...), false".
FileError FileStream::Fail(FileError code, DWORD error) {
    ::SetLastError(error);
    return code;
}

bool FileStream::FailText(const char* text, DWORD error) {
    lastErrorText_.AssignCStr(text);
    // An error of 0 means that the thread's last error is left as it was, not that it is cleared.
    if (error) ::SetLastError(error);
    return false;
}

void FileStream::SystemErrorToText() {
    // Taken first and put back last, because making the text may itself change the last error that
    // the caller will look at.
    DWORD error = ::GetLastError();
    lastErrorText_ = LastErrorTextA();
    ::SetLastError(error);
}

FileError FileStream::Open(const char* name, uint32_t flags, uint32_t attributes) {
    // OpenName receives an untyped pointer, and kWideName is its only record of the character
    // width. Each overload therefore forces the bit to suit its own argument, whatever the caller
    // passed.
    return OpenName(name, flags & ~uint32_t(kWideName), attributes);
}

FileError FileStream::Open(const wchar_t* name, uint32_t flags, uint32_t attributes) {
    return OpenName(name, flags | kWideName, attributes);
}

// Runs in a fixed order: close the old file, decode the name, work out access and sharing, settle
// the path, open with retries, then apply the options that need an open file. After a failure the
// stream is closed.
FileError FileStream::OpenName(const void* name, uint32_t flags, uint32_t attributes) {
    Close();
    String given;
    if (flags & kWideName) {
        given.AssignW(static_cast<const wchar_t*>(name) ? static_cast<const wchar_t*>(name) : L"");
    } else if (name) {
        ToWide(String(static_cast<const char*>(name)), given, kAnsiCodePage);
    }
    // The bit tested is also part of kInTempFolder (0x60000000) and kTempWithExtension
    // (0xA0000000), so an empty name passes here for three modes. kInTempFolder rejects it itself
    // below, and kTempWithExtension takes it as no extension.
    if (given.IsEmpty() && !(flags & kTempInTempFolder)) return Fail(kFileBadName, ERROR_INVALID_NAME);

    DWORD access = 0;
    if (!(flags & kNoRead)) access |= GENERIC_READ;
    if (!(flags & kNoWrite)) access |= GENERIC_WRITE;
    bool shareRead = flags & kShareRead, shareWrite = flags & kShareWrite;
    // Sharing is widened for one-way opens. A reader that shares reading also shares writing,
    // because Windows would otherwise refuse it a file that another handle already has open for
    // writing; a writer that shares writing likewise admits readers.
    if ((flags & kNoRead) && shareWrite) shareRead = true;
    if ((flags & kNoWrite) && shareRead) shareWrite = true;
    DWORD share = (shareRead ? FILE_SHARE_READ : 0) | (shareWrite ? FILE_SHARE_WRITE : 0);

    uint32_t creation = flags & kCreationMask;
    // The modes that generate a name replace the caller's creation mode with kCreateAlways.
    // kInTempFolder only moves the given name into the temp folder and keeps the creation mode.
    switch (flags & kTempMask) {
    case kTempInTempFolder:
        name_ = MakeTempName(String(), nullptr, 0);
        creation = kCreateAlways;
        break;
    case kTempInFolder:
        name_ = MakeTempName(given, nullptr, 0);
        creation = kCreateAlways;
        break;
    case kInTempFolder: {
        if (given.IsEmpty()) return Fail(kFileBadName, ERROR_INVALID_NAME);
        String folder = GetTempFolder();
        if (folder.IsEmpty()) return Fail(kFileNoFolder, ERROR_PATH_NOT_FOUND);
        name_ = JoinPath(folder, given);
        break;
    }
    case kTempBesidePath:
        name_ = MakeTempName(DirectoryPart(given), nullptr, 0);
        creation = kCreateAlways;
        break;
    case kTempWithExtension:
        name_ = MakeTempName(String(), given.IsEmpty() ? nullptr : given.CharsW(), 0);
        creation = kCreateAlways;
        break;
    default:
        name_ = given;
        break;
    }
    if (name_.IsEmpty() && (flags & kTempMask)) {
        // No temporary name could be made: the reason MakeTempName left.
        DWORD error = ::GetLastError();
        // The fallback code keeps a failed open from being reported with a last error of 0.
        return Fail(kFileUnknownError, error ? error : ERROR_CANNOT_MAKE);
    }
    if (!IsValidPath(name_, 0)) return Fail(kFileBadName, ERROR_INVALID_NAME);

    // Indexed by the two creation bits, so the order must follow kOpenAlways, kOpenExisting,
    // kCreateNew, kCreateAlways.
    static const DWORD kDispositions[4] = {OPEN_ALWAYS, OPEN_EXISTING, CREATE_NEW, CREATE_ALWAYS};
    int retries = 0;
    bool retriedOnce = false;
    HANDLE h;
    // A sharing violation gets at most five retries, so a file that stays locked is tried six
    // times over about 500 ms. With kRetryOnce the first wait is 150 ms and uses up one of the
    // five, which makes about 550 ms. Other errors are retried only by kRetryOnce, which works
    // even with kNoSharingRetry.
    for (;;) {
        h = ::CreateFileW(name_.CharsW(), access, share, nullptr, kDispositions[creation], attributes, nullptr);
        if (h != INVALID_HANDLE_VALUE) break;
        DWORD error = ::GetLastError();
        if ((flags & kRetryOnce) && !retriedOnce) {
            retriedOnce = true;
            ++retries;  // counts as one of the sharing retries
            SleepMs(150);
            continue;
        }
        if (error == ERROR_SHARING_VIOLATION && !(flags & kNoSharingRetry) && retries < 5) {
            ++retries;
            SleepMs(100);
            continue;
        }
        FileError code = MapOpenError(error, name_, access & GENERIC_WRITE);
        ::SetLastError(error);
        return code;
    }
    handle_ = h;
    // Must be set before memory mode is entered, because ReadExact checks canRead_. Opening a
    // non-empty file with both kMemory and kNoRead therefore fails with kFileReadIntoMemoryFailed.
    canRead_ = !(flags & kNoRead);
    canWrite_ = !(flags & kNoWrite);
    if (flags & kMemory) {
        if (!EnterMemoryMode()) {
            // Saved before Close, so that the reason for the failed load is the one reported.
            DWORD error = ::GetLastError();
            Close();
            return Fail(kFileReadIntoMemoryFailed, error ? error : ERROR_READ_FAULT);
        }
    }
    // Comes after the memory step so that the seek moves the position in use, which is the copy's
    // when kMemory is set.
    if (flags & kAtEnd) SeekFromEnd(0);
    // A probe still has the effects of its creation mode, such as creating or emptying the file;
    // only the handle is given up. name_ survives Close.
    if (flags & kProbe) Close();
    return kFileOk;
}

FileError FileStream::OpenRequired(const char* name, uint32_t flags, uint32_t attributes) {
    // With kWideName set, name really points to UTF-16 text and must reach OpenName untouched; the
    // char overload of Open would clear the flag and misread it.
    FileError code = (flags & kWideName) ? OpenName(name, flags, attributes)
                                         : Open(name, flags, attributes);
    if (code != kFileOk) {
        DWORD error = ::GetLastError();
        lastErrorText_.AssignCStr(FileErrorText(code));
        if (flags & kRequired) {
            FatalErrorW(L"Failed to open required file:\r\n%s\r\n\r\n%s", name_.CharsW(),
                        FileErrorString(code).CharsW());
        }
        ::SetLastError(error);
    }
    return code;
}

FileError FileStream::OpenRequiredW(const wchar_t* name, uint32_t flags, uint32_t attributes) {
    // The cast is valid only together with kWideName, which makes OpenName cast the pointer back
    // before reading from it.
    return OpenRequired(reinterpret_cast<const char*>(name), flags | kWideName, attributes);
}

bool FileStream::Close() {
    bool written = true;
    if (inMemory_) {
        DWORD error = ::GetLastError();
        // Needs the handle and canWrite_, so it runs before either is reset. When the write-back
        // succeeds the caller's last error is restored; when it fails the error stays visible, and
        // the saving around CloseHandle preserves it.
        written = LeaveMemoryMode();
        if (written) ::SetLastError(error);
    }
    inMemory_ = false;
    dirty_ = false;
    memory_.Clear();
    if (Valid(handle_)) {
        DWORD error = ::GetLastError();
        ::CloseHandle(handle_);
        ::SetLastError(error);
    }
    handle_ = nullptr;
    positions_.Clear();
    canRead_ = canWrite_ = false;
    return written;
}

// Returns the stream's own copy, which the caller must not free, or null when the file could not
// be read; the stream then stays in file mode.
Streng* FileStream::EnterMemoryMode() {
    // A copy in memory is the newer content: reading the file again would lose its writes.
    if (inMemory_) return &memory_;
    // Taken before the load, since ReadAll moves the file pointer. The copy continues at the same
    // place, and a position that failed or lies past the end becomes 0.
    int64_t position = Tell64();
    String content;
    if (!ReadAllOk(content)) return nullptr;
    memory_.SetData(content);
    memory_.Seek(position < 0 || position > memory_.Size() ? 0 : int(position));
    inMemory_ = true;
    dirty_ = false;
    return &memory_;
}

bool FileStream::LeaveMemoryMode() {
    if (!Valid(handle_) || !inMemory_) return true;
    // Cleared before Rewrite so that its Seek, Write and Truncate act on the handle; with the flag
    // still set they would go back into the copy.
    inMemory_ = false;
    bool ok = true;
    // Only Write and Truncate set dirty_, so a change made directly through the pointer from
    // EnterMemoryMode does not by itself cause a write-back.
    if (dirty_) {
        dirty_ = false;
        ok = Rewrite(memory_.Data());
    }
    memory_.Clear();
    return ok;
}

bool FileStream::Read(void* buffer, int n) {
    if (n == 0) return true;
    if (n < 0) {
        lastErrorText_.AssignFormat("Illegal block size %d", n);
        return false;
    }
    if (!buffer) return FailText("read(NULL)", 0);
    return ReadExact(buffer, n);
}

bool FileStream::ReadExact(void* buffer, int n) {
    if (!canRead_) return FailText("Read access denied", ERROR_ACCESS_DENIED);
    if (inMemory_) {
        // Checked before reading, so a request that is too long consumes nothing from the copy.
        if (memory_.Size() - memory_.Tell() < n) return FailText("Read past end of file", ERROR_HANDLE_EOF);
        return memory_.Read(buffer, n);
    }
    if (!Valid(handle_)) return FailText("File not open", ERROR_INVALID_HANDLE);
    int64_t start = Tell64();
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, DWORD(n), &got, nullptr)) {
        SystemErrorToText();
        return false;
    }
    // ReadFile succeeds at the end of a file with fewer bytes. With 10 bytes and the position at
    // 8, a request for 4 gets 2, moves back to 8 and fails. The seek comes before FailText because
    // it clears the last error.
    if (got < DWORD(n)) {
        if (start >= 0) Seek64(start);
        return FailText("Read past end of file", ERROR_HANDLE_EOF);
    }
    return true;
}

// Returns what is left when that is less than n. The result is 0 at the end of the data as well as
// on failure, so 0 alone does not tell the two apart.
int FileStream::ReadSome(void* buffer, int n) {
    if (n <= 0) {
        lastErrorText_.AssignFormat("Illegal block size %d", n);
        return 0;
    }
    if (!buffer) return FailText("NULL block pointer", 0), 0;
    if (!canRead_) return FailText("Read access denied", ERROR_ACCESS_DENIED), 0;
    if (inMemory_) {
        int left = memory_.Size() - memory_.Tell();
        if (n > left) n = left;
        if (n <= 0) return 0;
        return memory_.Read(buffer, n) ? n : 0;
    }
    if (!Valid(handle_)) return FailText("File not open", ERROR_INVALID_HANDLE), 0;
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, DWORD(n), &got, nullptr)) {
        SystemErrorToText();
        return 0;
    }
    return int(got);
}

bool FileStream::Write(const void* data, int n) {
    if (n == 0) return true;
    if (n < 0) return FailText("Illegal write size", ERROR_INVALID_PARAMETER);
    if (!canWrite_) return FailText("Write access denied", ERROR_ACCESS_DENIED);
    if (inMemory_) {
        if (!memory_.Write(data, n)) return FailText("Not all data could be written", ERROR_NOT_ENOUGH_MEMORY);
        dirty_ = true;
        return true;
    }
    if (!Valid(handle_)) return FailText("File not open", ERROR_OPEN_FAILED);
    if (!data) return FailText("NULL block pointer", ERROR_INVALID_PARAMETER);
    ::SetLastError(0);
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // Large writes go out in pieces of at most 1 MiB: 2.5 MiB takes three calls. When a later
        // piece fails, the earlier ones are already in the file and the position stands after
        // them.
        DWORD chunk = DWORD(n < kWriteChunk ? n : kWriteChunk), written = 0;
        if (!::WriteFile(handle_, p, chunk, &written, nullptr)) {
            SystemErrorToText();
            return false;
        }
        if (written < chunk) {
            lastErrorText_.AssignCStr("Not all data could be written");
            // A partial write can be reported as a success with no error code. The last error was
            // cleared before the loop, so 0 here means that the system gave no reason.
            if (::GetLastError() == 0) ::SetLastError(kShortWriteError);
            return false;
        }
        p += chunk;
        n -= int(chunk);
    }
    return true;
}

bool FileStream::Skip(int n) {
    if (n == 0) return true;
    if (inMemory_) return memory_.Skip(n);
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), false;
    // A negative n moves back. Going past the end is allowed for a file, but a target before the
    // start fails.
    return MovePointer(handle_, n, FILE_CURRENT) >= 0;
}

int64_t FileStream::Tell64() {
    if (inMemory_) return memory_.Tell();
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), -1;
    return MovePointer(handle_, 0, FILE_CURRENT);
}

int FileStream::Tell() {
    int64_t position = Tell64();
    if (position < 0) return -1;
    // INT_MAX is the last position that fits; one byte further gives -1, which PushPosition then
    // stores as an unknown position.
    if (position > INT_MAX) {
        ::SetLastError(ERROR_ARITHMETIC_OVERFLOW);
        return -1;
    }
    return int(position);
}

bool FileStream::Seek(int position) {
    if (inMemory_) return memory_.Seek(position);
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), false;
    // Without a high half the position is a signed 32-bit value, so a successful result cannot be
    // 0xFFFFFFFF and, unlike in MovePointer, no look at the last error is needed.
    return ::SetFilePointer(handle_, position, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

bool FileStream::Seek64(int64_t position) {
    if (inMemory_) return memory_.Seek(int(uint32_t(position)));
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), false;
    return MovePointer(handle_, position, FILE_BEGIN) >= 0;
}

bool FileStream::SeekFromEnd(int offset) {
    if (inMemory_) return memory_.SeekFromEnd(offset);
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), false;
    // The offset is added to the end: 0 is the end itself and -4 is four bytes before it.
    return MovePointer(handle_, offset, FILE_END) >= 0;
}

bool FileStream::IsValidPosition() {
    int position = Tell();
    // The end does not count as valid: in a 10-byte file positions 0 to 9 pass and 10 does not.
    return position >= 0 && position < SizeByStack();
}

int64_t FileStream::Size() {
    if (inMemory_) return memory_.Size();
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), -1;
    // The size is found by moving to the end, so the old position is read first and restored
    // afterwards. If it cannot be read, nothing is moved.
    int64_t position = MovePointer(handle_, 0, FILE_CURRENT);
    if (position < 0) return -1;
    int64_t size = MovePointer(handle_, 0, FILE_END);
    MovePointer(handle_, position, FILE_BEGIN);
    return size;
}

void FileStream::PushPosition() {
    // A failed Tell pushes -1 rather than nothing, which keeps pushes and pops paired.
    int32_t position = Tell();
    positions_.AppendBytes(&position, sizeof position);
}

int FileStream::PopPosition() {
    if (positions_.Length() < int(sizeof(int32_t))) return int(0x80000000u);
    int32_t position = positions_.Int32At(positions_.Length() - 4);
    positions_.RemoveLast(4);
    // A stored -1 is removed from the stack but not sought, so the position stays where it is.
    if (position >= 0) Seek(position);
    return position;
}

int FileStream::SizeByStack() {
    PushPosition();
    bool moved = SeekFromEnd(0);
    int size = moved ? Tell() : -1;
    PopPosition();
    return size;
}

FileError FileStream::ReadAll(String& out) {
    if (!Valid(handle_) && !inMemory_) {
        out.Clear();
        ::SetLastError(ERROR_INVALID_HANDLE);
        return kFileNotOpen;
    }
    // Size restores the position, and an empty file returns before any seek. Otherwise the
    // position ends up after the last byte read.
    int64_t size = Size();
    if (size == 0) {
        out.Clear();
        return kFileOk;
    }
    if (size < 0) {
        out.Clear();
        return kFileUnknownError;
    }
    if (size > INT_MAX - 2) {
        out.Clear();
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return kFileTooLarge;
    }
    if (!out.TrySetLengthExact(int(size))) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return kFileTooLarge;
    }
    // On failure out already has its new length but no dependable content, so the code must be
    // checked before it is used.
    if (!Seek(0) || !ReadExact(out.Buffer(), int(size))) return kFileReadIntoMemoryFailed;
    return kFileOk;
}

bool FileStream::ReadAt(String& out, int64_t offset, int n) {
    int64_t size = Size();
    // A range may end exactly at the end of the file: with 100 bytes, offset 90 and n 10 pass,
    // while n 11 fails and empties out.
    if (offset < 0 || n < 0 || size < 0 || offset + n > size) {
        out.Clear();
        return false;
    }
    if (n == 0) {
        out.Clear();
        // A zero-length read still moves the position to offset, as a longer one would move it to
        // offset + n.
        return Seek64(offset);
    }
    if (!out.TrySetLengthExact(n) || !Seek64(offset) || !ReadExact(out.Buffer(), n)) {
        out.Clear();
        return false;
    }
    return true;
}

bool FileStream::Rewrite(const String& content) {
    ::SetLastError(0);
    // Truncate cuts at the position left by Write, so the order is essential: 4 bytes over a
    // 10-byte file leave 4. Empty content writes nothing and truncates at 0. If a step fails, the
    // later ones are skipped and the old tail may remain.
    return Seek(0) && Write(content.Chars(), content.Length()) && Truncate();
}

bool FileStream::Truncate() {
    if (!canWrite_) return FailText("Write access denied", ERROR_ACCESS_DENIED);
    if (inMemory_) {
        memory_.Truncate();
        dirty_ = true;
        return true;
    }
    if (!Valid(handle_)) return FailText("File not open", ERROR_INVALID_HANDLE);
    // The file ends at the current position, which also lengthens it when the position lies beyond
    // the old end.
    return ::SetEndOfFile(handle_) != FALSE;
}

bool FileStream::CopyRange(FileStream& source, int64_t offset, int64_t count) {
    if (!source.Seek64(offset)) return false;
    int64_t size = source.Size();
    if (size < 0) return false;
    // The count is cut to what the source holds: with 100 bytes, offset 90 and count 50, 10 are
    // copied. An offset past the end makes it negative, so nothing is copied and the result is
    // true.
    if (count > size - offset) count = size - offset;
    char block[kCopyBlock];
    while (count > 0) {
        int n = int(count < kCopyBlock ? count : kCopyBlock);
        if (!source.Read(block, n) || !Write(block, n)) return false;
        count -= n;
    }
    return true;
}

bool FileStream::Flush() {
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), false;
    // Concerns only what has been written to the handle; changes in the memory copy stay there
    // until memory mode is left.
    return ::FlushFileBuffers(handle_) != FALSE;
}

bool FileStream::GetInformation(BY_HANDLE_FILE_INFORMATION& info) {
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), false;
    return ::GetFileInformationByHandle(handle_, &info) != FALSE;
}

bool FileStream::EqualsBuffer(const void* data, int length) {
    // Comparing sizes first avoids reading a file that cannot match. Once the comparison of
    // contents starts, the position is moved and not restored.
    if (SizeByStack() != length) return false;
    if (length == 0) return true;
    if (!data || !Seek(0)) return false;
    String block;
    char* buffer = block.TrySetLengthExact(length < kCompareBlock ? length : kCompareBlock);
    if (!buffer) return false;
    const char* expected = static_cast<const char*>(data);
    for (int done = 0; done < length;) {
        // The last block is shorter: 200000 bytes are compared as three blocks of 65536 and one of
        // 3392.
        int n = length - done < kCompareBlock ? length - done : kCompareBlock;
        if (!Read(buffer, n) || std::memcmp(buffer, expected + done, n) != 0) return false;
        done += n;
    }
    return true;
}

String FileStream::FinalPath(uint32_t flags) {
    auto query = TheSystemBindings().getFinalPathNameByHandleW;
    // The function is looked up at run time and may be null; the stored name then serves, as it
    // does for a closed stream or flags of 0.
    if (!flags || !Valid(handle_) || !query) return name_;
    // kFinalPathNormal adds no bit because the system's default form, a normalized path with a
    // drive letter, has the value 0. It serves to make flags nonzero.
    DWORD systemFlags = 0;
    if (flags & kFinalPathVolumeGuid) systemFlags |= VOLUME_NAME_GUID;
    if (flags & kFinalPathNtName) systemFlags |= VOLUME_NAME_NT;
    if (flags & kFinalPathAsOpened) systemFlags |= FILE_NAME_OPENED;
    String buffer;
    wchar_t* out = buffer.SetLengthExactW(4096);
    DWORD n = query(handle_, out, 4095, systemFlags);
    // A result above 4095 is the size the system would need, not a length written, so the buffer
    // must not be used.
    if (n == 0 || n > 4095) return name_;
    buffer.TruncateW(int(n));
    // "\\?\" is dropped only where a plain path remains: "\\?\C:\x" becomes "C:\x" and
    // "\\?\UNC\srv\x" becomes "\\srv\x"; a volume-GUID path needs its prefix.
    const wchar_t* t = buffer.CharsW();
    if (n >= 4 && std::wcsncmp(t, L"\\\\?\\", 4) == 0) {
        if (n >= 6 && t[5] == L':' && ((t[4] | 0x20) >= L'a' && (t[4] | 0x20) <= L'z')) {
            buffer.DeleteW(0, 4);
        } else if (n >= 8 && _wcsnicmp(t + 4, L"UNC\\", 4) == 0) {
            // Removes the six characters after the two leading backslashes, the question mark
            // through the backslash after UNC, so those two begin the network path.
            buffer.DeleteW(2, 6);
        }
    }
    return buffer;
}

String FileStream::FinalPathA(uint32_t flags) {
    String path = FinalPath(flags);
    ToCodePageInPlace(path, kAnsiCodePage);
    return path;
}

// A null pointer leaves that time of the file unchanged, so the setters pass only the one they
// mean to change.
bool FileStream::SetTimes(const FILETIME* creation, const FILETIME* access, const FILETIME* write) {
    if (!Valid(handle_)) return Fail(kFileNotOpen, ERROR_INVALID_HANDLE), false;
    if (write) ::FlushFileBuffers(handle_);
    return ::SetFileTime(handle_, creation, access, write) != FALSE;
}

// which selects the time: 0 creation, 1 access, 2 last write. Windows converts with the
// daylight-saving setting in force now, so a winter time set in summer is shifted by the summer
// offset.
bool FileStream::SetLocalTime(int which, const FILETIME& local) {
    FILETIME utc;
    if (!::LocalFileTimeToFileTime(&local, &utc)) return false;
    return SetTimes(which == 0 ? &utc : nullptr, which == 1 ? &utc : nullptr, which == 2 ? &utc : nullptr);
}

bool FileStream::SetStampTime(int which, const FileTimeStamp& stamp, bool local) {
    FILETIME time;
    // A stamp that cannot be converted is refused before the file is touched.
    if (!stamp.ToFileTime(time)) return Fail(kFileBadParameter, ERROR_INVALID_PARAMETER), false;
    if (local) return SetLocalTime(which, time);
    return SetTimes(which == 0 ? &time : nullptr, which == 1 ? &time : nullptr, which == 2 ? &time : nullptr);
}

bool FileStream::SetCreationTime(const FILETIME& utc) { return SetTimes(&utc, nullptr, nullptr); }
bool FileStream::SetCreationTimeLocal(const FILETIME& local) { return SetLocalTime(0, local); }
bool FileStream::SetCreationTime(const FileTimeStamp& stamp, bool local) { return SetStampTime(0, stamp, local); }
bool FileStream::SetAccessTime(const FILETIME& utc) { return SetTimes(nullptr, &utc, nullptr); }
bool FileStream::SetAccessTimeLocal(const FILETIME& local) { return SetLocalTime(1, local); }
bool FileStream::SetAccessTime(const FileTimeStamp& stamp, bool local) { return SetStampTime(1, stamp, local); }
bool FileStream::SetLastWriteTime(const FILETIME& utc) { return SetTimes(nullptr, nullptr, &utc); }
bool FileStream::SetLastWriteTimeLocal(const FILETIME& local) { return SetLocalTime(2, local); }
bool FileStream::SetLastWriteTime(const FileTimeStamp& stamp, bool local) { return SetStampTime(2, stamp, local); }
