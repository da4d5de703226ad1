/*
 * Scans folders, reads and sets file times, makes and removes folders, and answers questions about
 * drives and volumes through Win32. In a scan FindFirst hands the first entry to Offer, which
 * filters it and asks the callback, and Advance goes on until an entry is taken; a query about one
 * path is a scan ended at its first result. Folder work uses wide strings, and the forms ending in
 * A convert and pass on, while drive queries take narrow paths in which the letter decides.
 * Failures are reported through the thread's last error, so several methods save it across
 * clean-up calls. DirectoryExists tests a folder by entering it, so the process's current folder
 * changes for a moment in its callers too.
 */
#include "platform/Directory.h"

#include <cwchar>

#include "core/CodePage.h"
#include "core/Module.h"
#include "core/Process.h"
#include "platform/FileOps.h"
#include "platform/FileServices.h"
#include "platform/FileStream.h"
#include "platform/Gui.h"
#include "platform/Process.h"
#include "platform/Path.h"
#include "platform/detail/Units.h"

namespace {

// Passes over empty names, "." and "..", and names holding a forbidden character. The dot test
// looks at the whole name, so "..a" and "..." are still accepted.
bool Acceptable(const wchar_t* name) {
    if (!name[0]) return false;
    if (name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]))) return false;
    const wchar_t* forbidden = ForbiddenPathCharsW(0);
    for (const wchar_t* p = name; *p; ++p)
        if (std::wcschr(forbidden, *p)) return false;
    return true;
}

// A zero FILETIME is how Windows says that the file system does not keep this time, so the stamp
// stays in its default state instead of becoming a date in 1601. A mode other than kTimeUtc is
// converted as local time.
void FillStamp(FileTimeStamp& stamp, const FILETIME& time, int mode) {
    stamp = FileTimeStamp();
    if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return;
    if (mode == kTimeUtc) stamp.FromFileTime(time);
    else stamp.FromFileTimeLocal(time);
}

void Fill(FileInfoW& out, const WIN32_FIND_DATAW& found, int mode) {
    out.attributes = found.dwFileAttributes;
    out.sizeLow = found.nFileSizeLow;
    out.sizeHigh = found.nFileSizeHigh;
    out.name.AssignW(found.cFileName);
    out.shortName.AssignW(found.cAlternateFileName);
    out.reserved = 0;
    FillStamp(out.lastAccess, found.ftLastAccessTime, mode);
    FillStamp(out.lastWrite, found.ftLastWriteTime, mode);
    FillStamp(out.creation, found.ftCreationTime, mode);
}

// The result of the conversion is not reported; a caller that must know about a failure calls
// ToWide itself, as DeleteDirectoryA does.
String Wide(const String& path) {
    String wide;
    ToWide(path, wide, kAnsiCodePage);
    return wide;
}

// Lets a method set the last error and answer false in one return statement.
bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

}  // namespace

// ---- Scans ----

