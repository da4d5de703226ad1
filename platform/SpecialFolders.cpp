/*
 * Finds the standard folders of the system and the user by asking several sources in turn and
 * taking the first answer that is not empty. The sources stand in a table of functions behind
 * g_sources, so tests can replace them together. Shell folders are described as rows for Resolve,
 * and a row's fallback may be another folder function: the common desktop falls back to the user's
 * desktop, and that to a path under the Windows folder. The program folders have chains of their
 * own with a 32-bit and a 64-bit view. A static object registers some of these functions with the
 * file and process layers.
 */
#include "platform/SpecialFolders.h"

#include <knownfolders.h>
#include <objbase.h>

#include "core/CodePage.h"
#include "core/SearchFlags.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileServices.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace {
// Both keys end in a backslash because ReadShellValue appends the value name directly, and key and
// value are read as one path.
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\";

// A drive root ("C:\") keeps its backslash; anything longer loses one trailing backslash.
void DropTrailingBackslash(String& path) {
    int n = path.LengthW();
    // "C:\Windows\" (11 characters) becomes "C:\Windows", while "C:\" is spared by its length of
    // 3: without the backslash it would no longer name the root.
    if (n > 0 && path.CharsW()[n - 1] == L'\\' && n != 3) path.TruncateW(n - 1);
}

String ReadShellValue(HKEY root, const char* key, const char* name) {
    String path(key);
    path.Append(String(name));
    String value = RegistryKey::ReadString(root, path.Chars(), String(), kRegWide);
    DropTrailingBackslash(value);
    return value;
}

// Removes the last path component and the backslash before it, levels times; a text without
// a backslash left has nothing to cut and becomes empty.
void CutFolderLevels(String& path, int levels) {
    // With two levels "C:\Menu\Programs\Startup" becomes "C:\Menu". Running out of backslashes
    // empties the text, which callers such as Resolve take as "not found".
    for (int i = 0; i < levels && !path.IsEmpty(); ++i)
        if (!path.CutAtLastW(L'\\')) path.Clear();
}

String KernelSystemDirectory() {
    wchar_t buffer[260];
    UINT n = ::GetSystemDirectoryW(buffer, 260);
    String folder;
    // On success n is the length without the terminator. A value of 260 or more would be the size
    // needed, with nothing usable in the buffer, so the answer stays empty.
    if (n > 0 && n < 260) folder.AssignW(buffer, int(n));
    return folder;
}

String RegistryWwwRoot() {
    String bytes = RegistryKey::ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\INetStp\\PathWWWRoot",
                                           String(), kRegOpenOnly);
    String root;
    // The value is read as 8-bit text and must be widened before its environment variables are
    // expanded. A failed conversion counts as no value, and GetWwwRootDir then uses its default.
    if (bytes.IsEmpty() || !CodePageStringToWide(bytes, root, -1)) return String();
    ExpandEnvironment(root);
    return root;
}

const FolderSources kRealSources = {
    GetSpecialFolder, GetKnownFolder, GetShellFolderValue, GetCurrentVersionValue, KernelSystemDirectory,
    RegistryWwwRoot,
};
const FolderSources* g_sources = &kRealSources;

String WindowsPlus(const wchar_t* part) { return JoinPath(GetWindowsFolderW(), String(part)); }

// One row of the folder table: a CSIDL, then a shell-folder value, then (for two common
// folders) the "Common Startup" value cut by some levels, then the fallback: fallback() joined
// with part, fallback() alone, or part alone.
struct FolderChain {
    int csidl;
    const char* value;
    bool common;
    int startupCut;
    String (*fallback)();
    const wchar_t* part;
};

