/*
 * Undoes an installation from two records: the product's key below Uninstall in the registry and
 * the data file in the uninstall folder. RunUninstall opens the key as g_entry, loads it into the
 * process-wide settings, parses the data file and, once the user has agreed, runs the removal
 * steps in a fixed order. Failures are collected through AppendInstallErrors instead of stopping
 * the run. The key and the data file are deleted at the end if no error was collected, so a failed
 * run can be repeated. WriteSelfDeleteBatch deals separately with the program's own file, which is
 * locked while it runs.
 */
#include "installer/Uninstaller.h"

#include "core/CodePage.h"
#include "core/Csv.h"
#include "core/Fatal.h"
#include "core/HashMap.h"
#include "core/Number.h"
#include "core/PtrVector.h"
#include "installer/Associations.h"
#include "installer/Background.h"
#include "installer/Batch.h"
#include "installer/Drivers.h"
#include "installer/Entry.h"
#include "installer/FileWriting.h"
#include "installer/FirewallLines.h"
#include "installer/FontRemoval.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Pages.h"
#include "installer/Payload.h"
#include "installer/RegistryLines.h"
#include "installer/Settings.h"
#include "installer/SettingsServices.h"
#include "installer/StepGuard.h"
#include "installer/SystemPath.h"
#include "installer/UninstallRecord.h"
#include "installer/WizardFlow.h"
#include "net/Url.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/ShellLaunch.h"
#include "platform/Shortcut.h"
#include "platform/Gui.h"
#include "platform/OsVersion.h"
#include "platform/Shutdown.h"
#include "platform/TypeLibrary.h"
#include "platform/SpecialFolders.h"

