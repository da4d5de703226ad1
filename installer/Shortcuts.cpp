// The settings' shortcuts (desktop, desktop folder, Start menu, Startup folder, any folder), the
// root shortcut of a portable installation, and the taskbar pin.
#include "core/CodePage.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Registration.h"
#include "installer/Settings.h"
#include "installer/StepGuard.h"
#include "installer/UninstallRecord.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/LastError.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/ShellLaunch.h"
#include "platform/Shortcut.h"
#include "platform/SpecialFolders.h"

namespace {

void ReportShortcutFailure(const String& path) {
    // Puts the path into the failure text shown for the installation; the caller carries on with
    // its other links.
    String entry;
    AddFailure(entry, path.CharsW());
    AppendInstallErrors(entry);
}

void ShowLinkStatus(const String& path) {
    if (!(InstallOptions2 & 0x20000)) SetStatusText(path.CharsW());
}

// The format must take exactly two wide strings, the name first and the path second.
void LogLink(const wchar_t* format, const String& name, const String& path) {
    if (InstallOptions1 & 0x100000) LogFormatW(format, name.CharsW(), path.CharsW());
}

void WriteDesktopIni(const String& folder, const String& icon) {
    String ini = JoinPath(folder, String(L"Desktop.ini"));
    ::WritePrivateProfileStringW(L".ShellClassInfo", L"IconFile", icon.CharsW(), ini.CharsW());
    ::WritePrivateProfileStringW(L".ShellClassInfo", L"IconIndex", L"0", ini.CharsW());
    // Only the icon is recorded here; PrepareDesktopFolder has already recorded Desktop.ini and
    // the folder.
    AddUninstallEntryW(icon, kUninstallFile);
    // Explorer reads a folder's Desktop.ini only when the folder itself carries the system or
    // read-only attribute.
    SetAttributeBits(folder.CharsW(), true, FILE_ATTRIBUTE_SYSTEM);
    SetAttributeBits(ini.CharsW(), true, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// Once per run, before the first link in the settings' desktop folder.
void PrepareDesktopFolder() {
    const String& folder = Settings.DesktopShortcuts;
    // A failure is reported but doesn't end the preparation: the uninstall entries are still made
    // and the links are still tried.
    if (!CreateDirectoryTree(folder)) {
        String reason = LastErrorText();
        AppendInstallErrors(String::FormatW(L"Failed to create folder %s: %s\r\n\r\n", folder.CharsW(), reason.CharsW()));
    }
    AddUninstallEntryW(JoinPath(folder, String(L"Desktop.ini")), kUninstallFile);
    AddUninstallEntryW(folder, kUninstallFolder);
    if (Settings.desktopFolderIcon.IsEmpty()) return;
    // The settings hold the icon's bytes, not a path. They are written to the uninstall folder
    // first, and Desktop.ini is written only when that worked, so it never names an icon that
    // could not be stored.
    String icon = UninstallFolderFile(L"Desktop Icon.ico");
    if (WriteFileString(icon.CharsW(), Settings.desktopFolderIcon) == kFileOk) WriteDesktopIni(folder, icon);
    else AppendInstallErrors(String::FormatW(L"Failed to create Desktop shortcut folder icon \"%s\"\r\n", icon.CharsW()));
}

// One shortcut entry with its texts settled.
struct Link {
    // A reference, not a copy: the entry in the settings must outlive the Link.
    const ShortcutEntry& entry;
    String target, arguments, workingFolder, icon, name;
    int flags = 0;
    bool nameHasFolder = false;

    explicit Link(const ShortcutEntry& e) : entry(e) {}

    // Fills the text members from the entry and must run before InFolder or Finish, which use
    // them. The order inside matters: arguments may replace the target, the working folder needs
    // its variables expanded before it is looked up, and the default name is made from the
    // finished target.
    void Settle() {
        target = entry.target;
        arguments = entry.arguments;
        ExpandInstallVars(arguments);
        // Arguments that begin with ~" carry their own target, which replaces the entry's. For
        // example, ~"C:\Tools\run.exe" /x gives the target C:\Tools\run.exe and the arguments /x.
        // The test comes after the expansion, so a variable may supply this form too.
        if (arguments.StartsWithW(L"~\"")) {
            arguments.RemoveFirstW(1);
            target = arguments.TakeQuotedW(0);
            target.TrimW();
            target.StripEnclosingW(L'"');
            arguments.TrimLeftW();
        }
        icon = entry.icon;
        // A relative icon path counts from the uninstall folder, not from the installation folder
        // as a relative target does.
        if (!icon.IsEmpty()) MakeAbsolutePath(icon, UninstallFolderPath(), 0);
        workingFolder = entry.workingFolder;
        ExpandInstallVars(workingFolder);
        workingFolder.TrimW();
        workingFolder.StripEnclosingW(L'"');
        // A missing working folder is only logged; the link is still made and starts in the
        // installation folder instead.
        if (!workingFolder.IsEmpty() && !DirectoryExists(workingFolder)) {
            LogConcatW(L"Shortcut folder \"", workingFolder.CharsW(), L"\" doesn't exist.\r\n",
                       static_cast<const wchar_t*>(nullptr));
            workingFolder.Clear();
        }
        if (workingFolder.IsEmpty()) workingFolder = InstallDir;
        if (entry.expandTarget) ExpandInstallVars(target);
        // A target without a colon is taken as relative to the installation folder, so bin\app.exe
        // becomes InstallDir\bin\app.exe. A drive path or a web address contains a colon and stays
        // as it is.
        if (target.FindW(L':') < 0) MakeAbsolutePath(target, InstallDir, 0);
        name = entry.name;
        name.TrimW();
        // Language text 38 is a format that receives the target's file name, so the target has to
        // be final by now.
        if (name.IsEmpty()) name = String::FormatW(GetLangText(38).CharsW(), FileNamePart(target).CharsW());
        // A name such as Tools\Editor puts the link into a subfolder. The callers pass this on as
        // withFolder, so that the subfolder is recorded for removal along with the link.
        nameHasFolder = name.FindW(L'\\') >= 0;
        flags = Settings.allUsers == 1 ? kShortcutCommon : 0;
        if (entry.windowState == 1) flags |= kShortcutMinimised;
        else if (entry.windowState == 2) flags |= kShortcutMaximised;
    }

    // A link written (path as written), or its failure reported.
    void Finish(bool ok, const String& path, const wchar_t* logFormat, bool withFolder) {
        if (!ok) {
            // Automatic entries fail silently: no error text, no log line and no uninstall entry.
            if (!entry.automatic) ReportShortcutFailure(path);
            return;
        }
        LogLink(logFormat, name, path);
        // Such a link is logged like the others but stays out of the uninstall list, and so does
        // its folder.
        if (entry.notRecorded) return;
        AddUninstallEntryW(path, kUninstallFile);
        if (withFolder) AddUninstallEntryW(DirectoryPart(path), kUninstallFolder);
    }

    // A link in a folder of the caller's choice; the status line shows it before it is written.
    void InFolder(const String& folder, const wchar_t* logFormat, bool withFolder) {
        String path = JoinPath(folder, name);
        ShowLinkStatus(String::FromStringAndUtf16(path, L".lnk"));
        bool ok = CreateShortcut(path, target, arguments, workingFolder, icon, flags);
        // The path is completed with the link extension here, so that the log and the uninstall
        // entry name the file as it stands on disk.
        Finish(ok, EnsureLinkExtension(path), logFormat, withFolder);
    }
};

// One entry may ask for several places at once; each is handled on its own, so a failed link in
// one doesn't stop the next. desktopFolderReady belongs to the caller and is shared by all entries
// of the run.
void CreateLinks(const ShortcutEntry& entry, bool& desktopFolderReady) {
    Link link(entry);
    link.Settle();
    if (entry.desktop) {
        // Without a folder name of the settings the desktop folder is the desktop itself.
        if (Settings.DesktopFolder.IsEmpty()) {
            String path;
            bool ok = CreateDesktopShortcut(link.name, link.target, link.arguments, link.workingFolder, &path, link.icon,
                                            link.flags & kShortcutCommon);
            // When no path came back, the expected one is worked out here, so that the status line
            // and a failure report still have something to name.
            if (path.IsEmpty())
                path = EnsureLinkExtension(JoinPath(Settings.allUsers == 1 ? GetCommonDesktopDir() : GetDesktopDir(), link.name));
            ShowLinkStatus(path);
            link.Finish(ok, path, L"Desktop Shortcut(%s) >>> %s\r\n", link.nameHasFolder);
        } else {
            if (!desktopFolderReady) PrepareDesktopFolder();
            // Set even when the folder could not be created, so its failure is reported once and
            // not again for each entry.
            desktopFolderReady = true;
            link.InFolder(Settings.DesktopShortcuts, L"Desktop Folder Shortcut(%s) >>> %s\r\n", link.nameHasFolder);
        }
    }
    if (entry.startMenu) {
        String path, second;
        bool ok = CreateProgramsShortcut(JoinPath(Settings.ProductStartMenu, link.name), link.target, link.arguments,
                                         link.workingFolder, &path, &second, link.icon, link.flags);
        ShowLinkStatus(path);
        link.Finish(ok, path, L"Start Menu Shortcut(%s) >>> %s\r\n", link.nameHasFolder);
        // A second path means that another link was written; it is logged and recorded in the same
        // way, or it would be left behind on removal.
        if (ok && !second.IsEmpty()) link.Finish(true, second, L"Start Menu Shortcut(%s) >>> %s\r\n", link.nameHasFolder);
    }
    if (entry.startup)
        link.InFolder(Settings.allUsers == 1 ? GetCommonStartupDir() : GetStartupDir(), L"Startup Shortcut(%s) >>> %s\r\n",
                      false);
    // A folder named by the entry itself is recorded together with the link, whereas the Startup
    // folder above never is.
    if (!entry.folder.IsEmpty()) {
        String folder;
        ToWide(entry.folder, folder, kAnsiCodePage);
        ExpandInstallVars(folder);
        link.InFolder(folder, L"Shortcut(%s) >>> %s\r\n", true);
    }
}

// The link goes to the root of the drive that holds the installation: with InstallDir D:\Apps\Tool
// and the name Tool it is D:\Tool.lnk. The command line is split into program and arguments only
// after its variables are expanded.
void CreateRootShortcut() {
    String command = Settings.rootShortcutCommand;
    ExpandInstallVars(command);
    String name = Settings.rootShortcutName;
    ExpandTextPlaceholders(name);
    ExpandInstallVars(name);
    String path = String::FormatW(L"%c:\\%s.lnk", wchar_t(DriveLetter(InstallDir.CharsW(), 'C')), name.CharsW());
    ShowLinkStatus(path);
    String target, arguments;
    SplitCommandLine(command, target, arguments);
    arguments.TrimLeftW();
    if (CreateShortcut(path, target, arguments, InstallDir, String(), 0)) {
        LogLink(L"Root Shortcut(%s) >>> %s\r\n", name, path);
        AddUninstallEntryW(path, kUninstallFile);
    } else {
        ReportShortcutFailure(path);
    }
}

// Windows 7 to 9: later versions refuse programs that pin themselves.
bool TaskbarPinsAllowed() {
    const OSVERSIONINFOEXW& v = TheOsVersionInfo().version;
    // Versions 6.1, 6.2 and 6.3 pass; 6.0 fails the lower bound and 10.0 the upper one.
    return (v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 1)) && v.dwMajorVersion <= 9;
}

// Pinning goes through the shell: a temporary link to the program is written, the shell's
// "taskbarpin" verb is run on it, and the link is deleted again.
void PinTarget() {
    String target = Settings.taskbarPinTarget;
    ExpandInstallVars(target);
    String program, arguments;
    // Only a quoted target can have arguments; without a leading quote the whole text is the
    // program, spaces included.
    if (target.StartsWithCharW(L'"')) {
        arguments = target;
        program = arguments.TakeQuotedW(0);
        arguments.TrimLeftW();
    } else {
        program = target;
    }
    String name = Settings.taskbarPinName;
    ExpandTextPlaceholders(name);
    ExpandInstallVars(name);
    // The name becomes the file name of the temporary link and of the recorded pin, so it must not
    // stay empty.
    if (name.IsEmpty()) name = ProductName;
    SetStatusText(L"Pin to taskbar");
    String link = EnsureLinkExtension(JoinPath(GetTempFolder(), name));
    if (!CreateShortcut(link, program, arguments, String(), String(), 0)) {
        ReportShortcutFailure(link);
        return;
    }
    bool pinned = RunShellW(link.CharsW(), nullptr, nullptr, L"taskbarpin", SW_SHOWNORMAL);
    // Fetched before the log is written, because logging may change the thread's last error.
    String reason = LastErrorText();
    LogFormatW(L"Pin to taskbar(%s): %s\r\n", program.CharsW(), pinned ? L"OK" : L"FAIL");
    if (!pinned) LogConcatW(reason.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
    RemoveFile(link.CharsW(), 0);
    // The shell keeps its own link for a pinned program in this folder, so the uninstall entry
    // names that one and not the temporary link.
    String pins = JoinPath(GetAppDataDir(), String(L"Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar"));
    AddUninstallEntryW(JoinPath(pins, String::FromStringAndUtf16(name, L".lnk")), kUninstallFile);
}

}  // namespace

void CreateShortcuts() {
    bool skipList = (InstallOptions3 & 0x800) && PortableInstall;
    if (!skipList) {
        bool desktopFolderReady = false;
        Position at;
        for (const ShortcutEntry* e = Settings.shortcuts.Begin(at); e; e = Settings.shortcuts.Next(at)) {
            // Each entry runs under its own guard: a crash in one is logged, without a line in the
            // failure text, and the loop goes on to the next.
            auto work = [&] { CreateLinks(*e, desktopFolderReady); };
            GuardItem(work, nullptr);
        }
    }
    if (!Settings.rootShortcutCommand.IsEmpty() && PortableInstall) {
        auto work = [] { CreateRootShortcut(); };
        GuardItem(work, L"Crash while installing root shortcut.\r\n");
    }
}

void PinToTaskbar() {
    if (Settings.taskbarPinTarget.IsEmpty() || PortableInstall || !TaskbarPinsAllowed()) return;
    PinTarget();
}