// Tries the stages of a row in order, each one only while the path is still empty. For the common
// Programs folder these are the CSIDL, the "Common Programs" value, "Common Startup" cut by one
// level, and then GetProgramsDir, which runs a whole chain of its own. Fallbacks must therefore
// never lead back to the row they came from, or the lookup would not end.
String Resolve(const FolderChain& chain) {
    const FolderSources& sources = TheFolderSources();
    String path = sources.specialFolder(chain.csidl);
    if (path.IsEmpty() && chain.value) path = sources.shellFolderValue(chain.value, chain.common);
    if (path.IsEmpty() && chain.startupCut > 0) {
        path = sources.shellFolderValue("Common Startup", true);
        CutFolderLevels(path, chain.startupCut);
    }
    if (path.IsEmpty()) {
        // A row without a fallback function must have a part, which is then a complete path.
        if (!chain.fallback) path.AssignW(chain.part);
        else if (!chain.part) path = chain.fallback();
        else path = JoinPath(chain.fallback(), String(chain.part));
    }
    return path;
}

// Gives GetCommonFilesDir the shape without arguments that a row's fallback needs.
String CommonFilesOwnView() { return GetCommonFilesDir(kFolderView32); }

// The end of the chain is a fixed path, so the answer is never empty; CommonFiles32 and Folder64
// build on that.
String ProgramFiles32() {
    const FolderSources& sources = TheFolderSources();
    String path = sources.specialFolder(38);
    if (path.IsEmpty()) path = sources.knownFolder(FOLDERID_ProgramFiles);
    if (path.IsEmpty()) path = sources.currentVersionValue("ProgramFilesDir");
    if (path.IsEmpty()) path.AssignW(L"c:\\Program Files");
    return path;
}

String CommonFiles32() {
    const FolderSources& sources = TheFolderSources();
    String path = sources.specialFolder(43);
    if (path.IsEmpty()) path = sources.knownFolder(FOLDERID_ProgramFilesCommon);
    if (path.IsEmpty()) path = sources.currentVersionValue("CommonFilesDir");
    if (path.IsEmpty()) path = JoinPath(ProgramFiles32(), String(L"Common Files"));
    return path;
}

// The 64-bit folder: the known folder (which a 32-bit process never gets on 64-bit Windows),
// the environment variable, else the 32-bit folder without its " (x86)".
String Folder64(const GUID& id, const wchar_t* variable, String (*folder32)()) {
    String path = TheFolderSources().knownFolder(id);
    if (path.IsEmpty()) GetEnvironmentValue(variable, path);
    if (path.IsEmpty()) {
        // Last resort: "C:\Program Files (x86)" becomes "C:\Program Files". A path without that
        // part comes back unchanged.
        path = folder32();
        path.ReplaceFirstW(L" (x86)", L"");
    }
    return path;
}

String ToAnsiPath(const String& wide) {
    String text;
    // A failed conversion gives an empty text, so no caller works with a half-converted path.
    if (!ToCodePage(wide, text, -1)) text.Clear();
    return text;
}

// The protected-folder queries of the file layer, and the 32-bit system folder of the process
// layer, come from here.
bool ResolveSystemX86Dir(String& folder) {
    folder = GetSystemX86Dir();
    return !folder.IsEmpty();
}

// The constructor of the one global object runs during static initialisation and hands these
// functions to the other layers. Code that asks those layers for a folder earlier than that does
// not yet get these answers.
struct InstallFolderProviders {
    InstallFolderProviders() {
        SetSystemX86DirResolver(ResolveSystemX86Dir);
        FileServices& services = TheFileServices();
        services.programFilesFolder = GetProgramFilesDir;
        services.commonFilesFolder = GetCommonFilesDir;
        services.profileFolder = GetProfileDir;
    }
} g_installFolderProviders;
}  // namespace

// Referenced by the link options of kx_platform so that every program gets the providers above.
extern "C" const int kx_platform_folders = 1;

String GetSpecialFolder(int csidl) {
    wchar_t buffer[262];
    // An empty text to begin with means that a missing shell function and a failed call both read
    // as "not found". The last element is set to zero afterwards so that the text ends inside the
    // buffer.
    buffer[0] = 0;
    if (LoadShell32() && Shell32Slots().shGetSpecialFolderPathW)
        Shell32Slots().shGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
    buffer[261] = 0;
    return String(buffer);
}

