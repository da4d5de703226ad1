/*
 * Turns a text of file specifications into a list of the files found on disk. ParseFileSpecs
 * splits the text into lines and ';' fields, makes each field an absolute path and hands it to
 * ScanFileSpec, which sets up one directory search that ScanOn carries down through the
 * subfolders. The finds are checked for duplicates, sorted by SortFileInfos and last trimmed of
 * folder or extension on request. An aborted search travels up as -2 and ends the parse with
 * kSpecStopped. ExpandFileSpecs runs the same path for callers that want just the names.
 */
#include "platform/FileSpec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>

#include "platform/Gui.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/detail/Units.h"

namespace {

// kSpecNoPumping wins when both flags are set.
void PumpFor(unsigned flags) {
    if (flags & kSpecNoPumping) return;
    if (flags & kSpecPumpKeepingInput) PumpPending();
    else PumpPendingMessages();
}

// Cuts the three characters of the mark, so "C:\a\*.txt /s" becomes "C:\a\*.txt"; without the mark
// the text stays untouched.
bool StripRecursiveMark(String& spec) {
    if (!spec.EndsWithW(L" /s")) return false;
    spec.RemoveLastW(3);
    return true;
}

bool HasWildcard(const String& spec) { return spec.FindFirstOfW(L"*?") >= 0; }

bool IsShellFileName(const String& name) {
    static const wchar_t* const kNames[] = {L"thumbs.db", L"desktop.ini", nullptr};
    return EqualsAnyNoCaseW(FileNamePart(name).CharsW(), kNames);
}

// True for "." and ".." but not for "..." or ".a". Descending into these two entries would scan
// the same folder or its parent again without end.
bool IsDots(const String& name) {
    const wchar_t* n = name.CharsW();
    return n[0] == L'.' && (!n[1] || (n[1] == L'.' && !n[2]));
}

// Lists the matches in one folder, then descends if asked, so a folder's own matches precede those
// of its subfolders. Returns the sum of the sizes, or -2 when aborted; entries found before the
// abort stay in the list.
int64_t ScanOn(DirectorySearch& search, String spec, PtrVector<FileInfoW>& list, unsigned flags) {
    const bool recursive = flags & kSpecRecursive;
    int n = spec.LengthW();
    // With the trailing backslash gone, "C:\a\" finds the entry of the folder a itself, which is
    // listed when the flags admit folders.
    if (n > 0 && spec.CharsW()[n - 1] == L'\\') spec.TruncateW(n - 1);
    CanonicalPath(spec);
    String folder = DirectoryPart(spec);
    int64_t total = 0;
    FileInfoW entry;
    for (bool more = search.FindFirst(spec, &entry); more; more = search.FindNext(&entry)) {
        PumpFor(flags);
        bool isFolder = entry.IsFolder();
        if (isFolder && !(flags & (kSpecKeepFolders | kSpecFoldersOnly))) continue;
        if (!isFolder && (flags & kSpecFoldersOnly)) continue;
        if (!isFolder && (flags & kSpecNoShellFiles) && IsShellFileName(entry.name)) continue;
        if (!(flags & kSpecNamesOnly)) entry.name = JoinPath(folder, entry.name);
        // Negative sizes add nothing, so a sum cannot be mistaken for the -2 of an abort.
        total += entry.Size() > 0 ? entry.Size() : 0;
        list.AddTail(entry);
    }
    if (search.Aborted()) {
        ::SetLastError(ERROR_OPERATION_ABORTED);
        return -2;
    }
    if (!recursive) return total;
    String pattern = FileNamePart(spec);
    // The subfolders need a search of their own at each level: the recursive call restarts the
    // shared one and would lose this loop's place. The shared one still carries the callback and
    // the abort state.
    DirectorySearch folders;
    folders.SetTimeMode(search.TimeMode());
    for (bool more = folders.FindFirst(JoinPath(folder, String(L"*.*")), &entry); more;
         more = folders.FindNext(&entry)) {
        if (search.Aborted()) {
            ::SetLastError(ERROR_OPERATION_ABORTED);
            return -2;
        }
        // A link to a folder leads out of the tree: its contents are not listed.
        if (!entry.IsFolder() || IsDots(entry.name) || (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        // The original pattern is applied again one level down: for "C:\a\*.txt" and subfolder b
        // this scans "C:\a\b\*.txt".
        int64_t sub = ScanOn(search, JoinPath3(folder, entry.name, pattern), list, flags | kSpecAppend);
        if (sub == -2) return -2;
        if (sub > 0) total += sub;
    }
    return total;
}

String LinePart(int line, int lineCount, unsigned flags) {
    if ((flags & kSpecNoLineNumbers) || lineCount <= 1) return String();
    return String::FormatW(L"on line %d ", line);
}

// No count is passed, so each call ends its texts with nullptr. A null message turns the call into
// a no-op.
void AppendMessage(String* message, const wchar_t* first, ...) {
    if (!message) return;
    va_list texts;
    va_start(texts, first);
    message->AppendW(first);
    message->AppendConcatVW(texts);
    va_end(texts);
}

// Compares exactly; the caller lower-cases both sides first.
bool Contains(const PtrVector<String>& names, const String& name) {
    for (int i = 0; i < names.Count(); ++i)
        if (names.At(i)->IsEqualW(name)) return true;
    return false;
}

}  // namespace

// The list must end with a null pointer. A null text or list matches nothing.
bool EqualsAnyNoCaseW(const wchar_t* text, const wchar_t* const* list) {
    if (!text || !list) return false;
    String value(text);
    for (; *list; ++list)
        if (platform_detail::EqualNoCaseW(value, String(*list))) return true;
    return false;
}

// Strips the " /s" mark itself, so a specification handed in directly can ask for recursion as
// well as the flag can.
int64_t ScanFileSpec(const String& pattern, PtrVector<FileInfoW>& list, unsigned flags,
                     DirectoryCallbackW callback, void* user) {
    PumpFor(flags);
    if (!(flags & kSpecAppend)) list.RemoveAll();
    String spec(pattern);
    if (StripRecursiveMark(spec)) flags |= kSpecRecursive;
    DirectorySearch search;
    search.SetCallback(callback, user);
    search.SetTimeMode((flags & kSpecLocalTime) ? kTimeLocal : kTimeUtc);
    return ScanOn(search, spec, list, flags);
}

int ParseFileSpecs(const FileSpecParameters& p) {
    const unsigned flags = p.flags;
    if (p.message && (flags & kSpecClearMessage)) p.message->Clear();
    // A missing default folder is only reported; parsing goes on, since lines may name folders of
    // their own.
    if (p.message && !p.defaultFolder.IsEmpty() && !DirectoryExists(p.defaultFolder))
        AppendMessage(p.message, L"The default path \"", p.defaultFolder.CharsW(), L"\" does not exist.\r\n", nullptr);
    if ((flags & kSpecRequireSome) && p.patterns.IsBlankW()) {
        AppendMessage(p.message, L"No files were specified.\r\n", nullptr);
        return kSpecNothing;
    }
    PtrVector<FileInfoW> ownResults;
    PtrVector<FileInfoW>& results = p.results ? *p.results : ownResults;
    if (!(flags & kSpecAppend)) results.RemoveAll();
    if ((flags & kSpecClearLineIndexes) && p.lineIndexes) p.lineIndexes->RemoveAll();
    if (p.totalSize) *p.totalSize = 0;

    // Unless kSpecDefaultAsGiven is set, the default becomes absolute here. With that flag it may
    // stay empty or relative, which the checks on each line below have to catch.
    String defaultFolder(p.defaultFolder);
    if (!(flags & kSpecDefaultAsGiven)) {
        if (defaultFolder.IsEmpty()) defaultFolder = GetCurrentFolder();
        else MakeAbsolutePath(defaultFolder, GetCurrentFolder(), 0);
    }

    // Shared by all lines, so a file matched by two different lines is caught too. Entries already
    // in an appended-to list are not part of it.
    PtrVector<String> seen;
    String text(p.patterns);
    // The lines are split off in advance because the messages depend on how many there are.
    PtrVector<String> lines;
    while (!text.IsEmpty()) lines.AddTail(text.PopLineW());
    const int lineCount = lines.Count();

    for (int index = 0; index < lineCount; ++index) {
        String line(*lines.At(index));
        line.TrimW();
        // Skipped lines still advance the index, so reported line numbers match the text as the
        // user sees it.
        if (line.IsEmpty() || ((flags & kSpecCommentLines) && line.CharsW()[0] == L';')) continue;
        // Kept for messages, before the mark is stripped and environment variables are expanded.
        const String lineText(line);
        const bool recursive = StripRecursiveMark(line);
        ExpandEnvironment(line);

        String lineFolder;
        // Such a line names the folder itself rather than files in it, so its path must stay whole
        // as the specification. Otherwise the folder is taken off and serves every field:
        // "C:\a\x.txt;y.txt" looks for both files in "C:\a".
        const bool wholeLineIsSpec =
            line.EndsWithCharW(L'\\') && !line.ContainsCharW(L';') && (flags & kSpecKeepFolders);
        if (!wholeLineIsSpec) lineFolder = TakeFolderPart(line);
        if (lineFolder.IsBlankW()) lineFolder = defaultFolder;
        else MakeAbsolutePath(lineFolder, defaultFolder, 0);
        if (!lineFolder.IsEmpty()) {
            if (!IsValidFolderPath(lineFolder.CharsW())) {
                AppendMessage(p.message, L"The specification \"", lineText.CharsW(), L"\" is illegal syntax.\r\n", nullptr);
                continue;
            }
            if (!IsAbsolutePath(lineFolder.CharsW())) {
                AppendMessage(p.message, L"The specification \"", lineText.CharsW(), L"\" cannot be relative.\r\n", nullptr);
                continue;
            }
        }
        const String linePart = LinePart(index + 1, lineCount, flags);

        String rest(line);
        while (!rest.IsEmpty()) {
            String spec = rest.PopFieldW(L';');
            spec.TrimUnquoteW();
            if (spec.IsEmpty()) continue;
            String specFolder(lineFolder);
            // Without a folder to resolve against, the field has to be absolute by itself.
            if (specFolder.IsEmpty()) {
                if (!IsAbsolutePath(spec.CharsW())) {
                    AppendMessage(p.message, L"The file specification \"", spec.CharsW(), L"\" ", linePart.CharsW(),
                                  L"is not an absolute path.  Please include the drive and directory.\r\n", nullptr);
                    continue;
                }
            } else {
                MakeAbsolutePath(spec, specFolder, 0);
            }
            // A field that names an existing folder stands for the files in it: with the pattern
            // "*.txt", "C:\a" becomes "C:\a\*.txt", and "C:\a" is the folder recorded for its
            // results.
            if (p.filePattern && DirectoryExists(spec)) {
                specFolder = spec;
                AppendPathPart(spec, String(p.filePattern));
            }
            PtrVector<FileInfoW> found;
            // Only the flags in the mask reach the scan. Recursion is added from this line's own
            // mark, so it does not spread to other lines.
            unsigned scanFlags = (flags & 0x284007) | (recursive ? unsigned(kSpecRecursive) : 0u);
            int64_t total = ScanFileSpec(spec, found, scanFlags, p.callback, p.user);
            // Leaves at once: this field's finds are dropped, while those of earlier fields stay
            // in the results, not yet sorted or trimmed.
            if (total == -2) return kSpecStopped;
            if (found.Count() == 0 || total < 0) {
                // A plain name can be kept though nothing was found; a wildcard has no name to
                // keep. All ones in both size halves read as -1 in a signed 64-bit size, which
                // sets the entry apart from an empty file.
                if (!HasWildcard(spec) && (flags & kSpecPlaceholders)) {
                    FileInfoW placeholder;
                    placeholder.name = spec;
                    placeholder.sizeLow = placeholder.sizeHigh = 0xFFFFFFFFu;
                    found.AddTail(placeholder);
                } else {
                    if (p.message && !(flags & kSpecQuietMissing)) {
                        const bool wild = HasWildcard(spec);
                        // Absent words are passed as empty strings, because a null pointer would
                        // end the list of texts early.
                        AppendMessage(p.message, spec.EndsWithCharW(L'\\') ? L"The folder" : L"The file",
                                      wild ? L" specification" : L"", L" \"", spec.CharsW(), L"\" ", linePart.CharsW(),
                                      wild ? L"does not match any files.\r\n" : L"does not exist.\r\n", nullptr);
                    }
                    continue;
                }
            }
            if (total > 0 && p.totalSize) *p.totalSize += total;
            for (int i = 0; i < found.Count(); ++i) {
                const FileInfoW& entry = *found.At(i);
                if (!(flags & kSpecKeepDuplicates)) {
                    // Only the comparison uses the lower-cased copy; the result keeps the name's
                    // own case.
                    String lower(entry.name);
                    lower.MakeLowerW();
                    if (Contains(seen, lower)) {
                        AppendMessage(p.message, L"The file \"", lower.CharsW(), L"\" occurs more than once.\r\n", nullptr);
                        continue;
                    }
                    seen.AddTail(lower);
                }
                results.AddTail(entry);
                if (p.lineIndexes) p.lineIndexes->AddTail(index);
                if (p.lineFolders) p.lineFolders->AddTail(specFolder);
            }
        }
    }
    // Trimming has to follow the duplicate check: "C:\d\a.txt" and "C:\d\a.doc" are different
    // files, yet without extensions both read "C:\d\a".
    SortFileInfos(results, flags);
    for (int i = 0; i < results.Count(); ++i) {
        if (flags & kSpecNamesOnly) StripFolder(results.At(i)->name);
        if (flags & kSpecNoExtension) StripExtension(results.At(i)->name);
    }
    return kSpecDone;
}

// Parses into a local list, leaving the caller's results list alone. The append flag therefore
// applies to names instead. Names found before a stop are still added, so the answer has to be
// checked.
int ExpandFileSpecs(const FileSpecParameters& parameters, Collection<String>& names) {
    PtrVector<FileInfoW> found;
    FileSpecParameters p(parameters);
    p.results = &found;
    p.flags &= ~unsigned(kSpecAppend);
    if (!(parameters.flags & kSpecAppend)) names.RemoveAll();
    int answer = ParseFileSpecs(p);
    for (int i = 0; i < found.Count(); ++i) names.AddTail(found.At(i)->name);
    return answer;
}

namespace {
// A strict order over the stamps that agrees with FileTimeStamp::Compare wherever that says
// "before" or "after"; stamps it calls equal may come either way, and the original position
// settles them, so the sort is stable and its comparison valid.
struct TimeKey {
    int64_t dateKey;  // no date sorts last
    int64_t timeKey;  // no time sorts last
};

TimeKey KeyOf(const FileTimeStamp& s) {
    TimeKey key;
    // The factors 13 and 32 exceed the largest month and day, so the fields never overlap:
    // 2024-03-31 gives 842111 and 2024-04-01 gives 842113.
    key.dateKey = s.HasDate() ? (int64_t(s.year) * 13 + s.month) * 32 + s.day : INT64_MAX;
    key.timeKey = s.HasTime() ? (int64_t(s.hour) * 60 + s.minute) * 60 + s.second : INT64_MAX;
    return key;
}

struct SortItem {
    TimeKey key;
    int index;
};
}  // namespace

void SortFileInfos(PtrVector<FileInfoW>& list, unsigned flags) {
    const bool byTime = (flags & kSpecSortByTime) && !(flags & kSpecSortByName);
    const bool byName = (flags & kSpecSortByName) && !(flags & kSpecSortByTime);
    const int n = list.Count();
    // Setting both sort flags cancels them, and the list keeps its order.
    if ((!byTime && !byName) || n < 2) return;
    const bool reversed = flags & kSpecSortReversed;
    String storage;
    // The string serves as raw memory for the items, so it must neither be resized nor go out of
    // scope while they are in use.
    SortItem* items = reinterpret_cast<SortItem*>(storage.SetLengthExact(int(sizeof(SortItem)) * n));
    for (int i = 0; i < n; ++i) items[i] = SortItem{KeyOf(list.At(i)->lastWrite), i};
    auto before = [&](const SortItem& a, const SortItem& b) {
        int c;
        if (byTime) {
            // Newest first: the later key leads.
            c = a.key.dateKey != b.key.dateKey ? (a.key.dateKey > b.key.dateKey ? -1 : 1)
                : a.key.timeKey != b.key.timeKey ? (a.key.timeKey > b.key.timeKey ? -1 : 1)
                                                 : 0;
        } else {
            const String& x = list.At(a.index)->name;
            const String& y = list.At(b.index)->name;
            // CompareStringW answers 1, 2 or 3 for less, equal or greater; subtracting 2 gives -1,
            // 0 or 1.
            c = ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, x.CharsW(), x.LengthW(), y.CharsW(), y.LengthW()) - 2;
        }
        if (reversed) c = -c;
        // The index comparison is not reversed, so equal entries keep their original order in both
        // directions. std::sort alone would not promise that.
        return c != 0 ? c < 0 : a.index < b.index;
    };
    std::sort(items, items + n, before);
    // Apply the order: element i of the result is the old element items[i].index.
    PtrVector<FileInfoW> sorted;
    // The indexes refer to positions in the old list, so the entries are copied out before it is
    // cleared.
    for (int i = 0; i < n; ++i) sorted.AddTail(*list.At(items[i].index));
    list.RemoveAll();
    for (int i = 0; i < n; ++i) list.AddTail(*sorted.At(i));
}
