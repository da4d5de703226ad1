/*
 * Brings an installation's files onto the disk. RunFileCopyPhase drives a fixed sequence: it opens
 * the log first because later steps write to it, prepares folders, runs batches, locates the
 * archive, carries out deletions and then hands the record indexes one by one to InstallRecord.
 * That function settles the target path, asks OverwriteAllowed whether to go on, creates folders,
 * has WriteTargetFile write the bytes and does the follow-up work for the type. Paths written on
 * the spot gather in g_installedPaths, which RemovePendingRenames needs once the loop is done.
 * Option bits and settings shared with the rest of the installer steer the steps, and some are
 * changed on the way.
 */
#include "installer/FileCopy.h"

#include "core/CodePage.h"
#include "core/HashMap.h"
#include "core/List.h"
#include "core/Number.h"
#include "installer/Archive.h"
#include "installer/Batch.h"
#include "installer/FileWriting.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/RegistrationLists.h"
#include "installer/Settings.h"
#include "installer/UninstallRecord.h"
#include "installer/WizardFlow.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/Gui.h"
#include "platform/LastError.h"
#include "platform/ModuleResource.h"
#include "platform/Path.h"
#include "platform/Registry.h"
#include "platform/Security.h"
#include "platform/SpecialFolders.h"
#include "platform/Window.h"
#include "platform/SystemRestore.h"

// The static is built on the first call, so every caller gets the same object and a restore point
// begun here can be ended elsewhere.
SystemRestore& InstallRestorePoint() {
    static SystemRestore point;
    return point;
}

namespace {

// Keys are lower-case 8-bit target paths, the form RemovePendingRenames looks up. Files that wait
// for a reboot are left out on purpose.
HashMap<bool, String> g_installedPaths;
// Set by any font record that was written, so that the font change is broadcast once after the
// loop and not once per font.
bool g_fontAdded = false;

// The same String type holds 8-bit and UTF-16 text here, and the members ending in W read it as
// UTF-16. A path therefore has to go through Narrow or Wide before it is passed to a function that
// expects the other form.
String Narrow(const String& wide) {
    String out;
    ToCodePage(wide, out, kAnsiCodePage);
    return out;
}

String Wide(const String& narrow) {
    String out;
    ToWide(narrow, out, kAnsiCodePage);
    return out;
}

// Needed for r.version in font (type 4) and applet (type 12) records, where that field carries a
// UTF-8 display name and not a version number.
String Utf8ToWide(const String& utf8) {
    String out;
    CodePageStringToWide(utf8, out, kUtf8CodePage);
    return out;
}

// A stamp's text ("%d/%02d/%02d %02d:%02d:%02d", 8-bit) as UTF-16.
String StampText(const FileTimeStamp& stamp) {
    String wide;
    CodePageStringToWide(stamp.Format(), wide, kAnsiCodePage);
    return wide;
}

// Applet arguments are decoded with the fixed code page 1252, so the result does not depend on the
// ANSI code page of the machine.
String Cp1252ToWide(const String& text) {
    String out;
    CodePageStringToWide(text, out, 1252);
    return out;
}

bool HasBackslash(const String& wide) { return wide.FindW(L'\\') >= 0; }

// Accepts a drive path with a root, such as C:\x, and a path that starts with two backslashes. C:x
// and \x both count as relative.
bool IsAbsolute(const String& wide) {
    return (wide.LengthW() >= 3 && wide.CharAtW(1) == L':' && wide.CharAtW(2) == L'\\') ||
           (wide.CharAtW(0) == L'\\' && wide.CharAtW(1) == L'\\');
}

void LogTargetLine(const String& target, const wchar_t* tail) {
    LogStringW(target);
    LogTextW(tail);
}

}  // namespace

// The placeholder is matched without regard to case, so a translated text that contains <FILE>
// works as well.
String StatusFileText(const String& what) {
    String text = GetLangText(77);
    text.SearchReplaceStrStringW(L"<file>", what, kSearchNoCase);
    return text;
}

