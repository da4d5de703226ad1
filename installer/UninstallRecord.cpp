/*
 * Collects what the uninstaller will need, writes it as one sectioned text file and reads such a
 * file back. During installation, entries gather in the file-level texts below; BuildUninstallData
 * joins them with language texts and settings, and WriteUninstallData stores the result.
 * ParseUninstallData reverses this, partly into its out argument and partly into Settings and
 * LanguageTexts. Writer and parser must agree on headers, field order and encoding, so a change to
 * one needs the same change in the other.
 */
#include "installer/UninstallRecord.h"

#include <cstring>

#include "core/CodePage.h"
#include "core/Csv.h"
#include "core/HashMap.h"
#include "core/Streng.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/Settings.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/Path.h"
#include "platform/Security.h"

namespace {

String g_list;
// Upper-case paths of the folders already in g_list, kept so that each folder is listed once.
HashMap<bool, String> g_folders;
String g_associations, g_firewall, g_inf, g_msi;

// Numbers of the language texts that go into the record, in the language current at the time of
// writing.
const int kSavedTexts[] = {10, 15, 20, 30, 34, 35, 49, 53, 55, 56, 57, 58, 59, 65, 67, 68,
                           69, 70, 71, 74, 79, 80, 99, 100, 101, 104, 107, 108, 109, 110, 111};

// The position decides the parser's state: entry i gives state i + 1, so "[Registry2]" at index 6
// is case 7 in ParseUninstallData. The null entry keeps number 6 unused; removing it would shift
// the sections after it.
const char* const kHeaders[] = {"[Associations]", "[Strings]", "[AutoClose]", "[Firewall]", "[INF]",
                                nullptr,          "[Registry2]", "[MSI]", "[ConditionalDelete]"};

String Utf8Of(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kUtf8CodePage);
    return out;
}

String WideOfUtf8(const String& utf8) {
    String out;
    CodePageStringToWide(utf8, out, kUtf8CodePage);
    return out;
}

void AppendSection(Streng& out, const char* header, const String& body) {
    // An empty section gets no header at all.
    if (body.IsEmpty()) return;
    out.WriteCStr("\r\n\r\n");
    out.WriteCStr(header);
    out.WriteCStr("\r\n");
    out.WriteString(body);
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One line from the position: its text trimmed at both ends, the position past its break.
bool NextLine(const String& content, int& position, String& line, int& lineStart) {
    int n = content.Length();
    if (position >= n) return false;
    const char* p = content.Chars();
    lineStart = position;
    int end = position;
    while (end < n && p[end] != '\r' && p[end] != '\n') ++end;
    int next = end;
    if (next < n) {
        // A pair of different break characters counts as one break, two equal ones as two. So
        // "a\r\n\r\nb" gives "a", an empty line and "b".
        char first = p[next++];
        if (next < n && (p[next] == '\r' || p[next] == '\n') && p[next] != first) ++next;
    }
    int a = position, b = end;
    while (a < b && IsTrimmed(p[a])) ++a;
    while (b > a && IsTrimmed(p[b - 1])) --b;
    line.Assign(p + a, b - a);
    position = next;
    return true;
}

// The whole trimmed line must match, case included; 0 means an ordinary line.
int HeaderState(const String& line) {
    for (int i = 0; i < 9; ++i)
        if (kHeaders[i] && line.Length() == int(strlen(kHeaders[i])) &&
            memcmp(line.Chars(), kHeaders[i], size_t(line.Length())) == 0)
            return i + 1;
    return 0;
}

void SetSavedText(int number, const String& text) {
    // Grows the table as needed, so a number beyond the loaded language texts can be stored too.
    // The text goes into the row's first place and leaves its other languages alone.
    if (LanguageTexts.Count() <= number) LanguageTexts.Resize(number + 1);
    Array<String>& row = *LanguageTexts.At(number);
    if (row.Count() == 0) row.Resize(1);
    *row.At(0) = text;
}

// "a~!~b~!~c~!~d": splits at the first three separators.
void SplitAssociation(const String& line, UninstallAssociation& a) {
    // ".txt~!~TextFile~!~open~!~a.ico" fills the four parts in this order. With fewer separators
    // the last text found takes the rest and later parts stay untouched; after the third, further
    // separators remain part of the icon.
    String* parts[4] = {&a.extension, &a.progId, &a.verb, &a.icon};
    int start = 0, index = 0;
    const char* p = line.Chars();
    for (int i = 0; i + 3 <= line.Length() && index < 3; ++i) {
        if (memcmp(p + i, "~!~", 3) == 0) {
            parts[index++]->Assign(p + start, i - start);
            start = i + 3;
            // Together with the loop's own step this moves past the three characters of the
            // separator.
            i += 2;
        }
    }
    parts[index]->Assign(p + start, line.Length() - start);
}

bool IsBlank8(const String& s) {
    for (int i = 0; i < s.Length(); ++i)
        if (!IsTrimmed(s.CharAt(i))) return false;
    return true;
}

}  // namespace