namespace {

const wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
String g_notifyAddress;
String g_supportOffer;
RegistryKey g_entry;  // the product's Uninstall key, open for the whole run
// Access rights for the product's own registry keys. ReadEntryValues makes this 0x2010F for a
// bitness of 1: the added 0x100 is KEY_WOW64_64KEY, which directs the deletions to the 64-bit
// registry view.
REGSAM g_productAccess = 0x2000F;

String Wide(const String& narrow) {
    String out;
    ToWide(narrow, out, kAnsiCodePage);
    return out;
}

String Text(int n) { return GetLangText(n); }

void Box(const String& text) { ShowMessageBox(text.CharsW(), L"Error", MB_ICONHAND | MB_OK); }

// Every uninstall entry value the start needs; the rest is read at its step.
void ReadEntryValues(const String& keyName) {
    RegistryKey& k = g_entry;
    ProductName = k.GetStringW(L"DisplayName", keyName, kRegWide);
    InstallDir = k.GetStringW(L"InstallLocation", String(), kRegWide);
    // The value is a decimal string holding 64 bits: the low half becomes InstallOptions1, the
    // high half InstallOptions2. For example 4294967300 (0x100000004) gives 4 and 1.
    int64_t flags = Atoi64(k.GetString("ProductFlags", String()).Chars());
    InstallOptions1 = uint32_t(uint64_t(flags));
    InstallOptions2 = uint32_t(uint64_t(flags) >> 32);
    InstallOptions3 = uint32_t(k.GetUInt64("ProductFlags2", 0));
    InstallerSettings& s = Settings;
    s.bitness = uint8_t(k.GetInt("Bitness", 0));
    s.backgroundTitle = k.GetStringW(L"DisplayTitle", String(), kRegWide);
    s.TitleSize = k.GetDouble("TitleSize", 1.0);
    s.TitleColor = k.GetInt("TitleColor", int(::GetSysColor(COLOR_WINDOWTEXT)));
    s.TitleShadow = uint8_t(k.GetInt("TitleShadow", 1));
    s.TopColor = k.GetInt("TopColor", int(::GetSysColor(COLOR_WINDOW)));
    s.BottomColor = k.GetInt("BottomColor", 0);
    s.MonoColor = k.GetInt("MonoColor", 1) != 0;
    s.TitlePosition = uint8_t(k.GetInt("TitlePosition", 0));
    s.TitleFont = k.GetStringW(L"TitleFont", String(), kRegWide);
    s.TaskbarText = k.GetStringW(L"TaskbarText", String(L"Setup"), kRegWide);
    s.CopyrightText = k.GetStringW(L"CopyrightText", String(), kRegWide);
    s.CopyrightFont = k.GetStringW(L"CopyrightFont", String(), kRegWide);
    s.CopyrightSize = k.GetDouble("CopyrightSize", 0.0);
    // The text is hexadecimal in the order red, green, blue, with or without "#", while a Windows
    // COLORREF has red in the lowest byte. "#FF8000" is read as 0xFF8000 and stored as 0x0080FF.
    String color = k.GetString("CopyrightColor", String());
    if (color.CharAt(0) == '#') color.RemoveFirst(1);
    uint32_t rgb = uint32_t(ParseHexStr(color.Chars()));
    s.CopyrightColor = int32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    s.CopyrightPos = uint8_t(k.GetInt("CopyrightPos", 0));
    s.DisplayVersion = k.GetString("DisplayVersion", String());
    CodePageStringToWide(s.DisplayVersion, s.Version, kAnsiCodePage);
    s.UninstallSubdir = k.GetStringW(L"UninstallSubdir", String(), kRegWide);
    s.AddToPathSubfolder = k.GetStringW(L"AddToPathSubfolder", String(), kRegWide);
    s.allUsers = uint8_t(k.GetInt("ShortcutMode", 0));
    g_notifyAddress = k.GetString("NotifyURL", String());
    int64_t session = int64_t(k.GetUInt64("Session", 0));
    // A missing or zero session number is replaced by a random one, so SessionNumber does not
    // depend on the entry having a value.
    SessionNumber = session ? session : RandomInt63();
    s.DesktopFolder = k.GetStringW(L"DesktopFolder", String(), kRegWide);
    if (!s.DesktopFolder.IsEmpty())
        s.DesktopShortcuts = JoinPath(s.allUsers == 1 ? GetCommonDesktopDir() : GetDesktopDir(), s.DesktopFolder);
    // The picture's layout is read under the same option bit that later lets
    // ShowUninstallerWindows load the picture file.
    if (InstallOptions1 & 0x8000) {
        s.BitmapTPI = k.GetInt("BitmapTPI", -1);
        s.StretchMode = k.GetInt("StretchMode", 0);
        s.BitmapSize = k.GetInt("BitmapSize", 0);
    }
    // The entry can switch automatic mode on but not off: a mode that was set before this call
    // stays set.
    AutomaticMode = AutomaticMode || (InstallOptions1 & 0x200);
    g_productAccess = s.bitness == 1 ? 0x2010F : 0x2000F;
}

// A key path below "Software\" that names the whole of "Software" (nothing but separators or
// blanks) is refused: the recursive deletion would take every product's keys with it.
bool IsProductPath(const String& path) {
    // One character other than a separator or blank is enough: "Vendor\Tool" passes at its first
    // letter. An empty path runs no round of the loop and is refused as well.
    for (int i = 0; i < path.LengthW(); ++i) {
        wchar_t c = path.CharAtW(i);
        if (c != L'\\' && c != L' ' && c != L'\t') return true;
    }
    return false;
}

// Takes this product's reference off each listed shared file and deletes the files that no other
// product counts any more. The list is one string with ";" between paths; markers at the end of a
// path say how to treat the file. If the SharedDLLs key cannot be opened, the list stays in the
// entry for another run.
void RemoveSharedFiles() {
    String shared = g_entry.GetString("SharedFiles", String());
    if (shared.IsEmpty()) return;
    RegistryKey counts;
    if (counts.Open(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", kRegOpenOnly,
                    0x2000F) == kRegOpenFailed) {
        AppendInstallErrors(String(L"REGISTRY ERROR:  Unable to adjust shared file reference counts.\r\n\r\n"));
        return;
    }
    PtrVector<String> entries;
    SplitFields(shared, entries, ";", 0, 0);
    for (int i = 0; i < entries.Count(); ++i) {
        String entry = *entries.At(i);
        // An empty field ends the list, so whatever follows two semicolons in a row is not
        // processed.
        if (entry.IsEmpty()) break;
        bool com = false, keep = false, typeLibrary = false;
        int n = entry.Length();
        // Markers are peeled off from the end in a fixed order: "^", then a blank, then byte 0xA9.
        // A path ending in " ^" therefore sets both com and keep, while "^ " would set keep and
        // leave the "^" in the name. The stripped path is also the value name under SharedDLLs.
        if (n && entry.CharAt(n - 1) == '^') com = true, entry.SetLength(--n);
        if (n && entry.CharAt(n - 1) == ' ') keep = true, entry.SetLength(--n);
        if (n && uint8_t(entry.CharAt(n - 1)) == 0xA9) typeLibrary = true, entry.SetLength(--n);
        String name = Wide(entry);
        // Without a counter there is no telling who else uses the file, so it is left alone.
        if (!counts.ValueExistsW(name.CharsW())) continue;
        int count = counts.GetIntW(name.CharsW(), 0);
        if (count > 0) {
            // A count of 3 is written back as 2 and the file stays; a count of 1 has its value
            // deleted and the file goes on to removal.
            if (count - 1 > 0) {
                counts.SetDwordW(name.CharsW(), uint32_t(count - 1), 0);
                continue;
            }
            counts.DeleteValueW(name.CharsW());
        }
        // A file marked to be kept has had its count adjusted by now, but is neither unregistered
        // nor deleted.
        if (keep) continue;
        auto unregister = [&] {
            if (com) {
                String command = String::FormatW(L"regsvr32.exe /s /u \"%s\"", name.CharsW());
                uint32_t code = RunProcess(command.CharsW(), 0x11, GetSystemDir().CharsW(), nullptr);
                // When regsvr32 reports failure, the library is loaded into this process and its
                // DllUnregisterServer is called directly. A library that cannot be loaded or lacks
                // that function is passed over without an error.
                if (code != 0) {
                    HMODULE dll = ::LoadLibraryW(name.CharsW());
                    if (dll) {
                        auto entryPoint = reinterpret_cast<HRESULT(WINAPI*)()>(
                            reinterpret_cast<void*>(::GetProcAddress(dll, "DllUnregisterServer")));
                        if (entryPoint) entryPoint();
                        ::FreeLibrary(dll);
                    }
                }
            } else if (typeLibrary) {
                UnregisterTypeLibrary(entry.Chars());
            }
            PumpMessages();
        };
        // Unregistering has to come before the deletion below, because it needs the file itself.
        // It runs code from the product's library, hence the guarded call.
        if (com || typeLibrary) RunGuardedCall(unregister);
        if (FileExists(name.CharsW())) {
            bool remove = true;
            if (!AutomaticMode && (InstallOptions1 & 0x20000))
                remove = AskYesNo(String::FormatW(Text(59).CharsW(), name.CharsW()).CharsW(), Text(35).CharsW());
            if (remove) RemoveFile(name.CharsW(), 0);
        }
    }
    counts.Close();
    // The counts have been lowered at this point. Dropping the list prevents a repeated run from
    // lowering them a second time and taking away another product's reference.
    g_entry.DeleteValueW(L"SharedFiles");
}

// Each line is a package path and a user interface level, separated by a comma. Failures are
// reported and kept for the record; they do not stop the other packages.
void RemoveMsiPackages(ParsedUninstallData& parsed) {
    if (parsed.msi.Count() == 0) return;
    SetStatusFromText(108);
    // The section is emptied first and receives just the lines that fail below, so that
    // WriteUninstallData records the packages still to be removed.
    UninstallMsi().Clear();
    Position at;
    for (String* line = parsed.msi.Begin(at); line; line = parsed.msi.Next(at)) {
        PtrVector<String> fields;
        SplitFields(*line, fields, ",", 0, 0);
        if (fields.Count() != 2) continue;
        String path = Wide(*fields.At(0));
        int level = int(Atoi64(fields.At(1)->Chars()));
        // REBOOT=R suppresses restarts by Windows Installer, which would otherwise cut this run
        // short between two packages.
        uint32_t result = MsiUninstall(path.CharsW(), L"REBOOT=R", level);
        if (result != 0) {
            AppendInstallErrors(String::FormatW(L"Failed to uninstall %s, code %u: %s\r\n",
                                                FileNamePart(path).CharsW(), result, SystemErrorText(result).CharsW()));
            UninstallMsi().Append(*line);
            UninstallMsi().AppendBytes("\r\n", 2);
        }
    }
    WaitPumping(700);
}

// A PtrVector sorts its element pointers: the compare function receives pointers to them.
int CompareLongerFirst(const void* a, const void* b) {
    // A path is longer than the path of its parent, so sorting by falling length puts each
    // subfolder before the folder that contains it.
    return (*static_cast<String* const*>(b))->Length() - (*static_cast<String* const*>(a))->Length();
}

// Registry entries are deleted on the spot, but folders are just collected, since the files inside
// them have to go first. On return, deleted holds the paths of the removed files in lower case,
// for RemovePendingRenames.
void RemoveListedItems(ParsedUninstallData& parsed, PtrVector<String>& folders, HashMap<bool, String>& deleted) {
    PostProgress(10);
    // The old entries live on in parsed. The emptied list takes up the files that fail to go, and
    // these are what gets written back later.
    ResetUninstallList();
    int total = parsed.entries.Count(), walked = 0;
    Position at;
    for (String* e = parsed.entries.Begin(at); e; e = parsed.entries.Next(at)) {
        ++walked;
        const String& entry = *e;
        if (entry.IsEmpty()) continue;
        char kind = entry.CharAt(0);
        String rest = entry.Mid(1, INT_MAX);
        switch (kind) {
        case '~': folders.AddTail(rest); break;
        case '!': DeleteRegistryValueA(rest.Chars()); break;
        case '^': DeleteRegistryKeyA(rest.Chars(), 0, 0); break;
        case '*': DeleteRegistryKeyA(rest.Chars(), 0, KEY_WOW64_64KEY); break;
        default: {
            String path = Wide(entry);
            if (!(InstallOptions2 & 0x20000)) SetStatusText(path.CharsW());
            // Files move the bar from 11 to 92, where RunUninstall continues. The second of 4
            // entries gives 11 + 162 / 4 = 51. The divisor is kept from being zero.
            PostProgress(11 + 81 * walked / (total ? total : 1));
            // A file that is already gone is not an error, and it is not entered in deleted
            // either.
            if (!FileExists(path.CharsW())) break;
            if (RemoveFile(path.CharsW(), 0)) {
                // Lower case makes the key independent of how the path was written in the list.
                String key = entry;
                key.MakeLower();
                deleted.Set(key, true);
            } else {
                AppendInstallErrors(String::FormatW(L"%s %s\r\n", Text(58).CharsW(), path.CharsW()));
                AddUninstallEntry(entry, kUninstallFile);
            }
            break;
        }
        }
    }
}

// Every folder the installation created is listed, so the listed folders alone are removed,
// deepest first; stepping further up would remove empty folders that were there before (an
// empty temporary folder, a shared parent).
void RemoveFolders(PtrVector<String>& folders) {
    folders.Sort(CompareLongerFirst);
    for (int i = 0; i < folders.Count(); ++i) {
        const String& folder = *folders.At(i);
        if (!(InstallOptions2 & 0x20000)) SetStatusText(Wide(folder).CharsW());
        // The installation folder is left for later: RunUninstall may delete its whole tree, and
        // the batch from WriteSelfDeleteBatch tries to remove it once the program has gone.
        if (SamePath(Wide(folder), InstallDir)) continue;
        DeleteDirectoryA(folder, 0);
    }
}

void RemoveStartMenuFolder(const String& startMenu) {
    if (startMenu.IsEmpty()) return;
    // The entry holds the folder's name below the Programs folder the shortcuts went to.
    String folder = startMenu;
    if (!IsAbsolutePath(folder.CharsW()))
        folder = JoinPath(Settings.allUsers == 1 ? GetCommonProgramsDir() : GetProgramsDir(), startMenu);
    // Climbs from the product's folder to its parents for as long as each removal succeeds, up to
    // 20 levels. With "Vendor\Tool" the folder "Tool" goes first and then "Vendor", unless
    // something keeps it from being removed.
    for (int level = 0; level < 20; ++level) {
        if (!DeleteDirectory(folder, 0)) break;
        String parent = DirectoryPart(folder);
        // A parent that is not shorter than the folder means that the top has been reached;
        // without this test the loop would try the same path again.
        if (parent.IsEmpty() || parent.LengthW() >= folder.LengthW()) break;
        folder = parent;
    }
}

}  // namespace

