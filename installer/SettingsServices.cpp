/*
 * Answers questions and performs small system tasks for the code that reads the settings: version
 * checks, the background window, file-system redirection, and the desktop and installation
 * folders. The functions don't call one another; they work on their arguments and on shared
 * installer state such as BackgroundWindow and ProductName. The two text helpers serve
 * ResolveDefaultInstallDir.
 */
#include "installer/SettingsServices.h"

#include "core/CharClass.h"
#include "installer/Background.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"

namespace {

bool StartsWithNoCase(const String& text, const wchar_t* prefix) {
    int n = int(wcslen(prefix));
    return text.LengthW() >= n && StrNEqualNoCaseW(text.CharsW(), prefix, n);
}

void ReplaceNoCase(String& text, const wchar_t* what, const String& by) {
    int n = int(wcslen(what));
    for (int i = 0; i + n <= text.LengthW();) {
        if (StrNEqualNoCaseW(text.CharsW() + i, what, n)) {
            text.ReplaceW(i, n, by.CharsW(), by.LengthW());
            // Steps over the inserted text, so a replacement that itself contains the search text
            // is not replaced again.
            i += by.LengthW();
        } else {
            ++i;
        }
    }
}

}  // namespace

bool PictureButtonsSupported() {
    if (GetWineVersion() || !IsWindowsNT()) return false;
    const OSVERSIONINFOEXW& v = TheOsVersionInfo().version;
    if (v.dwMajorVersion >= 6) return true;
    return v.dwMajorVersion == 5 && v.dwMinorVersion == 2 && !Is64BitWindows();
}

void CreateBackgroundWindowNow(bool minimised) {
    // A window that exists already is kept, so a repeated call changes nothing, not even its
    // minimised state.
    if (!BackgroundWindow) BackgroundWindow = CreateBackgroundWindow(InstanceHandle, nullptr, minimised);
}

bool SwitchOffRedirectionFor64BitProduct() {
    void* old = nullptr;
    return DisableWow64Redirection(&old);
}

void DesktopShortcutsFolder(bool allUsers, const String& name, String& folder, String& narrow) {
    // Without a name there is no folder of its own: the desktop itself is never listed for removal.
    folder.Clear();
    narrow.Clear();
    if (name.IsBlankW()) return;
    folder = JoinPath(allUsers ? GetCommonDesktopDir() : GetDesktopDir(), name);
    ToCodePage(folder, narrow, -1);
}

String ResolveDefaultInstallDir(const String& setting, bool product64) {
    if (setting.IsEmpty()) return ProductName;
    String dir = setting;
    ReplaceNoCase(dir, L"<os>", GetWindowsFolderW());
    ExpandInstallVars(dir);
    // These forms are no file paths yet; joined with Program Files they could no longer be
    // recognised by their beginning.
    if (dir.IsEqualNoCaseWStr(L"<master>") || StartsWithNoCase(dir, L"HKLM\\") || StartsWithNoCase(dir, L"HKCU\\"))
        return dir;
    MakeAbsolutePath(dir, GetProgramFilesDir(product64 ? kFolderView64 : kFolderView32), 0);
    return dir;
}