String GetKnownFolder(const GUID& id) {
    String path;
    if (!LoadShell32() || !Shell32Slots().shGetKnownFolderPath) return path;
    // Starts as null because the text is freed below on every outcome, and CoTaskMemFree accepts
    // null.
    PWSTR text = nullptr;
    if (SUCCEEDED(Shell32Slots().shGetKnownFolderPath(id, 0, nullptr, &text)) && text) path.AssignW(text);
    ::CoTaskMemFree(text);
    return path;
}

String GetShellFolderValue(const char* name, bool common) {
    return ReadShellValue(common ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kShellFoldersKey, name);
}

String GetCurrentVersionValue(const char* name) {
    return ReadShellValue(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name);
}

String GetCurrentUserName() {
    wchar_t buffer[255];
    DWORD size = 255;
    String name;
    // On success size counts the terminator too, so "Ann" reports 4 and 3 characters are taken.
    if (::GetUserNameW(buffer, &size) && size > 0) name.AssignW(buffer, int(size - 1));
    return name;
}

const FolderSources& TheFolderSources() { return *g_sources; }
const FolderSources& RealFolderSources() { return kRealSources; }

// Holds the address only: sources must outlive this object, and nested scopes must end in reverse
// order.
ScopedFolderSources::ScopedFolderSources(const FolderSources& sources) : previous_(g_sources) {
    g_sources = &sources;
}
ScopedFolderSources::~ScopedFolderSources() { g_sources = previous_; }

String GetDesktopDir() { return Resolve({16, "Desktop", false, 0, GetWindowsFolderW, L"Desktop"}); }
String GetCommonDesktopDir() { return Resolve({25, "Common Desktop", true, 0, GetDesktopDir, nullptr}); }
String GetStartMenuDir() { return Resolve({11, "Start Menu", false, 0, GetWindowsFolderW, L"Start Menu"}); }
// The common startup folder lies two levels below the Start menu, in Programs, hence the cut of 2
// here and of 1 for the common Programs folder.
String GetCommonStartMenuDir() { return Resolve({22, "Common Start Menu", true, 2, GetStartMenuDir, nullptr}); }
String GetProgramsDir() { return Resolve({2, "Programs", false, 0, GetStartMenuDir, L"Programs"}); }
String GetCommonProgramsDir() { return Resolve({23, "Common Programs", true, 1, GetProgramsDir, nullptr}); }
String GetStartupDir() { return Resolve({7, "Startup", false, 0, GetProgramsDir, L"StartUp"}); }
String GetCommonStartupDir() { return Resolve({24, "Common Startup", true, 0, GetStartupDir, nullptr}); }
String GetDocumentsDir() { return Resolve({5, "Personal", false, 0, nullptr, L"c:\\My Documents"}); }
String GetCommonDocumentsDir() { return Resolve({46, "Common Documents", true, 0, GetDocumentsDir, nullptr}); }
String GetFavoritesDir() { return Resolve({6, "Favorites", false, 0, GetWindowsFolderW, L"Favorites"}); }
String GetCommonFavoritesDir() { return Resolve({31, "Common Favorites", true, 0, GetFavoritesDir, nullptr}); }
String GetAppDataDir() { return Resolve({26, "AppData", false, 0, CommonFilesOwnView, nullptr}); }
String GetCommonAppDataDir() { return Resolve({35, "Common AppData", true, 0, CommonFilesOwnView, nullptr}); }
String GetFontsDir() { return Resolve({20, "Fonts", false, 0, GetWindowsFolderW, L"Fonts"}); }

String GetSystemDir() {
    String path = TheFolderSources().systemDirectory();
    // Windows NT keeps its system files in System32, Windows 95 and 98 in System.
    if (path.IsEmpty()) path = WindowsPlus(IsWindowsNT() ? L"System32" : L"System");
    return path;
}

// The row names no registry value, so an empty CSIDL answer leads straight to GetSystemDir.
String GetSystemX86Dir() { return Resolve({41, nullptr, false, 0, GetSystemDir, nullptr}); }