const String& UninstallNotifyAddress() { return g_notifyAddress; }

// Takes a path relative to "Software" and deletes that key, then the parents it leaves empty. For
// "Vendor\Tool" it deletes Software\Vendor\Tool, then Software\Vendor if nothing is left in it,
// and stops on reaching "Software".
void DeleteSoftwareKeys(RegistryKey& key, const String& path, bool currentUser, REGSAM access) {
    if (!IsProductPath(path)) return;
    String full(L"Software\\");
    full.Append(path);
    HKEY root = currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    for (int i = 0; i < 20; ++i) {
        // The first round deletes the named key with its content. Later rounds ask for empty keys
        // only, because a parent may hold the keys of the vendor's other products.
        int result = key.DeleteKeyPath(root, full.CharsW(), i == 0 ? 0 : kRegDeleteOnlyEmpty, access & kRegViewBits);
        if (result != kRegDeleted) break;
        int slash = full.FindLastW(L'\\');
        if (slash < 0) break;
        // FindLastW gives a position in characters, SetLength takes bytes: two for each UTF-16
        // character.
        full.SetLength(slash * 2);
        if (full.IsEqualNoCaseWStr(L"Software")) break;
    }
}

bool DeleteFontValue(const String& name) {
    RegistryKey key;
    const wchar_t* path = IsWindows9x() ? L"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts"
                                        : L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    if (key.Open(HKEY_LOCAL_MACHINE, path, kRegOpenOnly, 0x3000F) == kRegOpenFailed) return false;
    int result = key.DeleteValueW(name.CharsW());
    // A value that was not there counts as success, as the wanted state is reached. False means
    // that the key could not be opened or the deletion failed.
    return result == kRegDeleted || result == kRegNotFound;
}

