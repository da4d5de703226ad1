// Folders and volumes: the directory scan that fills FileInfoW records, per-path file times,
// the current folder, folder creation and removal (with the guarded recursive removal), and
// drive and volume queries. Paths are UTF-16 unless the name ends in A ("|" + UTF-8 or ANSI).
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/FileTime.h"
#include "platform/Win.h"

struct FileInfoW {
    uint32_t attributes = 0;  // FILE_ATTRIBUTE_DIRECTORY (0x10) = a folder
    uint32_t sizeLow = 0;
    uint32_t sizeHigh = 0;    // the whole size is -1 for a placeholder
    String name;              // the file name, or the full path once a scan has joined it
    String shortName;         // the 8.3 name
    uint32_t reserved = 0;
    FileTimeStamp lastAccess;
    FileTimeStamp lastWrite;
    FileTimeStamp creation;

    int64_t Size() const { return int64_t((uint64_t(sizeHigh) << 32) | sizeLow); }
    bool IsFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
};

// The answer of a scan callback.
enum : int {
    kScanTake = 0,
    kScanStop = 2,  // stops the whole scan; any other answer skips the entry
};
using DirectoryCallbackW = int (*)(const FileInfoW& entry, const String& folder, void* user);

// One running FindFirstFileW scan. Entries named "." or "..", empty, or holding a character no
// path may hold (/ " < > | * ? ;) are passed over.
class DirectorySearch {
public:
    DirectorySearch() = default;
    ~DirectorySearch() { Close(); }
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    bool FindFirst(const String& pattern, FileInfoW* out);
    bool FindFirstA(const String& pattern, FileInfoW* out);  // the name in out becomes 8-bit
    // False at the end; after a stop, false with last error 1235 until the next FindFirst.
    bool FindNext(FileInfoW* out);
    void Close();

    void SetCallback(DirectoryCallbackW callback, void* user) {
        callback_ = callback;
        user_ = user;
    }
    void SetTimeMode(int mode) { timeMode_ = mode; }
    int TimeMode() const { return timeMode_; }
    void SetCodePage(int codePage) { codePage_ = codePage; }
    bool Aborted() const { return aborted_; }
    const String& Folder() const { return folder_; }    // UTF-16
    const String& FolderA() const { return folderA_; }  // in the search's code page

private:
    bool Offer(const WIN32_FIND_DATAW& found, FileInfoW* out, bool& take);
    bool Advance(FileInfoW* out);

    HANDLE handle_ = nullptr;
    String folderA_;
    String folder_;
    int timeMode_ = kTimeUtc;
    int codePage_ = 0;
    DirectoryCallbackW callback_ = nullptr;
    void* user_ = nullptr;
    bool aborted_ = false;
    bool narrowNames_ = false;
};

// The entry for one path (no wildcard expected); false when it cannot be found.
bool GetFileInfo(FileInfoW& out, const String& path, int timeMode);
bool GetFileInfoA(FileInfoW& out, const String& path, int timeMode);

// Per-path stamps. Mode 1: UTC; mode 0: local time; any other mode fails.
bool GetFileAccessTime(const String& path, FileTimeStamp& out, int mode);
bool GetFileCreationTime(const String& path, FileTimeStamp& out, int mode);
bool GetFileWriteTime(const String& path, FileTimeStamp& out, int mode);
bool GetFileWriteTimeA(const String& path, FileTimeStamp& out, int mode);
bool SetFileAccessTime(const String& path, const FileTimeStamp& stamp, int mode);
bool SetFileCreationTime(const String& path, const FileTimeStamp& stamp, int mode);
bool SetFileWriteTime(const String& path, const FileTimeStamp& stamp, int mode);

String GetCurrentFolder();
String GetCurrentFolderA();
bool SetCurrentFolder(const String& path);
bool SetCurrentFolderA(const String& path);

// Whether the folder can be entered, or exists but may not be entered.
bool DirectoryExists(const String& path);
// Creates the folder and its missing parents (blank path: last error 267).
bool CreateDirectoryTree(const String& path);
bool CreateDirectoryTreeA(const String& path);
bool CreateParentFolderA(const String& path);

// DeleteDirectory flags.
enum : unsigned {
    kDeleteKeepShellFiles = 0x1,  // leave thumbs.db and desktop.ini alone
    kDeletePumpMessages = 0x400,  // DeleteDirectoryTree: keep the window responsive
};
// Removes an empty folder. thumbs.db and desktop.ini are removed first only when nothing else
// is left in it. A root gives last error 161; a missing folder 3.
bool DeleteDirectory(const String& path, unsigned flags);
bool DeleteDirectoryA(const String& path, unsigned flags);
// Removes a folder with everything in it (files with RemoveFile's flags). Refuses relative
// paths, roots (also "C:\." and the like) and the system's own folders; links inside the tree
// are removed as links, their targets are left alone.
bool DeleteDirectoryTree(const String& path, unsigned flags);
// Steps the path up to its nearest existing folder; true when it changed. Nothing exists (or
// the drive is missing): the path is emptied and the answer is true.
bool NearestExistingFolder(String& path);

// Drives: a path's first character (past a "|") is its drive letter.
enum : unsigned {
    kDriveExists = 1,
    kDriveFixed = 2,
    kDriveRemovable = 4,
    kDriveCdRom = 8,
    kDriveRamDisk = 16,
    kDriveNetwork = 32,
};
bool IsDriveLetter(char c);
String DriveText(const char* path);  // "X:" or empty
bool DriveExists(const char* path);
bool DriveExistsW(wchar_t letter);
unsigned DriveKind(const char* path);
bool IsNetworkDrive(const char* path);
bool IsRemovableDrive(const char* path);
int ClusterSize(const char* path);  // -1 on failure
bool DiskSpace(const char* path, int64_t* freeBytes, int64_t* totalBytes);
int64_t FreeDiskBytes(const char* path);  // -1 on failure

struct VolumeInfo {
    String volumeName;
    uint32_t serialNumber = 0;
    String fileSystem;
    uint32_t maxComponentLength = 100;
    uint32_t flags = 0;
    bool Query(const char* path);
};
bool IsReadOnlyVolume(const char* path);  // also when the query fails