String GetProfileDir() {
    String path = TheFolderSources().specialFolder(40);
    // Builds the place where old systems keep profiles: the Windows folder, "Profiles" and the
    // user's name.
    if (path.IsEmpty()) path = JoinPath3(GetWindowsFolderW(), String(L"Profiles"), GetCurrentUserName());
    return path;
}

String GetProfilesRootDir() {
    String path = GetProfileDir();
    CutFolderLevels(path, 1);
    return path;
}

String GetDeviceDir() {
    String path = TheFolderSources().currentVersionValue("DevicePath");
    // The value can list several folders; the first one counts. "%SystemRoot%\inf;D:\drivers" is
    // cut to "%SystemRoot%\inf" and becomes "C:\Windows\inf" when SystemRoot is "C:\Windows".
    path.CutAtFirstW(L';');
    int at = path.FindTextW(L"%SystemRoot%", 0, kSearchNoCase);
    String root;
    if (at >= 0 && GetEnvironmentValue(L"SystemRoot", root) && !root.IsEmpty())
        path.ReplaceRangeStringW(at, 12, root);
    if (path.IsEmpty()) path = WindowsPlus(L"INF");
    return path;
}

String GetMediaDir() {
    String path = TheFolderSources().currentVersionValue("MediaPath");
    if (path.IsEmpty()) path = WindowsPlus(L"Media");
    return path;
}

String GetWwwRootDir() {
    String path = TheFolderSources().wwwRootValue();
    if (path.IsEmpty()) path.AssignW(L"c:\\Inetpub\\wwwroot");
    return path;
}

String GetInetpubDir() {
    String path = GetWwwRootDir();
    // A trailing backslash has to go first, or the cut would remove just that and keep "wwwroot".
    // "c:\Inetpub\wwwroot" gives "c:\Inetpub".
    path.TrimRightCharW(L'\\');
    CutFolderLevels(path, 1);
    path.TrimRightCharW(L'\\');
    return path;
}

String GetDesktopDirA() { return ToAnsiPath(GetDesktopDir()); }
String GetCommonDesktopDirA() { return ToAnsiPath(GetCommonDesktopDir()); }

// On 32-bit Windows there is one view. On 64-bit Windows the native view is the 64-bit one and the
// program's own the 32-bit one. An unknown value passes through unchanged, and since the callers
// test only for kFolderView64, it ends in the 32-bit branch.
int NormaliseFolderView(int view) {
    if (!Is64BitWindows()) return kFolderView32;
    if (view == kFolderViewNative) return kFolderView64;
    if (view == kFolderViewOwn) return kFolderView32;
    return view;
}

// A view the table does not know is taken as the program's own view, as 32-bit Windows does.
String GetProgramFilesDir(int view) {
    if (NormaliseFolderView(view) == kFolderView64)
        return Folder64(FOLDERID_ProgramFilesX64, L"ProgramW6432", ProgramFiles32);
    return ProgramFiles32();
}

String GetCommonFilesDir(int view) {
    if (NormaliseFolderView(view) == kFolderView64)
        return Folder64(FOLDERID_ProgramFilesCommonX64, L"CommonProgramW6432", CommonFiles32);
    return CommonFiles32();
}

char GetBootDrive() {
    String dir = RegistryKey::ReadString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Setup\\BootDir",
                                         String(), kRegOpenOnly);
    char letter = dir.CharAt(0);
    // Accepts only a letter followed by a colon; anything else, a missing value included, gives
    // 'C'. Clearing bit 0x20 makes the letter upper case: 'd' (0x64) becomes 'D' (0x44).
    if (dir.CharAt(1) == ':' && ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
        return char(letter & ~0x20);
    return 'C';
}

String FontsKeyPath() {
    return String(IsWindowsNT() ? L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                                : L"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts");
}
// The same key twice, as 8-bit and as UTF-16 text, for callers of either kind.
String SharedDllsKeyPath() { return String("Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"); }
String SharedDllsKeyPathW() { return String(L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"); }
String UninstallKeyPath() { return String(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"); }
