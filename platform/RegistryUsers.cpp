// Operations on every user hive, and the system information read from the registry.
#include <cstring>

#include "core/CharClass.h"
#include "core/List.h"
#include "platform/Registry.h"

namespace {
// The registry calls here on a full key path or hive open it with these rights. The write mask is
// requested only where values are set or deleted.
constexpr REGSAM kReadAccess = 0x20009;
constexpr REGSAM kWriteAccess = 0x2000F;

// Compares without regard to case. The length test must come first: for a text shorter than the
// tail, the pointer would start before the text.
bool EndsWith(const String& text, const wchar_t* tail) {
    int n = text.LengthW(), m = StrLenW(tail);
    return n >= m && CompareNoCaseW(text.CharsW() + n - m, tail, m) == 0;
}

// An empty or null keyPath gives the SID alone, without a trailing backslash. "S-1-5-18" with
// "Software" gives "S-1-5-18\Software".
String HivePath(const String& sid, const wchar_t* keyPath) {
    String path(sid);
    if (keyPath && *keyPath) {
        path.AppendCharW(L'\\');
        path.AppendW(keyPath);
    }
    return path;
}

// Reads a text value of a key that is opened for reading only; empty when anything fails.
String ReadText(HKEY root, const wchar_t* keyPath, const char* name) {
    RegistryKey key;
    String text;
    DWORD type = REG_NONE;
    if (key.Open(root, keyPath, kRegOpenOnly, kReadAccess) == kRegOpenFailed ||
        !key.QueryRaw(name, nullptr, 0, type, text) || (type != REG_SZ && type != REG_EXPAND_SZ))
        text.Clear();
    return text;
}
}  // namespace

// Returns SIDs that are also key names under HKEY_USERS. On the fallback route the result tells
// whether there were subkeys at all, before filtering, so true can come with an empty list and the
// callers then loop zero times.
bool ListUserHives(Collection<String>& out) {
    out.RemoveAll();
    RegistryKey key;
    // The profile list also names users whose hive is not loaded at the moment, which is why
    // callers skip a SID that cannot be opened.
    if (key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                 kRegOpenOnly, kReadAccess) != kRegOpenFailed)
        return key.EnumSubKeysW(out) > 0;
    if (key.Open(HKEY_USERS, L"", kRegOpenOnly, kReadAccess) == kRegOpenFailed) return false;
    List<String> all;
    bool found = key.EnumSubKeysW(all) > 0;
    Position at;
    for (String* name = all.Begin(at); name; name = all.Next(at))
        if (!StrEqualNoCaseW(name->CharsW(), L".DEFAULT") && !EndsWith(*name, L"_Classes")) out.AddTail(*name);
    return found;
}

// A hive that does not open is skipped and does not count as a failure; a subkey that does not
// open does. The loop still goes on to the remaining users.
bool CreateUserKeys(const wchar_t* subKey, REGSAM view) {
    List<String> sids;
    if (!ListUserHives(sids)) return false;
    // Keeps only the view bits, so that a caller cannot widen the access rights through this
    // parameter.
    view &= kRegViewBits;
    ::SetLastError(0);
    bool result = true;
    DWORD firstError = 0;
    Position at;
    for (String* sid = sids.Begin(at); sid; sid = sids.Next(at)) {
        RegistryKey key;
        if (key.Open(HKEY_USERS, sid->CharsW(), kRegOpenOnly, kReadAccess | view) == kRegOpenFailed) continue;
        // Passes 0 instead of kRegOpenOnly, since an open-only request would not create a missing
        // key.
        if (key.OpenSubKeyW(subKey, 0, kReadAccess | view) == kRegOpenFailed) {
            if (result) firstError = ::GetLastError();
            result = false;
        }
    }
    // Calls for later users may have overwritten the thread's error, so the first failure is put
    // back last.
    if (!result) ::SetLastError(firstError);
    return result;
}