const String& UninstallList() { return g_list; }

void ResetUninstallList() {
    // List and folder set must be cleared together: a key left behind would keep that folder out
    // of the new list.
    g_list.Clear();
    g_folders.RemoveAll();
    g_folders.SetCapacity(40);
}

bool AddUninstallEntry(const String& text, int kind) {
    // Anything under four characters is refused, so a bare drive root such as "C:\" can't get into
    // the list.
    if (text.Length() < 4) return false;
    if (kind == kUninstallFolder) {
        String key;
        // Folders are compared in upper case as wide text, so "C:\App" and "c:\app" are one entry.
        // Other kinds are not checked and may repeat.
        ToWide(text, key, kAnsiCodePage);
        key.MakeUpperW();
        if (g_folders.Find(key)) return false;
        g_folders.Set(key, true);
    }
    static const char* const prefixes[] = {"", "~", "!", "^", "*"};
    // The kind is the index of the mark put before the text; a kind outside 1 to 4 gets none.
    const char* prefix = kind >= 1 && kind <= 4 ? prefixes[kind] : "";
    g_list.AppendBytes(prefix, int(strlen(prefix)));
    g_list.Append(text);
    g_list.AppendBytes("\r\n", 2);
    return true;
}

bool AddUninstallEntryW(const String& text, int kind) {
    String narrow;
    ToCodePage(text, narrow, kAnsiCodePage);
    return AddUninstallEntry(narrow, kind);
}

// These four hand out the texts themselves, so what a caller changes is what BuildUninstallData
// writes.
String& UninstallAssociations() { return g_associations; }
String& UninstallFirewall() { return g_firewall; }
String& UninstallInf() { return g_inf; }
String& UninstallMsi() { return g_msi; }

String UninstallFolderPath() {
    String folder = InstallDir;
    if (!Settings.UninstallSubdir.IsEmpty()) folder = JoinPath(folder, Settings.UninstallSubdir);
    return folder;
}

String UninstallFolderFile(const wchar_t* name) { return JoinPath(UninstallFolderPath(), String(name)); }

String UninstallDataPath() { return UninstallFolderFile(L"Uninstall.DAT"); }

String BuildUninstallData() {
    Streng out;
    // The list has no header and must come first: the parser takes lines as entries only until it
    // meets a header.
    out.WriteString(g_list);
    out.WriteCStr("\r\n\r\n[Strings]\r\n");
    for (int number : kSavedTexts) {
        String text = Utf8Of(GetLangText(number));
        out.Printf("~%d\r\n", number);
        out.WriteString(text);
        out.WriteCStr("\r\n");
    }
    // Number 999 is set aside for the installer's title; the parser sends it to Settings instead
    // of the language texts.
    out.WriteCStr("~999\r\n");
    out.WriteString(Utf8Of(Settings.installerTitle));
    out.WriteCStr("\r\n");
    if (Settings.autoClose.Count() > 0) {
        out.WriteCStr("\r\n\r\n[AutoClose]\r\n");
        Position at;
        for (const AutoCloseEntry* entry = Settings.autoClose.Begin(at); entry; entry = Settings.autoClose.Next(at)) {
            const AutoCloseEntry& e = *entry;
            String match = Utf8Of(e.classPattern);
            String action = String::Format("%d", int(e.action));
            WriteRecord(out, 0, match.Chars(), e.titlePattern.Chars(), e.displayName.Chars(), action.Chars(),
                        static_cast<const char*>(nullptr));
        }
    }
    AppendSection(out, "[Associations]", g_associations);
    AppendSection(out, "[Firewall]", g_firewall);
    AppendSection(out, "[INF]", g_inf);
    AppendSection(out, "[MSI]", g_msi);
    AppendSection(out, "[Registry2]", Utf8Of(Settings.registryLines));
    // Looks for a deletion with flag 8 first, so that the header is written only when at least one
    // record follows.
    bool any = false;
    const PtrVector<FileDeletion>& deletions = Settings.fileDeletions;
    for (int i = 0; i < deletions.Count(); ++i) any = any || (deletions.At(i)->flags & 8);
    if (any) {
        out.WriteCStr("\r\n\r\n[ConditionalDelete]\r\n");
        for (int i = 0; i < deletions.Count(); ++i) {
            const FileDeletion& d = *deletions.At(i);
            if (!(d.flags & 8)) continue;
            String kind = String::Format("%d", int(d.conditionKind));
            String flags = String::Format("%d", int(d.flags));
            WriteRecord(out, 0, d.pattern.Chars(), kind.Chars(), d.conditionValue.Chars(), flags.Chars(),
                        static_cast<const char*>(nullptr));
        }
    }
    return out.Data();
}

