/*
 * Copies, renames, removes, appends to and reads or writes whole files by path, and makes
 * temporary names that are already taken on disk. Most functions answer a bool or a FileError and
 * leave the reason in the thread's last error, so several save that value across clean-up calls.
 * The variants ending in A mostly widen their arguments and pass them to the wide function. Work
 * that cannot be done while a file is in use can be put off to the next start, through MoveFileExW
 * or an entry in wininit.ini. Copying and renaming can first create the destination's folder.
 */
#include "platform/FileOps.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "core/CodePage.h"
#include "core/Module.h"
#include "core/Process.h"
#include "core/Random.h"
#include "platform/Directory.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileServices.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/SystemBindings.h"
#include "platform/detail/Units.h"

#include <shellapi.h>

namespace {

using MoveFileExFn = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
// The slot may be null where the system lacks the function; RemoveFile and RenameFile test it
// before each use.
MoveFileExFn MoveFileExFunction() { return TheSystemBindings().moveFileExW; }

bool Blank(const wchar_t* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (!platform_detail::IsWhite(*text)) return false;
    return true;
}

// Lets a caller set the error and return false in one statement.
bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

// A null path becomes an empty string, which the wide functions' own checks for an empty path then
// handle.
String Wide(const char* path) {
    String wide;
    if (path) ToWide(String(path), wide, kAnsiCodePage);
    return wide;
}

bool IsNtFamily() { return IsWindowsNT(); }
String WindowsFolder() { return GetWindowsFolderW(); }
String TempFolder() { return GetTempFolder(); }

// On NT systems this decides whether wininit.ini is worth writing: without wininit.exe in the
// Windows folder the fallback is not taken.
bool WininitExists() {
    String folder = WindowsFolder();
    return !folder.IsEmpty() && FileExists(JoinPath(folder, String(L"wininit.exe")).CharsW());
}

// The short 8.3 form of a path in the ANSI code page, "?" for what it lacks.
String ShortAnsi(const wchar_t* path) {
    String shortName = ShortPathName(String(path)), ansi;
    WideStringToCodePage(shortName, ansi, kAnsiCodePage, "?");
    return ansi;
}

// Creating fails if the name exists, so success means this call made the file. It stays behind
// empty and holds the name for the caller.
bool CreateNewFile(const String& path) {
    FileStream file;
    return file.Open(path.CharsW(), FileStream::kCreateNew, FILE_ATTRIBUTE_NORMAL) == kFileOk;
}

}  // namespace

String MakePrivateTempFolder() { return MakePrivateFolder(String(L"c:\\temp")); }