// False means that the list could not be read or that a write failed. Users whose hive or key
// cannot be opened are passed over, so true does not prove that a value was written.
bool SetUserValue(const wchar_t* keyPath, const wchar_t* name, DWORD type, const void* data, DWORD size,
                  REGSAM view, int flags) {
    List<String> sids;
    if (!ListUserHives(sids)) return false;
    view &= kRegViewBits;
    bool result = true;
    Position at;
    for (String* sid = sids.Begin(at); sid; sid = sids.Next(at)) {
        RegistryKey key;
        if (key.Open(HKEY_USERS, sid->CharsW(), kRegOpenOnly, kReadAccess | view) == kRegOpenFailed) continue;
        if (key.OpenSubKeyW(keyPath, 0, kWriteAccess | view) == kRegOpenFailed) continue;
        if (!key.SetValueW(name, type, data, size, flags)) result = false;
    }
    return result;
}

bool DeleteUserValue(const wchar_t* keyPath, const wchar_t* name, int flags, REGSAM view) {
    List<String> sids;
    if (!ListUserHives(sids)) return false;
    view &= kRegViewBits;
    bool result = true;
    Position at;
    for (String* sid = sids.Begin(at); sid; sid = sids.Next(at)) {
        String path = HivePath(*sid, keyPath);
        {
            // The block ends this key object's life before the same key is deleted through its
            // parent below.
            RegistryKey key;
            if (key.Open(HKEY_USERS, path.CharsW(), kRegOpenOnly, kWriteAccess | view) == kRegOpenFailed)
                continue;
            if (key.DeleteValueW(name) == kRegDeleteFailed) result = false;
        }
        // Without a key path, the last component would be the SID itself, and the deletion would
        // aim at the hive. The outcome of this deletion does not affect the result.
        if ((flags & kRegDeleteEmptyKey) && keyPath && *keyPath) {
            String parent(path);
            String last = TakeLastComponentW(parent);
            RegistryKey key;
            if (key.Open(HKEY_USERS, parent.CharsW(), kRegOpenOnly, kWriteAccess | view) != kRegOpenFailed)
                key.DeleteSubKey(last.CharsW(), kRegDeleteOnlyEmpty, view);
        }
    }
    return result;
}

bool DeleteUserKeys(const wchar_t* keyPath, int flags, REGSAM view) {
    // An empty path would make HivePath return the SID alone and so name the user's whole hive for
    // deletion.
    if (!keyPath || IsBlankW(keyPath)) return false;
    List<String> sids;
    if (!ListUserHives(sids)) return false;
    bool result = true;
    Position at;
    for (String* sid = sids.Begin(at); sid; sid = sids.Next(at)) {
        RegistryKey key;
        String path = HivePath(*sid, keyPath);
        if (key.DeleteKeyPath(HKEY_USERS, path.CharsW(), flags, view) == kRegDeleteFailed) result = false;
    }
    return result;
}

String GetInternetExplorerVersion() {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Internet Explorer";
    // From version 10 on, "Version" stays at 9.x and "svcVersion" holds the real number, so it is
    // asked first.
    String version = ReadText(HKEY_LOCAL_MACHINE, key, "svcVersion");
    if (version.IsEmpty()) version = ReadText(HKEY_LOCAL_MACHINE, key, "Version");
    return version;
}

String GetWordVersion(String& release) {
    struct Release {
        const char* number;
        const char* name;
    };
    static const Release kReleases[] = {
        {"7", "97"},   {"8", "98"},    {"9", "2000"},  {"10", "XP"},   {"11", "2003"},
        {"12", "2007"}, {"14", "2010"}, {"15", "2013"}, {"16", "2016"},
    };
    release.Clear();
    String current = ReadText(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", nullptr);
    // The default value looks like "Word.Application.16": the part after the last dot gives "16",
    // and the table then gives "2016". Without a dot both results are empty; a number not in the
    // table is returned with an empty release.
    int dot = StrLastIndexOf(current.Chars(), '.');
    String number = dot < 0 ? String() : current.Mid(dot + 1, INT_MAX);
    for (const Release& r : kReleases)
        if (strcmp(number.Chars(), r.number) == 0) release.AssignCStr(r.name);
    return number;
}

String GetWindowsReleaseId(int flags) {
    return ReadText(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion", "ReleaseId");
}
