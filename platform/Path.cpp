/*
 * Takes paths apart, joins, checks, completes and compares them, mostly as text without touching
 * the disk. Paths come in two forms: UTF-16, and 8-bit text that is UTF-8 after a leading "|" and
 * in a code page otherwise. Templates over the character type hold the logic both forms share, and
 * the functions ending in A add the handling of the marker. ToWide and ToCodePage lead from one
 * form to the other. UniqueName, the long and short name queries, the comparisons built on them
 * and SameFile depend on the files that exist.
 */
#include "platform/Path.h"

#include <cwchar>

#include "core/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/Process.h"
#include "platform/Win.h"
#include "platform/detail/Units.h"

using platform_detail::IsAsciiLetter;
using platform_detail::IsWhite;
using platform_detail::Units;

// The invariant locale keeps the answer independent of the user's language settings. Empty texts
// are settled by their lengths without asking the system.
bool platform_detail::EqualNoCaseW(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
    if (aLength == 0 || bLength == 0) return aLength == bLength;
    return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, aLength, b, bLength) == CSTR_EQUAL;
}

namespace {

// Path sets (flags & 3): the colon is in every set but the first, whose check adds it itself.
const char* const kPathSets[4] = {"/\"<>|;*?", "/\"<>|;?:", "/\"<>|;*:", "/\"<>|;:"};
// The UTF-16 twins of the sets above; the two tables must stay in step. Index 0 refuses both
// wildcards, 1 lets "*" through, 2 lets "?" through and 3 lets both through.
const wchar_t* const kPathSetsW[4] = {L"/\"<>|;*?", L"/\"<>|;?:", L"/\"<>|;*:", L"/\"<>|;:"};
// Indexed like the path sets. Backslash, colon and line breaks are refused in addition, because a
// name is a single part of a path.
const char* const kNameSets[4] = {"/\"<>|;\\:\r\n*?", "/\"<>|;\\:\r\n?", "/\"<>|;\\:\r\n*",
                                  "/\"<>|;\\:\r\n"};
const wchar_t* const kNameSetsW[4] = {L"/\"<>|;\\:\r\n*?", L"/\"<>|;\\:\r\n?", L"/\"<>|;\\:\r\n*",
                                      L"/\"<>|;\\:\r\n"};

template <class C>
bool InSet(C c, const C* set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Looks no further than the first ";" outside quotes, so in a list the first path counts:
// "C:\a;D:\b" gives 2, the backslash of "C:\a". Without a backslash the first colon is the
// separator, so "C:file" gives 1; with neither the answer is -1.
template <class C>
int SeparatorIndex(const String& path) {
    const C* t = Units<C>::Of(path);
    int n = Units<C>::Count(path), limit = n;
    bool quoted = false;
    for (int i = 0; i < n; ++i) {
        if (t[i] == '"') {
            quoted = !quoted;
        } else if (t[i] == ';' && !quoted) {
            limit = i;
            break;
        }
    }
    for (int i = limit - 1; i >= 0; --i)
        if (t[i] == '\\') return i;
    for (int i = 0; i < limit; ++i)
        if (t[i] == ':') return i;
    return -1;
}

// Takes the whole text as one path, ";" included, and returns the index after the separator.
// "C:file.txt" gives 2, and a bare name gives 0, so the result can be used as a start index
// without a test.
template <class C>
int NameIndex(const String& path) {
    const C* t = Units<C>::Of(path);
    int n = Units<C>::Count(path);
    for (int i = n - 1; i >= 0; --i)
        if (t[i] == '\\') return i + 1;
    for (int i = 0; i < n; ++i)
        if (t[i] == ':') return i + 1;
    return 0;
}

template <class C>
int LastIndexOf(const String& s, C c) {
    const C* t = Units<C>::Of(s);
    for (int i = Units<C>::Count(s) - 1; i >= 0; --i)
        if (t[i] == c) return i;
    return -1;
}

// Works through the text in a fixed order: blanks, slashes, a trailing backslash, surrounding
// quotes, the marker, and then the characters themselves. It edits path on the way, so its callers
// hand it a copy of their own.
template <class C>
bool ValidPath(String& path, unsigned flags, const C* pathSet, bool eightBit) {
    if (flags & kPathTrimWhite) {
        platform_detail::TrimWhite<C>(path);
    } else {
        int n = Units<C>::Count(path);
        const C* t = Units<C>::Of(path);
        if (n > 0 && (IsWhite(t[0]) || IsWhite(t[n - 1]))) return false;
    }
    if (Units<C>::Count(path) == 0) return false;
    if (eightBit && (flags & kPathSlashesToBackslashes)) {
        char* p = path.Buffer();
        for (int i = 0; i < path.Length(); ++i)
            if (p[i] == '/') p[i] = '\\';
    }
    // Count and pointer are taken afresh, since trimming may have changed both; the same is done
    // again after the quotes and the marker.
    int n = Units<C>::Count(path);
    const C* t = Units<C>::Of(path);
    if (!(flags & kPathAllowTrailingSlash) && t[n - 1] == '\\') return false;
    if (n >= 2 && t[0] == '"' && t[n - 1] == '"') {
        // The closing quote goes first, while its index n - 1 is still right.
        Units<C>::Cut(path, n - 1);
        Units<C>::Erase(path, 0, 1);
    }
    if (eightBit && path.Length() > 0 && path.Chars()[0] == '|') {
        if (flags & kPathRefuseUtf8Marker) return false;
        path.RemoveFirst(1);
    }
    // An empty text is no path, also when it was only quotes or the marker.
    if (Units<C>::Count(path) == 0) return false;
    if (flags & kPathMustBeAbsolute) {
        bool absolute = eightBit ? IsAbsolutePathA(path.Chars())
                                 : IsAbsolutePath(reinterpret_cast<const wchar_t*>(Units<C>::Of(path)));
        if (!absolute) return false;
    }
    t = Units<C>::Of(path);
    n = Units<C>::Count(path);
    int start = 0;
    if (n >= 2 && t[1] == ':') {
        if (!IsAsciiLetter(t[0])) return false;
        start = 2;  // the drive's own colon is passed over; every other colon is refused
    }
    for (int i = start; i < n; ++i)
        if (t[i] == ':' || InSet(t[i], pathSet)) return false;
    // Starts one past the beginning, so the two leading backslashes of a network path are accepted
    // while a doubled one further on is refused. After a drive it starts at index 3 and misses the
    // pair at 2 and 3, which the next test covers.
    for (int i = start + 1; i + 1 < n; ++i)
        if (t[i] == '\\' && t[i + 1] == '\\') return false;
    // A drive followed by "\\" is no network path either.
    if (start == 2 && n >= 4 && t[2] == '\\' && t[3] == '\\') return false;
    return true;
}

// Leaves a single backslash at the joint: "C:\a\" and "\b" give "C:\a\b". After a colon none is
// added, so "C:" and "a" give "C:a". pathStart is 1 when the path has a marker, which keeps the
// marker from being taken for a folder and gives "|a" instead of "|\a".
template <class C>
void AppendPart(String& path, const C* name, int nameLength, int pathStart) {
    if (nameLength <= 0) return;
    int n = Units<C>::Count(path);
    const C* t = Units<C>::Of(path);
    if (name[0] == '\\') {
        if (n > pathStart && t[n - 1] == '\\') Units<C>::Cut(path, n - 1);
    } else if (n > pathStart && t[n - 1] != ':' && t[n - 1] != '\\') {
        const C slash = '\\';
        Units<C>::Append(path, &slash, 1);
    }
    Units<C>::Append(path, name, nameLength);
}

// Leaves out the separator unless it follows a drive: "C:\a\b" gives "C:\a", but "C:\a" gives
// "C:\" and "C:a" gives "C:", as a root without its backslash would mean another folder.
template <class C>
String FolderOf(const String& path) {
    int s = SeparatorIndex<C>(path);
    if (s < 0) return String();
    const C* t = Units<C>::Of(path);
    int cut = (t[s] == ':' || (s > 0 && t[s - 1] == ':')) ? s + 1 : s;
    return Units<C>::Mid(path, 0, cut);
}

// Keeps the separator, so "C:\a\b.txt" becomes "C:\a\". False means that nothing was cut, because
// there is no separator or it already comes last.
template <class C>
bool CutAfterSeparator(String& path) {
    int s = SeparatorIndex<C>(path);
    if (s < 0 || s == Units<C>::Count(path) - 1) return false;
    Units<C>::Cut(path, s + 1);
    return true;
}

bool HasMarker(const String& text) { return text.Length() > 0 && text.Chars()[0] == '|'; }

// ANSI bytes re-encoded as UTF-8; "?" stands for bytes the ANSI code page does not define.
String AnsiToUtf8(const char* bytes, int n) {
    String wide, utf8;
    if (n <= 0) return utf8;
    // There is no direct way between two 8-bit encodings, so the text passes through UTF-16.
    if (CodePageToString(bytes, n, wide, kAnsiCodePage))
        StringToCodePage(wide.CharsW(), wide.LengthW(), utf8, kUtf8CodePage);
    // If either conversion failed, the ASCII bytes are kept and the others replaced, so the result
    // is still valid UTF-8.
    if (utf8.IsEmpty()) {
        utf8.Assign(bytes, n);
        char* p = utf8.Buffer();
        for (int i = 0; i < n; ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80) p[i] = '?';
    }
    return utf8;
}

int LastBackslash(const String& path) { return LastIndexOf<wchar_t>(path, L'\\'); }

}  // namespace

const char* ForbiddenPathChars(unsigned flags) { return kPathSets[flags & 3]; }
const wchar_t* ForbiddenPathCharsW(unsigned flags) { return kPathSetsW[flags & 3]; }
const char* ForbiddenNameChars(unsigned flags) { return kNameSets[flags & 3]; }
const wchar_t* ForbiddenNameCharsW(unsigned flags) { return kNameSetsW[flags & 3]; }

int PathSeparatorIndex(const String& path) { return SeparatorIndex<wchar_t>(path); }
int PathSeparatorIndexA(const String& path) { return SeparatorIndex<char>(path); }
int FileNameIndex(const String& path) { return NameIndex<wchar_t>(path); }
int FileNameIndexA(const String& path) { return NameIndex<char>(path); }

// A dot in a folder name does not count: "C:\a.b\file" has no extension. A name that starts with
// its sole dot, such as ".txt", is extension from index 0.
int ExtensionIndex(const String& path) {
    int dot = LastIndexOf<wchar_t>(path, L'.');
    return dot > LastBackslash(path) ? dot : -1;
}

// The name is not changed. kPathTrimWhite here means that blanks at the ends are tolerated, so a
// caller using it has to trim them itself.
bool IsValidFileName(const String& name, unsigned flags) {
    int n = name.LengthW();
    const wchar_t* t = name.CharsW();
    if (n == 0) return false;
    if (!(flags & kPathTrimWhite) && (IsWhite(t[0]) || IsWhite(t[n - 1]))) return false;
    const wchar_t* set = kNameSetsW[flags & 3];
    for (int i = 0; i < n; ++i)
        if (InSet(t[i], set)) return false;
    return true;
}

// path is passed by value because the check trims and unquotes it; the caller's text stays as it
// was.
bool IsValidPath(String path, unsigned flags) {
    return ValidPath<wchar_t>(path, flags, kPathSetsW[flags & 3], false);
}

bool IsValidPathA(String path, unsigned flags) {
    return ValidPath<char>(path, flags, kPathSets[flags & 3], true);
}

bool IsValidFolderPath(const wchar_t* path) {
    return path && IsValidPath(String(path), kPathAllowTrailingSlash);
}

bool IsAbsolutePath(const wchar_t* path) {
    if (!path) return false;
    while (IsWhite(*path)) ++path;
    // The tests stop at the first mismatch, so a short text is not read beyond its terminating
    // zero. "C:" and "C:file" are not absolute, as they depend on the current folder of the drive.
    if (path[0] == L'\\' && path[1] == L'\\') return true;
    return IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\';
}

bool IsAbsolutePathA(const char* path) {
    if (!path) return false;
    while (IsWhite(*path)) ++path;
    // The marker is expected after leading blanks and before the drive or the backslashes.
    if (*path == '|') ++path;
    if (path[0] == '\\' && path[1] == '\\') return true;
    return IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// Not the opposite of IsAbsolutePath: "C:file", "\file" and an empty text are neither.
bool IsRelativePath(const wchar_t* path) {
    if (!path) return false;
    while (IsWhite(*path)) ++path;
    if (!*path) return false;
    if (IsAsciiLetter(path[0]) && path[1] == L':') return false;
    return path[0] != L'\\';
}

void AppendPathPart(String& path, const String& name) {
    AppendPart<wchar_t>(path, name.CharsW(), name.LengthW(), 0);
}

// With one side empty the other comes back unchanged, so no separator is put before or after it.
String JoinPath(const String& folder, const String& name) {
    if (folder.IsEmpty()) return name;
    if (name.IsEmpty()) return folder;
    String joined(folder);
    AppendPathPart(joined, name);
    return joined;
}

String JoinPath3(const String& a, const String& b, const String& c) {
    return JoinPath(a, JoinPath(b, c));
}

// Both parts must share one encoding, so if either has the marker the result has it, and the
// unmarked part is re-encoded as UTF-8. "C:\d" and "|x" give "|C:\d\x". The name's own marker is
// skipped, as it may stand just at the very start.
void AppendPathPartA(String& path, const String& name) {
    if (name.IsEmpty()) return;
    const bool nameMarked = HasMarker(name), pathMarked = HasMarker(path);
    const char* text = name.Chars() + (nameMarked ? 1 : 0);
    int n = name.Length() - (nameMarked ? 1 : 0);
    if (nameMarked) {
        if (!pathMarked) {
            String utf8 = AnsiToUtf8(path.Chars(), path.Length());
            path.Assign("|", 1);
            path.Append(utf8);
        }
        AppendPart<char>(path, text, n, 1);
    } else if (pathMarked) {
        String utf8 = AnsiToUtf8(text, n);
        AppendPart<char>(path, utf8.Chars(), utf8.Length(), 1);
    } else {
        AppendPart<char>(path, text, n, 0);
    }
}

String JoinPathA(const String& folder, const String& name) {
    if (folder.IsEmpty()) return name;
    if (name.IsEmpty()) return folder;
    String joined(folder);
    AppendPathPartA(joined, name);
    return joined;
}

String DirectoryPart(const String& path) { return FolderOf<wchar_t>(path); }
String DirectoryPartA(const String& path) { return FolderOf<char>(path); }
bool StripFileName(String& path) { return CutAfterSeparator<wchar_t>(path); }
bool StripFileNameA(String& path) { return CutAfterSeparator<char>(path); }

String FileNamePart(const String& path) { return path.MidW(FileNameIndex(path), INT_MAX); }

// The marker sits in front of the folder and would be lost with it, so it is put back: "|C:\d\x"
// gives "|x". With a start of 0 the marker, if there is one, is still part of the text.
String FileNamePartA(const String& path) {
    int start = FileNameIndexA(path);
    if (start == 0 || !HasMarker(path)) return path.Mid(start, INT_MAX);
    String name("|");
    name.Append(path.Mid(start, INT_MAX));
    return name;
}

void StripFolder(String& path) { path.DeleteW(0, FileNameIndex(path)); }

bool StripExtension(String& path) {
    int dot = ExtensionIndex(path);
    if (dot < 0) return false;
    path.TruncateW(dot);
    return true;
}

// Accepts "txt" and ".txt" alike. An empty extension leaves a lone dot at the end, which also
// holds for ChangeExtension.
void AppendExtension(String& path, const wchar_t* extension) {
    if (!extension) return;
    if (extension[0] != L'.') path.AppendCharW(L'.');
    path.AppendW(extension);
}

void ChangeExtension(String& path, const wchar_t* extension) {
    if (!extension || platform_detail::IsBlank<wchar_t>(path)) return;
    StripExtension(path);
    AppendExtension(path, extension);
}

// Adds an extension where there is none. A path ending in ":" or a backslash has no file name to
// take one and is refused; the blank test before it makes sure that there is a last character to
// look at.
bool AddExtension(String& path, const wchar_t* extension) {
    if (!extension || platform_detail::IsBlank<wchar_t>(path)) return false;
    wchar_t last = path.CharsW()[path.LengthW() - 1];
    if (last == L':' || last == L'\\' || ExtensionIndex(path) >= 0) return false;
    AppendExtension(path, extension);
    return true;
}

// The extension comes without its dot and base keeps the folder: "C:\d\a.tar.gz" gives
// "C:\d\a.tar" and "gz".
bool SplitExtension(const String& path, String& base, String& extension) {
    if (platform_detail::IsBlank<wchar_t>(path)) return false;
    int dot = ExtensionIndex(path);
    if (dot < 0) {
        base = path;
        extension.Clear();
    } else {
        String whole(path);  // base or extension may be path itself
        extension = whole.MidW(dot + 1, INT_MAX);
        base = whole.MidW(0, dot);
    }
    return true;
}

namespace {
// The folder keeps its separator, and both results carry the marker if the path had one: "|C:\d\x"
// gives "|C:\d\" and "|x". start is the length of the marker, 0 or 1, so that the drive colon is
// looked for in the right place.
template <class C>
bool Split(const String& path, String& folder, String& name, int start) {
    // folder or name may be the same object as path, so the parts are read from a copy.
    String whole(path);
    const C* t = Units<C>::Of(whole);
    int n = Units<C>::Count(whole);
    int b = LastIndexOf<C>(whole, C('\\'));
    int at;
    if (b < 0) {
        // No backslash and no drive: the whole text is the name. "C:x" passes on and is split
        // after the colon.
        if (n < start + 2 || t[start + 1] != ':') {
            name = whole;
            folder.Clear();
            return !name.IsEmpty();
        }
        at = start + 2;
    } else {
        at = b + 1;
    }
    String rest = Units<C>::Mid(whole, at, INT_MAX);
    if (start > 0) {
        name.Assign("|", 1);
        name.Append(rest);
    } else {
        name = rest;
    }
    folder = Units<C>::Mid(whole, 0, at);
    return true;
}
}  // namespace

bool SplitPath(const String& path, String& folder, String& name) {
    return Split<wchar_t>(path, folder, name, 0);
}

bool SplitPathA(const String& path, String& folder, String& name) {
    return Split<char>(path, folder, name, HasMarker(path) ? 1 : 0);
}

// Moves the folder out of path: "C:\d\x" returns "C:\d" and leaves "x". The backslash of a drive
// root is kept, so "C:\x" returns "C:\". A separator at index 0, as in "\x", counts as no folder
// and leaves path alone.
String TakeFolderPart(String& path) {
    int s = PathSeparatorIndex(path);
    if (s <= 0) return String();
    String folder = path.MidW(0, s + 1);
    path.DeleteW(0, s + 1);
    int n = folder.LengthW();
    if (folder.CharsW()[n - 1] == L'\\' && !(n >= 2 && folder.CharsW()[n - 2] == L':')) folder.TruncateW(n - 1);
    return folder;
}

// The counterpart of TakeFolderPart: the name is returned and path keeps the folder. The length
// test spares the backslash of "C:\", which is three characters long.
String TakeFileNamePart(String& path) {
    int start = FileNameIndex(path);
    String name = path.MidW(start, INT_MAX);
    path.TruncateW(start);
    int n = path.LengthW();
    if (n > 3 && path.CharsW()[n - 1] == L'\\') path.TruncateW(n - 1);
    return name;
}

char DriveLetter(const wchar_t* path, char defaultLetter) {
    // Clearing bit 0x20 turns a lower-case ASCII letter into upper case: "c", 0x63, becomes "C",
    // 0x43.
    if (path && IsAsciiLetter(path[0]) && path[1] == L':') return char(path[0] & ~0x20);
    return defaultLetter;
}

char DriveLetterA(const char* path, char defaultLetter) {
    if (path && *path == '|') ++path;
    if (path && IsAsciiLetter(path[0]) && path[1] == ':') return char(path[0] & ~0x20);
    return defaultLetter;
}

// "C:\a\b" becomes "C:\a" and then "C:\", where further steps succeed without a change. A network
// path loses parts down to "\\server", and then the answer is false, as it is for a single
// relative name. A trailing backslash is dropped before the search, even if the answer is false.
bool StepUpFolder(String& folder) {
    const wchar_t* t = folder.CharsW();
    int n = folder.LengthW();
    // rootEnd is the length of the root that must survive. searchFrom keeps the search away from
    // the two leading backslashes of a network path.
    int rootEnd = 0, searchFrom = 0;
    bool ownSeparator = false;  // the root's backslash may be the one found
    if (n >= 1 && t[0] == L'\\' && !(n >= 2 && t[1] == L'\\')) {
        rootEnd = 1;
        ownSeparator = true;
    } else if (n >= 2 && t[0] == L'\\' && t[1] == L'\\') {
        searchFrom = 2;
    } else if (n >= 3 && IsAsciiLetter(t[0]) && t[1] == L':' && t[2] == L'\\') {
        rootEnd = 3;
        searchFrom = 2;
        ownSeparator = true;
    }
    if (n > rootEnd && t[n - 1] == L'\\') folder.TruncateW(--n);
    t = folder.CharsW();
    int found = -1;
    for (int i = n - 1; i >= searchFrom; --i) {
        if (t[i] == L'\\') {
            found = i;
            break;
        }
    }
    if (found < 0) return false;
    // The backslash found is the root's own and is kept; cutting before it would turn "C:\" into
    // "C:".
    if (ownSeparator && found == rootEnd - 1) {
        folder.TruncateW(found + 1);
    } else {
        folder.TruncateW(found);
    }
    return true;
}

// Completes path from base according to its form: relative, with leading "..\", from the root, or
// with a drive but no root. A path that is absolute already answers false, as does a base that is
// relative unless bit 1 of flags is set. On false, path may still have lost blanks or leading
// "..\" parts.
bool MakeAbsolutePath(String& path, const String& base, unsigned flags) {
    platform_detail::TrimWhite<wchar_t>(path);
    String root(base);
    {
        const wchar_t* t = root.CharsW();
        int start = 0;
        while (start < root.LengthW() && IsWhite(t[start])) ++start;
        root.DeleteW(0, start);
    }
    if (path.IsEmpty() || root.IsEmpty()) return false;
    const wchar_t* b = root.CharsW();
    if (!(flags & 1) && b[0] != L'\\' && !IsAbsolutePath(b)) return false;
    const wchar_t* p = path.CharsW();
    if (p[0] == L'\\' && p[1] == L'\\') return false;
    // Each leading "..\" takes one folder off the base: "C:\a\b" with "..\x" gives "C:\a\x". At a
    // drive root StepUpFolder still succeeds, so surplus ones are dropped.
    while (path.LengthW() >= 3 && p[0] == L'.' && p[1] == L'.' && p[2] == L'\\' && StepUpFolder(root)) {
        path.DeleteW(0, 3);
        p = path.CharsW();
    }
    // Fetched again, because stepping up has changed root.
    b = root.CharsW();
    if (p[0] == L'\\') {
        if (!(IsAsciiLetter(b[0]) && b[1] == L':')) return false;
        // "\x" needs just the drive, the first two characters of the base. A base without a drive
        // has none to give and was refused above.
        path.InsertW(b, 0, 2);
        return true;
    }
    if (path.LengthW() >= 2 && p[1] == L':') {
        if (p[2] == L'\\' || !IsAsciiLetter(p[0])) return false;
        // "D:x" keeps its own drive and takes the folders of the base: with "C:\a" it becomes
        // "D:\a\x".
        String middle = root.MidW(2, INT_MAX);
        if (root.CharsW()[root.LengthW() - 1] != L'\\') middle.AppendCharW(L'\\');
        path.ReplaceW(2, 0, middle.CharsW(), middle.LengthW());
        return true;
    }
    // The separator goes to the front of path before the base is put there, so the base itself
    // need not be changed.
    if (b[root.LengthW() - 1] != L'\\') path.InsertCharW(L'\\', 0);
    path.ReplaceW(0, 0, b, root.LengthW());
    return true;
}

bool MakeAbsoluteToProgramFolder(String& path) {
    return MakeAbsolutePath(path, DirectoryPart(ProgramPath()), 0);
}

// The backslash added to the prefix makes it end at a whole folder name; otherwise "C:\a" would
// match "C:\ab\x". A path equal to the folder, without a backslash at its end, is therefore not
// stripped.
bool StripFolderPrefix(String& path, const String& folder) {
    String prefix(folder);
    platform_detail::TrimWhite<wchar_t>(prefix);
    if (prefix.IsEmpty()) return false;
    if (prefix.CharsW()[prefix.LengthW() - 1] != L'\\') prefix.AppendCharW(L'\\');
    if (!platform_detail::StartsWithNoCaseW(path, prefix)) return false;
    path.DeleteW(0, prefix.LengthW());
    return true;
}

// Sets the extension aside so that the number lands before it, and returns the number used. In the
// parentheses form with n = 2, "a.txt" becomes "a(2).txt", and a further call gives "a(3).txt".
int BumpName(String& path, int n, unsigned flags) {
    if (flags & kBumpWholeName) return path.AddToTrailingNumberW(1, n, true);
    int dot = ExtensionIndex(path);
    String extension;
    if (dot >= 0) {
        extension = path.MidW(dot, INT_MAX);  // with its dot
        path.TruncateW(dot);
    }
    int used;
    if (!(flags & kBumpInParentheses)) {
        used = path.AddToTrailingNumberW(1, n, true);
    } else {
        const wchar_t* t = path.CharsW();
        int len = path.LengthW(), i = len - 2;
        bool counted = false;
        if (len > 0 && t[len - 1] == L')') {
            while (i >= 0 && t[i] >= L'0' && t[i] <= L'9') --i;
            // "(" with at least one digit before ")": that number counts up.
            if (i >= 0 && t[i] == L'(' && i < len - 2) {
                used = path.AddToNumberW(1, i + 1);
                counted = true;
            }
        }
        if (!counted) {
            path.AppendFormatW(L"(%d)", n);
            used = n;
        }
    }
    path.Append(extension);
    return used;
}

// Changes the name until no such file exists. The answer tells whether path had to change, so
// false means that the first name was free.
bool UniqueName(String& path, unsigned flags, int firstNumber) {
    bool changed = false;
    while (FileExists(path.CharsW())) {
        BumpName(path, firstNumber, flags);
        changed = true;
    }
    return changed;
}

// False covers three cases: the system call is missing, it failed, or the path was canonical
// already. In each of them path is untouched. The call is bound on first use and kept, and a
// failed binding is tried again next time.
bool CanonicalPath(String& path) {
    using CanonicalizeFn = BOOL(WINAPI*)(LPWSTR, LPCWSTR);
    static DynamicLibrary shlwapi;
    static CanonicalizeFn canonicalize = nullptr;
    if (!canonicalize) {
        if (!shlwapi.IsLoaded()) shlwapi.Load("shlwapi.dll", DynamicLibrary::kFromSystemFolder);
        shlwapi.GetProc("PathCanonicalizeW", &canonicalize);
        if (!canonicalize) return false;
    }
    String buffer;
    wchar_t* out = buffer.SetLengthExactW(32000);
    if (!out) return false;
    out[0] = 0;
    if (!canonicalize(out, path.CharsW())) return false;
    // The buffer has its full length until here; it has to end at the zero before it can be
    // compared or handed over.
    buffer.CutAtNulW();
    if (buffer.LengthW() == path.LengthW() &&
        (path.IsEmpty() || std::wmemcmp(buffer.CharsW(), path.CharsW(), path.LengthW()) == 0))
        return false;
    path.MoveFrom(buffer);
    return true;
}

namespace {
// Falls back on the path as given, for instance when the file does not exist, so callers need no
// error test. The buffer is twice the path's length but at least 260 characters: 100 characters
// get 260, and 200 get 400.
String SystemPathName(const String& path, DWORD(WINAPI* query)(LPCWSTR, LPWSTR, DWORD)) {
    if (path.IsEmpty()) return String();
    int size = path.LengthW() * 2 > 260 ? path.LengthW() * 2 : 260;
    String buffer;
    wchar_t* out = buffer.SetLengthExactW(size);
    if (!out) return path;
    DWORD n = query(path.CharsW(), out, DWORD(size));
    // A result that did not fit is no result.
    if (n == 0 || n >= DWORD(size)) return path;
    buffer.TruncateW(int(n));
    return buffer;
}
}  // namespace

String LongPathName(const String& path) { return SystemPathName(path, ::GetLongPathNameW); }
String ShortPathName(const String& path) { return SystemPathName(path, ::GetShortPathNameW); }

// The short name comes back as plain ASCII or as marked UTF-8, whatever form was passed in.
String ShortPathNameA(const String& path) {
    String wide;
    if (!ToWide(path, wide, kAnsiCodePage)) return path;
    String result = ShortPathName(wide);
    ToCodePageInPlace(result, kAnsiCodePage);
    return result;
}

namespace {
// Brings a path into a form for comparison: long names for short ones, no final backslash, "." and
// ".." resolved. The answer of CanonicalPath is ignored because false may just mean that there was
// nothing to change.
String ComparablePath(const String& path) {
    String p(path);
    platform_detail::TrimWhite<wchar_t>(p);
    if (!p.IsEmpty()) p = LongPathName(p);
    int n = p.LengthW();
    if (n > 0 && p.CharsW()[n - 1] == L'\\') p.TruncateW(n - 1);
    CanonicalPath(p);
    return p;
}
}  // namespace

// Compares names, not files: two hard links to one file count as different here, while SameFile
// recognises them.
bool SamePath(const String& a, const String& b) {
    return platform_detail::EqualNoCaseW(ComparablePath(a), ComparablePath(b));
}

bool SamePathStrings(const String& a, const String& b) {
    String wa(a), wb(b);
    ToWideInPlace(wa, kAnsiCodePage);
    ToWideInPlace(wb, kAnsiCodePage);
    return SamePath(wa, wb);
}

// Both sides get a final backslash, so "C:\ab" is not taken to be within "C:\a". Apart from the
// equality test this compares the texts as given, so both should be written in the same style.
bool PathIsWithin(const String& folder, const String& path) {
    if (SamePath(folder, path)) return true;
    String f(folder), p(path);
    if (f.IsEmpty() || f.CharsW()[f.LengthW() - 1] != L'\\') f.AppendCharW(L'\\');
    if (p.IsEmpty() || p.CharsW()[p.LengthW() - 1] != L'\\') p.AppendCharW(L'\\');
    return platform_detail::StartsWithNoCaseW(p, f);
}

// Compares the identity the file system gives to the opened files, so different names for one file
// are recognised. Identical texts answer true at once, even if no such file exists.
bool SameFile(const String& a, const String& b) {
    if (a.LengthW() == b.LengthW() && std::wmemcmp(a.CharsW(), b.CharsW(), a.LengthW()) == 0) return true;
    const unsigned flags = FileStream::kOpenExisting | FileStream::kNoWrite | FileStream::kShareRead |
                           FileStream::kWideName;
    // Both files stay open until the comparison is done, because a file index is dependable just
    // while the file is held open.
    FileStream first, second;
    BY_HANDLE_FILE_INFORMATION x, y;
    if (first.Open(a.CharsW(), flags, FILE_ATTRIBUTE_NORMAL) != kFileOk ||
        second.Open(b.CharsW(), flags, FILE_ATTRIBUTE_NORMAL) != kFileOk)
        return false;
    if (!first.GetInformation(x) || !second.GetInformation(y)) return false;
    // An index of zero is taken to mean that the file system supplies none, and equal zeros would
    // prove nothing.
    if (x.nFileIndexHigh == 0 && x.nFileIndexLow == 0) return false;
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow && x.nFileSizeLow == y.nFileSizeLow;
}

// The marker outranks codePage, which applies to unmarked text alone.
bool ToWide(const String& text, String& wide, int codePage) {
    if (HasMarker(text)) return CodePageToString(text.Chars() + 1, text.Length() - 1, wide, kUtf8CodePage);
    return CodePageToString(text.Chars(), text.Length(), wide, codePage);
}

bool ToWideInPlace(String& text, int codePage) {
    String wide;
    bool ok = ToWide(text, wide, codePage);
    // Replaces text even when the conversion failed, so a caller who needs the original has to
    // keep a copy.
    text.MoveFrom(wide);
    return ok;
}

// Tries the plainest form first: pure ASCII is copied, then the requested code page is tried, and
// what remains becomes UTF-8 behind the marker. ToWide with the same code page reverses it.
bool ToCodePage(const String& wide, String& text, int codePage) {
    const wchar_t* w = wide.CharsW();
    int n = wide.LengthW();
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i) ascii = w[i] < 0x80;
    if (ascii) {
        String narrow;
        char* p = narrow.SetLengthExact(n);
        for (int i = 0; i < n; ++i) p[i] = char(w[i]);
        text.MoveFrom(narrow);
        return true;
    }
    // For the ANSI code page this step is passed over, so non-ASCII text goes straight to marked
    // UTF-8.
    if (codePage != kAnsiCodePage) {
        String narrow, back;
        // The text is converted there and back, and the result is accepted when nothing changed. A
        // character the code page lacks comes back as "?" or a lookalike, and the text then goes
        // on to UTF-8.
        if (StringToCodePage(w, n, narrow, codePage, "?") && CodePageToString(narrow.Chars(), narrow.Length(), back, codePage) &&
            back.LengthW() == n && std::wmemcmp(back.CharsW(), w, n) == 0) {
            text.MoveFrom(narrow);
            return true;
        }
    }
    String utf8;
    if (!StringToCodePage(w, n, utf8, kUtf8CodePage)) {
        text.Clear();
        return false;
    }
    String marked("|");
    marked.Append(utf8);
    text.MoveFrom(marked);
    return true;
}

bool ToCodePageInPlace(String& text, int codePage) {
    String narrow;
    bool ok = ToCodePage(text, narrow, codePage);
    text.MoveFrom(narrow);
    return ok;
}
