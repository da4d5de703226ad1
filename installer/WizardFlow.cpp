/*
 * Takes the installer from its start to the point where copying can begin. RunPreInstallation runs
 * the steps in order: language, system checks, the search for an earlier installation, the pages,
 * the closing of running programs, the destination and the start menu folder. A step that refuses
 * or is cancelled ends the process, so later steps can rely on the earlier ones. The steps share
 * their results through process-wide variables, above all InstallDir with its 8-bit copy, and
 * Settings. CloseRunningPrograms also serves the uninstaller, with other mask values.
 */
#include "installer/WizardFlow.h"

#include "core/CodePage.h"
#include "core/Csv.h"
#include "core/Fatal.h"
#include "core/Number.h"
#include "core/UrlCodec.h"
#include "installer/Background.h"
#include "installer/DestinationChecks.h"
#include "installer/Entry.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Notify.h"
#include "installer/Pages.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "installer/UninstallRecord.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/Gui.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "platform/Window.h"
#include "platform/Thread.h"
#include "platform/Win.h"

#include <mmsystem.h>

// True when an earlier installation was looked for and its folder still exists on the disk.
bool ExistingInstallation = false;
// SettleDestination sets at most one of these, and none when the versions are not compared or one
// of them is blank.
bool SameVersionReinstall = false, UpgradeInstall = false, DowngradeInstall = false;
// These hold what the earlier installation's Uninstall key said and stay empty when no such key
// was read.
String OldInstallLocation;
String OldSharedFiles;
String OldStartMenuFolder;
int64_t NeededDiskSpace = 0;

namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Global, so that the mutex is held until the process ends and not just during the check.
NamedMutex g_singleInstance;

[[noreturn]] void Exit() { ExitInstaller(1); }

// For a user who backs out: the abort address is notified but no message appears. A plain Exit,
// used when a check fails, sends no such notification.
[[noreturn]] void AbortQuietly() {
    QueueNotification(Settings.addresses[kAbortAddress].Chars(), 0);
    Exit();
}

// Characters that the ANSI code page lacks are replaced by "?", so the result may not lead back to
// the same text.
String Narrow(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kAnsiCodePage, "?");
    return out;
}

String Wide(const String& narrow) {
    String out;
    CodePageStringToWide(narrow, out, kAnsiCodePage);
    return out;
}

bool StartsWithNoCase(const String& text, const wchar_t* prefix) {
    return text.StartsWithNoCaseW(prefix);
}

void RemoveTrailingBackslash(String& path) {
    int n = path.LengthW();
    if (n > 0 && path.CharAtW(n - 1) == L'\\') path.RemoveLastW(1);
}

// Keeps the wide path and its 8-bit copy in step; assigning InstallDir alone would leave
// InstallDirNarrow with the old folder.
void SetInstallDir(const String& wide) {
    InstallDir = wide;
    RemoveTrailingBackslash(InstallDir);
    ToCodePage(InstallDir, InstallDirNarrow, kAnsiCodePage);
}

String UninstallKeyPath(const String& name) {
    String path(kUninstallKey);
    path.Append(name);
    return path;
}

// A bitness of 1 demands 64-bit Windows and 2 demands 32-bit; other values accept both. With 2 on
// a 64-bit system the comparison false != true refuses, and the message names 32.
void CheckBitness() {
    int required = Settings.bitness;
    if (required == 1 || required == 2) {
        bool is64 = Is64BitWindows();
        if ((required == 1) != is64) {
            if (!AutomaticMode) ErrorBoxFormat(GetLangText(81).CharsW(), required == 1 ? 64 : 32);
            Exit();
        }
    }
    if (required == 1 && Settings.unsupported64Bit) RaiseFatal("Wow64DisableWow64FsRedirection() failed");
}

void CheckWindowsVersion() {
    // One bit in common between the running system and the mask is enough to pass.
    if (GetOsFlags() & uint32_t(Settings.allowedWindowsMask)) return;
    String description = GetOsDescriptionW(OsVersionInfo::kNoServicePack | OsVersionInfo::kNoEdition);
    ErrorBoxFormat(GetLangText(61).CharsW(), description.CharsW());
    Exit();
}

