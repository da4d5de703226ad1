// '?' and '*' wildcards: the '?' compare, compiling a '*' pattern into portions, the matcher with
// backtracking, the '*' search, and the '?' carry-over into replacements.
#include "core/CharClass.h"
#include "core/Search.h"
#include "core/detail/SearchUnits.h"

using namespace text_detail;

// ---- occurrence ----

template class PtrVector<WildcardA_Portion>;

int WildcardA_Occurrence::Start() const { return Count() ? Portion(0).position : 0; }

// The end follows from the last portion: "ab*cd" in "xxab--cd" has portions at 2 and 6, so the end
// is 6 + 2 = 8.
int WildcardA_Occurrence::End() const {
    if (!Count()) return 0;
    const WildcardA_Portion& last = Portion(Count() - 1);
    return last.position + last.text.Length();
}

int WildcardA_Occurrence::EndW() const {
    if (!Count()) return 0;
    const WildcardA_Portion& last = Portion(Count() - 1);
    return last.position + last.text.LengthW();
}

namespace {

// ---- '?' compare ----

template <class C>
int CompareWithQuestionMarks(const C* text, const C* pattern, int n, bool noCase) {
    if (n <= 0) return 0;
    if (!text) return pattern ? -1 : 0;
    if (!pattern) return 1;
    // A terminator does not end the compare, so both sides must hold n units unless a difference
    // comes sooner. A '?' accepts whatever the text has there, even a zero.
    for (int i = 0; i < n; ++i) {
        if (pattern[i] == '?') continue;
        const int a = noCase ? Units<C>::Upper(text[i]) : Units<C>::Value(text[i]);
        const int b = noCase ? Units<C>::Upper(pattern[i]) : Units<C>::Value(pattern[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// ---- compile ----

template <class C>
void Compile(const C* pattern, int length, WildcardA_Occurrence& portions) {
    if (length == INT_MAX) length = Units<C>::Length(pattern);
    if (!pattern || length < 0) length = 0;
    // A portion exists before the first unit is read, so an empty pattern still gives one, and
    // "*ab" gives an empty portion and then "ab".
    WildcardA_Portion* piece = &portions.AddPortion();
    for (int i = 0; i < length; ++i) {
        const C c = pattern[i];
        // Stars are paired from the left: "a**b" is the single portion "a*b", while "a***b" splits
        // into "a*" and "b".
        if (c == '*' && !(i + 1 < length && pattern[i + 1] == '*')) {
            piece = &portions.AddPortion();
            continue;
        }
        if (c == '*') ++i;  // "**" stands for one literal '*'
        piece->text.AppendBytes(&c, sizeof c);
    }
}

// ---- match ----

// The matcher looks for each portion with the plain search; the flags that describe the whole
// match, or that would change what a portion's position means, are not passed on.
constexpr unsigned kNotForPortions = kSearchWholeWord | kSearchAloneOnLine | kSearchStar |
                                     kSearchBlankBefore | kSearchBlankAfter | kSearchReturnEnd |
                                     kSearchCharSet | kSearchBackward;

// Finds portion number depth at or after p, then calls itself for the next portion from the end of
// that hit; when the rest fails, a later hit is tried. Positions are stored as the calls return,
// once the portions behind have matched. For "a*c" in "ab\nac", without kSearchStarCrossesLines,
// the 'a' at 0 fails because a line break comes before the 'c'; the retry finds 3 and 4, and 3 is
// returned.
template <class C>
int Match(const C* text, int length, int p, WildcardA_Occurrence& portions, int depth,
          unsigned flags) {
    if (!text || length <= 0 || depth < 0 || depth >= portions.Count()) return -1;
    const unsigned portionFlags = flags & ~kNotForPortions;
    WildcardA_Portion& portion = portions.Portion(depth);
    const C* needle = Units<C>::Data(portion.text);
    const int m = Units<C>::Count(portion.text);
    const bool last = depth == portions.Count() - 1;
    if (p < 0) p = 0;
    while (p < length) {
        const int hit = FindUnits(text, length, needle, m, p, portionFlags);
        if (hit < 0) return -1;
        // What the '*' before this portion covers stays on one line unless allowed otherwise.
        if (depth > 0 && !(flags & kSearchStarCrossesLines)) {
            // A later hit would have the same break before it, so the search for this portion
            // ends.
            for (int i = p; i < hit; ++i)
                if (IsBreak(text[i])) return -1;
        }
        if (last || Match(text, length, hit + m, portions, depth + 1, flags) >= 0) {
            portion.position = hit;
            return hit;
        }
        p = hit + m;
    }
    return -1;
}

// ---- search ----

template <class C>
int Search(const C* text, int length, const C* pattern, int patternLength, int start,
           unsigned flags, WildcardA_Occurrence* occurrence) {
    // Lengths of -1 and INT_MAX both mean up to the terminator. A refused call returns before the
    // occurrence is touched.
    if (!text || !pattern || length < -1) return -1;
    if (length == -1 || length == INT_MAX) length = Units<C>::Length(text);
    if (patternLength == INT_MAX) patternLength = Units<C>::Length(pattern);
    if (patternLength <= 0 || (flags & kSearchBackward)) return -1;
    // Match needs somewhere to keep the portions even when the caller wants only the position.
    WildcardA_Occurrence local;
    WildcardA_Occurrence& found = occurrence ? *occurrence : local;
    // Compile appends, so portions left from an earlier search would become part of this pattern.
    found.Clear();
    Compile(pattern, patternLength, found);
    if (start < 0) start = 0;
    for (int from = start; from < length;) {
        const int p = Match(text, length, from, found, 0, flags);
        // The occurrence keeps its compiled portions here, so only the return value tells whether
        // their positions count.
        if (p < 0) return -1;
        const int end = EndOf<C>(found);
        // The whole match, from p to end, is tested here because the portions were searched
        // without the flags that describe it. A rejected match is skipped entirely: the next try
        // starts at its end.
        if (PassesMatchTests(text, length, p, end - p, start, flags)) return p;
        from = end;
    }
    return -1;
}

// ---- '?' carry-over ----

template <class C>
void Apply(String& target, const C* replacement, const C* pattern, const C* matched, int n) {
    if (!replacement || n <= 0) {
        target.Clear();
        return;
    }
    String built;
    C* out = reinterpret_cast<C*>(built.SetLength(n * static_cast<int>(sizeof(C))));
    int j = 0;  // walks the pattern and the matched text together
    for (int i = 0; i < n; ++i) {
        C c = replacement[i];
        // Each '?' takes the unit that stands at the next '?' of the pattern: pattern "a?c?",
        // matched "a1c2" and replacement "x?y?" give "x1y2".
        if (c == '?' && pattern && matched) {
            while (pattern[j] && pattern[j] != '?') ++j;
            // At the pattern's terminator no '?' is left, so a surplus '?' in the replacement
            // stays as it is.
            if (pattern[j] == '?') {
                if (matched[j]) c = matched[j];
                ++j;
            }
        }
        out[i] = c;
    }
    // Moved last, so the replacement and the matched text may point into the old target.
    target.MoveFrom(built);
}

}  // namespace

int WildcardCompare(const char* text, const char* pattern, int n) {
    return CompareWithQuestionMarks(text, pattern, n, false);
}
int WildcardCompareNoCase(const char* text, const char* pattern, int n) {
    return CompareWithQuestionMarks(text, pattern, n, true);
}
int WildcardCompareW(const wchar_t* text, const wchar_t* pattern, int n) {
    return CompareWithQuestionMarks(text, pattern, n, false);
}
int WildcardCompareNoCaseW(const wchar_t* text, const wchar_t* pattern, int n) {
    return CompareWithQuestionMarks(text, pattern, n, true);
}

// Adds to the list without clearing it; a caller that reuses a list has to empty it first.
void WildcardCompile(const char* pattern, int length, WildcardA_Occurrence& portions) {
    Compile(pattern, length, portions);
}
void WildcardCompileW(const wchar_t* pattern, int length, WildcardA_Occurrence& portions) {
    Compile(pattern, length, portions);
}

// The portions must already be compiled. Depth 0 matches the whole pattern, a higher depth only
// the portions from there on.
int WildcardMatch(const char* text, int length, int position, WildcardA_Occurrence& portions,
                  int depth, unsigned flags) {
    return Match(text, length, position, portions, depth, flags);
}
int WildcardMatchW(const wchar_t* text, int length, int position, WildcardA_Occurrence& portions,
                   int depth, unsigned flags) {
    return Match(text, length, position, portions, depth, flags);
}

int WildcardSearch(const char* text, int length, const char* pattern, int patternLength, int start,
                   unsigned flags, WildcardA_Occurrence* occurrence) {
    return Search(text, length, pattern, patternLength, start, flags, occurrence);
}
int WildcardSearchW(const wchar_t* text, int length, const wchar_t* pattern, int patternLength,
                    int start, unsigned flags, WildcardA_Occurrence* occurrence) {
    return Search(text, length, pattern, patternLength, start, flags, occurrence);
}

void ApplyQuestionMarks(String& target, const char* replacement, const char* pattern,
                        const char* matched, int n) {
    Apply(target, replacement, pattern, matched, n);
}
// n counts wide units, not bytes; Apply multiplies by the unit size for the buffer.
void ApplyQuestionMarksW(String& target, const wchar_t* replacement, const wchar_t* pattern,
                         const wchar_t* matched, int n) {
    Apply(target, replacement, pattern, matched, n);
}
