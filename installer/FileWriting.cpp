/*
 * Does the file work that can collide with files in use, and postpones it to the next reboot where
 * that is allowed. WriteTargetFile retries and may then register a temporary copy to take the
 * target's place; DeleteFilesOrScheduleAtReboot falls back from deleting now to deleting at boot.
 * Both report a needed restart through bits in the shared option words. RemovePendingRenames edits
 * the system's own list of such operations and relies on the caller's set of written paths. Font
 * registration and the Windows Installer call stand on their own.
 */
#include "installer/FileWriting.h"

#include "core/CodePage.h"
#include "core/DateTime.h"
#include "core/Number.h"
#include "core/PtrVector.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "platform/Directory.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileOps.h"
#include "platform/FileSpec.h"
#include "platform/FileStream.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

namespace {

// Without both a date and a time the file keeps the times that writing gave it. A file that cannot
// be opened is passed over silently, since the content is already in place.
void SetTimes(const String& target, const FileTimeStamp& date) {
    if (!date.HasDate() || !date.HasTime()) return;
    FileStream f;
    if (f.Open(target.Chars(), FileStream::kOpenExisting | FileStream::kShareRead, 0x80) != kFileOk) return;
    // The record's stamp is taken as UTC.
    f.SetCreationTime(date, false);
    f.SetLastWriteTime(date, false);
}

bool WriteOnce(const String& target, const void* data, int size) {
    FileStream f;
    if (f.OpenRequired(target.Chars(), FileStream::kCreateAlways, 0x80) != kFileOk) return false;
    bool ok = f.Write(data, size);
    // Saved before Close, which can change the thread's last error. The fallback below makes sure
    // that the caller does not see a failure with error 0.
    DWORD error = ::GetLastError();
    if (!f.Close()) ok = false;
    if (!ok) ::SetLastError(error ? error : ERROR_WRITE_FAULT);
    return ok;
}

String Text(int number) { return GetLangText(number); }

String Wide(const String& narrow) {
    String out;
    ToWide(narrow, out, kAnsiCodePage);
    return out;
}

}  // namespace

