#include "installer/SettingsServices.h"

#include <shlobj.h>

#include "core/CodePage.h"
#include "installer/InstallerState.h"
#include "platform/Win.h"

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

bool IsWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool Is64BitWindows() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL wow = FALSE;
    return isWow64 && isWow64(::GetCurrentProcess(), &wow) && wow;
}

String WindowsFolder() {
    wchar_t buffer[MAX_PATH];
    UINT n = ::GetWindowsDirectoryW(buffer, MAX_PATH);
    String folder;
    if (n > 0 && n < MAX_PATH) folder.AssignW(buffer, int(n));
    return folder;
}

String ShellFolder(int csidl) {
    wchar_t buffer[MAX_PATH];
    String folder;
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer))) folder = String(buffer);
    return folder;
}

wchar_t Fold(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

bool StartsWithNoCase(const String& text, const wchar_t* prefix) {
    for (int i = 0; prefix[i]; ++i)
        if (Fold(text.CharAtW(i)) != Fold(prefix[i])) return false;
    return true;
}

void ReplaceNoCase(String& text, const wchar_t* what, const String& by) {
    int n = int(wcslen(what));
    for (int i = 0; i + n <= text.LengthW();) {
        String part = text.MidW(i, n);
        if (StartsWithNoCase(part, what)) {
            text.ReplaceW(i, n, by.CharsW(), by.LengthW());
            i += by.LengthW();
        } else {
            ++i;
        }
    }
}

String NarrowPath(const String& wide) {
    String out;
    if (wide.IsEmpty()) return out;
    BOOL lossy = FALSE;
    int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.CharsW(), wide.LengthW(), nullptr, 0,
                                  nullptr, &lossy);
    if (n > 0 && !lossy) {
        WideStringToCodePage(wide, out, kAnsiCodePage);
        return out;
    }
    String utf8;
    WideStringToCodePage(wide, utf8, kUtf8CodePage);
    out.AssignCStr("|");
    out.Append(utf8);
    return out;
}

String JoinPath(const String& folder, const String& name) {
    String out = folder;
    if (name.IsEmpty()) return out;
    if (out.LengthW() > 0 && out.CharAtW(out.LengthW() - 1) != L'\\') out.AppendCharW(L'\\');
    out.Append(name);
    return out;
}

}  // namespace

bool PictureButtonsSupported() {
    if (IsWine()) return false;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    if (!rtlGetVersion || rtlGetVersion(&v) != 0 || v.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
    if (v.dwMajorVersion >= 6) return true;
    return v.dwMajorVersion == 5 && v.dwMinorVersion == 2 && !Is64BitWindows();
}

// The background window is not part of this build: the installer runs without it.
void CreateBackgroundWindowNow(bool) {}

bool SwitchOffRedirectionFor64BitProduct() {
    using DisableFn = BOOL(WINAPI*)(PVOID*);
    auto disable = reinterpret_cast<DisableFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "Wow64DisableWow64FsRedirection")));
    PVOID old = nullptr;
    return disable && disable(&old);
}

void DesktopShortcutsFolder(bool allUsers, const String& name, String& folder, String& narrow) {
    folder = JoinPath(ShellFolder(allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY), name);
    narrow = NarrowPath(folder);
}

String ResolveDefaultInstallDir(const String& setting, bool product64) {
    if (setting.IsEmpty()) return ProductName;
    String dir = setting;
    ReplaceNoCase(dir, L"<os>", WindowsFolder());
    if (StartsWithNoCase(dir, L"HKLM\\") || StartsWithNoCase(dir, L"HKCU\\") ||
        (dir.LengthW() == 8 && StartsWithNoCase(dir, L"<master>")))
        return dir;
    bool absolute = (dir.LengthW() >= 2 && dir.CharAtW(1) == L':') || dir.CharAtW(0) == L'\\';
    if (absolute) return dir;
    String base = ShellFolder(CSIDL_PROGRAM_FILES);
    if (product64) {
        wchar_t buffer[MAX_PATH];
        DWORD n = ::GetEnvironmentVariableW(L"ProgramW6432", buffer, MAX_PATH);
        if (n > 0 && n < MAX_PATH) base = String(buffer);
    }
    return JoinPath(base, dir);
}

