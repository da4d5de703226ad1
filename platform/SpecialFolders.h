// The special folders of the system (desktop, Start menu, program files, application data,
// fonts and the others). Each folder function tries its sources in a fixed order and takes the
// first that yields a non-empty text; most end in a fixed fallback, so they never answer empty.
// Texts are UTF-16 unless the name ends in A.
//
// The single sources below answer an empty text when the function they need is missing or
// fails. The folder functions reach them through FolderSources, which tests may replace.
#pragma once
#include "core/String.h"
#include "platform/Win.h"

// SHGetSpecialFolderPathW (no owner window, nothing created).
String GetSpecialFolder(int csidl);
// SHGetKnownFolderPath with flags 0 and no token.
String GetKnownFolder(const GUID& id);
// A value of the Explorer "Shell Folders" key of HKEY_LOCAL_MACHINE (common) or
// HKEY_CURRENT_USER; a trailing backslash is removed unless the text is a drive root ("C:\").
String GetShellFolderValue(const char* name, bool common);
// A value of HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion", read the same way.
String GetCurrentVersionValue(const char* name);
// GetUserNameW; empty on failure.
String GetCurrentUserName();

// The sources the folder functions draw on. Each starts as the real one above.
struct FolderSources {
    String (*specialFolder)(int csidl);
    String (*knownFolder)(const GUID& id);
    String (*shellFolderValue)(const char* name, bool common);
    String (*currentVersionValue)(const char* name);
    String (*systemDirectory)();  // GetSystemDirectoryW
    String (*wwwRootValue)();     // the web server's root folder as the registry holds it
};
const FolderSources& TheFolderSources();
const FolderSources& RealFolderSources();

// Puts other sources in place for its lifetime.
class ScopedFolderSources {
public:
    explicit ScopedFolderSources(const FolderSources& sources);
    ~ScopedFolderSources();
    ScopedFolderSources(const ScopedFolderSources&) = delete;
    ScopedFolderSources& operator=(const ScopedFolderSources&) = delete;

private:
    const FolderSources* previous_;
};

String GetDesktopDir();
String GetCommonDesktopDir();
String GetStartMenuDir();
String GetCommonStartMenuDir();
String GetProgramsDir();
String GetCommonProgramsDir();
String GetStartupDir();
String GetCommonStartupDir();
String GetDocumentsDir();
String GetCommonDocumentsDir();
String GetFavoritesDir();
String GetCommonFavoritesDir();
String GetAppDataDir();
String GetCommonAppDataDir();
String GetFontsDir();
String GetSystemDir();
String GetSystemX86Dir();
String GetProfileDir();
String GetProfilesRootDir();  // may be empty
String GetDeviceDir();
String GetMediaDir();
String GetWwwRootDir();
String GetInetpubDir();  // may be empty

// The desktop folders as 8-bit path texts (ANSI when the text survives it, else "|" + UTF-8).
String GetDesktopDirA();
String GetCommonDesktopDirA();

// Folder views of GetProgramFilesDir and GetCommonFilesDir.
enum : int {
    kFolderViewOwn = 1,     // the folder of this 32-bit program
    kFolderView64 = 2,      // the 64-bit folder
    kFolderView32 = 3,      // the folder of this 32-bit program
    kFolderViewNative = 4,  // the system's native folder
};
// On 64-bit Windows the native view is the 64-bit one and the own view the 32-bit one; on
// 32-bit Windows every view is the 32-bit one. Other values stay on 64-bit Windows.
int NormaliseFolderView(int view);
// Empty only for a view other than 1 to 4 on 64-bit Windows.
String GetProgramFilesDir(int view);
String GetCommonFilesDir(int view);

// The upper-case letter of the boot drive from the setup key's "BootDir", else 'C'.
char GetBootDrive();

// Registry key paths.
String FontsKeyPath();        // UTF-16; the NT form on NT systems
String SharedDllsKeyPath();   // 8-bit
String SharedDllsKeyPathW();  // UTF-16
String UninstallKeyPath();    // UTF-16