// Tries to write in place, and if that fails may schedule a replacement. The three outcomes are
// true, false with text in failures, and false with replaced set and failures untouched, so
// callers have to look at both flags.
bool WriteTargetFile(const String& target, const void* data, int size, const FileTimeStamp& date,
                     String& failures, uint32_t attributes, bool existed, bool& replaced) {
    if (size < 0) CorruptInstallerError(5);
    replaced = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (WriteOnce(target, data, size)) {
            // With bit 0x40000 the file is read back and compared. A mismatch uses up an attempt
            // without the pause, and after the third one the function gives up without trying a
            // replacement at reboot.
            if ((InstallOptions1 & 0x40000) && !FileEqualsA(target.Chars(), data, size)) {
                if (attempt == 2) {
                    ::SetLastError(0);
                    AddFailure(failures, Wide(target).CharsW());
                    return false;
                }
                continue;
            }
            // The times are set before the attributes, because a read-only file could no longer be
            // opened to change its times.
            SetTimes(target, date);
            // The value 0xFFFFFFFF means that the record carries no attributes and those of the
            // file are left alone.
            if (attributes != 0xFFFFFFFF) SetAttributesA(target.Chars(), attributes, 0x1127);
            return true;
        }
        // The loop can only run to its end when the last write failed, so after it this variable
        // holds the error of the third attempt.
        error = ::GetLastError();
        // The remedies are applied once, after the first failure: a missing parent folder is
        // created and, with bit 0x80000, attributes that block overwriting are cleared. The two
        // remaining attempts follow after 50 ms each.
        if (attempt == 0) {
            if (error == ERROR_PATH_NOT_FOUND) CreateParentFolderA(target);
            if (InstallOptions1 & 0x80000)
                SetAttributeBitsA(target.Chars(), false,
                                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        }
        if (attempt < 2) ::Sleep(50);
    }
    String wideTarget = Wide(target);
    String message = String::FormatW(L"\r\n%s %s\r\n", Text(31).CharsW(), wideTarget.CharsW());
    if (!DriveExists(target.Chars())) {
        wchar_t letter = wideTarget.CharAtW(0);
        message.AppendFormatW(L"Drive %c: is not present.\r\n", letter);
        failures.Append(message);
        return false;
    }
    String reason = SystemErrorText(error);
    if (!reason.IsEmpty()) {
        message.Append(reason);
        message.AppendW(L"\r\n\r\n");
    }
    // Replacement at reboot is meant for files in use, so it needs an existing file or option bit
    // 0x800. An invalid name would fail at boot just the same and is reported at once.
    if (!(existed || (InstallOptions1 & 0x800)) || error == ERROR_INVALID_NAME) {
        failures.Append(message);
        return false;
    }
    // The temporary file goes into the target's own folder, which keeps the move at boot within
    // one volume.
    String folder = DirectoryPartA(target);
    String temp = MakeTempNameA(folder, "tmp", 0);
    if (temp.IsEmpty() || WriteFileDataA(temp.Chars(), data, size) != kFileOk) {
        message.AppendFormatW(
            L"Failed to register '%s' for replacement because no temporary file could be created.\r\n%s\r\n\r\n",
            wideTarget.CharsW(), LastErrorText().CharsW());
        if (!temp.IsEmpty()) RemoveFileA(temp.Chars(), 0);
        failures.Append(message);
        return false;
    }
    // Stamped now because a rename keeps the times, and nothing of this code runs when the move
    // takes place.
    SetTimes(temp, date);
    String shortTemp = ShortPathNameA(temp);
    if (shortTemp.IsEmpty()) shortTemp = temp;
    String wideTemp = Wide(temp);
    if (RenameFileA(shortTemp.Chars(), target.Chars(), kRenameAtReboot)) {
        // Notes for the rest of the installer that a restart is required.
        InstallOptions1 |= 0x4000;
        message.AppendFormatW(
            L"\"%s\" was successfully registered for replacement.\r\nTemporary file is \"%s\"\r\nReboot will be "
            L"required.\r\n\r\n",
            wideTarget.CharsW(), wideTemp.CharsW());
        replaced = true;
        LogStringW(message);
        return false;
    }
    message.AppendFormatW(L"Failed to register '%s' for replacement with temporary file '%s'\r\n%s\r\n\r\n",
                          wideTarget.CharsW(), wideTemp.CharsW(), LastErrorText().CharsW());
    // Nothing will ever move the temporary file if the registration failed, so it is removed
    // again.
    RemoveFileA(temp.Chars(), 0);
    failures.Append(message);
    return false;
}

namespace {
using MsiInstallProductWFn = UINT(WINAPI*)(LPCWSTR, LPCWSTR);
using MsiSetInternalUIFn = int(WINAPI*)(int, HWND*);
MsiInstallProductWFn g_msiInstall = nullptr;
MsiSetInternalUIFn g_msiSetUi = nullptr;

// Supplies just the library name; loading and looking up functions are left to DynamicLibrary.
class MsiLibrary : public DynamicLibrary {
public:
    const char* LibraryName() const override { return "MSI.DLL"; }
};
}  // namespace

// Binds both functions at run time on the first call. The lookup is not repeated, so if the
// install function was not found, each later call returns ERROR_CALL_NOT_IMPLEMENTED as well. The
// user interface function is optional.
uint32_t MsiInstall(const wchar_t* package, const wchar_t* properties, int uiLevel, HWND owner) {
    static MsiLibrary msi;
    static bool bound = false;
    if (!bound) {
        bound = true;
        msi.GetProcLazy("MsiInstallProductW", &g_msiInstall);
        msi.GetProcLazy("MsiSetInternalUI", &g_msiSetUi);
    }
    if (!g_msiInstall) return ERROR_CALL_NOT_IMPLEMENTED;
    // Windows Installer takes the owner by pointer and stores the previous one there, which only
    // changes the local parameter. The level stays in force for the process.
    if (g_msiSetUi) g_msiSetUi(uiLevel, &owner);
    return g_msiInstall(package, properties);
}

