/*
 * Carries out the registration phase after the files are copied and prepares the command that
 * starts the uninstaller. RunRegistrationSteps passes each step through GuardStep in a fixed order
 * and moves the progress from 93 to 99 between them. PrepareUninstallerCommand fills the path and
 * arguments that the accessors hand out, and appends entries to Settings.shortcuts, so it has to
 * come before CreateShortcuts.
 */
#include "installer/Registration.h"

#include "installer/InstallLog.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/Payload.h"
#include "installer/MessageBoxes.h"
#include "installer/Settings.h"
#include "installer/StepGuard.h"
#include "installer/UninstallRecord.h"
#include "installer/WizardFlow.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/Path.h"

namespace {
String g_sharedFiles;
// Both stay empty when InstallOptions1 lacks bit 0x4, so readers must allow for an empty command.
String g_uninstallerPath;
String g_uninstallerArguments;
}  // namespace

String& SharedFilesText() { return g_sharedFiles; }
const String& UninstallerPath() { return g_uninstallerPath; }
const String& UninstallerArguments() { return g_uninstallerArguments; }

void PrepareUninstallerCommand() {
    String iconPath;
    if (InstallOptions1 & 0x4) {
        g_uninstallerPath = JoinPath(UninstallFolderPath(), Settings.uninstallerFileName);
        // A key name of My App gives /u:"My App"; the quotes keep a name with spaces in one
        // argument.
        g_uninstallerArguments = String::FormatW(L"/u:\"%s\"", Settings.uninstallKeyName.CharsW());
        if (!Settings.uninstallerIcon.IsEmpty()) {
            String path = UninstallFolderFile(L"uninstall.ico");
            // A failed write is logged and the installation goes on: iconPath stays empty and the
            // shortcuts carry no icon path. Only an icon that was written gets an uninstall entry.
            FileError e = WriteFileString(path.CharsW(), Settings.uninstallerIcon);
            if (e == kFileOk) {
                iconPath = path;
                AddUninstallEntryW(path, kUninstallFile);
            } else {
                LogFormatW(L"Failed to install uninstaller icon to %s\r\n%s\r\n", path.CharsW(),
                           FileErrorString(e).CharsW());
            }
        }
        // Captures iconPath by reference, so the icon must be settled before the first call.
        auto add = [&](bool desktop, bool startMenu, const String& folder) {
            ShortcutEntry e;
            e.automatic = true;
            e.desktop = desktop;
            e.startMenu = startMenu;
            e.target = g_uninstallerPath;
            e.arguments = g_uninstallerArguments;
            e.name = GetLangText(33);
            e.icon = iconPath;
            e.folder = folder;
            Settings.shortcuts.AddTail(e);
        };
        // The four bits are independent, so between none and four uninstaller shortcuts are added.
        // The last two set neither flag and name their folder instead.
        if (InstallOptions1 & 0x2) add(false, true, String());
        if (InstallOptions2 & 0x2) add(true, false, String());
        if (InstallOptions2 & 0x40) {
            String folder;
            ToCodePage(UninstallFolderPath(), folder, -1);
            add(false, false, folder);
        }
        if (InstallOptions3 & 0x200000) add(false, false, InstallDirNarrow);
    }
    // Stands outside the block above, so the log shortcut is added even when no uninstaller is.
    if (InstallOptions2 & 0x8000000) {
        ShortcutEntry e;
        e.startMenu = 1;
        e.target = InstallLogPath();
        e.name = GetLangText(86);
        Settings.shortcuts.AddTail(e);
    }
}

void RunRegistrationSteps() {
    GuardStep(IncrementSharedFileCounts, L"Crashed while counting shared files.\r\n");
    PostProgress(93);
    GuardStep(RegisterComFiles, L"Crashed while registering COM files.\r\n");
    GuardStep(RegisterTypeLibraries, L"Crashed while registering type libraries.\r\n");
    GuardStep(InstallInfDrivers, L"Crashed while installing drivers.\r\n");
    // Waits before the status text is replaced, so that the previous text is not overwritten at
    // once when the steps were quick.
    WaitPumping(Settings.minimumStatusTime);
    SetStatusFromText(26);
    PostProgress(95);
    GuardStep(PrepareUninstallerCommand, L"Crashed while preparing the uninstaller.\r\n");
    GuardStep(CreateShortcuts, L"Crashed while installing shortcuts.\r\n");
    GuardStep(PinToTaskbar, L"Crash while pinning to taskbar.\r\n");
    GuardStep(WriteRegistryLines, L"Crashed while installing registry entries.\r\n");
    GuardStep(InstallAssociations, L"Crashed while installing associations.\r\n");
    GuardStep(InstallFirewallExceptions, nullptr);
    WaitPumping(Settings.minimumStatusTime);
    SetStatusFromText(32);
    PostProgress(98);
    GuardStep(SaveReadmeAndLicenceCopies, L"Crashed while saving readme files.\r\n");
    GuardStep(ExtendSystemPath, L"Crashed while adding to the system path.\r\n");
    PostProgress(99);
}