// For a product that needs another one installed. It also replaces the "<master>" placeholder with
// that product's folder, so it has to run before SettleDestination.
void CheckMasterProduct() {
    if (!(InstallOptions1 & 0x10000)) return;
    InstallerSettings& s = Settings;
    if (s.masterKeyName.IsBlankW()) s.masterKeyName = ProductName;
    if (s.masterDisplayName.IsBlankW()) s.masterDisplayName = ProductName;
    String location, version;
    bool found = FindPreviousInstall(s.masterKeyName, &location, &version);
    bool fromMaster = s.defaultInstallDir.IsEqualNoCaseWStr(L"<master>");
    // An installed product without a recorded folder counts as missing when the destination is to
    // be taken from it.
    if (!found || (fromMaster && location.IsEmpty())) {
        ErrorBoxFormat(GetLangText(12).CharsW(), s.masterDisplayName.CharsW());
        Exit();
    }
    if (!s.masterMinimumVersion.IsEmpty() &&
        CompareVersion(version.Chars(), s.masterMinimumVersion.Chars()) < 0) {
        ErrorBoxFormat(GetLangText(112).CharsW(), Wide(s.masterMinimumVersion).CharsW(),
                       s.masterDisplayName.CharsW());
        Exit();
    }
    if (fromMaster) s.defaultInstallDir = location;
}

void CheckSingleInstance() {
    if (!(InstallOptions1 & 0x100)) return;
    // If the mutex cannot be created, the installation goes on without this check.
    if (!g_singleInstance.Create("Brelandor QBX", false)) return;
    if (!g_singleInstance.Acquire(0)) {
        ErrorBox(GetLangText(91).CharsW());
        Exit();
    }
}

void ReadEarlierInstallation() {
    if (!(InstallOptions1 & 0x4)) return;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, UninstallKeyPath(Settings.uninstallKeyName).CharsW(), kRegOpenOnly,
                 KEY_READ) != kRegOpenFailed) {
        OldInstallLocation = key.GetStringW(L"InstallLocation", String(), kRegWide);
        String oldVersion = key.GetString("DisplayVersion", String());
        OldVersion = Wide(oldVersion);
        OldSharedFiles = key.GetString("SharedFiles", String());
        OldStartMenuFolder = key.GetStringW(L"ProductStartMenu", String(), kRegWide);
    }
    // Products that do not record the location in their Uninstall key may have it in a registry
    // value of their own.
    if (OldInstallLocation.IsEmpty() && !Settings.ProductRegistry.IsEmpty())
        OldInstallLocation = RegGetValueByPath(Narrow(Settings.ProductRegistry).Chars(), String(), kRegWide);
    // Puts the value on the uninstall list, so that the uninstaller deletes it.
    if (InstallOptions3 & 0x2000) AddUninstallEntryW(Settings.ProductRegistry, kUninstallValue);
    // A recorded folder that no longer exists makes this a new installation, although the old
    // values stay filled in.
    ExistingInstallation = !OldInstallLocation.IsEmpty() && DirectoryExists(OldInstallLocation);
}

void PlayGreetingSound() {
    // The flags 0x17 include SND_MEMORY and SND_ASYNC: the string holds the sound's bytes rather
    // than a file name, and it must stay unchanged while the sound plays.
    if (AutomaticMode || Settings.greetingSound.IsEmpty()) return;
    ::PlaySoundW(reinterpret_cast<LPCWSTR>(Settings.greetingSound.Chars()), nullptr, 0x17);
}

// Shows the language's own text first, if there is one, and then the configured texts. Cancelling
// one page ends the installation.
void RunPages(const PtrVector<String>& texts, int firstText, bool licence) {
    if (AutomaticMode) return;
    PtrVector<String> pages;
    String first = GetLangText(firstText);
    if (!first.IsEmpty()) pages.AddTail(first);
    pages.AddAll(texts);
    for (int i = 0; i < pages.Count(); ++i) {
        String& page = *pages.At(i);
        if (page.IsEmpty()) continue;
        // RTF text is shown as it is; placeholders are expanded in plain text alone.
        if (!IsRtf(page.Chars())) ExpandTextPlaceholders(page);
        if ((licence ? RunLicenseDlg(page) : RunReadmeDlg(page)) == 1003) AbortWithMessage();
    }
}

void HandleRunningPrograms() {
    if (Settings.autoClose.Count() == 0) return;
    CloseRunningPrograms(1);
    Position at;
    // Entries without bit 2 have done their work: a mask of 1 is dropped, a mask of 3 stays. The
    // uninstaller asks for bit 2 in its first pass.
    for (AutoCloseEntry* e = Settings.autoClose.Begin(at); e; e = Settings.autoClose.Next(at))
        if (!(e->modeMask & 2)) Settings.autoClose.RemoveAt(at);
    // The close messages are posted without waiting for an answer, so the programs get a moment to
    // end.
    PumpMessagesFor(333);
    if (BackgroundWindow) ::SetForegroundWindow(BackgroundWindow);
}