// Windows Installer removes a product through its install call when REMOVE=ALL is given.
// "REBOOT=R" becomes "REBOOT=R REMOVE=ALL"; a null command line becomes "REMOVE=ALL" alone.
uint32_t MsiUninstall(const wchar_t* package, const wchar_t* commandLine, int uiLevel) {
    String line(commandLine ? commandLine : L"");
    if (!line.IsEmpty()) line.AppendW(L" ");
    line.AppendW(L"REMOVE=ALL");
    return MsiInstall(package, line.CharsW(), uiLevel, OwnerWindow());
}

namespace {

HICON LoadIconFile(const String& path, int width, int height) {
    return static_cast<HICON>(::LoadImageW(nullptr, path.CharsW(), IMAGE_ICON, width, height, LR_LOADFROMFILE));
}

// The installation's own icon and picture, kept in the uninstall folder, and the background
// window they decorate.
void ShowUninstallerWindows() {
    String icon = UninstallFolderFile(L"uninstall.ico");
    if (FileExists(icon.CharsW())) {
        // If loading fails, the icon that was set before stays in use.
        if (HICON small = LoadIconFile(icon, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)))
            SmallIcon = small;
        if (HICON large = LoadIconFile(icon, ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)))
            LargeIcon = large;
    }
    if (InstallOptions1 & 0x8000)
        LoadBackgroundPictureFile(UninstallFolderFile(L"Installer Background.bmp").CharsW());
    // Created last, when the icons and the picture are in place; silent mode and one option bit
    // leave the window out.
    if (!(InstallOptions1 & 0x20000000) && !SilentMode) CreateBackgroundWindowNow(false);
}

}  // namespace