namespace {

// A failure here is only logged and the installation goes on.
void RestorePoint() {
    if (!(InstallOptions3 & 0x2)) return;
    SetStatusFromText(97);
    LogText("Creating restore point...");
    String description = ProductName;
    if (!Settings.Version.IsEmpty()) {
        description.AppendW(L" ");
        description.Append(Settings.Version);
    }
    if (InstallRestorePoint().Begin(description.CharsW(), nullptr)) {
        LogText("OK\r\n");
    } else {
        LogConcatW(L"FAILED\r\n", LastErrorText().CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
        // Clearing the bit makes later tests of it see that no restore point is open.
        InstallOptions3 &= ~0x2u;
    }
    SetStatusText(L"");
}

// Prepares the folders that the records rely on and settles Settings.SharedDir, which
// DefaultFolder and InstallRecord read later, so it has to run before the copy loop. A folder that
// cannot be created is only logged here.
void MakeFolders() {
    SetStatusFromText(113);
    PostProgress(1);
    GrantDirectoryRights(InstallDir);
    if (!Settings.UninstallSubdir.IsEmpty()) {
        String folder = UninstallFolderPath();
        if (!CreateDirectoryTree(folder))
            LogConcatW(L"Failed to create uninstall data folder \"", folder.CharsW(), L"\": ",
                       LastErrorText().CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
    }
    InstallerSettings& s = Settings;
    // Without option bit 0x4 there is no shared folder: the empty SharedDir also skips the
    // creation below. A portable installation with its own shared subfolder keeps it under
    // InstallDir; otherwise sharedRootCode picks the base that SharedDir is resolved against.
    if (!(InstallOptions1 & 0x4)) {
        s.SharedDir.Clear();
    } else if (PortableInstall && !s.portableSharedDir.IsEmpty()) {
        s.SharedDir = JoinPath(InstallDir, s.portableSharedDir);
    } else {
        String base;
        switch (s.sharedRootCode) {
        case 1: base = GetCommonAppDataDir(); break;
        case 2: base = GetCommonFilesDir(3); break;
        case 3: base = GetCommonFilesDir(2); break;
        default: base = GetCommonFilesDir(s.bitness == 1 ? 2 : 3); break;
        }
        MakeAbsolutePath(s.SharedDir, base, 0);
    }
    if (!s.SharedDir.IsEmpty()) {
        if (!CreateDirectoryTree(s.SharedDir))
            LogConcatW(L"Failed to create shared folder \"", s.SharedDir.CharsW(), L"\": ",
                       LastErrorText().CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
        if (InstallOptions2 & 0x40000000) GrantDirectoryRights(s.SharedDir);
    }
}

// Batches 5 and 6 are tested independently, so an upgrade over an existing installation can run
// both. A batch whose title bit is off gets a null title.
void RunEarlyBatches() {
    String pre = Settings.batches[0];
    if (!BatchAdditions[0].IsEmpty()) {
        // The added commands must start on a line of their own, or the first of them would merge
        // with the last line of the configured batch.
        pre.EnsureLineEnd();
        pre.Append(BatchAdditions[0]);
    }
    RunBatch(pre, (InstallOptions1 & 0x800000) != 0, (InstallOptions3 & 0x40) ? "Pre-Installation Batch" : nullptr);
    if (UpgradeInstall)
        RunBatch(Settings.batches[5], (InstallOptions2 & 0x10000000) != 0,
                 (InstallOptions3 & 0x100) ? "Upgrade Batch" : nullptr);
    // The reinstall batch needs an existing installation, and then either the same version or a
    // clear 0x1 bit.
    if (ExistingInstallation && (SameVersionReinstall || !(InstallOptions3 & 0x1)))
        RunBatch(Settings.batches[6], (InstallOptions2 & 0x20000000) != 0,
                 (InstallOptions3 & 0x200) ? "Reinstall Batch" : nullptr);
}

// Used only for records that name no target folder of their own. Types without a case, among them
// 0, 5 and 9 to 12, land in InstallDir.
String DefaultFolder(uint32_t type) {
    switch (type) {
    case 1: return Settings.SharedDir;
    case 4: return GetFontsDir();
    case 6:
    case 7:
    case 8: return GetSystemDir();
    default: return InstallDir;
    }
}

// Returns false when the record is to be skipped.
bool OverwriteAllowed(const FileRecord& r, const String& target, const String& target8, bool permanent,
                      bool& existed, String& reasons) {
    // Bits 2 to 4 of the flags choose the overwrite mode. Modes 0x04 and 0x14 skip the record
    // outright, 0x08 needs an existing file, 0x0C needs a missing one, and 0x10 protects a newer
    // one. Whatever passes the mode still has to pass the type's version and date rules below.
    uint32_t mode = r.flags & 0x1C;
    bool exists = FileExists(target.CharsW());
    existed = exists;
    FileTimeStamp existing;
    bool haveExisting = exists && GetFileWriteTime(target, existing, kTimeUtc);
    switch (mode) {
    case 0x04:
    case 0x14: return false;
    case 0x08:
        if (!exists) {
            LogTargetLine(target, L" was not installed because it does not already exist.\r\n");
            return false;
        }
        break;
    case 0x0C:
        if (exists) {
            // The file is left as it is but still belongs to the product, so it is recorded here;
            // InstallRecord returns right after a refusal and would not do it.
            if (!permanent && IsInstallDirType(r.destinationType)) AddUninstallEntry(target8, kUninstallFile);
            LogTargetLine(target, L" was not installed because it already exists.\r\n");
            return false;
        }
        break;
    case 0x10:
        // Only a strictly newer existing file stops the copy in this mode, and only when the
        // record has both a date and a time. Equal stamps go on to the rules below.
        if (haveExisting && r.date.HasDate() && r.date.HasTime() && existing.Compare(r.date) > 0) {
            if (!permanent && IsInstallDirType(r.destinationType)) AddUninstallEntry(target8, kUninstallFile);
            LogTargetLine(target, L" was not installed because the existing file is newer.\r\n");
            return false;
        }
        break;
    default: break;
    }
    uint32_t t = r.destinationType;
    bool versioned = t >= 6 && t <= 9;
    // Only types 1, 4 and 6 to 9 are compared with the existing file; other types simply overwrite
    // it. This exit leaves existed false, so WriteTargetFile will postpone such a file to a reboot
    // only if option bit 0x800 of InstallOptions1 is set.
    if (!exists || !(t == 1 || t == 4 || versioned)) {
        existed = exists && (t == 1 || t == 4 || versioned);
        return true;
    }
    bool upToDate = false;
    if (t == 1 || t == 4) {
        // Equal dates count as up to date, while a record without a full date is treated as newer
        // and gets installed.
        upToDate = !IsFileDateNewer(target8, r.date);
    } else {
        String existingVersion = GetFileVersionString(target8, false);
        // Versions decide only when both sides have one. A record with 2.0 over an existing 2.0 is
        // skipped; 2.1 over 2.0 passes but must then also pass the date test below, so a higher
        // version with an older date is still skipped.
        if (!r.version.IsBlank() && !existingVersion.IsBlank()) {
            if (CompareVersion(r.version.Chars(), existingVersion.Chars()) <= 0) {
                LogStringW(target);
                LogFormatW(L" was not installed because its version (%s) is not newer than %s\r\n",
                           Wide(r.version).CharsW(), Wide(existingVersion).CharsW());
                // Type 9 is the only version-checked type that goes to InstallDir, hence the only
                // one that needs an uninstall entry when it is skipped.
                if (t == 9 && !permanent) AddUninstallEntry(target8, kUninstallFile);
                return false;
            }
            reasons = String::FormatW(L"its version (%s) is newer than %s", Wide(r.version).CharsW(),
                                      Wide(existingVersion).CharsW());
        }
        // A record without a date has nothing to compare: the date rule does not apply.
        if (haveExisting && r.date.HasDate() && r.date.HasTime()) {
            if (r.date.Compare(existing) <= 0) {
                LogStringW(target);
                LogFormatW(L" was not installed because its date (%s) is not newer than %s.\r\n",
                           StampText(r.date).CharsW(), StampText(existing).CharsW());
                if (t == 9 && !permanent) AddUninstallEntry(target8, kUninstallFile);
                return false;
            }
            if (!reasons.IsEmpty()) reasons.AppendW(L" and ");
            reasons.Append(String::FormatW(L"its date (%s) is newer than %s", StampText(r.date).CharsW(),
                                           StampText(existing).CharsW()));
        }
    }
    LogStringW(target);
    if (upToDate) {
        LogTextW(L" is up to date.\r\n");
        if (PortableInstall && t == 1 && !permanent) AddUninstallEntry(target8, kUninstallFile);
        return false;
    }
    // No reason has been collected when the type is 1 or 4, or when neither version nor date could
    // be compared.
    if (reasons.IsEmpty()) LogTextW(L" is out of date and will be replaced.\r\n");
    else LogConcatW(L" needs replacement because ", reasons.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
    return true;
}

// Takes the display name from r.version, falling back to the file name, and the class id from
// r.extra, which must not be empty. The keys point at target by path only, so the file itself need
// not be in place yet.
void RegisterApplet(const FileRecord& r, const String& target) {
    String name = Utf8ToWide(r.version);
    if (name.IsEmpty()) name = FileNamePart(target);
    if (name.IsEmpty()) CorruptInstallerError(78);
    String clsid = Wide(r.extra);
    if (clsid.IsEmpty()) CorruptInstallerError(79);
    String quotedName = String::FormatW(L"\"%s\"", name.CharsW());
    SetStatusText(StatusFileText(String::FormatW(L"Control Panel extension %s", quotedName.CharsW())).CharsW());
    LogConcatW(L"Registering control panel applet ", quotedName.CharsW(), L"...", static_cast<const wchar_t*>(nullptr));
    const REGSAM access = 0x2010F;
    String classKey = String::FormatW(L"\\HKLM\\Software\\Classes\\CLSID\\%s", clsid.CharsW());
    bool ok = false;
    // The loop runs once and serves as a common exit: the first failing step breaks out with ok
    // still false, and keys written up to then stay in the registry.
    do {
        RegistryKey key;
        if (key.OpenRootPathW(classKey.CharsW(), 0, access) == kRegOpenFailed) break;
        // Recorded as soon as the key is open, so that a registration which fails halfway is still
        // covered by an uninstall entry.
        AddUninstallEntryW(classKey, kUninstallKey64);
        // Length() counts bytes and the 2 adds the UTF-16 terminator: a name of four characters is
        // stored as 8 + 2 = 10 bytes.
        if (!key.SetValueW(L"", REG_SZ, name.CharsW(), DWORD(name.Length() + 2), 0)) break;
        RegistryKey icon;
        String iconKey = classKey;
        iconKey.AppendW(L"\\DefaultIcon");
        if (icon.OpenRootPathW(iconKey.CharsW(), 0, access) == kRegOpenFailed) break;
        if (!icon.SetValueW(L"", REG_SZ, target.CharsW(), DWORD(target.Length() + 2), 0)) break;
        RegistryKey command;
        String commandKey = classKey;
        commandKey.AppendW(L"\\Shell\\Open\\Command");
        if (command.OpenRootPathW(commandKey.CharsW(), 0, access) == kRegOpenFailed) break;
        // The path is quoted so that spaces in it do not split the command; the arguments follow
        // outside the quotes.
        String line = String::FormatW(L"\"%s\"", target.CharsW());
        if (!r.arguments.IsEmpty()) {
            line.AppendW(L" ");
            line.Append(Cp1252ToWide(r.arguments));
        }
        if (!command.SetValueW(L"", REG_SZ, line.CharsW(), DWORD(line.Length() + 2), 0)) break;
        // The NameSpace key is what makes the Control Panel list the applet, so it comes last,
        // when the class key it refers to is complete.
        String nameSpace = String::FormatW(
            L"\\HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ControlPanel\\NameSpace\\%s",
            clsid.CharsW());
        RegistryKey space;
        if (space.OpenRootPathW(nameSpace.CharsW(), 0, access) == kRegOpenFailed) break;
        if (!space.SetValueW(L"", REG_SZ, name.CharsW(), DWORD(name.Length() + 2), 0)) break;
        AddUninstallEntryW(nameSpace, kUninstallKey64);
        ok = true;
    } while (false);
    if (ok) LogText("OK\r\n");
    else LogConcatW(L"FAILED!\r\n", LastErrorText().CharsW(), L"\r\n\r\n", static_cast<const wchar_t*>(nullptr));
}

// Takes one archive record from path to finished file. Each early return leaves out everything
// below it, so the position of a step decides whether it also happens for skipped or failed files.
void InstallRecord(int index, int count) {
    // The loop fills the range from 28 to below 90. With four records the integer division gives
    // 28, 43, 59 and 74, and the caller posts 91 afterwards.
    PostProgress(28 + index * 62 / (count ? count : 1));
    const FileRecord& r = ReadFileRecord(index);
    PumpMessages();
    uint32_t type = r.destinationType;
    // Types 2, 3 and those above 12 have no handling here and are reported as a corrupt installer.
    if (!(type <= 1 || (type >= 4 && type <= 12))) CorruptInstallerError(110);
    bool permanent = (r.flags & 0x20) != 0;

    String name = Wide(r.name);
    String name8 = r.name;
    String explicitTarget = r.target;
    // A target without a backslash is only a new file name. It replaces the name from the record,
    // and the folder is then chosen by type as usual.
    if (!explicitTarget.IsEmpty() && !HasBackslash(explicitTarget)) {
        name = explicitTarget;
        name8 = Narrow(name);
        explicitTarget.Clear();
    }
    if (type == 1 && PortableInstall && !Settings.portableSharedDir.IsEmpty() && HasBackslash(explicitTarget) &&
        !IsAbsolute(explicitTarget) && explicitTarget.CharAtW(0) != L'%')
        MakeAbsolutePath(explicitTarget, Settings.portableSharedDir, 0);

    String target;
    bool inProductFolders = false;
    if (!explicitTarget.IsEmpty()) {
        target = explicitTarget;
        ExpandInstallVars(target);
        if (target.EndsWithW(L"\\\\")) target.RemoveLastW(1);
        MakeAbsolutePath(target, type == 1 ? Settings.SharedDir : InstallDir, 0);
        if (target.EndsWithW(L"\\")) target.Append(FileNamePart(name));
        inProductFolders = true;
    } else if (r.flags & 0x40) {
        target = JoinPath(UninstallFolderPath(), name);
    } else {
        target = JoinPath(DefaultFolder(type), name);
        // Only these types and explicit targets get their folders created and recorded below.
        // Font, system and default shared targets use folders that exist already or were made by
        // MakeFolders.
        inProductFolders = type == 0 || type == 5 || (type >= 9 && type <= 12);
        if (type == 4 && !permanent) AddProductFont(r.version, name8);
    }
    // Both forms are needed from here on: the wide path for folders, status and log, the 8-bit one
    // for writing, version checks and uninstall entries.
    String target8 = Narrow(target);

    if ((InstallOptions2 & 0x20000) || r.name.IsEqualCStr("b/0@+")) SetStatusFromText(54);
    else SetStatusText(target.CharsW());

    // These lists are filled before the overwrite check, so a file that is skipped because it is
    // up to date is still listed.
    if (type == 7) AddComFile(target8);
    if (type == 8) AddTypeLibrary(target8);
    if ((type == 1 && !PortableInstall) || type == 6 || (type == 7 && !PortableInstall) || type == 8)
        AddSharedFile(target8, permanent || type == 6 ? ' ' : type == 7 ? '^' : type == 8 ? char(0xA9) : 0);

    bool existed = false;
    String reasons;
    if (!OverwriteAllowed(r, target, target8, permanent, existed, reasons)) return;

    // Shortcuts are added only for records that passed the check, and before the file has been
    // written.
    if (type == 0 && (r.flags & 0x3)) AddRecordShortcut(r, target, false);
    if (type == 5) AddRecordShortcut(r, target, true);

    String folder = DirectoryPart(target);
    if (inProductFolders && !SamePath(folder, InstallDir)) {
        // Every folder this creates is recorded, not only the deepest, so that the uninstaller
        // can remove the parents it made as well.
        List<String> created;
        // Walks upwards until a folder exists or InstallDir is reached. Adding at the head puts
        // parents first: if only C:\A exists, C:\A\B\C yields C:\A\B and then C:\A\B\C. This has
        // to happen before CreateDirectoryTree, after which nothing would be missing any more.
        for (String f = folder; !f.IsEmpty() && !DirectoryExists(f) && !SamePath(f, InstallDir);) {
            created.AddHead(f);
            String parent = DirectoryPart(f);
            // At a root the parent gets no shorter, and without this test the loop would not end.
            if (parent.LengthW() >= f.LengthW()) break;
            f = parent;
        }
        if (!CreateDirectoryTree(folder)) {
            String why = FileExists(folder.CharsW())
                             ? String(L"Cannot create folder because there is a file with the same name.")
                             : LastErrorText();
            AppendInstallErrors(String::FormatW(L"%s %s\r\n%s\r\n\r\nNot installed: %s\r\n\r\n",
                                                GetLangText(25).CharsW(), folder.CharsW(), why.CharsW(),
                                                target.CharsW()));
            return;
        }
        if (!permanent && (IsInstallDirType(type) || type == 1)) {
            Position at;
            for (String* f = created.Begin(at); f; f = created.Next(at)) AddUninstallEntryW(*f, kUninstallFolder);
            // Recorded even if the folder was already there, in which case the list above is
            // empty.
            AddUninstallEntryW(folder, kUninstallFolder);
        }
    }

    bool replaced = false;
    String failures;
    bool written = WriteTargetFile(target8, r.data, r.size, r.date, failures, r.attributes, existed, replaced);
    if (!failures.IsEmpty()) AppendInstallErrors(failures);
    // Recorded once the file is there or will be after the reboot: a file that could not be
    // written leaves no uninstall entry.
    if ((written || replaced) && !permanent && IsInstallDirType(type)) AddUninstallEntry(target8, kUninstallFile);
    // Follow-up work needs the file in place. Type 12 is the exception, because registering an
    // applet only writes its path to the registry.
    if (!written && !(type == 12 && replaced)) return;
    if (written && (InstallOptions1 & 0x100000))
        LogConcatW(FileNamePart(name).CharsW(), L" >>> ", target.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));

    switch (type) {
    case 4:
        SetStatusText(StatusFileText(FileNamePart(name)).CharsW());
        RegisterFont(Utf8ToWide(r.version), FileNamePart(name));
        g_fontAdded = true;
        break;
    case 10: AddInfFile(target8); break;
    case 11: {
        SetStatusText(StatusFileText(target).CharsW());
        // This value remains if MsiInstall throws, so an exception is reported as a failed
        // installation.
        uint32_t result = 0x8000FFFF;
        try {
            // REBOOT=R keeps the package from restarting the machine in the middle of the copy
            // loop.
            result = MsiInstall(target.CharsW(), L"REBOOT=R", int(r.userInterfaceLevel), OwnerWindow());
        } catch (...) {
        }
        String message = String::FormatW(L"Installing MSI package \"%s\"...", target.CharsW());
        if (result == 0) {
            LogStringW(message);
            LogText("OK\r\n");
            if (r.flags & 0x80)
                UninstallMsi().AppendFormat("\"%s\",%u\r\n", target8.Chars(), unsigned(r.userInterfaceLevel));
        } else {
            message.AppendFormatW(L"FAILED code %u: %s\r\n", result, SystemErrorText(result).CharsW());
            LogStringW(message);
            AppendInstallErrors(message);
        }
        break;
    }
    case 12: RegisterApplet(r, target); break;
    default: break;
    }
    // A file waiting for the reboot must stay out of the set. RemovePendingRenames would otherwise
    // find its path and drop the very move that WriteTargetFile has just registered.
    if (!replaced) {
        String key = target8;
        key.MakeLower();
        g_installedPaths.Set(key, true);
    }
}

}  // namespace

// Tells which types are recorded as plain files for the uninstaller. Type 1 counts only in a
// portable installation; otherwise InstallRecord passes it to AddSharedFile.
bool IsInstallDirType(uint32_t type) {
    return type == 0 || type == 5 || (type >= 9 && type <= 12) || (type == 1 && PortableInstall);
}

// Compares the record's date with the file on disk and answers true when there is nothing to
// compare, whether the record lacks a date or time or the file's time cannot be read. Equal stamps
// give false.
bool IsFileDateNewer(const String& path, const FileTimeStamp& date) {
    if (!date.HasDate() || !date.HasTime()) return true;
    FileTimeStamp existing;
    if (!GetFileWriteTimeA(path, existing, kTimeUtc)) return true;
    return existing.Compare(date) < 0;
}

// Does nothing unless option bit 0x40000 is set. The error starts as a failure code, so an
// exception in GrantFolderAccess is logged as a failure and does not end the installation.
void GrantDirectoryRights(const String& folder) {
    if (!(InstallOptions2 & 0x40000)) return;
    LogConcatW(L"Granting rights to directory \"", folder.CharsW(), L"\"...", static_cast<const wchar_t*>(nullptr));
    uint32_t error = 0x8000FFFF;
    try {
        error = GrantFolderAccess(folder.CharsW());
    } catch (...) {
    }
    if (error == 0) LogText("OK\r\n");
    else LogFormatW(L"FAILED code %d: %s\r\n\r\n", int(error), SystemErrorText(error).CharsW());
}

void RunFileCopyPhase() {
    OpenLog();
    RestorePoint();
    MakeFolders();
    if (NeededDiskSpace == 0) NeededDiskSpace = DiskSpaceNeeded(InstallDir.CharAtW(0));
    // Cleared only after MakeFolders has read the bit, so the shared folder is still resolved and
    // created.
    if (PortableInstall && (InstallOptions2 & 0x1000000)) InstallOptions1 &= ~0x4u;
    RunEarlyBatches();
    SetStatusFromText(8);
    PostProgress(2);
    LocateArchive(MappedPayloadSection(), MappedPayloadBytes(), &OwnInstallerFile());
    WaitPumping(Settings.minimumStatusTime);
    SetStatusFromText(62);
    PostProgress(21);
    WaitPumping(Settings.minimumStatusTime);
    SetStatusFromText(54);
    PostProgress(26);
    // Deletions come before the copy, so a wildcard pattern cannot remove a file that the loop is
    // about to install.
    DeleteFilesOrScheduleAtReboot(true);
    PostProgress(27);
    int count = ThePayloadHeader.fileCount;
    g_installedPaths.RemoveAll();
    g_installedPaths.SetCapacity(count > 0 ? count : 1);
    for (int i = 0; i < count; ++i) InstallRecord(i, count);
    FinishArchive();
    PostProgress(91);
    SetStatusFromText(54);
    if (g_fontAdded) BroadcastFontChange();
    // Needs the complete set of written paths. An operation left over from before could otherwise
    // delete or overwrite a fresh file at the next boot.
    RemovePendingRenames(g_installedPaths, true);
    PostProgress(92);
}