// Temporary files of an elevated run are written there and run, so no other user may swap them.
String MakePrivateFolder(const String& parent) {
    // Outside the NT family the parent itself is returned, with no rights of its own set.
    if (!IsNtFamily()) return CreateDirectoryTree(parent) ? parent : String();
    using ConvertFn = BOOL(WINAPI*)(LPCWSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    static ConvertFn convert = nullptr;
    if (!AdvapiLibrary().GetProcLazy("ConvertStringSecurityDescriptorToSecurityDescriptorW", &convert))
        return String();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // P shuts out entries inherited from the parent; the three others give full access to the
    // system, the administrators and the owner, and pass on to files and folders made inside.
    if (!convert(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;OW)", 1, &descriptor, nullptr))
        return String();
    String folder;
    if (CreateDirectoryTree(parent)) {
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
        // Up to 16 random names are tried, such as KXP001F for 0x1F. If none can be created the
        // answer is empty.
        for (int i = 0; i < 16 && folder.IsEmpty(); ++i) {
            String candidate = JoinPath(parent, String::FormatW(L"KXP%04X", unsigned(Random31() & 0xFFFF)));
            // Only a folder made here carries the private rights; an existing one is not used.
            if (::CreateDirectoryW(candidate.CharsW(), &attributes)) folder = candidate;
        }
    }
    ::LocalFree(descriptor);
    // The attributes point to the descriptor, so it is released only after the last
    // CreateDirectoryW.
    return folder;
}

// ---- Appending ----

bool AppendText(const wchar_t* path, const String& text, unsigned flags, int64_t limit, const char* header) {
    if (!path || !*path) return Fail(ERROR_INVALID_NAME);
    // Waiting for a locked file is left to the loop below, which kAppendNoRetry can switch off.
    const uint32_t openFlags = FileStream::kNoSharingRetry | ((flags & kAppendExistingOnly) ? uint32_t(FileStream::kOpenExisting) : 0u);
    const bool utf16 = flags & kAppendUtf16;
    // At most 100 attempts with 10 ms between them, about a second in all. Only a locked file or a
    // failed write of the break or the text is tried again; other failures return at once.
    for (int attempt = 0;; ++attempt) {
        // Declared inside the loop, so each attempt opens the file afresh and does not hold it
        // during the pause.
        FileStream file;
        FileError code = file.OpenRequiredW(path, openFlags, FILE_ATTRIBUTE_NORMAL);
        bool retry = false;
        if (code != kFileOk) {
            if (code != kFileLocked || (flags & kAppendNoRetry)) return false;
            retry = true;
        } else {
            if (utf16) {
                uint16_t first = 0;
                // A file that does not begin with the UTF-16 mark is decoded and rewritten as
                // UTF-16 first, so that the appended text does not mix two encodings.
                if (file.Size() >= 2 && file.Seek(0) && file.Read(&first, 2) && first != 0xFEFF) {
                    String content, wide;
                    if (!file.ReadAllOk(content) || !DecodeTextString(content, wide, kAnsiCodePage)) return false;
                    String rewritten("\xFF\xFE", 2);
                    rewritten.Append(wide);
                    if (!file.Rewrite(rewritten)) return false;
                }
            }
            int64_t size = 0;
            if (limit > 0 || header) {
                // Taken before the header is written, so a new file still counts as size 0 in the
                // limit test.
                size = file.Size();
                // A UTF-16 file starts with its mark before the header, so the two stay one encoding.
                if (header && size == 0) {
                    if (utf16 && !file.Write("\xFF\xFE", 2)) return false;
                    String headerText;
                    if (utf16) CodePageToString(header, INT_MAX, headerText, kAnsiCodePage);
                    else headerText.AssignCStr(header);
                    if (!file.SeekFromEnd(0) || !file.Write(headerText.Chars(), headerText.Length())) return false;
                }
                // The limit looks at the size before the append. With limit 1000 a file of 1000
                // bytes still grows, while one of 1001 is left alone and the answer is true all
                // the same.
                if (limit > 0 && size > limit) return true;
            }
            // Reached with an empty file only if no header was written; a header brought its own
            // mark.
            if (utf16 && file.Size() == 0 && !file.Write("\xFF\xFE", 2)) return false;
            bool written = true;
            int64_t end = file.Size();
            // Reads the last n bytes and answers false for a shorter file, so an empty file gets
            // no leading line break.
            auto lastBytes = [&](int n, unsigned char* out) {
                return end >= n && file.Seek64(end - n) && file.Read(out, n);
            };
            unsigned char tail[2];
            // A break is added only if the file does not already end in CR or LF, so the new text
            // starts on its own line without a blank one before it.
            if ((flags & kAppendLineBreak8) && lastBytes(1, tail) && tail[0] != '\r' && tail[0] != '\n')
                written = file.SeekFromEnd(0) && file.Write("\r\n", 2);
            if (written && (flags & kAppendLineBreak16) && lastBytes(2, tail)) {
                // Low byte first: a tail of 0A 00 gives 0x000A, a line feed. A file holding only
                // its mark ends in 0xFEFF and needs no break either.
                unsigned unit = tail[0] | (tail[1] << 8);
                if (unit != '\r' && unit != '\n' && unit != 0xFEFF)
                    written = file.SeekFromEnd(0) && file.Write("\r\0\n\0", 4);
            }
            if (written && (flags & kAppendLineBreak16BE) && lastBytes(2, tail)) {
                // High byte first: a tail of 00 0A is the line feed here, and FE FF is the mark.
                unsigned unit = (tail[0] << 8) | tail[1];
                if (!(tail[0] == 0xFE && tail[1] == 0xFF) && unit != '\r' && unit != '\n')
                    written = file.SeekFromEnd(0) && file.Write("\0\r\0\n", 4);
            }
            if (written && !text.IsEmpty()) {
                int64_t at = file.Size();
                // An odd size means half a UTF-16 unit at the end. Stepping back one byte
                // overwrites it and keeps the new text aligned: with 7 bytes the text goes to
                // offset 6.
                if (utf16 && (at & 1)) --at;
                // The text is written byte for byte, so with kAppendUtf16 the caller passes UTF-16
                // already.
                written = file.Seek64(at) && file.Write(text.Chars(), text.Length());
            }
            if (written) return true;
            if (flags & kAppendNoRetry) return false;
            retry = true;
        }
        if (!retry || attempt + 1 >= 100) return false;
        SleepMs(10);
    }
}

bool AppendTextA(const char* path, const String& text, unsigned flags, int64_t limit, const char* header) {
    String wide = Wide(path);
    return AppendText(wide.CharsW(), text, flags, limit, header);
}

// ---- Copying ----

bool CopyFileTo(const wchar_t* source, const wchar_t* destination, unsigned flags) {
    if (!::CopyFileW(source, destination, (flags & kCopyFailIfExists) ? TRUE : FALSE)) return false;
    if (flags & kCopySecurity) {
        auto copy = TheFileServices().copySecurity;
        // The file has been copied by now, so this false does not mean that the destination is
        // absent.
        if (!copy) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
        copy(String(source), String(destination));
    }
    // 5 is 1 + 4, which leaves out the access and write times, so only the creation time is
    // carried over. Its failure does not change the answer.
    if (flags & kCopyCreationTime) CopyFileTimes(source, destination, 5);
    return true;
}

bool CopyFileChecked(const wchar_t* source, String destination, unsigned flags) {
    if (Blank(source) || Blank(destination.CharsW())) return Fail(ERROR_INVALID_PARAMETER);
    ::SetLastError(0);
    // The order matters: the file name must be joined before a unique name is sought, and the
    // later checks must see the final path.
    if (flags & kCopyIntoFolder) AppendPathPart(destination, FileNamePart(String(source)));
    if (flags & kCopyUniqueName) UniqueName(destination, 0, 2);
    // FileSize gives -1 for a missing file and 0 for an empty one, so both may be written over.
    if ((flags & kCopyNotOverContent) && FileSize(destination.CharsW()) > 0) return Fail(ERROR_FILE_EXISTS);
    if (flags & kCopyCreateFolder) CreateParentFolder(destination.CharsW());
    // With kCopyRetry up to 10 attempts, 100 ms apart; without it a single one.
    for (int attempt = 1;; ++attempt) {
        if (CopyFileTo(source, destination.CharsW(), flags)) return true;
        if (!(flags & kCopyRetry) || attempt >= 10) return false;
        // Kept across the pause so that the copy's own error remains the last one.
        DWORD error = ::GetLastError();
        SleepMs(100);
        ::SetLastError(error);
    }
}

bool CopyFileToA(const char* source, const char* destination, unsigned flags) {
    // The temporary strings live until the call returns, so the pointers stay valid throughout it.
    return CopyFileTo(Wide(source).CharsW(), Wide(destination).CharsW(), flags);
}

// The flag bits name what to leave out: 1 the access time, 2 the creation time, 4 the write time;
// 0 copies all three. One that fails makes the answer false, but the others are still tried.
bool CopyFileTimes(const wchar_t* source, const wchar_t* destination, unsigned flags) {
    String from(source), to(destination);
    FileTimeStamp stamp;
    bool ok = true;
    if (!(flags & 0x1)) ok = GetFileAccessTime(from, stamp, kTimeUtc) && SetFileAccessTime(to, stamp, kTimeUtc) && ok;
    if (!(flags & 0x2)) ok = GetFileCreationTime(from, stamp, kTimeUtc) && SetFileCreationTime(to, stamp, kTimeUtc) && ok;
    if (!(flags & 0x4)) ok = GetFileWriteTime(from, stamp, kTimeUtc) && SetFileWriteTime(to, stamp, kTimeUtc) && ok;
    return ok;
}

// ---- Temporary names ----

String MakeTempName(const String& folder, const wchar_t* extension, unsigned flags) {
    String place;
    if (!folder.IsEmpty()) {
        // A folder that cannot be created ends the call here, without trying the fallback places.
        if (!CreateDirectoryTree(folder)) return String();
        place = folder;
    } else {
        place = TempFolder();
        if (place.IsEmpty()) return Fail(ERROR_PATH_NOT_FOUND), String();
    }
    // Accepts the extension with or without its dot, as the format below adds one.
    if (extension && *extension == L'.') ++extension;
    if (!extension || !*extension) {
        String buffer;
        wchar_t* out = buffer.SetLengthExactW(MAX_PATH + 16);
        // The 0 lets Windows choose a number and create the file, so the name is taken on return.
        if (::GetTempFileNameW(place.CharsW(), L"KXT", 0, out)) {
            buffer.CutAtNulW();
            return buffer;
        }
        // The candidates below create their file too, so no other process can take the name.
        extension = L"tmp";
    }
    // Failures 0 to 199 use the first place, 200 to 299 the temporary folder and 300 to 399 a
    // private one. If a fallback place is empty the search goes on where it was.
    for (int failed = 0; failed < 400; ++failed) {
        if (!(flags & 1)) {
            if (failed == 200) {
                String temp = TempFolder();
                if (!temp.IsEmpty()) place = temp;
            } else if (failed == 300) {
                String fallback = MakePrivateTempFolder();
                if (!fallback.IsEmpty()) place = fallback;
            }
        }
        String name = String::FormatW(L"KXT%4X.%s", unsigned(Random31() & 0xFFFF), extension);
        String candidate = JoinPath(place, name);
        if (CreateNewFile(candidate)) return candidate;
    }
    return String();
}

String MakeTempNameA(const String& folder, const char* extension, unsigned flags) {
    String wideFolder, wideExtension;
    ToWide(folder, wideFolder, kAnsiCodePage);
    if (extension) CodePageToString(extension, INT_MAX, wideExtension, kAnsiCodePage);
    // A null extension is passed on as null, which selects the GetTempFileNameW way.
    String name = MakeTempName(wideFolder, extension ? wideExtension.CharsW() : nullptr, flags);
    ToCodePageInPlace(name, kAnsiCodePage);
    return name;
}

String MakeTempNameWithExtension(const wchar_t* extension) { return MakeTempName(String(), extension, 0); }

String WriteTempFile(const void* data, int length, const wchar_t* extension) {
    String name = MakeTempNameWithExtension(extension);
    if (name.IsEmpty()) return name;
    // This writes over the empty file that holds the name.
    if (WriteFileData(name.CharsW(), data, length) != kFileOk) {
        // Saved because removing the unfinished file may change the last error, and the caller
        // needs the reason for the failed write.
        DWORD error = ::GetLastError();
        RemoveFile(name.CharsW(), 0);
        ::SetLastError(error);
        return String();
    }
    return name;
}

String WriteTempFileString(const String& data, const wchar_t* extension) {
    return WriteTempFile(data.Chars(), data.Length(), extension);
}

// ---- Removing and renaming ----

bool RemoveFile(const wchar_t* path, unsigned flags) {
    if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
    // Runs at most twice: a delete that fails may switch to removal at reboot, and that branch
    // returns in every case.
    for (;;) {
        if (flags & kRemoveOnlyIfEmpty) {
            int64_t size = FileSize(path);
            // A negative size means the entry was not found, and the error of that lookup is left
            // as it is.
            if (size != 0) return size < 0 ? false : Fail(ERROR_FILE_EXISTS);
        }
        // DeleteFileW refuses a read-only file, so the attribute is cleared first unless the flag
        // forbids it.
        if (!(flags & kRemoveKeepReadOnly)) SetReadOnly(path, false);
        if (flags & kRemoveAtReboot) {
            String shortName = ShortAnsi(path);
            if (IsNtFamily()) {
                MoveFileExFn move = MoveFileExFunction();
                // A null destination asks Windows to delete the file at the next start.
                if (move && move(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
                // Saved before the fallback, because WininitRename resets the last error.
                DWORD error = move ? ::GetLastError() : ERROR_CALL_NOT_IMPLEMENTED;
                // NUL as the new name stands for deletion in wininit.ini.
                if (WininitExists() && WininitRename("NUL", shortName.Chars())) return true;
                return Fail(error);
            }
            return WininitRename("NUL", shortName.Chars());
        }
        if (flags & kRemoveToRecycleBin) {
            using FileOperationFn = int(WINAPI*)(LPSHFILEOPSTRUCTW);
            // Bound once and kept for later calls. If binding fails the slot stays null and the
            // next call tries again.
            static FileOperationFn operate = nullptr;
            if (!Shell32Library().GetProcLazy("SHFileOperationW", &operate)) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
            String list(path);
            list.AppendCharW(0);  // a list ended by two zeros
            SHFILEOPSTRUCTW op = {};
            op.wFunc = FO_DELETE;
            op.pFrom = list.CharsW();
            op.fFlags = 0x454;  // silent, no confirmation, undo allowed, no error box
            return operate(&op) == 0;
        }
        if (::DeleteFileW(path)) return true;
        DWORD error = ::GetLastError();
        bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (missing && (flags & kRemoveMissingIsDone)) return true;
        if ((flags & kRemoveRebootIfInUse) && !missing) {
            // The retry flag is dropped as the reboot flag is set, so this switch can happen only
            // once.
            flags = (flags | kRemoveAtReboot) & ~unsigned(kRemoveRebootIfInUse);
            continue;
        }
        return Fail(error);
    }
}

bool RemoveFileA(const char* path, unsigned flags) { return RemoveFile(Wide(path).CharsW(), flags); }

bool RenameFile(const wchar_t* source, String destination, unsigned flags) {
    if (Blank(source) || Blank(destination.CharsW())) return Fail(ERROR_INVALID_PARAMETER);
    if (!FileExists(source)) return Fail(ERROR_FILE_NOT_FOUND);
    String from(source);
    // The same text for both names is a success with nothing to do. It is tested before the flags
    // below change the destination.
    if (destination.LengthW() == from.LengthW() && std::wmemcmp(destination.CharsW(), source, from.LengthW()) == 0)
        return true;
    if (flags & kRenameIntoFolder) destination = JoinPath(destination, FileNamePart(from));
    if (flags & kRenameBesideSource) MakeAbsolutePath(destination, DirectoryPart(from), 0);
    // Points into destination's own buffer, so destination must not be changed from here on.
    const wchar_t* to = destination.CharsW();
    if ((flags & kRenameRefuseReadOnly) && IsReadOnly(to)) return Fail(ERROR_ACCESS_DENIED);
    // A new name that differs only in case, or another path to the same file, is not a
    // replacement. The existence checks are skipped and the file is not removed to make room for
    // itself.
    bool sameFile = platform_detail::EqualNoCaseW(destination, from) || SameFile(destination, from);
    bool replace = false;
    DWORD replacedAttributes = INVALID_FILE_ATTRIBUTES;
    if (!sameFile) {
        bool exists = FileExists(to);
        if ((flags & kRenameMustExist) && !exists) return Fail(ERROR_FILE_NOT_FOUND);
        if ((flags & kRenameMustNotExist) && exists) return Fail(ERROR_FILE_EXISTS);
        replace = exists && !(flags & kRenameAtReboot);
    }
    // The answer is not needed: if the folder is missing, the move below fails and reports it.
    if (flags & kRenameCreateFolder) CreateParentFolder(to);
    MoveFileExFn move = MoveFileExFunction();
    // A rename put off to the next start answers true with last error ERROR_BUSY, which lets the
    // caller tell it from one already done.
    if (flags & kRenameAtReboot) {
        if (IsNtFamily()) {
            if (move && move(source, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT)) {
                ::SetLastError(ERROR_BUSY);
                return true;
            }
            DWORD error = move ? ::GetLastError() : ERROR_CALL_NOT_IMPLEMENTED;
            // With wininit.exe present the code goes on to the wininit.ini entry below; otherwise
            // the error of the move stands.
            if (!WininitExists()) return Fail(error);
        }
        if (WininitRename(ShortAnsi(to).Chars(), ShortAnsi(source).Chars())) {
            ::SetLastError(ERROR_BUSY);
            return true;
        }
        return false;
    }
    if (replace) {
        // The destination stays until the move has succeeded: a source that cannot move (held
        // open elsewhere) must not cost the file it was to replace.
        replacedAttributes = GetAttributes(to);
        // The replacing move fails on a read-only destination, so the attribute is cleared and the
        // old set kept for putting back.
        if (replacedAttributes != INVALID_FILE_ATTRIBUTES && (replacedAttributes & FILE_ATTRIBUTE_READONLY))
            SetReadOnly(to, false);
        if (move) {
            // MOVEFILE_COPY_ALLOWED lets the replacement cross volumes, where Windows copies the
            // file and deletes the source.
            if (move(source, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
            DWORD error = ::GetLastError();
            // Only a missing function leads on to the older way. Any other error ends the call,
            // with the destination's attributes put back.
            if (error != ERROR_CALL_NOT_IMPLEMENTED) {
                if (replacedAttributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(to, replacedAttributes);
                return Fail(error);
            }
        }
        // Systems without the replacing move: the destination must go first.
        if (!RemoveFile(to, kRemoveMissingIsDone)) return false;
    }
    return ::MoveFileW(source, to) != FALSE;
}

bool RenameFileA(const char* source, const char* destination, unsigned flags) {
    return RenameFile(Wide(source).CharsW(), Wide(destination), flags);
}

// Adds one line, destination=source, to the [rename] section of wininit.ini in the Windows folder.
// The destination comes first in the arguments as in the line, the reverse of RenameFile.
bool WininitRename(const char* destination, const char* source) {
    ::SetLastError(0);
    String to(destination ? destination : ""), from(source ? source : "");
    if (platform_detail::IsBlank<char>(to) || platform_detail::IsBlank<char>(from)) return Fail(ERROR_INVALID_PARAMETER);
    String folder = WindowsFolder();
    if (folder.IsEmpty()) return Fail(ERROR_PATH_NOT_FOUND);
    String path = JoinPath(folder, String(L"wininit.ini"));
    FileStream file;
    if (file.OpenRequiredW(path.CharsW(), FileStream::kOpenAlways, FILE_ATTRIBUTE_NORMAL) != kFileOk) return false;
    String content;
    if (!file.ReadAllOk(content)) return false;
    String line = String::Format("%s=%s", to.Chars(), from.Chars());
    int at = -1;
    // Finds the first [rename] in any letter case; the bound keeps the 8-character comparison
    // inside the content.
    for (int i = 0; i + 8 <= content.Length(); ++i) {
        if (_strnicmp(content.Chars() + i, "[rename]", 8) == 0) {
            at = i + 8;
            break;
        }
    }
    if (at >= 0) {
        // The entry goes right behind the header with its break in front, and the break already
        // there ends it. So [rename] followed by NUL=A becomes [rename], NUL=B, NUL=A.
        String insert("\r\n");
        insert.Append(line);
        content.Replace(at, 0, insert.Chars(), insert.Length());
    } else {
        int n = content.Length();
        // A section header must start its own line, so a last line without CR LF gets one first.
        if (n > 0 && !(n >= 2 && content.Chars()[n - 2] == '\r' && content.Chars()[n - 1] == '\n'))
            content.AppendBytes("\r\n", 2);
        content.AppendBytes("[rename]\r\n", 10);
        content.Append(line);
    }
    return file.Rewrite(content);
}

// ---- Whole files ----

FileError ReadFileData(const void* path, String& out, unsigned flags) {
    FileStream file;
    uint32_t open = FileStream::kOpenExisting | FileStream::kNoWrite | FileStream::kShareRead;
    FileError code = (flags & 1)
                         ? file.OpenRequiredW(static_cast<const wchar_t*>(path), open, FILE_FLAG_SEQUENTIAL_SCAN)
                         : file.OpenRequired(static_cast<const char*>(path), open, FILE_FLAG_SEQUENTIAL_SCAN);
    if (code != kFileOk) {
        // Old content must not pass for the file's when the open fails.
        out.Clear();
        return code;
    }
    return file.ReadAll(out);
}

FileError ReadFileDataW(const wchar_t* path, String& out) { return ReadFileData(path, out, 1); }

namespace {
FileError WriteWhole(FileStream& file, FileError code, const void* data, int length) {
    if (code != kFileOk) return code;
    // No data or a length of 0 or less writes nothing and still succeeds, leaving an empty file.
    if (data && length > 0 && !file.Write(data, length)) code = kFileWriteFailed;
    // Read before Close, which may change it, and put back afterwards so a failed write keeps its
    // reason.
    DWORD error = ::GetLastError();
    if (!file.Close() && code == kFileOk) code = kFileWriteFailed;
    ::SetLastError(error);
    return code;
}

int MeasureData(const void* data, int length) {
    // INT_MAX means text up to its terminating zero, so binary data must come with its real
    // length.
    if (length == INT_MAX) return data ? int(std::strlen(static_cast<const char*>(data))) : 0;
    return length;
}
}  // namespace

FileError WriteFileData(const wchar_t* path, const void* data, int length) {
    if (Blank(path)) return ::SetLastError(ERROR_INVALID_NAME), kFileBadName;
    length = MeasureData(data, length);
    FileStream file;
    FileError code = file.OpenRequiredW(path, FileStream::kCreateAlways, FILE_ATTRIBUTE_NORMAL);
    return WriteWhole(file, code, data, length);
}

FileError WriteFileDataA(const char* path, const void* data, int length) {
    if (!path || platform_detail::IsBlank<char>(String(path))) return ::SetLastError(ERROR_INVALID_NAME), kFileBadName;
    length = MeasureData(data, length);
    FileStream file;
    FileError code = file.OpenRequired(path, FileStream::kCreateAlways, FILE_ATTRIBUTE_NORMAL);
    return WriteWhole(file, code, data, length);
}

FileError WriteFileString(const wchar_t* path, const String& data) {
    return WriteFileData(path, data.Chars(), data.Length());
}

FileError WriteFileStringA(const char* path, const String& data) {
    return WriteFileDataA(path, data.Chars(), data.Length());
}

bool FileEquals(const wchar_t* path, const void* data, int length) {
    if (!path || !*path) return false;
    FileStream file;
    if (file.Open(path, FileStream::kOpenExisting | FileStream::kNoWrite | FileStream::kShareRead,
                  FILE_FLAG_SEQUENTIAL_SCAN) != kFileOk)
        return false;
    return file.EqualsBuffer(data, length);
}

bool FileEqualsA(const char* path, const void* data, int length) {
    return FileEquals(Wide(path).CharsW(), data, length);
}

// ---- Queries and attributes ----

bool FileExists(const wchar_t* path) {
    FileInfoW info;
    // A folder of that name answers false, as does an empty or null path.
    return path && *path && GetFileInfo(info, String(path), kTimeUtc) && !(info.attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExistsA(const char* path) { return FileExists(Wide(path).CharsW()); }

int64_t FileSize(const wchar_t* path) {
    FileInfoW info;
    // The size comes from the directory entry, so the file itself is not opened. A folder is not
    // refused here, unlike in FileExists.
    if (!path || !*path || !GetFileInfo(info, String(path), kTimeUtc)) return -1;
    return info.Size();
}

DWORD GetAttributes(const wchar_t* path) {
    if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(path);
}

bool IsReadOnly(const wchar_t* path) {
    DWORD attributes = GetAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool SetAttributes(const wchar_t* path, DWORD value, DWORD mask) {
    DWORD old = GetAttributes(path);
    if (old == INVALID_FILE_ATTRIBUTES) return false;
    // Only the bits in mask take the new value: old 0x21 with value 0 and mask 0x01 gives 0x20. If
    // nothing changes, the write is skipped.
    DWORD wanted = (value & mask) | (old & ~mask);
    if (wanted == old) return true;
    if (Blank(path)) return false;
    return ::SetFileAttributesW(path, wanted) != FALSE;
}

bool SetAttributesA(const char* path, DWORD value, DWORD mask) {
    return SetAttributes(Wide(path).CharsW(), value, mask);
}

// The bits serve as their own mask, so the file's other attributes are kept.
bool SetAttributeBits(const wchar_t* path, bool on, DWORD bits) { return SetAttributes(path, on ? bits : 0, bits); }
bool SetAttributeBitsA(const char* path, bool on, DWORD bits) { return SetAttributesA(path, on ? bits : 0, bits); }
bool SetReadOnly(const wchar_t* path, bool on) { return SetAttributeBits(path, on, FILE_ATTRIBUTE_READONLY); }

bool CreateParentFolder(const wchar_t* path) { return CreateDirectoryTree(DirectoryPart(String(path))); }