bool WriteUninstallData() {
    String data = BuildUninstallData();
    String path = UninstallDataPath();
    if (WriteFileString(path.CharsW(), data) != kFileOk) return false;
    // The elevated uninstaller deletes what the record names: nobody but the administrators
    // may change it, or the folder of its own that holds it.
    RestrictToAdministrators(path.CharsW(), SE_FILE_OBJECT);
    // Without a subfolder the record lies in the installation folder itself, whose permissions are
    // left as they are.
    if (!Settings.UninstallSubdir.IsEmpty()) RestrictToAdministrators(UninstallFolderPath().CharsW(), SE_FILE_OBJECT);
    return true;
}

// Reads line by line, with state naming the current section. The auto-close and file-deletion
// records are added to the lists in Settings, so parsing the same content twice would double them.
void ParseUninstallData(const String& content, ParsedUninstallData& out) {
    int position = 0, state = 0, lineStart = 0;
    String line;
    String registryLines;
    while (NextLine(content, position, line, lineStart)) {
        int header = HeaderState(line);
        if (header) {
            state = header;
            continue;
        }
        switch (state) {
        case 0:
            // Entries keep the mark that AddUninstallEntry put in front; blank lines before the
            // first header arrive as empty entries.
            out.entries.AddTail(line);
            break;
        case 1: {
            UninstallAssociation a;
            SplitAssociation(line, a);
            if (!IsBlank8(a.extension) && !IsBlank8(a.progId) && !IsBlank8(a.verb)) out.associations.AddTail(a);
            break;
        }
        case 2: {
            if (line.CharAt(0) != '~') break;
            int number = 0;
            for (int i = 1; i < line.Length() && line.CharAt(i) >= '0' && line.CharAt(i) <= '9'; ++i)
                number = number * 10 + (line.CharAt(i) - '0');
            // The text is the raw lines up to the next "~" line or header.
            int textStart = position, end = position, probe = position, probeStart = 0;
            String next;
            // Looks ahead with its own position and moves end past each line that still belongs to
            // the text. In "~10", "Hello", "World", "~15" it stops at "~15", and text 10 is
            // "Hello" and "World" with the break between them kept.
            while (NextLine(content, probe, next, probeStart)) {
                if (next.CharAt(0) == '~' || HeaderState(next)) {
                    end = probeStart;
                    break;
                }
                end = probe;
            }
            if (end < textStart) end = textStart;
            String text(content.Chars() + textStart, end - textStart);
            int n = text.Length();
            while (n > 0 && IsTrimmed(text.CharAt(n - 1))) --n;
            text.SetLength(n);
            // The range also limits how far SetSavedText can enlarge the table.
            if (number >= 1 && number <= 1000) {
                String wide = WideOfUtf8(text);
                if (number == 999) Settings.installerTitle = wide;
                else SetSavedText(number, wide);
            }
            // Goes on at the line that ended the text, so the outer loop sees the next "~" line or
            // header itself.
            position = end;
            break;
        }
        case 3: {
            List<String> fields;
            SplitFields(line, fields, ",", 0, 0);
            // A record with any other number of fields is dropped whole; the reads below rely on
            // four being present.
            if (fields.Count() != 4) break;
            AutoCloseEntry e;
            Position at;
            e.classPattern = WideOfUtf8(*fields.Begin(at));
            // Only this field is converted, because BuildUninstallData writes only this one as
            // UTF-8 and the titles as they are.
            e.titlePattern = *fields.Next(at);
            e.displayName = *fields.Next(at);
            e.action = uint8_t(atoi(fields.Next(at)->Chars()));
            // The mask is not in the record and is derived from the action: action 2 gives 4, any
            // other gives 2.
            e.modeMask = e.action == 2 ? 4 : 2;
            Settings.autoClose.AddTail(e);
            break;
        }
        case 4: out.firewall.AddTail(line); break;
        case 5: out.inf.AddTail(line); break;
        case 7:
            // The blank lines between sections carry no record; kept, they would pile up with
            // every rewrite of the file.
            if (line.IsEmpty()) break;
            registryLines.Append(line);
            registryLines.AppendBytes("\r\n", 2);
            break;
        case 8: out.msi.AddTail(line); break;
        case 9: {
            List<String> fields;
            SplitFields(line, fields, ",", 0, 0);
            if (fields.Count() != 4) break;
            FileDeletion d;
            Position at;
            d.pattern = *fields.Begin(at);
            d.conditionKind = uint8_t(atoi(fields.Next(at)->Chars()));
            d.conditionValue = *fields.Next(at);
            d.flags = uint8_t(atoi(fields.Next(at)->Chars()));
            Settings.fileDeletions.AddTail(d);
            break;
        }
        }
    }
    // Converted in one go after the last line, and replacing the earlier text only when the file
    // held registry lines.
    if (!registryLines.IsEmpty()) Settings.registryLines = WideOfUtf8(registryLines);
}
