// The registry step: the product's own key, the settings' registry lines, and the settings'
// .reg text merged through regedit; and the uninstaller's removal of the lines.
#include "installer/RegistryLines.h"

#include "core/Csv.h"
#include "core/List.h"
#include "core/Number.h"
#include "core/Streng.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Registration.h"
#include "installer/Settings.h"
#include "platform/FileOps.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Registry.h"

namespace {

const wchar_t kAllUsers[] = L"\\HKAU\\";

// The path below every user hive, or false for a full path.
bool UserHivePath(const String& key, String& below) {
    if (!key.StartsWithNoCaseW(kAllUsers)) return false;
    // The prefix is six characters long, so "\HKAU\Software\X" leaves "Software\X".
    below = key.MidW(6, INT_MAX);
    return true;
}

struct Record {
    // The whole record is kept beside its fields so that an illegal entry can be quoted in the
    // failure text.
    String text;
    List<String> fields;
};

// Every record of the text in order.
void ReadRecords(const String& lines, List<Record>& out) {
    Streng in;
    String copy = lines;
    in.SetData(copy);
    String text;
    while (ReadRecord(in, text, kCsvUtf16LE, 0, ",", nullptr)) {
        Record* r = out.NewTail();
        // Splitting has to come before the move below, which takes the text out of the variable
        // that the next record is read into.
        SplitFields(text, r->fields, ",", kCsvUtf16LE, 0);
        r->text.MoveFrom(text);
    }
}

// The index must be below the record's field count, as nothing is checked here; callers test
// Count() first.
const String& Field(const Record& r, int index) {
    Position at;
    const String* f = r.fields.Begin(at);
    while (index-- > 0) f = r.fields.Next(at);
    return *f;
}

void CreateKeyLine(const String& key, REGSAM access) {
    String below;
    bool created;
    if (UserHivePath(key, below)) {
        // The user-hive helpers get only the registry view bits of the access mask, not the
        // rights.
        created = CreateUserKeys(below.CharsW(), access & kRegViewBits);
    } else {
        RegistryKey k;
        // Flags of 0 let a missing key be created, unlike kRegOpenOnly, which the deletions use.
        created = k.OpenRootPathW(key.CharsW(), 0, access) != kRegOpenFailed;
    }
    if (!created) AppendInstallErrors(String::FormatW(L"Failed to create registry key: %s\r\n", key.CharsW()));
}

// Needs a record of five fields. At installation, actions 4 and 5 delete the value, 1 and 3 write
// it, and 6 writes with kRegKeepExisting.
void ValueLine(const Record& r, REGSAM access) {
    const String& key = Field(r, 0);
    const String& name = Field(r, 1);
    int action = int(Atoi64W(Field(r, 4).CharsW()));
    String below;
    bool allUsers = UserHivePath(key, below);
    if (action == 4 || action == 5) {
        if (allUsers) {
            DeleteUserValue(below.CharsW(), name.CharsW(), 0, access & kRegViewBits);
        } else {
            // A key that is not there has no value to delete: nothing is created for it.
            RegistryKey k;
            if (k.OpenRootPathW(key.CharsW(), kRegOpenOnly, access) != kRegOpenFailed) k.DeleteValueW(name.CharsW());
        }
        return;
    }
    // Action 2 does nothing here; it takes effect only in RemoveRegistryLines.
    if (action != 1 && action != 3 && action != 6) return;
    String bytes;
    DWORD type = 0;
    // Stays false when the data cannot be decoded, so that case shares the report below, with the
    // last error that RegistryLineData set.
    bool written = false;
    if (RegistryLineData(int(Atoi64W(Field(r, 2).CharsW())), Field(r, 3), bytes, type)) {
        int flags = action == 6 ? kRegKeepExisting : 0;
        if (allUsers) {
            written = SetUserValue(below.CharsW(), name.CharsW(), type, bytes.Chars(), DWORD(bytes.Length()),
                                   access & kRegViewBits, flags);
        } else {
            RegistryKey k;
            if (k.OpenRootPathW(key.CharsW(), 0, access) == kRegOpenFailed) {
                AppendInstallErrors(String::FormatW(L"Failed to create registry key: %s\r\n", key.CharsW()));
                return;
            }
            written = k.SetValueW(name.CharsW(), type, bytes.Chars(), DWORD(bytes.Length()), flags);
        }
    }
    if (!written) {
        // The reason is fetched before the message is built, so that the formatting cannot disturb
        // the last error.
        String reason = LastErrorText();
        AppendInstallErrors(
            String::FormatW(L"Failed to create registry value \"%s\": %s\r\n", name.CharsW(), reason.CharsW()));
    }
}

// Creates the key under the user hives and under the machine root, and tries the second even if
// the first failed. If only the user part fails, its code is reported; if the machine part fails,
// its code replaces the other.
void ProductKey(REGSAM access) {
    if (Settings.ProductRegistry.IsEmpty()) return;
    String path(L"Software\\");
    path.Append(Settings.ProductRegistry);
    bool users = CreateUserKeys(path.CharsW(), access & kRegViewBits);
    // Saved at once, because opening the machine key may overwrite the last error.
    uint32_t error = users ? 0 : ::GetLastError();
    RegistryKey machine;
    if (machine.Open(HKEY_LOCAL_MACHINE, path.CharsW(), 0, access) == kRegOpenFailed) error = ::GetLastError();
    else if (users) return;
    AppendInstallErrors(String::FormatW(L"Error creating registry keys at \\Software\\%s\r\nCode %d: %s\r\n\r\n",
                                        Settings.ProductRegistry.CharsW(), int(error), SystemErrorText(error).CharsW()));
}

// A new file in a folder that only this user, the administrators and the system may write, so
// that nobody can change what regedit imports between the write and the import. Systems that
// cannot name the owner's rights (before Vista) take the temp folder itself.
String WriteMergeFile(String& folder) {
    folder = MakePrivateFolder(GetTempFolder());
    // An empty folder tells the caller that there is none to remove, which keeps the temp folder
    // itself from being queued for deletion.
    if (SamePath(folder, GetTempFolder())) folder.Clear();  // the 9x family: no folder of its own
    String path = MakeTempName(folder.IsEmpty() ? GetTempFolder() : folder, L"reg", 1);
    if (path.IsEmpty()) return path;
    if (WriteFileString(path.CharsW(), Settings.regText) != kFileOk) {
        // The caller reports the last error, so the write's code is kept across the removal of the
        // partial file and then set again.
        uint32_t error = ::GetLastError();
        RemoveFile(path.CharsW(), 0);
        ::SetLastError(error);
        path.Clear();
    }
    return path;
}

void MergeRegText() {
    if (Settings.regText.IsEmpty()) return;
    String folder;
    String path = WriteMergeFile(folder);
    if (path.IsEmpty()) {
        String reason = LastErrorText();
        AppendInstallErrors(String::FormatW(L"Failed to create the registry merge file: %s\r\n", reason.CharsW()));
        // The private folder may exist even though no file could be made in it.
        if (!folder.IsEmpty()) RemoveFile(folder.CharsW(), kRemoveAtReboot);
        return;
    }
    LogText("Merging registry file...");
    String command = String::FormatW(L"regedit /s \"%s\"", path.CharsW());
    // This tells only whether regedit was started: the "OK" in the log does not say that the
    // import succeeded. The /s switch keeps regedit from asking for confirmation.
    if (RunProcess(command.CharsW(), 0, nullptr, nullptr) != kRunNotStarted) {
        LogText("OK\r\n");
    } else {
        String reason = LastErrorText();
        LogConcatW(L"FAILED!\r\n", reason.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
        AppendInstallErrors(String::FormatW(L"Failed to import the registry merge file: %s\r\n", reason.CharsW()));
    }
    // regedit may still be reading it.
    RemoveFile(path.CharsW(), kRemoveAtReboot);
    // Queued after the file, because a folder can go only once it is empty.
    if (!folder.IsEmpty()) RemoveFile(folder.CharsW(), kRemoveAtReboot);
}

}  // namespace

bool RegistryLineData(int typeCode, const String& data, String& bytes, DWORD& registryType) {
    bytes.Clear();
    switch (typeCode) {
    case 1:
    case 2:
        bytes = data;
        // Variables are expanded before the terminator is added, so that it stays at the very end.
        if (typeCode == 1) ExpandInstallVars(bytes);
        // The literal holds two zero bytes, the written one and the implied one, which make one
        // UTF-16 terminator. The text "ab" is therefore stored as 6 bytes.
        bytes.AppendBytes("\0", 2);
        registryType = typeCode == 1 ? REG_SZ : REG_EXPAND_SZ;
        return true;
    case 3:
        bytes = data;
        registryType = REG_BINARY;
        // A negative result means that the text is not valid hex; the half-decoded bytes are then
        // dropped so that the caller gets none.
        if (bytes.DecodeHexW(L" ") >= 0) return true;
        bytes.Clear();
        ::SetLastError(ERROR_INVALID_DATA);
        return false;
    case 4: {
        // The number is parsed as 64 bits and cut to 32, so "-1" and "4294967295" both give
        // 0xFFFFFFFF.
        uint32_t value = uint32_t(Atoi64W(data.CharsW()));
        bytes.Assign(&value, 4);
        registryType = REG_DWORD;
        return true;
    }
    case 11: {
        uint64_t value = data.ToUInt64W();
        bytes.Assign(&value, 8);
        registryType = REG_QWORD;
        return true;
    }
    default:
        // The code itself becomes the registry type and the bytes stay empty: 7, for example,
        // gives an empty REG_MULTI_SZ.
        registryType = DWORD(typeCode);
        return true;
    }
}

// Works through the records in their listed order, so a later line acts on what earlier ones left.
// A failing line is reported and the rest still run.
void ApplyRegistryLines(const String& lines, REGSAM access) {
    List<Record> records;
    ReadRecords(lines, records);
    Position at;
    for (const Record* r = records.Begin(at); r; r = records.Next(at)) {
        int count = r->fields.Count();
        if (count == 1) {
            String key = Field(*r, 0);
            key.TrimW();
            // A blank line also arrives as one field and is passed over silently.
            if (!key.IsEmpty()) CreateKeyLine(key, access);
        } else if (count == 5) {
            ValueLine(*r, access);
        } else if (count > 0) {
            // Reached with two to four fields, or more than five.
            AppendInstallErrors(String::FormatW(L"Illegal registry entry: %s\r\n", r->text.CharsW()));
        }
    }
}

void RemoveRegistryLines(const String& lines, REGSAM access) {
    List<Record> records;
    ReadRecords(lines, records);
    Position at;
    // Values first: a listed key can only be empty once its values are gone.
    for (const Record* r = records.Begin(at); r; r = records.Next(at)) {
        if (r->fields.Count() != 5) continue;
        int action = int(Atoi64W(Field(*r, 4).CharsW()));
        // Values written by actions 1 and 6 stay after uninstallation. Action 3 is written at
        // installation and removed here, and action 5 deletes both times.
        if (action != 2 && action != 3 && action != 5) continue;
        const String& key = Field(*r, 0);
        const String& name = Field(*r, 1);
        String below;
        if (UserHivePath(key, below)) {
            DeleteUserValue(below.CharsW(), name.CharsW(), 0, access & kRegViewBits);
        } else {
            RegistryKey k;
            if (k.OpenRootPathW(key.CharsW(), kRegOpenOnly, access) != kRegOpenFailed) k.DeleteValueW(name.CharsW());
        }
    }
    // Then the keys, the last listed (usually the deepest) first.
    for (const Record* r = records.BeginLast(at); r; r = records.Prev(at)) {
        if (r->fields.Count() != 1) continue;
        String key = Field(*r, 0);
        key.TrimW();
        int first = key.FindW(L'\\');
        // A path with fewer than two backslashes is left alone: "HKLM\Software" is skipped, while
        // "HKLM\Software\X" goes on to the deletion.
        if (first < 0 || key.FindW(L'\\', first + 1) < 0) continue;
        String below;
        if (UserHivePath(key, below)) {
            // Only an empty key goes, so one that still holds other values or subkeys survives.
            DeleteUserKeys(below.CharsW(), kRegDeleteOnlyEmpty, access & kRegViewBits);
        } else {
            RegistryKey k;
            k.DeleteKeyByFullPath(key.CharsW(), kRegDeleteOnlyEmpty, access & kRegViewBits);
        }
    }
}

void WriteRegistryLines() {
    SetStatusFromText(78);
    PostProgress(97);
    // The two masks differ only in 0x100, KEY_WOW64_64KEY, which selects the 64-bit registry view
    // for a bitness of 1.
    REGSAM access = Settings.bitness == 1 ? 0x2010F : 0x2000F;
    // Both conditions are needed to skip the product key and the lines; the .reg text is merged in
    // either case.
    if (!(PortableInstall && (InstallOptions3 & 0x8000))) {
        ProductKey(access);
        if (!Settings.registryLines.IsEmpty()) ApplyRegistryLines(Settings.registryLines, access);
    }
    MergeRegText();
}