// Offers to run the old uninstaller and then ends this process in each case, since the
// installation cannot go on beside it.
[[noreturn]] void MustUninstallFirst(RegistryKey& oldKey) {
    // Even an automatic installation needs an answer from the user here.
    AutomaticMode = false;
    String command = oldKey.GetStringW(L"QuietUninstallString", String(), kRegWide);
    if (command.IsEmpty()) command = oldKey.GetStringW(L"UninstallString", String(), kRegWide);
    if (command.IsEmpty()) {
        ErrorBox(GetLangText(9).CharsW());
        Exit();
    }
    if (RunMustUninstall() == 1001) {
        // The uninstaller starts this installer again when it is done: its own command line
        // travels with every quotation mark turned into a back quote.
        String self(::GetCommandLineW());
        // Inner quotation marks would end the quoted /r: argument too early. The command line
        // "C:\a.exe" /s travels as /r:"`C:\a.exe` /s".
        self.ReplaceCharW(L'"', L'`');
        command.AppendW(L" /r:\"");
        command.Append(self);
        command.AppendW(L"\"");
        // Taking the first token changes the text, so a copy is used; the program's folder becomes
        // the working directory.
        String line = command;
        String program = TakeCommandToken(line);
        program.TrimUnquoteW();
        String folder = DirectoryPart(program);
        RunProcess(command.CharsW(), 0x80, folder.IsEmpty() ? nullptr : folder.CharsW(), nullptr);
    }
    Exit();
}

// The registry-supplied, the reinstall and the new-installation cases.
void SettleDestination(bool hadCommandLineDir) {
    InstallerSettings& s = Settings;
    String& dflt = s.defaultInstallDir;
    // The default may name a registry value that holds the folder. Both prefixes have 5
    // characters, so the same cut serves both: "HKCU\Software\Tool\Path" reads
    // "Software\Tool\Path" below HKEY_CURRENT_USER.
    if (StartsWithNoCase(dflt, L"HKLM\\") || StartsWithNoCase(dflt, L"HKCU\\")) {
        HKEY root = StartsWithNoCase(dflt, L"HKLM\\") ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        String folder = RegistryKey::ReadStringW(root, dflt.MidW(5, INT_MAX).CharsW(), String(), kRegWide);
        if (folder.IsEmpty()) {
            ErrorBoxFormat(L"Failed to obtain installation path from \"%s\"", dflt.CharsW());
            Exit();
        }
        ExpandInstallVars(folder);
        // This folder belongs to something already installed, so it is not created when missing;
        // the installation ends instead.
        if (!DirectoryExists(folder)) {
            ErrorBoxFormat(L"Installation path \"%s\" obtained from \"%s\" does not exist.", folder.CharsW(),
                           dflt.CharsW());
            Exit();
        }
        SetInstallDir(folder);
        return;
    }
    if ((InstallOptions1 & 0x4) && ExistingInstallation) {
        RegistryKey oldKey;
        oldKey.Open(HKEY_LOCAL_MACHINE, UninstallKeyPath(s.uninstallKeyName).CharsW(), kRegOpenOnly,
                    KEY_READ | KEY_WRITE);
        // An empty mustUninstallVersion demands removal of whatever version is there; otherwise
        // just versions below it are affected. The call does not return.
        if ((InstallOptions1 & 0x1) &&
            (s.mustUninstallVersion.IsEmpty() ||
             CompareVersion(Narrow(OldVersion).Chars(), s.mustUninstallVersion.Chars()) < 0))
            MustUninstallFirst(oldKey);
        // The installed product can set a lowest version that may replace it. With "2.0" there,
        // version 1.9 is refused and 2.0 is accepted.
        String floor = oldKey.GetString("NoDowngradeBelow", String());
        floor.Trim();
        if (!floor.IsEmpty() && CompareVersion(s.DisplayVersion.Chars(), floor.Chars()) < 0) {
            if (!AutomaticMode) ErrorBoxFormat(GetLangText(106).CharsW(), Wide(floor).CharsW());
            Exit();
        }
        // The number of the question's text: 3 when versions are not compared, otherwise 4 for the
        // same, 5 for a newer and 6 for an older version. Going from 1.2 to 1.3 gives 5. The flags
        // are set in automatic mode too, where no question follows.
        int kind = 3;
        if ((InstallOptions2 & 0x10) && !OldVersion.IsBlankW() && !s.Version.IsBlankW()) {
            int c = CompareVersion(Narrow(OldVersion).Chars(), s.DisplayVersion.Chars());
            if (c == 0) kind = 4, SameVersionReinstall = true;
            else if (c > 0) kind = 6, DowngradeInstall = true;
            else kind = 5, UpgradeInstall = true;
        }
        if (!AutomaticMode && !(InstallOptions1 & 0x10000000)) {
            String question = GetLangText(kind);
            question.AppendW(L"\r\n");
            question.Append(OldInstallLocation);
            question.AppendW(L"\r\n\r\n");
            question.Append(GetLangText(7));
            if (!AskYesNo(question.CharsW(), GetLangText(2).CharsW())) AbortWithMessage();
            // A further warning for old versions below warningVersion, or for each known old
            // version when that setting is blank.
            if ((InstallOptions2 & 0x1000) && !OldVersion.IsBlankW() &&
                (s.warningVersion.IsBlank() ||
                 CompareVersion(Narrow(OldVersion).Chars(), s.warningVersion.Chars()) < 0) &&
                !AskOkCancel(GetLangText(72).CharsW(), GetLangText(20).CharsW()))
                AbortQuietly();
        }
        // A reinstallation goes to the old folder, even if the command line named another one.
        SetInstallDir(OldInstallLocation);
        return;
    }
    // A folder from the command line takes precedence over the default.
    SetInstallDir(hadCommandLineDir ? InstallDir : dflt);
    if (AutomaticMode || !(InstallOptions1 & 0x80)) {
        CreateDirectoryTree(InstallDir);
        return;
    }
    for (;;) {
        if (RunChooseDirDlg() == 1003) AbortWithMessage();
        String entered = InstallDir;
        entered.TrimUnquoteW();
        // The quotation marks must be off before this, or a backslash in front of the closing one
        // would be missed: "D:\Tool\" in quotes ends up as D:\Tool.
        RemoveTrailingBackslash(entered);
        if (entered.IsEmpty()) continue;
        SetInstallDir(entered);
        String refusal = RefuseDestination(InstallDir);
        if (refusal.IsEmpty()) break;
    }
}

}  // namespace

