/*
 * Puts the uninstaller and its registry entry in place, then closes the installation in a fixed
 * order that ends the process. The steps share the option bits: 0x4 in InstallOptions1 turns on
 * the uninstaller work, and a copy that must wait for a restart sets 0x4000, which
 * FinishInstallation turns into a reboot or a question. Failures are collected as install errors
 * and handed to the log in one write. Launches come after that write, so their failures are
 * appended to the log file directly. CreateUninstaller has to run before FinishInstallation, which
 * does not return.
 */
#include "installer/Finish.h"

#include "core/CodePage.h"
#include "core/DateTime.h"
#include "core/Number.h"
#include "core/Streng.h"
#include "installer/Background.h"
#include "installer/Batch.h"
#include "installer/FileCopy.h"
#include "installer/Entry.h"
#include "installer/FileWriting.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Notify.h"
#include "installer/Pages.h"
#include "installer/Payload.h"
#include "installer/Registration.h"
#include "installer/RegistrationLists.h"
#include "installer/Settings.h"
#include "installer/StepGuard.h"
#include "installer/UninstallRecord.h"
#include "installer/WizardFlow.h"
#include "platform/DibBitmap.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/LastError.h"
#include "platform/ModuleResource.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/ShellLaunch.h"
#include "platform/Shortcut.h"
#include "platform/Shutdown.h"
#include "platform/SystemRestore.h"

