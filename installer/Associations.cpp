/*
 * Registers file types under HKEY_CLASSES_ROOT and takes them back out at uninstall.
 * InstallAssociations goes through the settings and has AssociateVerb write the extension, its
 * class and the command, and note each verb in the uninstall list. Defaults are replaced through
 * ReplaceDefault, which saves the old one under a backup name in the same key. RemoveAssociations
 * visits those keys again, lets RestoreDefault put the old values back and deletes keys that end
 * up empty. Both directions build the backup name from ProductName, so it must be the same in both
 * runs or no backup is found.
 */
#include "installer/Associations.h"

#include "core/CodePage.h"
#include "core/PtrVector.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Registration.h"
#include "installer/Settings.h"
#include "platform/Path.h"
#include "platform/Registry.h"
#include "platform/Shortcut.h"

namespace {

const REGSAM kAccess = 0x2000F;

// What RestoreDefault did: found no backup, put an old value back, or deleted a default that had
// replaced nothing. RemoveAssociation deletes a verb or an extension key only after the last of
// these or when the key is empty.
enum Undone { kUntouched, kRestored, kRemoved };

String Ansi(const String& text) {
    String wide;
    CodePageStringToWide(text, wide, kAnsiCodePage);
    return wide;
}

String Narrow(const String& wide) {
    String text;
    WideStringToCodePage(wide, text, kAnsiCodePage);
    return text;
}

String DefaultText(RegistryKey& key) { return key.GetStringW(L"", String(), kRegWide); }

// The key's default value becomes the text. What it replaces is kept under the backup name,
// unless a backup is there already: that one holds what the key had before this product.
bool ReplaceDefault(RegistryKey& key, const String& text, const String& backup) {
    // If the default was "txtfile", the first install saves it. A repeated install finds its own
    // text or the existing backup and saves nothing, so "txtfile" survives.
    if (!DefaultText(key).IsEqualNoCaseW(text) && !key.ValueExistsW(backup.CharsW())) {
        DWORD type = REG_SZ;
        String old;
        if (!key.QueryRaw(nullptr, L"", kRegKeepTerminator, type, old)) {
            type = REG_SZ;
            // An empty string, just its two-byte terminator, records that there was no default.
            // RestoreDefault reads a blank backup as the order to delete the value.
            old.Assign(L"", 2);
        }
        // Type and raw bytes are saved as they were, so an expandable string comes back as one.
        key.SetValueW(backup.CharsW(), type, old.Chars(), DWORD(old.Length()), 0);
    }
    String data = text;
    // UTF-16 needs a terminator of two zero bytes. The literal supplies both: the written one and
    // its own.
    data.AppendBytes("\0", 2);
    return key.SetValueW(L"", REG_SZ, data.Chars(), DWORD(data.Length()), 0);
}

// Undoes ReplaceDefault: the old value back, or no default where there was none.
Undone RestoreDefault(RegistryKey& key, const String& backup) {
    DWORD type = REG_NONE;
    String old;
    // Without a backup the default isn't known to come from this product, so it stays.
    if (!key.QueryRaw(nullptr, backup.CharsW(), kRegKeepTerminator, type, old)) return kUntouched;
    Undone result = kRemoved;
    if (!key.GetStringW(backup.CharsW(), String(), kRegWide).IsBlankW()) {
        key.SetValueW(L"", type, old.Chars(), DWORD(old.Length()), 0);
        result = kRestored;
    } else {
        key.DeleteValueW(L"");
    }
    // Removed only after its content has been used. A second pass over the same key then finds no
    // backup and changes nothing.
    key.DeleteValueW(backup.CharsW());
    return result;
}

// The default value of the key at the path (created when missing).
bool ReplaceDefaultAt(const String& path, const String& text, const String& backup) {
    RegistryKey key;
    return key.Open(HKEY_CLASSES_ROOT, path.CharsW(), 0, kAccess) != kRegOpenFailed && ReplaceDefault(key, text, backup);
}

String Sub(const String& path, const wchar_t* name) { return JoinPath(path, String(name)); }

// One verb of one association; `command` is expanded.
void AssociateVerb(const FileAssociation& a, const String& extension, const String& verb, const String& command,
                   const String& backup) {
    String progId = Ansi(a.progId);
    // An empty class name, or one starting with '!', means that a class the extension already has
    // is preferred. The name after '!' serves only when there is none.
    bool keep = progId.IsEmpty() || progId.StartsWithCharW(L'!');
    int changes = 0;
    bool associated = false;
    {
        RegistryKey ext;
        // Without a class name there may be nothing to store, so the extension key is opened only
        // if it exists.
        bool opened =
            ext.Open(HKEY_CLASSES_ROOT, extension.CharsW(), progId.IsEmpty() ? kRegOpenOnly : 0, kAccess) != kRegOpenFailed;
        // With a definite class name the work goes on even if the extension key can't be opened:
        // the class and its command are still written.
        if (!opened && keep) {
            LogFormatW(L"Association failed/key inaccessible:  \"%s\".\r\n\r\n", extension.CharsW());
            return;
        }
        if (opened) {
            if (a.kind == 2) {
                // "Open With" only: the class is the one named, never the extension's, which
                // stays as it is.
                progId.StripFirstCharW(L'!');
                // The class named here is this product's own, so its description may be written
                // further down.
                keep = false;
                if (progId.IsEmpty()) {
                    LogFormatW(L"Association failed/no label:  \"%s\".\r\n\r\n", extension.CharsW());
                    return;
                }
            } else if (keep) {
                // For "!MyApp.Doc", an extension that already points to "txtfile" gets the verb
                // added to txtfile. An extension with no default gets "MyApp.Doc" as its new
                // class, which then counts as this product's own.
                String current = DefaultText(ext);
                if (!current.IsBlankW()) {
                    progId = current;
                } else if (progId.StripFirstCharW(L'!')) {
                    keep = false;
                } else {
                    LogFormatW(L"Association failed/no label:  \"%s\".\r\n\r\n", extension.CharsW());
                    return;
                }
            }
            // Points the extension at the class. This is skipped for a class that was kept, as the
            // extension already names it.
            if (!keep && a.kind != 2) {
                ReplaceDefault(ext, progId, backup);
                ++changes;
            }
            if (a.kind == 2 || verb.IsEqualNoCaseW(String(L"open"))) {
                RegistryKey openWith;
                String path = Sub(extension, L"OpenWithProgids");
                if (openWith.Open(HKEY_CLASSES_ROOT, path.CharsW(), 0, kAccess) != kRegOpenFailed)
                    openWith.SetValueW(progId.CharsW(), REG_SZ, L"", 2, 0);
                LogConcatW(extension.CharsW(), L" Open With ", command.CharsW(), L"\r\n",
                           static_cast<const wchar_t*>(nullptr));
            }
        }
    }
    RegistryKey cls;
    if (cls.Open(HKEY_CLASSES_ROOT, progId.CharsW(), 0, kAccess) != kRegOpenFailed) {
        String description = Ansi(a.description);
        // A kept class belongs to someone else and retains its description; only the verb is added
        // to it.
        if (!keep && !description.IsBlankW()) ReplaceDefault(cls, description, backup);
        if (!a.icon.IsEmpty()) {
            String icon;
            ToWide(a.icon, icon, kAnsiCodePage);
            ExpandInstallVars(icon);
            // Variables are expanded first, because the result decides whether the path is still
            // relative to InstallDir.
            MakeAbsolutePath(icon, InstallDir, 0);
            ReplaceDefaultAt(Sub(progId, L"DefaultIcon"), icon, backup);
        }
        String shell = Sub(progId, L"shell");
        // The default value of the shell key names the verb that a double click runs.
        if (a.kind == 1) ReplaceDefaultAt(shell, verb, backup);
        String verbKey = JoinPath(shell, verb);
        ReplaceDefaultAt(verbKey, Ansi(a.verbLabel), backup);
        // Success hangs on this value alone, since a verb without a command can't start anything.
        associated = ReplaceDefaultAt(Sub(verbKey, L"command"), command, backup);
        if (associated) ++changes;
    }
    // Written even when the command could not be stored, so that uninstall can undo the values
    // that were. The four fields are separated by "~!~" and converted back to 8-bit text.
    UninstallAssociations().AppendFormat("%s~!~%s~!~%s~!~%s\r\n", Narrow(extension).Chars(), Narrow(progId).Chars(),
                                         Narrow(verb).Chars(), a.icon.Chars());
    if (!associated)
        AppendInstallErrors(String::FormatW(L"Failed to associate file type:  \"%s\".\r\n\r\n", extension.CharsW()));
    // Reaches 2 only when the extension step was taken and the command was stored, so "Open With"
    // entries and kept classes don't get this line.
    if (changes == 2)
        LogFormatW(L"Associated %s with %s (verb=%s)\r\n", extension.CharsW(), command.CharsW(), verb.CharsW());
}

bool AppliesToLanguage(const FileAssociation& a) {
    if (a.condition.IsEmpty()) return true;
    // An association with a condition applies only if the current language has that name. An index
    // outside the list matches no name, leaving just the unconditional ones.
    return CurrentLanguage >= 0 && CurrentLanguage < LanguageNames.Count() &&
           a.condition.IsEqualW(*LanguageNames.At(CurrentLanguage));
}

void DeleteIfEmpty(const String& parent, const wchar_t* name) {
    RegistryKey key;
    // Deleting only empty keys protects values and subkeys that other programs have put there.
    key.DeleteKeyAt(HKEY_CLASSES_ROOT, parent.CharsW(), name, kRegDeleteOnlyEmpty, 0);
}

void RemoveAssociation(const UninstallAssociation& a, const String& backup) {
    String extension = Ansi(a.extension), progId = Ansi(a.progId), verb = Ansi(a.verb);
    // Remembered until the last line, where it decides whether the extension key may go.
    Undone extensionClass = kUntouched;
    {
        RegistryKey ext;
        if (ext.Open(HKEY_CLASSES_ROOT, extension.CharsW(), kRegOpenOnly, kAccess) != kRegOpenFailed) {
            extensionClass = RestoreDefault(ext, backup);
            if (verb.IsEqualNoCaseW(String(L"open"))) {
                {
                    RegistryKey openWith;
                    String path = Sub(extension, L"OpenWithProgids");
                    if (openWith.Open(HKEY_CLASSES_ROOT, path.CharsW(), kRegOpenOnly, kAccess) != kRegOpenFailed)
                        openWith.DeleteValueW(progId.CharsW());
                }
                ext.DeleteSubKey(L"OpenWithProgids", kRegDeleteOnlyEmpty, 0);
            }
        }
    }
    {
        RegistryKey cls;
        if (cls.Open(HKEY_CLASSES_ROOT, progId.CharsW(), kRegOpenOnly, kAccess) == kRegOpenFailed) return;
        RestoreDefault(cls, backup);
    }
    // Opens existing keys only, so that undoing never creates the key it looks for. A missing key
    // counts as untouched.
    auto undoSubKey = [&](const String& path) {
        RegistryKey key;
        if (key.Open(HKEY_CLASSES_ROOT, path.CharsW(), kRegOpenOnly, kAccess) == kRegOpenFailed) return kUntouched;
        return RestoreDefault(key, backup);
    };
    if (!a.icon.IsEmpty()) {
        undoSubKey(Sub(progId, L"DefaultIcon"));
        DeleteIfEmpty(progId, L"DefaultIcon");
    }
    String shell = Sub(progId, L"shell");
    undoSubKey(shell);
    String verbKey = JoinPath(shell, verb);
    undoSubKey(verbKey);
    if (undoSubKey(Sub(verbKey, L"command")) == kRemoved) {
        // The command was this product's: the verb goes with everything below it.
        RegistryKey key;
        key.DeleteKeyAt(HKEY_CLASSES_ROOT, shell.CharsW(), verb.CharsW(), 0, 0);
    } else {
        // The command existed before or has no backup, so the verb isn't this product's to delete.
        // Only keys without content are cleared, the inner one first.
        DeleteIfEmpty(verbKey, L"command");
        DeleteIfEmpty(shell, verb.CharsW());
    }
    // The order runs from the inside out: the class key can only be empty once its shell key is
    // gone.
    DeleteIfEmpty(progId, L"shell");
    DeleteIfEmpty(String(), progId.CharsW());
    // A restored default means the extension was in use before the install, so its key stays even
    // without a look at its content.
    if (extensionClass == kRemoved) DeleteIfEmpty(String(), extension.CharsW());
}

}  // namespace