void DirectorySearch::Close() {
    // FindFirstFileW signals failure with INVALID_HANDLE_VALUE, not null, so both are tested.
    // Clearing the handle makes a second Close harmless and marks the scan as ended for FindNext.
    if (handle_ && handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
    handle_ = nullptr;
}

// Two answers come back: the return value is false when the callback stopped the scan, and take
// tells whether this entry is a result. An entry that is passed over gives true with take false,
// and the caller moves on.
bool DirectorySearch::Offer(const WIN32_FIND_DATAW& found, FileInfoW* out, bool& take) {
    take = false;
    if (!Acceptable(found.cFileName)) return true;
    FileInfoW entry;
    Fill(entry, found, timeMode_);
    // The callback sees the entry with its wide name; conversion to the code page comes later and
    // touches just the caller's copy. Without a callback, an entry that passed the name filter is
    // taken.
    int answer = callback_ ? callback_(entry, folder_, user_) : kScanTake;
    if (answer == kScanStop) {
        aborted_ = true;
        // The handle is closed before the error is set, because FindClose may change the last
        // error.
        Close();
        ::SetLastError(ERROR_OPERATION_ABORTED);
        return false;
    }
    if (answer != kScanTake) return true;
    if (out) {
        *out = entry;
        if (narrowNames_) ToCodePageInPlace(out->name, codePage_);
    }
    take = true;
    return true;
}

// Needs an open handle. It loops until an entry is taken, the callback stops the scan or the
// entries run out.
bool DirectorySearch::Advance(FileInfoW* out) {
    WIN32_FIND_DATAW found;
    for (;;) {
        if (!::FindNextFileW(handle_, &found)) {
            // Saved across Close so that the caller can tell the normal end, ERROR_NO_MORE_FILES,
            // from a real failure.
            DWORD error = ::GetLastError();
            Close();
            ::SetLastError(error);
            return false;
        }
        bool take;
        if (!Offer(found, out, take)) return false;
        if (take) return true;
    }
}

// Starts a new scan on the same object, ending an earlier one first. The timeMode_, callback_ and
// codePage_ settings are kept.
bool DirectorySearch::FindFirst(const String& pattern, FileInfoW* out) {
    Close();
    aborted_ = false;
    narrowNames_ = false;
    String path(pattern);
    int n = path.LengthW();
    // FindFirstFileW does not accept a trailing backslash. "C:\data\" becomes "C:\data" and so
    // finds the entry of the folder itself, not its contents.
    if (n > 0 && path.CharsW()[n - 1] == L'\\') path.TruncateW(n - 1);
    folder_ = DirectoryPart(path);
    ToCodePage(folder_, folderA_, codePage_);
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(path.CharsW(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        handle_ = nullptr;
        return false;
    }
    handle_ = h;
    bool take;
    if (!Offer(found, out, take)) return false;
    // When the first entry was passed over, the search goes on here, so true means that out, if
    // given, holds a taken entry.
    return take || Advance(out);
}

bool DirectorySearch::FindFirstA(const String& pattern, FileInfoW* out) {
    bool found = FindFirst(Wide(pattern), out);
    // Set after FindFirst, which clears it. The first result was therefore stored wide and is
    // converted on the next line; later ones are converted in Offer.
    narrowNames_ = true;
    if (found && out) ToCodePageInPlace(out->name, codePage_);
    return found;
}

bool DirectorySearch::FindNext(FileInfoW* out) {
    // Close leaves a null handle, so a call after the end of the scan answers false without
    // reaching FindNextFileW.
    if (!handle_) return false;
    if (aborted_) return Fail(ERROR_OPERATION_ABORTED);
    return Advance(out);
}

// The data comes from the directory entry, so the file itself is not opened. A path with wildcards
// gives its first accepted match.
bool GetFileInfo(FileInfoW& out, const String& path, int timeMode) {
    DirectorySearch search;
    search.SetTimeMode(timeMode);
    return search.FindFirst(path, &out);
}

bool GetFileInfoA(FileInfoW& out, const String& path, int timeMode) {
    return GetFileInfo(out, Wide(path), timeMode);
}

// ---- Per-path stamps ----

namespace {
enum Which { kAccess, kCreation, kWrite };

// The mode is checked before the disk is touched. All three times are read and one is picked; out
// is left alone on failure.
bool GetStamp(const String& path, FileTimeStamp& out, int mode, Which which) {
    if (mode != kTimeLocal && mode != kTimeUtc) return Fail(ERROR_INVALID_PARAMETER);
    FileInfoW info;
    if (!GetFileInfo(info, path, mode)) return false;
    out = which == kAccess ? info.lastAccess : which == kCreation ? info.creation : info.lastWrite;
    return true;
}

// The file must exist and is opened without read access. The mode says whether the stamp is to be
// read as local time or UTC.
bool SetStamp(const String& path, const FileTimeStamp& stamp, int mode, Which which) {
    if (mode != kTimeLocal && mode != kTimeUtc) return Fail(ERROR_INVALID_PARAMETER);
    FileStream file;
    // Backup semantics lets the handle name a folder too.
    if (file.Open(path.CharsW(), FileStream::kOpenExisting | FileStream::kNoRead | FileStream::kShareRead |
                                     FileStream::kShareWrite,
                  FILE_FLAG_BACKUP_SEMANTICS) != kFileOk)
        return false;
    bool local = mode == kTimeLocal;
    return which == kAccess ? file.SetAccessTime(stamp, local)
           : which == kCreation ? file.SetCreationTime(stamp, local)
                                : file.SetLastWriteTime(stamp, local);
}
}  // namespace

bool GetFileAccessTime(const String& path, FileTimeStamp& out, int mode) { return GetStamp(path, out, mode, kAccess); }
bool GetFileCreationTime(const String& path, FileTimeStamp& out, int mode) { return GetStamp(path, out, mode, kCreation); }
bool GetFileWriteTime(const String& path, FileTimeStamp& out, int mode) { return GetStamp(path, out, mode, kWrite); }
bool GetFileWriteTimeA(const String& path, FileTimeStamp& out, int mode) { return GetStamp(Wide(path), out, mode, kWrite); }
bool SetFileAccessTime(const String& path, const FileTimeStamp& stamp, int mode) { return SetStamp(path, stamp, mode, kAccess); }
bool SetFileCreationTime(const String& path, const FileTimeStamp& stamp, int mode) { return SetStamp(path, stamp, mode, kCreation); }
bool SetFileWriteTime(const String& path, const FileTimeStamp& stamp, int mode) { return SetStamp(path, stamp, mode, kWrite); }

// ---- Folders ----

String GetCurrentFolder() {
    String folder;
    wchar_t* buffer = folder.SetLengthExactW(99);
    DWORD n = ::GetCurrentDirectoryW(99, buffer);
    // On success the call returns the length without the closing zero, and when the buffer is too
    // small the size needed with it. A path of 98 characters returns 98 and fits; one of 99
    // returns 100, so the buffer grows to 100 and the call is repeated.
    if (n >= 99) {
        buffer = folder.SetLengthExactW(int(n));
        n = ::GetCurrentDirectoryW(n, buffer);
    }
    if (n == 0) return String();
    folder.CutAtNulW();
    return folder;
}

String GetCurrentFolderA() {
    String folder = GetCurrentFolder();
    ToCodePageInPlace(folder, kAnsiCodePage);
    return folder;
}

bool SetCurrentFolder(const String& path) {
    if (platform_detail::IsBlank<wchar_t>(path)) return Fail(ERROR_INVALID_PARAMETER);
    return ::SetCurrentDirectoryW(path.CharsW()) != FALSE;
}

bool SetCurrentFolderA(const String& path) { return SetCurrentFolder(Wide(path)); }

// Relative paths work too, as they are resolved against the current folder. That folder belongs to
// the whole process, so other threads see the change until it is set back.
bool DirectoryExists(const String& path) {
    if (platform_detail::IsBlank<wchar_t>(path)) return false;
    String current = GetCurrentFolder();
    if (SetCurrentFolder(path)) {
        // Setting the old folder again may change the last error, so it is kept around that call.
        DWORD error = ::GetLastError();
        SetCurrentFolder(current);
        ::SetLastError(error);
        return true;
    }
    // A folder that refuses entry is still counted as existing. The error is the one left by the
    // SetCurrentFolder call above, so no other call may come between.
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

// Works from the top down by calling itself for the parent first. For "C:\a\b" it makes "C:\a"
// when missing and then "C:\a\b". Folders already made stay when a later step fails.
bool CreateDirectoryTree(const String& path) {
    if (platform_detail::IsBlank<wchar_t>(path)) return Fail(ERROR_DIRECTORY);
    if (DirectoryExists(path)) return true;
    String parent = DirectoryPart(path);
    // A root that does not exist cannot be made.
    if (parent.LengthW() == path.LengthW() && std::wmemcmp(parent.CharsW(), path.CharsW(), path.LengthW()) == 0)
        return Fail(ERROR_PATH_NOT_FOUND);
    // A parent of up to three characters, such as "C:\", is a drive root and is not attempted; if
    // the drive is missing, CreateDirectoryW below fails.
    if (parent.LengthW() >= 4 && !DirectoryExists(parent) && !CreateDirectoryTree(parent)) return false;
    ::CreateDirectoryW(path.CharsW(), nullptr);
    DWORD error = ::GetLastError();
    // The answer comes from looking again, not from CreateDirectoryW, so a folder that someone
    // else made in the meantime counts as success. The last error is still that of
    // CreateDirectoryW.
    bool exists = DirectoryExists(path);
    ::SetLastError(error);
    return exists;
}

bool CreateDirectoryTreeA(const String& path) { return CreateDirectoryTree(Wide(path)); }

bool CreateParentFolderA(const String& path) {
    String wide = Wide(path);
    return CreateParentFolder(wide.CharsW());
}

namespace {
bool IsShellFile(const String& name) {
    return platform_detail::EqualNoCaseW(name, String(L"thumbs.db")) ||
           platform_detail::EqualNoCaseW(name, String(L"desktop.ini"));
}

// Whether the folder holds nothing but thumbs.db and desktop.ini. Every entry counts here, also
// names the scan filter would pass over.
bool OnlyShellFilesIn(const String& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(JoinPath(folder, String(L"*")).CharsW(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool only = true;
    do {
        const wchar_t* n = found.cFileName;
        // In a do loop, continue goes to the condition, so FindNextFileW still moves on to the
        // next entry.
        if (n[0] == L'.' && (!n[1] || (n[1] == L'.' && !n[2]))) continue;
        // A subfolder counts as content even when it bears one of the two names.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsShellFile(String(n))) only = false;
    } while (only && ::FindNextFileW(h, &found));
    ::FindClose(h);
    return only;
}
}  // namespace

// Removes a single folder that is empty, or holds just shell files unless kDeleteKeepShellFiles is
// set.
bool DeleteDirectory(const String& path, unsigned flags) {
    // Refuses the empty path and drive roots such as "C:\", and guarantees that the index n - 1
    // below is valid.
    if (path.LengthW() <= 3) return Fail(ERROR_BAD_PATHNAME);
    String folder(path);
    int n = folder.LengthW();
    if (folder.CharsW()[n - 1] == L'\\') folder.TruncateW(n - 1);
    if (!(flags & kDeleteKeepShellFiles) && OnlyShellFilesIn(folder)) {
        RemoveFile(JoinPath(folder, String(L"thumbs.db")).CharsW(), 0);
        RemoveFile(JoinPath(folder, String(L"desktop.ini")).CharsW(), 0);
    }
    if (::RemoveDirectoryW(folder.CharsW())) return true;
    DWORD error = ::GetLastError();
    // Both "not found" errors become ERROR_PATH_NOT_FOUND, the one code DeleteDirectoryTree tests
    // to see that the folder is already gone.
    return Fail(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
}

bool DeleteDirectoryA(const String& path, unsigned flags) {
    String wide;
    // The conversion is checked here because a name that did not convert properly could mean a
    // different folder.
    if (!ToWide(path, wide, kAnsiCodePage)) return Fail(ERROR_BAD_PATHNAME);
    return DeleteDirectory(wide, flags);
}

namespace {
// The full form of an absolute path ("." and ".." steps resolved); empty when it has none.
String FullPath(const String& path) {
    String full;
    wchar_t* buffer = full.SetLengthExactW(32768);
    DWORD n = ::GetFullPathNameW(path.CharsW(), 32768, buffer, nullptr);
    // A return of 32768 or more is the size needed, not a length, and the buffer then holds no
    // usable path.
    if (n == 0 || n >= 32768) return String();
    full.TruncateW(int(n));
    return full;
}

// "X:\", "\\server\share" and anything shorter.
bool IsRootPath(const String& full) {
    const wchar_t* t = full.CharsW();
    int n = full.LengthW();
    while (n > 0 && t[n - 1] == L'\\') --n;
    // Trailing backslashes are already left out of n, so "C:\" counts as 2 characters.
    if (n <= 3) return true;
    if (t[0] == L'\\' && t[1] == L'\\') {
        int separators = 0;
        for (int i = 2; i < n; ++i)
            if (t[i] == L'\\') ++separators;
        // Counts the separators after the leading pair: "\\server\share" has one and is a root,
        // "\\server\share\dir" has two and is not.
        return separators <= 1;
    }
    return false;
}

bool IsProtectedFolder(const String& path) {
    const FileServices& s = TheFileServices();
    // Without these services the guarded folders cannot be determined, so every folder is treated
    // as protected.
    if (!s.programFilesFolder || !s.commonFilesFolder || !s.profileFolder) return true;  // nothing may go
    // The parent of the user's profile folder, which holds the profiles of the other users as
    // well.
    String profiles = DirectoryPart(s.profileFolder());
    const String guarded[] = {GetWindowsFolderW(),       SystemX86Dir(),           s.programFilesFolder(1),
                              s.programFilesFolder(2),   s.commonFilesFolder(1),   s.commonFilesFolder(2),
                              profiles};
    // An empty entry means that the folder could not be determined and is skipped.
    for (const String& folder : guarded)
        if (!folder.IsEmpty() && SamePath(folder, path)) return true;
    return false;
}

void Pump(unsigned flags) {
    if (flags & kDeletePumpMessages) PumpPendingMessages();
}

void WaitAWhile(unsigned flags) {
    if (flags & kDeletePumpMessages) PumpMessagesFor(100);
    else SleepMs(100);
}

bool IsLink(DWORD attributes) {
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // look like a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
}  // namespace

// Removes the contents first and then the folder. Subfolders go through this same method, so the
// root and protection checks are repeated at each level and a guarded folder deeper in the tree is
// refused too.
bool DeleteDirectoryTree(const String& path, unsigned flags) {
    if (path.LengthW() <= 3) return Fail(ERROR_BAD_PATHNAME);
    // What a relative path means depends on the current folder, so it is refused.
    if (!IsAbsolutePath(path.CharsW())) return Fail(ERROR_BAD_PATHNAME);
    String full = FullPath(path);
    // Checked on the resolved form: "C:\a\.." has 7 characters and passes the length test above,
    // but resolves to "C:\" and is refused here.
    if (full.IsEmpty() || IsRootPath(full)) return Fail(ERROR_BAD_PATHNAME);
    if (IsProtectedFolder(full)) {
        ::SetLastError(TheFileServices().profileFolder ? ERROR_ACCESS_DENIED : ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    int n = full.LengthW();
    if (full.CharsW()[n - 1] == L'\\') full.TruncateW(n - 1);
    // A link is removed as a link: what it points to lies outside the tree.
    if (IsLink(::GetFileAttributesW(full.CharsW()))) return ::RemoveDirectoryW(full.CharsW()) != FALSE;

    bool result = true;
    DWORD kept = 0;
    // Every entry, also names the scans pass over: a file left behind would leave the folder,
    // which is then reported as done.
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(JoinPath(full, String(L"*")).CharsW(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const wchar_t* name = found.cFileName;
            if (name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]))) continue;
            String child = JoinPath(full, String(name));
            bool ok;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                ok = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ::RemoveDirectoryW(child.CharsW()) != FALSE
                                                                             : DeleteDirectoryTree(child, flags);
            } else {
                ok = RemoveFile(child.CharsW(), flags);
                Pump(flags);
            }
            if (!ok) {
                // A failure does not end the loop: the remaining entries are still tried, and the
                // method answers false in the end.
                result = false;
                kept = ::GetLastError();
            }
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
    }

    uint32_t start = TickCount();
    for (;;) {
        // Flags of 0 let DeleteDirectory clear out leftover shell files as well.
        if (DeleteDirectory(full, 0)) break;
        DWORD error = ::GetLastError();
        if (error == ERROR_PATH_NOT_FOUND) break;
        // Windows keeps the entry of a deleted file until its last handle is closed, so a folder
        // just emptied can still report content. The removal is repeated about every 100 ms for up
        // to 2000 ms; after that the result rests on how the entries went.
        if (error == ERROR_DIR_NOT_EMPTY) {
            if (TicksSince(start) >= 2000) break;
            WaitAWhile(flags);
            continue;
        }
        // When an entry failed earlier, its error is reported instead of the folder's own, which
        // would merely be a consequence.
        return Fail(result ? error : kept);
    }
    ::SetLastError(kept);
    return result;
}

// Steps up until a folder exists and answers whether path was changed, not whether one was found.
// If none exists, path is cleared and the answer is true; a path that is not absolute is left
// alone with false.
bool NearestExistingFolder(String& path) {
    if (!IsAbsolutePath(path.CharsW())) return false;
    bool changed = false;
    while (IsValidFolderPath(path.CharsW())) {
        // For a drive root the drive type is enough, so a drive without a medium also ends the
        // search.
        if (path.LengthW() <= 3 && DriveExistsW(path.CharsW()[0])) return changed;
        if (DirectoryExists(path)) return changed;
        String before(path);
        // A root answers true without changing: stepping up ends there.
        if (!StepUpFolder(path) || path.LengthW() == before.LengthW()) break;
        changed = true;
    }
    path.Clear();
    return true;
}

// ---- Drives and volumes ----

namespace {
// One leading '|' is skipped, and what follows the letter is not looked at: "|c:\x" and "c" both
// give 'c'. Null, empty and network share paths give 0.
char LetterOf(const char* path) {
    if (!path) return 0;
    if (*path == '|') ++path;
    return IsDriveLetter(path[0]) ? path[0] : 0;
}

// The root calls of Windows need the trailing backslash, so "d:\docs\a.txt" becomes "d:\". On
// false, root is not filled.
bool RootOf(const char* path, char (&root)[4]) {
    char letter = LetterOf(path);
    if (!letter) return false;
    root[0] = letter;
    root[1] = ':';
    root[2] = '\\';
    root[3] = 0;
    return true;
}
}  // namespace

bool IsDriveLetter(char c) { return platform_detail::IsAsciiLetter(static_cast<unsigned char>(c)); }

String DriveText(const char* path) {
    char letter = LetterOf(path);
    if (!letter) return String();
    const char text[3] = {letter, ':', 0};
    return String(text);
}

bool DriveExists(const char* path) {
    char root[4];
    return RootOf(path, root) && ::GetDriveTypeA(root) != DRIVE_NO_ROOT_DIR;
}

bool DriveExistsW(wchar_t letter) {
    // A character outside ASCII becomes 0, giving an empty text that DriveExists rejects; a plain
    // cast could turn it into some other drive's letter.
    const char text[2] = {letter < 128 ? char(letter) : char(0), 0};
    return DriveExists(text);
}

// Gives 0 for a path without a drive letter, a missing drive and an unknown type, so a non-zero
// result means that the drive exists.
unsigned DriveKind(const char* path) {
    char root[4];
    if (!RootOf(path, root)) return 0;
    switch (::GetDriveTypeA(root)) {
    case DRIVE_REMOVABLE: return kDriveExists | kDriveRemovable;
    case DRIVE_FIXED: return kDriveExists | kDriveFixed;
    case DRIVE_REMOTE: return kDriveExists | kDriveNetwork;
    // A CD-ROM drive carries the removable flag as well, so testing that flag alone finds it.
    case DRIVE_CDROM: return kDriveExists | kDriveRemovable | kDriveCdRom;
    case DRIVE_RAMDISK: return kDriveExists | kDriveRamDisk;
    default: return 0;
    }
}

bool IsNetworkDrive(const char* path) { return DriveKind(path) & kDriveNetwork; }
bool IsRemovableDrive(const char* path) {
    return DriveKind(path) & (kDriveRemovable | kDriveCdRom | kDriveRamDisk);
}

// Sectors per cluster times bytes per sector, for example 8 x 512 = 4096; -1 when there is no
// drive letter or the drive cannot be read.
int ClusterSize(const char* path) {
    char root[4];
    DWORD sectors, bytes, freeClusters, clusters;
    if (!RootOf(path, root) || !::GetDiskFreeSpaceA(root, &sectors, &bytes, &freeClusters, &clusters)) return -1;
    return int(sectors * bytes);
}

// Either pointer may be null when that number is not wanted. The numbers are written on success
// alone.
bool DiskSpace(const char* path, int64_t* freeBytes, int64_t* totalBytes) {
    char root[4];
    if (!RootOf(path, root)) return Fail(ERROR_INVALID_PARAMETER);
    using FreeSpaceExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    // Looked up once, at the first call, and kept; it stays null when the system has no such
    // function.
    static FreeSpaceExFn freeSpaceEx = [] {
        FreeSpaceExFn f = nullptr;
        GetProcAddressTo(GetKernel32Module(), "GetDiskFreeSpaceExA", &f);
        return f;
    }();
    if (freeSpaceEx) {
        ULARGE_INTEGER available, total, totalFree;
        if (freeSpaceEx(root, &available, &total, &totalFree)) {
            // This is all free space on the volume; available, which can be smaller under a user
            // quota, is not reported.
            if (freeBytes) *freeBytes = int64_t(totalFree.QuadPart);
            if (totalBytes) *totalBytes = int64_t(total.QuadPart);
            return true;
        }
        // A real failure, such as a drive without a medium, ends here. The older call below is
        // used when the function is absent or not implemented.
        if (::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    }
    DWORD sectors, bytes, freeClusters, clusters;
    if (!::GetDiskFreeSpaceA(root, &sectors, &bytes, &freeClusters, &clusters)) return false;
    // Widened before multiplying: 4096 bytes x 2,000,000 clusters is 8,192,000,000, which does not
    // fit in 32 bits.
    const int64_t cluster = int64_t(sectors) * bytes;
    if (freeBytes) *freeBytes = cluster * freeClusters;
    if (totalBytes) *totalBytes = cluster * clusters;
    return true;
}

int64_t FreeDiskBytes(const char* path) {
    int64_t freeBytes;
    return DiskSpace(path, &freeBytes, nullptr) ? freeBytes : -1;
}

bool VolumeInfo::Query(const char* path) {
    // The numbers get their defaults first, so after a failure they do not describe an earlier
    // volume; the two names are assigned on success alone.
    serialNumber = 0;
    flags = 0;
    maxComponentLength = 255;
    char root[4];
    if (!RootOf(path, root)) return Fail(ERROR_INVALID_PARAMETER);
    char name[1024], system[1024];
    DWORD serial = 0, component = 255, systemFlags = 0;
    if (!::GetVolumeInformationA(root, name, 1023, &serial, &component, &systemFlags, system, 1023)) return false;
    volumeName.AssignCStr(name);
    fileSystem.AssignCStr(system);
    serialNumber = serial;
    maxComponentLength = component;
    flags = systemFlags;
    return true;
}

bool IsReadOnlyVolume(const char* path) {
    VolumeInfo info;
    // A volume that cannot be queried counts as read-only, so false means that the query worked
    // and the flag was clear.
    return !info.Query(path) || (info.flags & FILE_READ_ONLY_VOLUME);
}