// Both output pointers may be null. On failure, location is empty while version keeps its former
// content.
bool FindPreviousInstall(const String& keyName, String* location, String* version) {
    if (location) location->Clear();
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, UninstallKeyPath(keyName).CharsW(), kRegOpenOnly, KEY_READ) ==
        kRegOpenFailed)
        return false;
    // A key without a command to uninstall the product does not count as an installation.
    if (!key.ValueExistsA("UninstallString") && !key.ValueExistsA("QuietUninstallString")) return false;
    if (location) *location = key.GetStringW(L"InstallLocation", String(), kRegWide);
    if (version) *version = key.GetString("DisplayVersion", String());
    return true;
}

namespace {
struct CloseContext {
    int mode;
};

// Called for each top-level window. The first entry that matches both the mask and the window
// decides what happens; returning TRUE in each case keeps the enumeration going.
BOOL CALLBACK CloseWindowCallback(HWND window, LPARAM param) {
    int mode = reinterpret_cast<CloseContext*>(param)->mode;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    // The installer's own windows are skipped, since a broad title pattern could match them.
    if (pid == ::GetCurrentProcessId()) return TRUE;
    Position at;
    for (const AutoCloseEntry* entry = Settings.autoClose.Begin(at); entry; entry = Settings.autoClose.Next(at)) {
        const AutoCloseEntry& e = *entry;
        if (!(e.modeMask & mode)) continue;
        WindowMatch match;
        match.classPattern = e.classPattern;
        match.titlePattern = e.titlePattern;
        if (!match.Matches(window)) continue;
        switch (e.action) {
        case 0:
        case 1:
            // Action 0 asks the window to close, which lets the program prompt for unsaved work;
            // action 1 ends its message loop without that.
            BringWindowToFront(window, 0);
            ::PostMessageW(window, e.action == 0 ? WM_CLOSE : WM_QUIT, 0, 0);
            break;
        case 2:
            // Repeats the request until the window is gone or the user cancels, which ends the
            // run. Silent mode skips it and leaves the program open.
            while (!SilentMode && ::IsWindow(window)) {
                String name = Wide(e.displayName);
                String text = GetLangText(UninstallMode ? 107 : 99);
                ExpandTextPlaceholders(text);
                String message = String::FormatW(text.CharsW(), name.CharsW());
                String caption = GetLangText(UninstallMode ? 55 : 65);
                if (ShowMessageBox(message.CharsW(), caption.CharsW(), MB_ICONEXCLAMATION | MB_RETRYCANCEL) ==
                    IDCANCEL)
                    AbortWithMessage();
            }
            break;
        case 3: {
            HANDLE process = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
            // Without the rights to open the process there is no handle, and the program keeps
            // running.
            if (process) {
                KillProcess(process, 1);
                ::CloseHandle(process);
            }
            break;
        }
        }
        break;
    }
    return TRUE;
}
}  // namespace

