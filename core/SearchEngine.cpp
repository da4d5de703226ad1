// The substring search core shared by every text search of the library.
#include "core/CharClass.h"
#include "core/Search.h"
#include "core/detail/SearchUnits.h"

using namespace text_detail;

namespace {

// n units at text against the needle, plain (exact or no-case).
int ComparePlain(const char* text, const char* needle, int n, bool noCase) {
    return noCase ? CompareBytesNoCase(text, needle, n) : CompareBytes(text, needle, n);
}
// Overloaded by character type, so that the Find template can use one name for both text widths.
int ComparePlain(const wchar_t* text, const wchar_t* needle, int n, bool noCase) {
    return noCase ? CompareNoCaseW(text, needle, n) : CompareW(text, needle, n);
}

int CompareWild(const char* text, const char* needle, int n, bool noCase) {
    return noCase ? WildcardCompareNoCase(text, needle, n) : WildcardCompare(text, needle, n);
}
int CompareWild(const wchar_t* text, const wchar_t* needle, int n, bool noCase) {
    return noCase ? WildcardCompareNoCaseW(text, needle, n) : WildcardCompareW(text, needle, n);
}

// Set membership of the character-set search; the no-case rule of sets is lower-casing.
template <class C>
bool InNeedleSet(C c, const C* set, int n, bool noCase) {
    // The character is folded once before the loop and the set's members as they are compared, so
    // with noCase the set "A" accepts 'a'.
    const int value = noCase ? Units<C>::Lower(c) : Units<C>::Value(c);
    for (int i = 0; i < n; ++i)
        if ((noCase ? Units<C>::Lower(set[i]) : Units<C>::Value(set[i])) == value) return true;
    return false;
}

// The next (step 1) or previous (step -1) double quote after p, or -1.
template <class C>
int NextQuote(const C* text, int length, int p, int step) {
    // p moves before the first test, so the quote at p itself is not the answer: in a"b"c, from 1
    // with step 1, the result is 3.
    for (p += step; p >= 0 && p < length; p += step)
        if (text[p] == '"') return p;
    return -1;
}

template <class C>
int Find(const C* text, int length, const C* needle, int needleLength, int start, unsigned flags,
         WildcardA_Occurrence* occurrence) {
    // -1 is the only negative length accepted. An empty text or needle gives -1 here or just
    // below, not a match of length zero.
    if (!text || !needle || length == 0 || length < -1) return -1;
    // -1 measures the text; so does INT_MAX, the library's usual "to the terminator".
    if (length == -1 || length == INT_MAX) length = Units<C>::Length(text);
    if (needleLength == INT_MAX) needleLength = Units<C>::Length(needle);
    if (length <= 0 || needleLength < 1) return -1;

    if (flags & kSearchStar) {
        WildcardA_Occurrence local;
        WildcardA_Occurrence& found = occurrence ? *occurrence : local;
        const int p = WildcardSearchUnits(text, length, needle, needleLength, start, flags, &found);
        // A failed search keeps its -1 instead of being turned into an end.
        return p >= 0 && (flags & kSearchReturnEnd) ? EndOf<C>(found) : p;
    }

    const bool noCase = (flags & kSearchNoCase) != 0;
    const bool quoted = (flags & kSearchSkipQuoted) != 0;
    const bool isSet = (flags & kSearchCharSet) != 0;
    // A set of five characters still matches just one, so m, not needleLength, bounds the loops
    // and gives the returned end.
    const int m = isSet ? 1 : needleLength;
    auto matchesAt = [&](int p, int lowest) {
        bool hit;
        if (isSet)
            hit = InNeedleSet(text[p], needle, needleLength, noCase);
        else if (flags & kSearchQuestionMark)
            hit = CompareWild(text + p, needle, m, noCase) == 0;
        else
            hit = ComparePlain(text + p, needle, m, noCase) == 0;
        return hit && PassesMatchTests(text, length, p, m, lowest, flags);
    };
    const auto result = [&](int p) { return (flags & kSearchReturnEnd) ? p + m : p; };

    if (!(flags & kSearchBackward)) {
        if (start < 0) start = 0;
        // Stopping at length - m keeps the comparison inside the text; a needle longer than the
        // text makes the bound negative and the loop does not run.
        for (int p = start; p <= length - m; ++p) {
            // p jumps to the closing quote and the loop's ++p steps past it: "a"a searched for a
            // gives 3. Without a closing quote the rest of the text is excluded. Quotes before
            // start are not looked at, so start counts as outside a quoted run.
            if (quoted && text[p] == '"') {
                p = NextQuote(text, length, p, 1);
                if (p < 0) break;
                continue;
            }
            if (matchesAt(p, start)) return result(p);
        }
        return -1;
    }
    // Backward: the match lies wholly before the start position.
    const int limit = start < length ? start : length;
    // The loop begins at limit - 1, not limit - m, so that quotes among the last m - 1 characters
    // are seen too. With limit 4 and m 2, p = 3 is only checked for a quote, and p = 2 is the
    // first candidate.
    for (int p = limit - 1; p >= 0; --p) {
        if (quoted && text[p] == '"') {
            p = NextQuote(text, length, p, -1);
            if (p < 0) break;
            continue;
        }
        if (p + m <= limit && matchesAt(p, 0)) return result(p);
    }
    return -1;
}

}  // namespace

int StrFind(const char* text, int textLength, const char* needle, int needleLength, int start,
            unsigned flags, WildcardA_Occurrence* occurrence) {
    return Find(text, textLength, needle, needleLength, start, flags, occurrence);
}

int StrFindW(const wchar_t* text, int textLength, const wchar_t* needle, int needleLength,
             int start, unsigned flags, WildcardA_Occurrence* occurrence) {
    return Find(text, textLength, needle, needleLength, start, flags, occurrence);
}
