// File associations in the real HKEY_CLASSES_ROOT, on extensions and classes that only these
// tests use: what the installation writes and keeps as backups, and what the uninstallation
// puts back: a previous class, an icon with its type, another program's default verb.
#include "installer/Associations.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/Registration.h"
#include "installer/Settings.h"
#include "installer/UninstallRecord.h"
#include "platform/Registry.h"

namespace {

// Clean deletes exactly these keys, so an extension or class that a new test writes must be added
// here, or it stays in the registry after the run.
const wchar_t* const kScratchKeys[] = {L".kxut1", L".kxut2", L".kxut3", L".kxut4", L".kxut5",
                                       L"KxUt.Class", L"KxUt.Other", L"KxUt.Named", L"KxUt.Next"};
// The product name set in SetUp, without its backslash and tab, followed by " Backup".
const wchar_t kBackup[] = L"Assoc Test Backup";

std::string Text(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

// The names of this test process (the suite's shards run side by side): ".kxut1" becomes
// ".kxut1_<pid>" and "KxUt.Class" (any case) "KxUt<pid>.Class".
template <class C>
std::basic_string<C> Own(const C* text) {
    std::basic_string<C> in(text), out;
    std::string id = std::to_string(::GetCurrentProcessId());
    std::basic_string<C> pid(id.begin(), id.end());
    for (size_t i = 0; i < in.size(); ++i) {
        out += in[i];
        // The |0x20 folds case, so "KxUt" and "kxut" both match. The bound i + 4 < size guarantees
        // a character after the four letters, which the tests of in[i + 1] further down rely on.
        bool name = i + 4 < in.size() && (in[i] == 'k' || in[i] == 'K') && (in[i + 1] | 0x20) == 'x' &&
                    (in[i + 2] | 0x20) == 'u' && (in[i + 3] | 0x20) == 't';
        if (!name) continue;
        // The letters are copied from the input, so their case survives; i then stands on the 't'.
        out.append(in, i + 1, 3);
        i += 3;
        // The '.' is left for the next round to copy: with process id 123, "KxUt.Class" becomes
        // "KxUt123.Class". A digit is taken along at once, and only one, giving ".kxut1_123";
        // scratch extensions therefore have a single digit.
        if (in[i + 1] == '.') out += pid;
        else if (in[i + 1] >= '0' && in[i + 1] <= '9') out += in[++i], out += C('_'), out += pid;
    }
    return out;
}

bool Exists(const wchar_t* path) {
    return RegistryKey::KeyExists(HKEY_CLASSES_ROOT, Own(path).c_str(), kRegKeyReadOnly);
}

// The value as text, "<none>" when it is missing; the type through `type`.
std::string Value(const wchar_t* path, const wchar_t* name = L"", DWORD* type = nullptr) {
    RegistryKey key;
    // A missing key, a missing value and an empty value give three different texts, because an
    // empty backup has a meaning of its own.
    if (key.Open(HKEY_CLASSES_ROOT, Own(path).c_str(), kRegOpenOnly, KEY_READ) == kRegOpenFailed) return "<no key>";
    DWORD t = 0;
    String raw;
    // The value name goes through Own too, since the values under OpenWithProgids are named after
    // classes.
    if (!key.QueryRaw(nullptr, Own(name).c_str(), 0, t, raw)) return "<none>";
    if (type) *type = t;
    String narrow;
    narrow.AssignNarrowed(raw.CharsW());
    return Text(narrow);
}

void SetValue(const wchar_t* path, const wchar_t* text, DWORD type = REG_SZ) {
    RegistryKey key;
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(kRegOpenFailed, key.Open(HKEY_CLASSES_ROOT, Own(path).c_str(), 0, KEY_ALL_ACCESS));
    String data(Own(text).c_str());
    // The literal holds two zero bytes, the written one and its own end, which together form the
    // wide terminator.
    data.AppendBytes("\0", 2);
    key.SetValueW(L"", type, data.Chars(), DWORD(data.Length()), 0);
}

// Kind 0 sets the extension's class, kind 1 also makes its verbs the default, and kind 2 only
// lists the class under OpenWithProgids. Verbs are separated by commas, and the extension may come
// without its dot.
FileAssociation Association(int kind, const char* extension, const char* progId, const char* verbs,
                            const char* icon = "") {
    FileAssociation a;
    a.kind = kind;
    a.extension = String(Own(extension).c_str());
    a.progId = String(Own(progId).c_str());
    a.verbs = String(verbs);
    a.icon = String(icon);
    a.description = String("Test Document");
    a.verbLabel = String("&Do");
    // The installation replaces %InstallDir%, while "%1" must reach the registry unchanged for the
    // shell to fill in.
    a.command = String(L"\"%InstallDir%\\a.exe\" \"%1\"");
    return a;
}

// The installer's settings and variables are globals, so SetUp sets each one these tests depend
// on, and no test inherits them from the one before.
class AssociationsTest : public testing::Test {
protected:
    void SetUp() override {
        Settings = InstallerSettings();
        ProductName = String(L"Assoc\\ Test\t");  // the backup name drops these
        InstallDir = String(L"C:\\AssocApp");
        PortableInstall = false;
        LanguageNames.Reset(1);
        *LanguageNames.At(0) = String(L"English");
        CurrentLanguage = 0;
        // Also before the test, as an aborted run may have left keys under a process id that is
        // now in use again.
        Clean();
        before_ = InstallErrorsCopy();
    }
    void TearDown() override { Clean(); }
    static void Clean() {
        for (const wchar_t* key : kScratchKeys) RegistryKey().DeleteKeyPath(HKEY_CLASSES_ROOT, Own(key).c_str());
    }

    // One installation run of the associations; the recorded lines as the uninstaller reads them.
    static std::string Install(std::initializer_list<FileAssociation> list, List<UninstallAssociation>* recorded) {
        Settings.associations.RemoveAll();
        for (const FileAssociation& a : list) Settings.associations.AddTail(a);
        // Only the record is emptied, not the registry, so a second call within a test acts as an
        // upgrade over the first.
        UninstallAssociations().Clear();
        InstallAssociations();
        std::string lines = Text(UninstallAssociations());
        if (recorded) {
            ParsedUninstallData parsed;
            // The lines pass through the real parser under their section heading, so
            // RemoveAssociations gets what an uninstaller would read, not data kept in memory.
            ParseUninstallData(String::FromCStrAndString("\r\n\r\n[Associations]\r\n", UninstallAssociations()), parsed);
            recorded->Assign(parsed.associations);
        }
        return lines;
    }

    // Skips what the error log held at SetUp; this works only as long as the log is appended to.
    std::wstring AddedErrors() const { return std::wstring(InstallErrorsCopy().CharsW() + before_.LengthW()); }

    String before_;
};

TEST_F(AssociationsTest, ANewExtensionAndClassLeaveNothingBehind) {
    EXPECT_STREQ(L"Assoc Test Backup", AssociationBackupName().CharsW());
    List<UninstallAssociation> recorded;
    // One line for each verb, with extension, class, verb and icon between "~!~" marks. The
    // extension was given as "kxut1" and is recorded with its dot.
    EXPECT_EQ(Own(".kxut1~!~KxUt.Class~!~open~!~a.exe,0\r\n.kxut1~!~KxUt.Class~!~edit~!~a.exe,0\r\n"),
              Install({Association(1, "kxut1", "KxUt.Class", "open, edit", "a.exe,0")}, &recorded));
    EXPECT_EQ(Own("KxUt.Class"), Value(L".kxut1"));
    EXPECT_EQ("", Value(L".kxut1", kBackup));  // the mark of a value that was not there
    EXPECT_EQ("", Value(L".kxut1\\OpenWithProgids", L"KxUt.Class"));
    EXPECT_EQ("Test Document", Value(L"KxUt.Class"));
    EXPECT_EQ("C:\\AssocApp\\a.exe,0", Value(L"KxUt.Class\\DefaultIcon"));
    EXPECT_EQ("edit", Value(L"KxUt.Class\\shell"));  // each verb of kind 1 becomes the default in turn
    EXPECT_EQ("\"C:\\AssocApp\\a.exe\" \"%1\"", Value(L"KxUt.Class\\shell\\edit\\command"));
    EXPECT_EQ("&Do", Value(L"KxUt.Class\\shell\\open"));
    EXPECT_EQ(L"", AddedErrors());

    // The empty backup says that the extension had no class before, so its key goes away instead
    // of getting an empty value back.
    RemoveAssociations(recorded);
    EXPECT_FALSE(Exists(L".kxut1"));
    EXPECT_FALSE(Exists(L"KxUt.Class"));
}

TEST_F(AssociationsTest, APreviousClassComesBackAndItsExtensionStays) {
    SetValue(L".kxut2", L"KxUt.Other");
    List<UninstallAssociation> first, second;
    Install({Association(0, ".kxut2", "KxUt.Class", "open")}, &first);
    EXPECT_EQ(Own("KxUt.Class"), Value(L".kxut2"));
    EXPECT_EQ(Own("KxUt.Other"), Value(L".kxut2", kBackup));
    // An upgrade that moves to another class keeps the backup of what was there first.
    Install({Association(0, ".kxut2", "KxUt.Next", "open")}, &second);
    EXPECT_EQ(Own("KxUt.Next"), Value(L".kxut2"));
    EXPECT_EQ(Own("KxUt.Other"), Value(L".kxut2", kBackup));

    // Only the second record is undone, yet the class from before the first run returns, because
    // the upgrade did not overwrite the backup with KxUt.Class.
    RemoveAssociations(second);
    EXPECT_EQ(Own("KxUt.Other"), Value(L".kxut2"));
    EXPECT_EQ("<none>", Value(L".kxut2", kBackup));
    EXPECT_EQ("<none>", Value(L".kxut2\\OpenWithProgids", L"KxUt.Next"));
    EXPECT_FALSE(Exists(L"KxUt.Next"));
}

TEST_F(AssociationsTest, AKeptClassGetsBackItsIconAndNeverLosesItsDefaultVerb) {
    SetValue(L".kxut3", L"KxUt.Other");
    SetValue(L"KxUt.Other", L"Another program's file");
    SetValue(L"KxUt.Other\\shell", L"edit");
    SetValue(L"KxUt.Other\\DefaultIcon", L"%SystemRoot%\\other.dll,2", REG_EXPAND_SZ);
    List<UninstallAssociation> recorded;
    // An empty class name keeps the extension's class; the description is not the product's.
    EXPECT_EQ(Own(".kxut3~!~KxUt.Other~!~open~!~a.exe,1\r\n"),
              Install({Association(0, ".kxut3", "", "open", "a.exe,1")}, &recorded));
    EXPECT_EQ(Own("KxUt.Other"), Value(L".kxut3"));
    // The extension's class did not change, so there is nothing to back up.
    EXPECT_EQ("<none>", Value(L".kxut3", kBackup));
    EXPECT_EQ("Another program's file", Value(L"KxUt.Other"));
    EXPECT_EQ("C:\\AssocApp\\a.exe,1", Value(L"KxUt.Other\\DefaultIcon"));
    // Kind 0 adds its verb but leaves an existing default verb alone.
    EXPECT_EQ("edit", Value(L"KxUt.Other\\shell"));

    RemoveAssociations(recorded);
    DWORD type = 0;
    EXPECT_EQ("%SystemRoot%\\other.dll,2", Value(L"KxUt.Other\\DefaultIcon", L"", &type));
    // The type has to return with the text: as REG_SZ, %SystemRoot% would no longer count as a
    // variable to expand.
    EXPECT_EQ(DWORD(REG_EXPAND_SZ), type);
    EXPECT_EQ("edit", Value(L"KxUt.Other\\shell"));
    EXPECT_FALSE(Exists(L"KxUt.Other\\shell\\open"));
    EXPECT_EQ("Another program's file", Value(L"KxUt.Other"));
    EXPECT_EQ(Own("KxUt.Other"), Value(L".kxut3"));
}

// Registry key names ignore case, so both spellings mean one class, and a backup would point back
// at the class being installed. The value still takes the new spelling.
TEST_F(AssociationsTest, TheSameClassInAnotherCaseWritesNoBackup) {
    SetValue(L".kxut4", L"kxut.class");
    Install({Association(0, ".kxut4", "KxUt.Class", "open")}, nullptr);
    EXPECT_EQ(Own("KxUt.Class"), Value(L".kxut4"));
    EXPECT_EQ("<none>", Value(L".kxut4", kBackup));
}

TEST_F(AssociationsTest, OpenWithOnlyNeverTouchesTheExtensionsClassNorTheRoot) {
    SetValue(L".kxut5", L"KxUt.Other");
    // Remembered and compared, not expected to be absent, since the machine may have such keys at
    // the root already.
    bool rootHadShell = Exists(L"shell"), rootHadIcon = Exists(L"DefaultIcon");
    // Without a class name there is nothing to list: the root of the classes stays untouched.
    EXPECT_EQ("", Install({Association(2, ".kxut5", "", "open", "a.exe,0")}, nullptr));
    EXPECT_EQ(rootHadShell, Exists(L"shell"));
    EXPECT_EQ(rootHadIcon, Exists(L"DefaultIcon"));
    // The leading '!' is not part of the class name: neither the record nor the keys carry it. The
    // empty icon leaves the last field empty.
    EXPECT_EQ(Own(".kxut5~!~KxUt.Named~!~view~!~\r\n"), Install({Association(2, ".kxut5", "!KxUt.Named", "view")}, nullptr));
    EXPECT_EQ(Own("KxUt.Other"), Value(L".kxut5"));
    EXPECT_EQ("", Value(L".kxut5\\OpenWithProgids", L"KxUt.Named"));
    EXPECT_EQ("\"C:\\AssocApp\\a.exe\" \"%1\"", Value(L"KxUt.Named\\shell\\view\\command"));
}

// The condition is compared with the current language's name, "English" from SetUp. The skipped
// association leaves neither a key nor a line in the record.
TEST_F(AssociationsTest, AssociationsForAnotherLanguageAreSkipped) {
    FileAssociation other = Association(0, ".kxut4", "KxUt.Class", "open");
    other.condition = String(L"Deutsch");
    FileAssociation same = Association(0, ".kxut5", "KxUt.Class", "open");
    same.condition = String(L"English");
    EXPECT_EQ(Own(".kxut5~!~KxUt.Class~!~open~!~\r\n"), Install({other, same}, nullptr));
    EXPECT_FALSE(Exists(L".kxut4"));
}

}  // namespace