// The registry value makes the font available after a restart, and AddFontResourceW makes it
// available in the running session. The result is true only if both worked. The key is opened and
// never created.
bool RegisterFont(const String& displayName, const String& fileName) {
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, FontsKeyPath().CharsW(), kRegOpenOnly, KEY_READ | KEY_WRITE) ==
        kRegOpenFailed)
        return false;
    String value = fileName;
    bool stored = key.SetValueW(displayName.CharsW(), REG_SZ, value.CharsW(), DWORD(value.Length() + 2), 0);
    return stored && ::AddFontResourceW(fileName.CharsW()) > 0;
}

// Handles records with flag 0x4 when installing and flag 0x8 otherwise. Flag 0x1 sends a file
// straight to deletion at reboot; 0x2 does so only after a direct deletion has failed.
void DeleteFilesOrScheduleAtReboot(bool installing) {
    PtrVector<FileDeletion>& records = Settings.fileDeletions;
    bool anyLogged = false;
    for (int i = 0; i < records.Count();) {
        FileDeletion& d = *records.At(i);
        if (!(d.flags & (installing ? 0x4 : 0x8))) {
            ++i;
            continue;
        }
        String spec = Wide(d.pattern);
        ExpandInstallVars(spec);
        PtrVector<FileInfoW> files;
        FileSpecParameters parameters;
        parameters.patterns = spec;
        parameters.results = &files;
        parameters.defaultFolder = InstallDir;
        parameters.flags = kSpecQuietMissing | kSpecNoPumping;
        ParseFileSpecs(parameters);
        bool failed = false;
        DateTime when;
        bool haveWhen = false;
        // Kinds 1 to 3 compare dates, so a value that cannot be parsed is treated as a corrupt
        // installer. Kinds 4 to 6 compare sizes: kind 5 with the value 1000 takes files of 1000
        // bytes and more.
        if (d.conditionKind >= 1 && d.conditionKind <= 3) {
            when = DateTime::FromText(d.conditionValue.Chars());
            if (when.IsNull()) CorruptInstallerError(65);
            haveWhen = true;
        }
        int64_t sizeValue = Atoi64(d.conditionValue.Chars());
        for (int k = 0; k < files.Count(); ++k) {
            const FileInfoW& f = *files.At(k);
            String path = f.name;
            FileInfoW info;
            // The file is looked up again, so one that has vanished since the listing is skipped
            // and does not count as a failure.
            if (!GetFileInfo(info, path, kTimeLocal)) continue;
            bool take = true;
            switch (d.conditionKind) {
            case 1: take = haveWhen && info.lastWrite.ToDateTime().CompareBy(when, !when.IsTimeUnset()) == 0; break;
            case 2: take = haveWhen && info.lastWrite.ToDateTime().Compare(when) >= 0; break;
            case 3: take = haveWhen && info.lastWrite.ToDateTime().Compare(when) <= 0; break;
            case 4: take = info.Size() == sizeValue; break;
            case 5: take = info.Size() >= sizeValue; break;
            case 6: take = info.Size() <= sizeValue; break;
            default: break;
            }
            if (!take) continue;
            // A read-only file cannot be deleted, so these attributes are cleared whether deletion
            // happens now or at boot.
            SetAttributeBits(path.CharsW(), false,
                             FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
            bool deleted = false;
            if (!(d.flags & 0x1)) {
                deleted = RemoveFile(path.CharsW(), 0);
                if (deleted && installing) LogFormatW(L"Deleted file: %s\r\n", path.CharsW());
                if (deleted) anyLogged = true;
            }
            if (!deleted && ((d.flags & 0x1) || (d.flags & 0x2))) {
                // Logged before the next RemoveFile call, so that the error text shown still
                // belongs to the deletion that failed.
                if (installing) {
                    if (d.flags & 0x1) LogFormatW(L"File \"%s\" will be deleted after rebooting%s%s\r\n", path.CharsW(), L"", L".");
                    else LogFormatW(L"File \"%s\" will be deleted after rebooting%s%s\r\n", path.CharsW(), L": ",
                                    LastErrorText().CharsW());
                }
                if (RemoveFile(path.CharsW(), kRemoveAtReboot)) {
                    anyLogged = true;
                    if (installing) InstallOptions1 |= 0x4000;
                    else InstallOptions2 |= 0x2000;
                } else {
                    failed = true;
                    if (installing)
                        AppendInstallErrors(String::FormatW(L"Failed to register \"%s\" for deletion: %s\r\n",
                                                            path.CharsW(), LastErrorText().CharsW()));
                }
            } else if (!deleted) {
                failed = true;
                if (installing)
                    LogFormatW(L"Failed to delete file \"%s\": %s\r\n", path.CharsW(), LastErrorText().CharsW());
            }
        }
        // Outside an installation a record that is fully dealt with leaves the list, and i stays
        // put because the next record moves into its place. Records with a failure remain, and
        // installing keeps them all.
        if (!installing && !failed) {
            records.RemoveIndex(i);
            continue;
        }
        ++i;
    }
    if (installing && anyLogged) LogText("\r\n");
}

// The system value holds pairs of source and destination, where an empty destination means
// deletion. Pairs that would delete or overwrite one of the given paths are taken out, and the
// others keep their order.
void RemovePendingRenames(const HashMap<bool, String>& paths, bool installing) {
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", kRegOpenOnly,
                 KEY_READ | KEY_WRITE) == kRegOpenFailed)
        return;
    PtrVector<String> list;
    if (!key.GetStringList("PendingFileRenameOperations", list, 0) || list.Count() == 0) return;
    if (installing) LogText("\r\n");
    // An odd count means that the last destination is absent; an empty string restores the
    // pairing, so the entry is read as a deletion.
    if (list.Count() % 2) list.AddTail(String());
    auto strip = [](const String& s) {
        String out = s;
        int skip = 0;
        while (skip < out.Length() && (out.CharAt(skip) == '\\' || out.CharAt(skip) == '?' || out.CharAt(skip) == '!'))
            ++skip;
        out.RemoveFirst(skip);
        out.MakeLower();
        return out;
    };
    bool removed = false;
    for (int i = 0; i + 1 < list.Count();) {
        String source = *list.At(i), destination = *list.At(i + 1);
        if (destination.IsEmpty()) {
            String stripped = strip(source);
            if (stripped.IsEmpty() || paths.Find(stripped)) {
                if (installing && !stripped.IsEmpty())
                    LogFormat("File \"%s\" was removed from the list of pending deletions.\r\n", stripped.Chars());
                list.RemoveRange(i, i + 1);
                removed = true;
                continue;
            }
        } else {
            String stripped = strip(destination);
            if (paths.Find(stripped)) {
                // With its move cancelled, the waiting source file would be left behind for good,
                // so it is sent to the recycle bin.
                RemoveFileA(strip(source).Chars(), kRemoveToRecycleBin);
                if (installing)
                    LogFormat("File \"%s\" was removed from the list of pending moves.\r\n", stripped.Chars());
                // Both halves of the pair go together, and i stays where it is because the next
                // pair moves up.
                list.RemoveRange(i, i + 1);
                removed = true;
                continue;
            }
        }
        i += 2;
    }
    // The registry value is written back only if a pair was dropped.
    if (removed) key.SetStringList("PendingFileRenameOperations", list, 0);
}
