/*
 * Adds a folder to the machine's "Path" value or removes it. AddToSystemPath reads the value,
 * settles the folder and writes back only when EditPathText reports a change; EditPathText itself
 * touches no registry.
 */
#include "installer/SystemPath.h"

#include "installer/InstallLog.h"
#include "installer/InstallerState.h"
#include "installer/Registration.h"
#include "installer/Settings.h"
#include "platform/Directory.h"
#include "platform/Path.h"
#include "platform/Registry.h"

namespace {

const wchar_t kEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Where the entry stands in the path as a whole entry (at the start or after a ";", followed by
// a ";" or the end), or -1.
int FindEntry(const String& path, const String& entry, bool atEnd) {
    const int n = path.LengthW(), m = entry.LengthW();
    for (int at = 0; at + m <= n; ++at) {
        if (at > 0 && path.CharAtW(at - 1) != L';') continue;
        bool ends = at + m == n;
        // The two modes exclude each other: atEnd accepts only the last entry, otherwise a ";"
        // must follow. In "C:\A;C:\AB", "C:\A" is found at 0 and never inside "C:\AB".
        if (atEnd ? !ends : (ends || path.CharAtW(at + m) != L';')) continue;
        if (path.MidW(at, m).IsEqualNoCaseW(entry)) return at;
    }
    return -1;
}

}  // namespace

bool EditPathText(String& path, const String& entry, bool add) {
    if (entry.IsEmpty()) return false;
    int at = FindEntry(path, entry, false);
    if (at >= 0) {
        if (add) return false;
        // This match is followed by a ";", so one more character goes with it.
        path.DeleteW(at, entry.LengthW() + 1);
        return true;
    }
    at = FindEntry(path, entry, true);
    if (add) {
        if (at >= 0) return false;
        if (!path.EndsWithCharW(L';')) path.AppendCharW(L';');
        path.Append(entry);
        return true;
    }
    if (at < 0) return false;
    path.TruncateW(at);
    path.StripLastCharW(L';');
    return true;
}

void AddToSystemPath(bool add, const String& folder) {
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kEnvironmentKey, kRegOpenOnly, 0x2000F) == kRegOpenFailed) return;
    String path = key.GetStringW(L"Path", String(), kRegWide);
    // An unreadable or empty value is left alone, never replaced by this one folder.
    if (path.IsEmpty()) return;
    String entry = folder.IsEmpty() ? InstallDir : IsAbsolutePath(folder.CharsW()) ? folder : JoinPath(InstallDir, folder);
    // Removal skips this test, since the folder may already be gone.
    if (add && !DirectoryExists(entry)) {
        LogConcatW(L"Couldn't add \"", entry.CharsW(), L"\" to the PATH because it does not exist.\r\n",
                   static_cast<const wchar_t*>(nullptr));
        return;
    }
    if (!EditPathText(path, entry, add)) return;
    String data = path;
    // The literal holds two zero bytes, one UTF-16 terminator, which the registry expects within
    // the data's length.
    data.AppendBytes("\0", 2);
    key.SetValueW(L"Path", REG_EXPAND_SZ, data.Chars(), DWORD(data.Length()), 0);
}

void ExtendSystemPath() {
    if (InstallOptions1 & 0x1000) AddToSystemPath(true, Settings.AddToPathSubfolder);
}