String AssociationBackupName() {
    String name = ProductName;
    name.AppendW(L" Backup");
    // The name serves as a registry value name; a product called "Foo\Bar" gives "FooBar Backup".
    name.RemoveCharsW(L"\\\r\n\t");
    return name;
}

void InstallAssociations() {
    PtrVector<FileAssociation>& list = Settings.associations;
    // Returns before the closing notification too, as nothing has changed.
    if (list.Count() == 0 || (PortableInstall && (InstallOptions3 & 0x20000))) return;
    const String backup = AssociationBackupName();
    for (int i = 0; i < list.Count(); ++i) {
        const FileAssociation& a = *list.At(i);
        if (a.extension.IsEmpty() || !AppliesToLanguage(a)) continue;
        String command = a.command;
        ExpandInstallVars(command);
        String extension = Ansi(a.extension);
        // Settings may give "txt" or ".txt"; the registry key needs the dot.
        if (!extension.StartsWithCharW(L'.')) extension.InsertCharW(L'.', 0);
        PtrVector<String> verbs;
        // "open, edit" gives the verbs "open" and "edit", each registered on its own with the same
        // command.
        Ansi(a.verbs).SplitW(verbs, L",", String::kSplitTrim);
        for (int v = 0; v < verbs.Count(); ++v) AssociateVerb(a, extension, *verbs.At(v), command, backup);
    }
    // Sent once after the whole list, so the shell refreshes its associations a single time.
    NotifyAssocChanged();
}

void RemoveAssociations(const List<UninstallAssociation>& associations) {
    const String backup = AssociationBackupName();
    Position at;
    for (const UninstallAssociation* a = associations.Begin(at); a; a = associations.Next(at))
        RemoveAssociation(*a, backup);
    NotifyAssocChanged();
    WaitPumping(700);
}