bool RunUninstall(const String& keyName) {
    String keyPath(kUninstallRoot);
    keyPath.AppendW(L"\\");
    keyPath.Append(keyName);
    // This read-only test comes first so that a missing product and missing rights get different
    // messages. The error code has to be fetched before another call can change it.
    if (!RegistryKey::KeyExists(HKEY_LOCAL_MACHINE, keyPath.CharsW(), kRegKeyReadOnly)) {
        if (::GetLastError() == ERROR_ACCESS_DENIED)
            Box(String(L"Permission denied.  Please run the uninstaller with administrator rights."));
        else
            Box(String::FormatW(L"No product named '%s' is installed.", keyName.CharsW()));
        return false;
    }
    // The key is known to exist here; opening it for writing can still fail, and the run needs
    // that right to delete values as their steps finish.
    if (g_entry.Open(HKEY_LOCAL_MACHINE, keyPath.CharsW(), kRegOpenOnly, 0x2000F) == kRegOpenFailed) {
        Box(String::FormatW(L"Unable to access the uninstall information for:\r\n%s\r\n\r\nThe uninstallation cannot be "
                            L"performed.",
                            keyName.CharsW()));
        return false;
    }
    ReadEntryValues(keyName);
    // The uninstall folder, the tree deletion and the batch all build on InstallDir. With an empty
    // one they would work on wrong paths, so the run ends before touching anything.
    if (InstallDir.IsEmpty()) {
        Box(String::FormatW(L"The uninstall information for %s is corrupt.\r\n\r\nThe uninstallation cannot be performed.",
                            ProductName.CharsW()));
        return false;
    }
    ToCodePage(InstallDir, InstallDirNarrow, kAnsiCodePage);
    PortableInstall = IsRemovableDrive(InstallDirNarrow.Chars());
    void* redirection = nullptr;
    // A 32-bit process would otherwise have System32 paths turned into SysWOW64 and miss the
    // 64-bit files. This has to precede the first access to the product's files.
    if (Settings.bitness == 1 && !DisableWow64Redirection(&redirection)) RaiseFatal("Wow64DisableWow64FsRedirection() failed");

    // Needs the values from ReadEntryValues, since the path of the uninstall folder is made from
    // InstallDir and UninstallSubdir.
    ShowUninstallerWindows();

    String dataPath = UninstallDataPath();
    String content;
    FileError read = ReadFileDataW(dataPath.CharsW(), content);
    if (read != kFileOk) {
        Box(String::FormatW(L"The uninstall information for %s could not be loaded.\r\n\r\nFilepath: %s\r\nCode %d: %s",
                            ProductName.CharsW(), dataPath.CharsW(), int(read), FileErrorString(read).CharsW()));
        return false;
    }
    // The parser adds to these process-wide lists, so they are emptied first to hold the recorded
    // entries alone.
    ResetUninstallList();
    Settings.autoClose.RemoveAll();
    Settings.fileDeletions.RemoveAll();
    ParsedUninstallData parsed;
    ParseUninstallData(content, parsed);

    // The mask selects programs to be closed before the question is asked. Those marked with 4 are
    // left running until the user has agreed.
    CloseRunningPrograms(2);
    if (!AutomaticMode) {
        if (!AskYesNo(Text(53).CharsW(), Text(55).CharsW())) ExitInstaller(1);
        g_supportOffer = g_entry.GetString("SupportOffer", String());
        g_supportOffer.Trim();
        // If the user takes up the offer, its page is opened and the product stays installed:
        // nothing has been removed up to here.
        if (IsValidUrl(g_supportOffer.Chars(), 0) && RunSupportOffer() == 1001) {
            ShellOpen(g_supportOffer.Chars(), nullptr, SW_SHOWNORMAL);
            return false;
        }
    }
    CloseRunningPrograms(4);
    Settings.dialogStyles[6] = 2;
    CreateProgressDialog();
    Settings.SharedDir = g_entry.GetStringW(L"SharedPath", String(), kRegWide);
    String startMenu = g_entry.GetStringW(L"ProductStartMenu", String(), kRegWide);

    // Runs while the installed files are still there, so the batch can use them. Its value is then
    // deleted, as are those of other finished steps, so that a repeated run does not do the same
    // work twice.
    String batch1 = g_entry.GetString("UninstallBatch1", String());
    if (!batch1.IsEmpty()) {
        RunBatch(batch1, (InstallOptions1 & 0x4000000) != 0, nullptr);
        g_entry.DeleteValueW(L"UninstallBatch1");
    }
    SetStatusFromText(70);
    PostProgress(1);
    RemoveAssociations(parsed.associations);
    SetStatusFromText(67);
    PostProgress(3);
    RemoveProductFonts(g_entry.GetString("ProductFonts", String()));
    g_entry.DeleteValueW(L"ProductFonts");
    SetStatusFromText(68);
    PostProgress(5);
    if (!(InstallOptions2 & 0x400000)) RemoveFile(InstallLogPath().CharsW(), 0);
    RemoveSharedFiles();
    Position at;
    // The shell's unpin verb acts on the shortcut file, so this must happen before
    // RemoveListedItems deletes the pinned shortcuts.
    for (String* e = parsed.entries.Begin(at); e; e = parsed.entries.Next(at))
        if (e->FindText("\\User Pinned\\") >= 0) RunShell(e->Chars(), nullptr, nullptr, "taskbarunpin", SW_SHOWNORMAL);
    WaitPumping(700);
    RemoveMsiPackages(parsed);

    PtrVector<String> folders;
    // The added 1 keeps the size above zero when the list has no entries.
    HashMap<bool, String> deleted(parsed.entries.Count() + 1);
    RemoveListedItems(parsed, folders, deleted);
    PostProgress(92);
    RemovePendingRenames(deleted, false);
    DeleteFilesOrScheduleAtReboot(false);
    PostProgress(93);
    // Comes after the file deletions, because a folder that still holds files cannot be removed.
    RemoveFolders(folders);
    // Records what is left: the files and packages whose removal failed were put back by their
    // steps. If the run turns out without errors, the file just written is deleted again below.
    WriteUninstallData();
    ResetUninstallList();
    RemoveStartMenuFolder(startMenu);
    WaitPumping(700);
    SetStatusFromText(69);
    PostProgress(95);

    String productRegistry = g_entry.GetStringW(L"ProductRegistry", String(), kRegWide);
    // DeleteSoftwareKeys makes this test itself, but DeleteUserKeys receives the joined path.
    // Without the test, an empty value would pass it the bare "Software\".
    if (IsProductPath(productRegistry)) {
        RegistryKey key;
        DeleteSoftwareKeys(key, productRegistry, false, g_productAccess);
        String sub(L"Software\\");
        sub.Append(productRegistry);
        DeleteUserKeys(sub.CharsW(), 0, g_productAccess & kRegViewBits);
        g_entry.DeleteValueW(L"ProductRegistry");
    }
    RemoveRegistryLines(Settings.registryLines, g_productAccess);
    PostProgress(96);
    RemoveFirewallExceptions(parsed.firewall);
    PostProgress(97);
    RemoveInfDrivers(parsed.inf);
    // Under this option the whole installation folder goes, including files that the installation
    // did not list.
    if (InstallOptions1 & 0x400) DeleteDirectoryTree(InstallDir, 0);
    PostProgress(98);
    DeleteDirectory(Settings.SharedDir, 0);

    // Decides the rest of the run. With errors, the data file, the search path, the second batch
    // and the Uninstall key are left as they are, and the product stays listed for another
    // attempt.
    bool clean = !HaveInstallErrors();
    if (clean) {
        RemoveFile(dataPath.CharsW(), 0);
        if (InstallOptions1 & 0x1000) AddToSystemPath(false, Settings.AddToPathSubfolder);
        String batch2 = g_entry.GetString("UninstallBatch2", String());
        if (!batch2.IsEmpty()) {
            RunBatch(batch2, (InstallOptions1 & 0x8000000) != 0, nullptr);
            g_entry.DeleteValueW(L"UninstallBatch2");
        }
        // The second batch has been read from the entry by now. The handle is closed first because
        // Windows keeps a deleted key until its last handle is closed.
        g_entry.Close();
        RegistryKey root;
        root.DeleteKeyPath(HKEY_LOCAL_MACHINE, keyPath.CharsW(), 0, 0);
    }
    g_entry.Close();
    RefreshDesktop(Settings.allUsers == 1);
    PostProgress(100);
    // Windows keeps the redirection state per thread, so this has to run on the thread that
    // disabled it.
    if (Settings.bitness == 1) RevertWow64Redirection(redirection);
    if (InstallOptions2 & 0x80000) {
        WaitPumping(700);
        CloseProgressDialog();
    }
    if (!clean) {
        if (!AutomaticMode) {
            String errors = InstallErrorsCopy();
            ShowMessageBox(String::FormatW(Text(10).CharsW(), errors.CharsW()).CharsW(), Text(20).CharsW(), 0x30);
        }
        return false;
    }
    if (!AutomaticMode && (InstallOptions3 & 0x40000))
        ShowMessageBox(Text(34).CharsW(), Text(15).CharsW(), 0x10040);
    if (InstallOptions2 & 0x2000) {
        // Automatic mode goes ahead without asking; otherwise the user decides.
        if (AutomaticMode || AskYesNo(Text(74).CharsW(), Text(20).CharsW())) ShutdownWindows(2, 0, 0x80040002);
    }
    if (!RunAfterSuccess.IsEmpty()) RunProcess(RunAfterSuccess.CharsW(), 0x800, nullptr, nullptr);
    return true;
}