void CloseRunningPrograms(int modeMask) {
    if (Settings.autoClose.Count() == 0) return;
    // EnumWindows returns after the last callback, so the context can live on the stack.
    CloseContext context{modeMask};
    ::EnumWindows(CloseWindowCallback, reinterpret_cast<LPARAM>(&context));
}

int64_t DiskSpaceNeeded(wchar_t driveLetter) {
    char root[4] = {char(driveLetter), ':', '\\', 0};
    int64_t cluster = ClusterSize(root);
    // Used when the drive does not report a cluster size; it also keeps the division below from
    // dividing by zero.
    if (cluster <= 0) cluster = 4096;
    int64_t total = UninstallerImageSize();
    for (int i = 0; i < ThePayloadHeader.fileCount; ++i) {
        int64_t size = PayloadFileSize(i);
        // Files occupy whole clusters. With 4096-byte clusters a file of 5000 bytes counts as 9095
        // / 4096 = 2 clusters, or 8192 bytes; an empty file counts as 0.
        total += (size + cluster - 1) / cluster * cluster;
    }
    return total + Settings.extraDiskSpace;
}

// An empty result means that the folder is accepted; the caller repeats its dialog on anything
// else.
String RefuseDestination(const String& folder) {
    DestinationRefusal refusal = CheckDestination(folder, SystemDestinationProbe());
    if (refusal.check == 0) return String();
    // If the check has already put a question to the user, a second box would repeat it.
    if (!refusal.asked) ErrorBox(refusal.message.CharsW());
    // The loop shows the dialog again on any answer that is not empty, also when the
    // language has no text for this refusal.
    return refusal.message.IsEmpty() ? String::FormatW(L"%d", refusal.check) : refusal.message;
}

void RunPreInstallation() {
    // Has to be noted first, because InstallDir is overwritten once the destination is settled.
    bool hadCommandLineDir = !InstallDir.IsEmpty();
    // The language comes before the other steps, since their messages are taken from it.
    if (LanguageNames.Count() > 1 && !AutomaticMode && RunLanguageDlg() == 1003) AbortQuietly();
    String title114 = GetLangText(114);
    if (!title114.IsEmpty()) Settings.installerTitle = title114;
    if (!(InstallOptions2 & 0x400)) SetDefaultBackgroundTitle(GetLangText(0));
    CheckBitness();
    CheckWindowsVersion();
    CheckMasterProduct();
    CheckSingleInstance();
    ReadEarlierInstallation();
    PlayGreetingSound();
    if (!AutomaticMode && !(InstallOptions2 & 0x800) && !ShowGreeting()) AbortQuietly();
    if (!AskPassword()) AbortWithMessage();
    RunPages(Settings.licences, 63, true);
    RunPages(Settings.readmes, 64, false);
    HandleRunningPrograms();
    SettleDestination(hadCommandLineDir);
    RemoveTrailingBackslash(InstallDirNarrow);
    // Brings both copies of the path into agreement, whichever way the destination was found,
    // before the drive is examined.
    SetInstallDir(InstallDir);
    PortableInstall = IsRemovableDrive(InstallDirNarrow.Chars());
    // An earlier installation's start menu folder is reused without asking, so its shortcuts are
    // not doubled under another name.
    if (ExistingInstallation && !OldStartMenuFolder.IsEmpty()) {
        Settings.ProductStartMenu = OldStartMenuFolder;
    } else {
        ExpandTextPlaceholders(Settings.ProductStartMenu);
        if (!AutomaticMode && (InstallOptions2 & 0x4) && !(PortableInstall && (InstallOptions3 & 0x800)) &&
            RunStartMenuDlg() == 1003)
            AbortWithMessage();
    }
    CreateProgressDialog();
    // Queued last, so an installation that was refused or cancelled on the way is not announced.
    QueueNotification(Settings.addresses[kInstallAddress].Chars(), 0);
}
