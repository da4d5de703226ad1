// Whole-file operations on named files: appending with lock retries, copying, temporary names,
// removal and renaming now or at the next reboot, whole-file reads and writes, comparison with a
// buffer, and attribute, size and existence queries.
//
// Operations answer bool with the reason in the thread's last error (87 for blank arguments),
// or a FileError. The 8-bit forms (names ending in A) take "|" + UTF-8 or ANSI paths.
// A reboot-time rename that was scheduled leaves last error ERROR_BUSY (170).
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/FileStream.h"

// AppendText flags.
enum : unsigned {
    kAppendNoRetry = 0x1,        // a locked file fails at once
    kAppendExistingOnly = 0x2,
    kAppendLineBreak8 = 0x4,     // start on a new line of 8-bit text
    kAppendLineBreak16 = 0x8,    // start on a new line of UTF-16 little-endian text
    kAppendLineBreak16BE = 0x10, // start on a new line of UTF-16 big-endian text
    kAppendUtf16 = 0x20,         // the file is UTF-16 with a byte-order mark (converted if not)
};
// Appends text (its bytes); nothing is appended when a limit above 0 is given and the file was
// already larger. A header (8-bit, without its terminator) starts an empty file.
bool AppendText(const wchar_t* path, const String& text, unsigned flags, int64_t limit, const char* header);
bool AppendTextA(const char* path, const String& text, unsigned flags, int64_t limit, const char* header);

// Copy flags.
enum : unsigned {
    kCopyFailIfExists = 0x1,
    kCopyCreateFolder = 0x2,
    kCopyRetry = 0x4,         // up to 10 attempts, 100 ms apart
    kCopyIntoFolder = 0x20,   // the destination is a folder
    kCopyUniqueName = 0x40,   // a2.txt, a3.txt ... when the destination exists
    kCopySecurity = 0x80,
    kCopyNotOverContent = 0x100,  // refuse a destination that exists with content
    kCopyCreationTime = 0x200,
};
bool CopyFileTo(const wchar_t* source, const wchar_t* destination, unsigned flags);
bool CopyFileChecked(const wchar_t* source, String destination, unsigned flags);
bool CopyFileToA(const char* source, const char* destination, unsigned flags);
// Copies the three file times; flags skip: 0x1 last access, 0x2 creation, 0x4 last write.
bool CopyFileTimes(const wchar_t* source, const wchar_t* destination, unsigned flags);

// A new empty file "KXT????.ext" in the folder (created when missing; empty = the temp folder),
// its name, or empty. Flags bit 0x1: never move to another folder.
// A new folder in the parent (created when missing) that only its owner, the administrators and
// the system may use; empty when it cannot be made. On the 9x family, which has no rights, the
// parent itself.
String MakePrivateFolder(const String& parent);
// The same under c:\temp (the last resort for temporary files).
String MakePrivateTempFolder();
String MakeTempName(const String& folder, const wchar_t* extension, unsigned flags);
String MakeTempNameA(const String& folder, const char* extension, unsigned flags);
String MakeTempNameWithExtension(const wchar_t* extension);
// The data in a new temporary file; its name, or empty (the file removed again).
String WriteTempFile(const void* data, int length, const wchar_t* extension);
String WriteTempFileString(const String& data, const wchar_t* extension);

// RemoveFile flags.
enum : unsigned {
    kRemoveKeepReadOnly = 0x1,   // do not clear the read-only attribute first
    kRemoveAtReboot = 0x2,
    kRemoveRebootIfInUse = 0x10, // a failure (other than a missing file) schedules it at reboot
    kRemoveToRecycleBin = 0x80,
    kRemoveOnlyIfEmpty = 0x100,
    kRemoveMissingIsDone = 0x800,
};
bool RemoveFile(const wchar_t* path, unsigned flags);
bool RemoveFileA(const char* path, unsigned flags);

// RenameFile flags.
enum : unsigned {
    kRenameMustExist = 0x1,        // the destination must exist
    kRenameMustNotExist = 0x2,
    kRenameCreateFolder = 0x4,
    kRenameAtReboot = 0x8,
    kRenameRefuseReadOnly = 0x40,
    kRenameIntoFolder = 0x80,      // the destination is a folder
    kRenameBesideSource = 0x200,   // a relative destination lies in the source's folder
};
// An existing destination is replaced only once the move succeeds.
bool RenameFile(const wchar_t* source, String destination, unsigned flags);
bool RenameFileA(const char* source, const char* destination, unsigned flags);
// Adds "destination=source" to the [rename] section of wininit.ini in the Windows folder (8-bit
// short paths; "NUL" as destination deletes).
bool WininitRename(const char* destination, const char* source);

// Whole files. ReadFileData flags bit 0: the path is UTF-16, else 8-bit.
FileError ReadFileData(const void* path, String& out, unsigned flags);
FileError ReadFileDataW(const wchar_t* path, String& out);
// A length of 0x7FFFFFFF means up to the terminating zero byte.
FileError WriteFileData(const wchar_t* path, const void* data, int length);
FileError WriteFileDataA(const char* path, const void* data, int length);
FileError WriteFileString(const wchar_t* path, const String& data);
FileError WriteFileStringA(const char* path, const String& data);
bool FileEquals(const wchar_t* path, const void* data, int length);
bool FileEqualsA(const char* path, const void* data, int length);

bool FileExists(const wchar_t* path);  // a file, not a folder
bool FileExistsA(const char* path);
int64_t FileSize(const wchar_t* path);  // -1 when it cannot be read
DWORD GetAttributes(const wchar_t* path);  // INVALID_FILE_ATTRIBUTES (-1) on failure
bool IsReadOnly(const wchar_t* path);
bool SetAttributes(const wchar_t* path, DWORD value, DWORD mask);
bool SetAttributesA(const char* path, DWORD value, DWORD mask);
bool SetAttributeBits(const wchar_t* path, bool on, DWORD bits);
bool SetAttributeBitsA(const char* path, bool on, DWORD bits);
bool SetReadOnly(const wchar_t* path, bool on);
bool CreateParentFolder(const wchar_t* path);