// A running program cannot delete its own file, so a batch in the temporary folder waits for it to
// end, then deletes it and removes the emptied folders.
bool WriteSelfDeleteBatch() {
    String self = ProgramPath();
    String folder = GetTempFolder();
    // A name of its own: this batch runs with the uninstaller's rights.
    String batchPath = MakeTempName(folder, L"bat", 0);
    // The fixed name is used just when no temporary name could be made.
    if (batchPath.IsEmpty()) batchPath = JoinPath(folder, String(L"delunins.bat"));
    // CHOICE serves as a delay of one second per try, so 60 tries make about a minute. The doubled
    // percent signs come out of the formatting as single ones.
    String text;
    // The program's file is locked until it has ended; the loop waits for that, a bounded
    // number of times, so that a file that stays locked cannot keep the batch running for ever.
    text.AppendFormatW(L"set /a kxtries=0\r\n:Repeat\r\ndel \"%s\"\r\nif not exist \"%s\" goto Deleted\r\n"
                       L"set /a kxtries+=1\r\nif %%kxtries%% geq 60 goto Deleted\r\nCHOICE /T 1 /D Y >nul\r\n"
                       L"goto Repeat\r\n:Deleted\r\n",
                       self.CharsW(), self.CharsW());
    text.AppendW(L"CHOICE /T 3 /D Y >nul\r\n");
    String sub = Settings.UninstallSubdir;
    // Works from the innermost folder outwards: "Support\Uninstall" gives an rd for that folder
    // and then one for "Support". Without /s, rd removes empty folders only, so remaining files
    // are not lost.
    for (int lines = 0; lines < 50 && !sub.IsEmpty(); ++lines) {
        text.AppendFormatW(L"rd \"%s\"\r\n", JoinPath(InstallDir, sub).CharsW());
        // A closing backslash has to go first; otherwise the cut below would remove just the
        // backslash and name the same folder twice.
        if (sub.EndsWithW(L"\\")) sub.RemoveLastW(1);
        int slash = sub.FindLastW(L'\\');
        if (slash < 0) break;
        sub.SetLength(slash * 2);
    }
    text.AppendFormatW(L"rd \"%s\"\r\n", InstallDir.CharsW());
    // The batch deletes itself, which has to be its last line because the command processor reads
    // the file as it goes.
    text.AppendFormatW(L"del \"%s\"\r\n", batchPath.CharsW());
    PrepareBatchCodePage(text);
    // True stands for failure here: the batch was not written and nothing is started.
    if (WriteFileString(batchPath.CharsW(), text) != kFileOk) return true;
    RunHiddenCommand(batchPath.CharsW());
    return false;
}