namespace {

// Ends in a backslash because the product's key name is appended to it directly.
const wchar_t kUninstallEntries[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
SystemRestore g_restore;

String Narrow(const String& wide) {
    String out;
    ToCodePage(wide, out, kAnsiCodePage);
    return out;
}

void LogReplacement(const String& path, const String& temp) {
    LogFormatW(L"\"%s\" was successfully registered for replacement.\r\nTemporary file is \"%s\"\r\nReboot will be "
               L"required.\r\n\r\n",
               path.CharsW(), temp.CharsW());
}

// Fallback for an uninstaller that cannot be overwritten now. The program is copied under a
// temporary name and a rename onto the real name is registered for the next start of Windows. Each
// failure adds an install error and leaves no rename registered.
void CopyUninstallerAtReboot(const String& path) {
    String folder = DirectoryPart(path);
    // The temporary file goes into the target's own folder, since a rename delayed until reboot
    // cannot move a file to another volume.
    String temp = MakeTempName(folder, L"tmp", 0);
    if (temp.IsEmpty()) {
        AppendInstallErrors(String::FormatW(
            L"Failed to register '%s' for replacement because no temporary file could be created.\r\n%s\r\n\r\n",
            path.CharsW(), LastErrorText().CharsW()));
        return;
    }
    if (!CopyFileTo(ProgramPath().CharsW(), temp.CharsW(), 0)) {
        // The error text is taken before the partial copy is removed, because RemoveFile can
        // change the last error.
        String reason = LastErrorText();
        RemoveFile(temp.CharsW(), 0);
        AppendInstallErrors(String::FormatW(
            L"Failed to register '%s' for replacement because no temporary file could be created.\r\n%s\r\n\r\n",
            path.CharsW(), reason.CharsW()));
        return;
    }
    String shortTemp = ShortPathName(temp);
    // The rename takes 8-bit names. The short form of the temporary path is preferred because it
    // is more likely to survive the conversion to the ANSI code page; the long form serves when
    // there is no short one.
    if (!RenameFileA(Narrow(shortTemp.IsEmpty() ? temp : shortTemp).Chars(), Narrow(path).Chars(), kRenameAtReboot)) {
        AppendInstallErrors(String::FormatW(L"Failed to register '%s' for replacement with temporary file '%s'\r\n%s\r\n\r\n",
                                            path.CharsW(), temp.CharsW(), LastErrorText().CharsW()));
        RemoveFile(temp.CharsW(), 0);
        return;
    }
    // FinishInstallation tests this bit to decide whether a restart is due.
    InstallOptions1 |= 0x4000;
    LogReplacement(path, temp);
}

// The uninstaller already works without the new icon, so a failure here is only logged and does
// not become an install error.
void ReplaceUninstallerIcon(const String& path8) {
    ResourceUpdater updater;
    if (!updater.BeginA(path8, false)) {
        LogText("Failed to open uninstaller for icon replacement.\r\n");
        return;
    }
    Streng icon;
    String bytes = Settings.uninstallerIcon;
    icon.SetData(bytes);
    if (SetExeIcon(icon, updater)) {
        // The argument of End says whether to discard: false commits the new icons, true drops the
        // whole update, so a half-replaced icon group does not reach the file.
        updater.End(false);
    } else {
        LogText("Failed to replace uninstaller icon.\r\n");
        updater.End(true);
    }
}

// Writes a text value; "drop empty" deletes the value for an empty text instead.
bool PutText(RegistryKey& key, const wchar_t* name, const String& wide, bool dropEmpty) {
    if (dropEmpty && wide.IsEmpty()) {
        key.DeleteValueW(name);
        return true;
    }
    // The registry wants the size in bytes including the terminator. Length() counts bytes here,
    // so "abc" has length 6 and is written as 8 bytes.
    return key.SetValueW(name, REG_SZ, wide.CharsW(), DWORD(wide.Length() + 2), 0);
}

// For settings held as ANSI text; widens them and leaves the empty rule to PutText.
bool PutText8(RegistryKey& key, const wchar_t* name, const String& narrow, bool dropEmpty) {
    String wide;
    CodePageStringToWide(narrow, wide, kAnsiCodePage);
    return PutText(key, name, wide, dropEmpty);
}

// With dropZero a zero deletes the value, so one left by an earlier installation does not linger.
// The deletion's own result is ignored, as the value may not exist.
bool PutDword(RegistryKey& key, const wchar_t* name, uint32_t value, bool dropZero = false) {
    if (dropZero && value == 0) {
        key.DeleteValueW(name);
        return true;
    }
    return key.SetValueW(name, REG_DWORD, &value, 4, 0);
}

String DoubleText(double value) { return String::FormatW(L"%g", value); }

// Writes the values the settings add. A name without a backslash goes into the uninstall key;
// otherwise the part before the last backslash names another key. A value that fails adds an
// install error and the loop goes on with the next.
void WriteExtraValues(RegistryKey& uninstallKey) {
    PtrVector<UninstallValue>& values = Settings.uninstallValues;
    for (int i = 0; i < values.Count(); ++i) {
        UninstallValue& v = *values.At(i);
        // Types 1, 2 and 4 are the registry's own numbers for REG_SZ, REG_EXPAND_SZ and REG_DWORD;
        // another type means damaged settings.
        if (v.type != 1 && v.type != 2 && v.type != 4) CorruptInstallerError(200);
        String data = v.value;
        ExpandInstallVars(data);
        String path;
        CodePageStringToWide(v.name, path, kAnsiCodePage);
        int slash = path.FindLastW(L'\\');
        RegistryKey own;
        RegistryKey* key = &uninstallKey;
        String name = path;
        if (slash >= 0) {
            // For "A\B\Size" the last backslash is at 3, so the key is "A\B" and the value name is
            // "Size".
            name = path.MidW(slash + 1, INT_MAX);
            if (own.OpenRootPathW(path.MidW(0, slash).CharsW(), 0, 0x2000F) == kRegOpenFailed) {
                AppendInstallErrors(String::FormatW(L"Failed to save data in registry key \"%s\": %s\r\n",
                                                    path.CharsW(), LastErrorText().CharsW()));
                continue;
            }
            key = &own;
        }
        bool ok;
        // Numbers arrive as text after variable expansion. "-1" is stored as 0xFFFFFFFF, while "0"
        // deletes the value, just as an empty text does for the string types.
        if (v.type == 4) {
            ok = PutDword(*key, name.CharsW(), uint32_t(Atoi64W(data.CharsW())), true);
        } else if (data.IsEmpty()) {
            key->DeleteValueW(name.CharsW());
            ok = true;
        } else {
            ok = key->SetValueW(name.CharsW(), v.type == 2 ? REG_EXPAND_SZ : REG_SZ, data.CharsW(),
                                DWORD(data.Length() + 2), 0);
        }
        if (!ok)
            AppendInstallErrors(String::FormatW(L"Failed to save data in registry key \"%s\": %s\r\n", path.CharsW(),
                                                LastErrorText().CharsW()));
    }
}

// Upgrade and downgrade are tested before ExistingInstallation, so they win when that flag is set
// as well; what remains is a reinstall or a new installation.
String EndAddress() {
    if (UpgradeInstall) return Settings.addresses[kEndUpgradeAddress];
    if (DowngradeInstall) return Settings.addresses[kEndDowngradeAddress];
    if (ExistingInstallation) return Settings.addresses[kEndReinstallAddress];
    return Settings.addresses[kEndNewAddress];
}

// Joins two batch texts. The line end between them keeps the last command of the first from
// running into the first command of the second. Two empty texts stay empty, without a stray line
// end.
String WithLineEnd(const String& text, const String& addition) {
    String out = text;
    if (!addition.IsEmpty() || !out.IsEmpty()) out.EnsureLineEnd();
    out.Append(addition);
    return out;
}

}  // namespace

// Builds an icon group resource beside the single images. The caller owns the update and must end
// it, discarding it when this returns false.
bool SetExeIcon(Stream& iconFile, ResourceUpdater& updater) {
    IconDirectory icons;
    if (!ReadIconFile(iconFile, icons)) return false;
    String group;
    // Group header: reserved 0, type 1 for icons, and an image count that starts at 0 and grows
    // with each stored image.
    uint16_t header[3] = {0, 1, 0};
    group.AppendBytes(header, 6);
    bool ok = true;
    for (int i = 0; i < icons.images.Count(); ++i) {
        const String& image = *icons.images.At(i);
        // Resource type 3 is a single icon. Images get the ids 1, 2, 3 and so on, which the group
        // entries below refer to.
        if (!updater.UpdateData(uint16_t(i + 1), MAKEINTRESOURCEA(3), 1033, image)) {
            ok = false;
            break;
        }
        // A group entry is 14 bytes: 12 bytes of fields as in the .ico file, then the 2-byte
        // resource id in place of the file's 4-byte offset. Three images give a group of 6 + 3 *
        // 14 = 48 bytes.
        uint8_t entry[14];
        CopyIconEntryFields(*icons.entries.At(i), entry);
        uint16_t id = uint16_t(i + 1);
        memcpy(entry + 12, &id, 2);
        group.AppendBytes(entry, 14);
        uint16_t count = uint16_t(group.UInt16At(4) + 1);
        group.SetUInt16At(4, count);
    }
    // Resource type 14 is the icon group. It is written even after a failed image, but the result
    // is then false.
    bool groupOk = updater.UpdateData(1, MAKEINTRESOURCEA(14), 1033, group);
    return ok && groupOk;
}

// Installs either the separate uninstaller image (bit 0x20 of InstallOptions3) or a copy of the
// running program. Does nothing unless bit 0x4 of InstallOptions1 is set.
void CreateUninstaller() {
    if (!(InstallOptions1 & 0x4)) return;
    const String& path = UninstallerPath();
    String path8 = Narrow(path);
    if (InstallOptions3 & 0x20) {
        String failures;
        bool replaced = false;
        const String& image = UninstallerImage();
        bool written = WriteTargetFile(path8, image.Chars(), image.Length(), Settings.uninstallerStamp, failures,
                                       0xFFFFFFFF, FileExists(path.CharsW()), replaced);
        // Failure texts are passed on whether or not the file was written in the end.
        if (!failures.IsEmpty()) AppendInstallErrors(failures);
        if (!written) return;
        LogConcatW(L"Uninstaller >>> ", path.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
        if (!Settings.uninstallerIcon.IsEmpty()) {
            auto replace = [&path8] { ReplaceUninstallerIcon(path8); };
            RunGuardedCall(replace);
        }
        return;
    }
    // Copying a file does not create missing folders, so the parent has to exist first.
    CreateParentFolder(path.CharsW());
    if (CopyFileTo(ProgramPath().CharsW(), path.CharsW(), 0)) {
        LogConcatW(L"Uninstaller >>> ", path.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
        return;
    }
    CopyUninstallerAtReboot(path);
}

// UninstallString is the one value whose success decides the result; it is written first and read
// back at the end. With bit 0x4 clear there is nothing to save, which counts as success.
bool WriteUninstallKey() {
    if (!(InstallOptions1 & 0x4)) return true;
    InstallerSettings& s = Settings;
    String keyPath(kUninstallEntries);
    keyPath.Append(s.uninstallKeyName);
    RegistryKey key;
    String errorText;
    String written;
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath.CharsW(), 0, 0x2000F) == kRegOpenFailed) {
        // The text is kept at the moment of failure because the calls that follow can overwrite
        // the last error.
        errorText = LastErrorText();
    } else {
        String command = String::FormatW(L"\"%s\" %s", UninstallerPath().CharsW(), UninstallerArguments().CharsW());
        written = command;
        if (!PutText(key, L"UninstallString", command, false)) errorText = LastErrorText();
        PutText(key, L"QuietUninstallString",
                String::FormatW(L"\"%s\" /a %s", UninstallerPath().CharsW(), UninstallerArguments().CharsW()), false);
        PutText(key, L"DisplayName", ProductName, false);
        PutText(key, L"InstallSource", ProgramPath(), false);
        PutText(key, L"Publisher", s.CompanyName, true);
        PutDword(key, L"Bitness", s.bitness == 1 ? 1 : 0);
        PutText8(key, L"DisplayVersion", s.DisplayVersion, true);
        PutText8(key, L"NoDowngradeBelow", s.NoDowngradeBelow, true);
        // DisplayIcon is set only after the icon file was written, so it does not point to a file
        // that could not be created.
        if (!s.productIcon.IsEmpty()) {
            String icon = UninstallFolderFile(L"product.ico");
            if (WriteFileString(icon.CharsW(), s.productIcon) == kFileOk) {
                PutText(key, L"DisplayIcon", icon, false);
                AddUninstallEntryW(icon, kUninstallFile);
            }
        }
        // "5.12.3" has its first dot at 1: the major number is read from "5.12.3" as 5, the minor
        // from "12.3" as 12. Without a dot neither value is written.
        int dot = s.DisplayVersion.Find('.');
        if (dot >= 0) {
            PutDword(key, L"VersionMajor", uint32_t(Atoi64(s.DisplayVersion.Chars())));
            PutDword(key, L"VersionMinor", uint32_t(Atoi64(s.DisplayVersion.Chars() + dot + 1)));
        }
        PutText(key, L"ProductRegistry", s.ProductRegistry, true);
        PutText(key, L"ProductStartMenu", s.ProductStartMenu, true);
        PutText(key, L"SharedPath", s.SharedDir, true);
        PutText8(key, L"ProductFonts", ProductFonts(), true);
        // Both option words are packed into one number, InstallOptions2 in the upper half.
        // InstallOptions2 = 1 with InstallOptions1 = 4 gives "4294967300". The text is signed, so
        // it turns negative when the top bit of InstallOptions2 is set.
        int64_t flags = int64_t((uint64_t(InstallOptions2) << 32) | InstallOptions1);
        PutText(key, L"ProductFlags", String::FormatW(L"%I64d", flags), false);
        PutText(key, L"ProductFlags2", String::FormatW(L"%u", InstallOptions3), false);
        PutText8(key, L"UninstallBatch1", s.batches[3], true);
        PutText8(key, L"UninstallBatch2", s.batches[4], true);
        PutText8(key, L"SharedFiles", SharedFilesText(), true);
        PutText(key, L"UninstallSubdir", s.UninstallSubdir, true);
        PutText(key, L"AddToPathSubfolder", s.AddToPathSubfolder, true);
        PutDword(key, L"ShortcutMode", s.allUsers, true);
        PutText8(key, L"NotifyURL", s.addresses[kNotifyUrl], true);
        PutText8(key, L"SupportOffer", s.SupportOffer, true);
        PutText(key, L"DesktopFolder", s.DesktopFolder, true);
        // Windows reads EstimatedSize in KiB: 1536000 bytes become 1500. Less than 1 KiB, or more
        // than a DWORD holds, removes the value.
        int64_t kib = NeededDiskSpace / 1024;
        if (kib >= 1 && kib <= 0xFFFFFFFFLL) PutDword(key, L"EstimatedSize", uint32_t(kib));
        else key.DeleteValueW(L"EstimatedSize");
        PutText(key, L"DisplayTitle", DisplayTitle(), false);
        PutDword(key, L"TitleColor", uint32_t(s.TitleColor));
        PutText(key, L"TitleSize", DoubleText(s.TitleSize), false);
        PutDword(key, L"TopColor", uint32_t(s.TopColor));
        if (s.MonoColor) key.DeleteValueW(L"BottomColor");
        else PutDword(key, L"BottomColor", uint32_t(s.BottomColor));
        PutDword(key, L"MonoColor", s.MonoColor ? 1 : 0);
        PutDword(key, L"TitleShadow", s.TitleShadow);
        PutDword(key, L"TitlePosition", s.TitlePosition);
        PutText(key, L"TitleFont", s.TitleFont, false);
        PutText(key, L"TaskbarText", s.TaskbarText, false);
        PutText(key, L"CopyrightText", s.CopyrightText, false);
        PutText(key, L"CopyrightFont", s.CopyrightFont, false);
        PutText(key, L"CopyrightSize", DoubleText(s.CopyrightSize), false);
        // The lowest byte comes first in the text: 0x00FF8000 becomes "0080FF". The other colours
        // are stored as plain numbers.
        uint32_t c = uint32_t(s.CopyrightColor);
        PutText(key, L"CopyrightColor", String::FormatW(L"%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), false);
        PutDword(key, L"CopyrightPos", s.CopyrightPos);
        uint64_t session = uint64_t(SessionNumber);
        key.SetValueW(L"Session", REG_QWORD, &session, 8, 0);
        // The picture values are kept only while a background picture is in use; otherwise those
        // of an earlier installation are deleted.
        if ((InstallOptions1 & 0x8000) && !s.backgroundPicture.IsEmpty()) {
            PutDword(key, L"BitmapSize", uint32_t(s.BitmapSize));
            if (s.BitmapTPI == -1) key.DeleteValueW(L"BitmapTPI");
            else PutDword(key, L"BitmapTPI", uint32_t(s.BitmapTPI));
            PutDword(key, L"StretchMode", uint32_t(s.StretchMode));
        } else {
            key.DeleteValueW(L"BitmapSize");
            key.DeleteValueW(L"BitmapTPI");
            key.DeleteValueW(L"StretchMode");
        }
        // Placed after the values above, so an extra value of the same name replaces them, while
        // InstallLocation and InstallDate are written later and win. An extra value that changes
        // UninstallString makes the check below fail.
        WriteExtraValues(key);
        PutText(key, L"InstallLocation", InstallDir, false);
        DateTime today;
        today.NowLocal();
        PutText(key, L"InstallDate", today.FormatW("yymmdd"), false);
    }
    // If the key could not be opened, written is still empty and the result is false without a
    // read.
    bool saved = !written.IsEmpty() &&
                 key.IsOpen() && key.GetStringW(L"UninstallString", String(), kRegWide).Equals(written);
    // Independent of the uninstall key, so it is attempted even when that failed.
    if (!s.installDirRegistryValue.IsEmpty()) RegSetValueByPath(s.installDirRegistryValue.Chars(), InstallDir, kRegWide);
    if (!saved) {
        errorText.TrimRightW();
        // The read-back can fail although no write reported an error; then there is no system text
        // to show.
        if (!errorText.IsEmpty()) AppendInstallErrors(String::FormatW(L"System error: %s\r\n\r\n", errorText.CharsW()));
        AppendInstallErrors(String(L"Unable to save the uninstall information to the registry.  Uninstall will not "
                                   L"work properly.\r\n\r\n"));
    }
    return saved;
}

// Leaves an empty file that is registered for deletion at the next reboot, so its presence shows
// that the restart is still to come.
void WriteRebootMarker() {
    if (!(InstallOptions2 & 0x200000)) return;
    String path = JoinPath(InstallDir, String(L"reboot.dat"));
    if (WriteFileString(path.CharsW(), String()) == kFileOk) RemoveFile(path.CharsW(), kRemoveAtReboot);
}

namespace {

// After the log was written, launch failures go straight into the file, in its own UTF-8.
void AppendLaunchFailure(const wchar_t* what, const String& command) {
    String line = String::FormatW(L"%s%s\r\n%s\r\n", what, command.CharsW(), LastErrorText().CharsW());
    String utf8;
    WideStringToCodePage(line, utf8, kUtf8CodePage);
    AppendTextA(Narrow(InstallLogPath()).Chars(), utf8, 0, 0, nullptr);
}

// The offers of the settings are 8-bit texts ("|" + UTF-8, else ANSI) naming install variables.
String ExpandedOffer(const String& setting) {
    String text;
    ToWide(setting, text, kAnsiCodePage);
    ExpandInstallVars(text);
    return text;
}

// A document or file the summary offered: resolved against the install folder and opened with
// its default verb.
void OpenChosenPath(const String& setting) {
    String path = ExpandedOffer(setting);
    // Comes after the expansion, because a variable can itself supply a full path.
    MakeAbsolutePath(path, InstallDir, 0);
    ShellOpenW(path.CharsW(), nullptr, SW_SHOWNORMAL);
}

// Un-elevated through the desktop's shell unless the settings forbid it; as a process of
// this installer when that is refused.
void LaunchChosenApplication(const String& setting) {
    String command = ExpandedOffer(setting);
    if (!(InstallOptions3 & 0x100000)) {
        // The shell call wants program and arguments apart; the fallback below takes the command
        // line whole.
        String program, arguments;
        SplitCommandLine(command, program, arguments);
        // S_FALSE is a shell that took the call without starting anything.
        if (ShellExecuteAsDesktopUser(program.CharsW(), arguments.CharsW(), InstallDir.CharsW(), nullptr,
                                      SW_SHOWNORMAL) == S_OK)
            return;
    }
    if (RunProcess(command.CharsW(), kRunInOwnFolder, InstallDir.CharsW(), nullptr) == kRunNotStarted)
        AppendLaunchFailure(L"Failed to launch app: ", command);
}

}  // namespace

// Runs the closing steps in an order that matters: uninstall data, first batch, log, reboot
// decision, exit batch, then either the restart or the launches. Both ways out go through
// ExitInstaller.
[[noreturn]] void FinishInstallation() {
    InstallerSettings& s = Settings;
    // Gives the previous status its minimum time on screen before the text is replaced; the second
    // wait does the same before the window closes.
    WaitPumping(s.minimumStatusTime);
    SetStatusFromText(36);
    PostProgress(100);
    if ((InstallOptions1 & 0x4) && !WriteUninstallData()) {
        String path = UninstallDataPath();
        AppendInstallErrors(String::FormatW(L"%s %s\r\n%s\r\n\r\n", GetLangText(31).CharsW(), path.CharsW(),
                                            LastErrorText().CharsW()));
    }
    RunBatch(WithLineEnd(s.batches[1], BatchAdditions[1]), (InstallOptions1 & 0x1000000) != 0,
             (InstallOptions3 & 0x80) ? "Post-Installation Batch" : nullptr);
    String end = EndAddress();
    if (!end.IsEmpty()) QueueNotification(end.Chars(), 0);
    RefreshDesktop(s.allUsers == 1);
    if ((InstallOptions3 & 0x2) && !InstallRestorePoint().End()) LogText("Failed to commit restore point.\r\n");
    WaitPumping(s.minimumStatusTime);
    CloseProgressDialog();
    String launch = RunAfterSuccess.IsEmpty() ? String() : RunAfterSuccess;
    if (!launch.IsEmpty()) LogFormatW(L"Launch on exit: %s\r\n", launch.CharsW());
    // Install errors added after this point miss this write, which is why the launches below
    // append to the file themselves.
    WriteInstallLog(InstallErrorsCopy(), ExistingInstallation, true);
    bool reboot = false;
    if (InstallOptions1 & 0x4000) {
        // An automatic run restarts without asking unless bit 0x200 of InstallOptions2 is set;
        // then, as in a normal run, the user decides.
        if (AutomaticMode && !(InstallOptions2 & 0x200)) reboot = true;
        else reboot = AskYesNo(GetLangText(37).CharsW(), GetLangText(20).CharsW());
    }
    // Runs before a restart too, so the exit batch is not lost when the user agrees to reboot.
    RunBatch(WithLineEnd(s.batches[2], BatchAdditions[2]), (InstallOptions1 & 0x2000000) != 0, nullptr);
    DeleteDirectory(s.SharedDir, 0);
    DeleteDirectory(UninstallFolderPath(), 0);
    DeleteDirectory(InstallDir, 0);
    // Follows the deletions, which still use the installation's view of the file system, and
    // precedes the launches.
    if (s.bitness == 1) RevertWow64Redirection(nullptr);
    if (reboot) {
        ShutdownWindows(2, 0, 0x80040002);
        // With a restart pending the launch command and the summary's offers are skipped.
        ExitInstaller(1);
    }
    SetCurrentFolder(InstallDir);
    // The command runs only when no install errors were recorded. The offers chosen on the summary
    // page, below, do not depend on that.
    if (!launch.IsEmpty() && !HaveInstallErrors() &&
        RunProcess(launch.CharsW(), kRunInOwnFolder, nullptr, nullptr) == kRunNotStarted)
        AppendLaunchFailure(L"Failed to launch command: ", launch);
    const FinishChoices& chosen = SummaryChoices;
    if (chosen.openDocument) OpenChosenPath(s.addresses[kOfferDocument]);
    if (chosen.launchApplication) LaunchChosenApplication(s.addresses[kOfferApplication]);
    if (chosen.openFile) OpenChosenPath(s.addresses[kOfferFile]);
    ExitInstaller(1);
}
