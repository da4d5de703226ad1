// String searches for a character, a set or a text, and the whole-content tests.
#include "core/CharClass.h"
#include "core/Search.h"
#include "core/String.h"
#include "core/detail/SearchUnits.h"

using namespace text_detail;

namespace {

// The scan begins at p + 1, so a caller passes the index of the opening quote and gets its
// partner, or -1 when the quote is never closed.
template <class C>
int QuoteAfter(const C* text, int length, int p) {
    for (++p; p < length; ++p)
        if (text[p] == '"') return p;
    return -1;
}

// Forward search for one unit. A negative start is clamped to 0, and a start at or past the end
// runs no step and gives the result for an absent character. With kSearchSkipQuoted the start
// counts as outside quotes, so the first quote met is taken as an opening one.
template <class C>
int FindUnit(const String& s, C c, int start, unsigned flags) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    const bool noCase = (flags & kSearchNoCase) != 0;
    const bool quoted = (flags & kSearchSkipQuoted) != 0;
    // The wanted unit is folded once here, and each text unit goes through the same function
    // below, so both sides of the comparison are always in the same form.
    const int wanted = noCase ? Units<C>::Upper(c) : Units<C>::Value(c);
    for (int p = start < 0 ? 0 : start; p < length; ++p) {
        if (quoted && text[p] == '"') {
            p = QuoteAfter(text, length, p);  // the quotes and what lies between never match
            // An unclosed quote hides the rest of the text. Otherwise p now stands on the closing
            // quote and the loop's ++p steps past it: in a"b"c the quote at 1 moves p to 3, and
            // the next unit tested is c at 4.
            if (p < 0) break;
            continue;
        }
        if ((noCase ? Units<C>::Upper(text[p]) : Units<C>::Value(text[p])) == wanted) return p;
    }
    // Returning the length lets a caller use the result as an end position without testing for -1.
    return (flags & String::kFindLengthIfAbsent) ? length : -1;
}

// Backward search from start down to 0. A start past the end is pulled back to the last unit,
// while a negative start finds nothing, unlike FindUnit, which clamps it to 0. An empty text
// begins at -1 and skips the loop. kFindLengthIfAbsent has no effect here.
template <class C>
int FindLastUnit(const String& s, C c, int start, unsigned flags) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    const bool noCase = (flags & kSearchNoCase) != 0;
    const bool quoted = (flags & kSearchSkipQuoted) != 0;
    const int wanted = noCase ? Units<C>::Upper(c) : Units<C>::Value(c);
    // Walking a"b"c from the end, c is tested, the quote at 3 sets inside, b is passed over, the
    // quote at 1 clears it and a is tested. An unpaired quote therefore hides everything before
    // it.
    bool inside = false;  // outside at the start position; each quote toggles
    for (int p = start < length - 1 ? start : length - 1; p >= 0; --p) {
        if (quoted && text[p] == '"') {
            inside = !inside;
            continue;
        }
        if (inside) continue;
        if ((noCase ? Units<C>::Upper(text[p]) : Units<C>::Value(text[p])) == wanted) return p;
    }
    return -1;
}

// One loop serves both questions: inSet true stops at the first unit that is in the set, false at
// the first that is not.
template <class C>
int FindFirstInSet(const String& s, const C* set, int start, bool inSet) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    for (int p = start < 0 ? 0 : start; p < length; ++p)
        if (InSet(set, text[p]) == inSet) return p;
    return -1;
}

// Finds the last match that begins at or before start. An empty needle is never found.
template <class C>
int FindLastTextUnits(const String& s, const C* needle, int start, bool caseSensitive) {
    const int m = Units<C>::Length(needle);
    if (m == 0) return -1;
    const int length = Units<C>::Count(s);
    // No match can begin after length - m, so start is limited to that. With length 10, m 3 and
    // start 9, from is 7 and the match may end at 10. A needle longer than the text, or a negative
    // start, makes from negative and gives -1 below.
    const int from = start < length - m ? start : length - m;
    const unsigned flags = caseSensitive ? 0 : kSearchNoCase;
    // A backward search whose matches end at or before from + m is the same walk.
    return from < 0 ? -1 : FindUnits(Units<C>::Data(s), length, needle, m, from + m,
                                     flags | kSearchBackward);
}

// Tests the units of a range that is first clipped to the text. An empty range passes, even with a
// null test; a null test fails as soon as there is a unit to check.
template <class C>
bool AllUnits(const String& s, bool (*test)(int), int start, int count) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    if (start < 0) start = 0;
    if (start >= length || count <= 0) return true;
    // Comparing count with what is left avoids the sum start + count, which would overflow for
    // INT_MAX. With length 5, start 2 and count INT_MAX, end is 5.
    const int end = count >= length - start ? length : start + count;
    for (int p = start; p < end; ++p)
        if (!test || !test(Units<C>::Value(text[p]))) return false;
    return true;
}

// An empty string counts as all white.
template <class C>
bool AllWhite(const String& s) {
    const C* text = Units<C>::Data(s);
    for (int p = 0, n = Units<C>::Count(s); p < n; ++p)
        if (!IsWhite(text[p])) return false;
    return true;
}

}  // namespace

int String::Find(char c, int start, unsigned flags) const { return FindUnit(*this, c, start, flags); }

int String::FindW(wchar_t c, int start, unsigned flags) const { return FindUnit(*this, c, start, flags); }

int String::FindLast(char c, int start, unsigned flags) const {
    return FindLastUnit(*this, c, start, flags);
}

int String::FindLastW(wchar_t c, int start, unsigned flags) const {
    return FindLastUnit(*this, c, start, flags);
}

int String::FindFirstOf(const char* set, int start) const {
    return set && *set ? FindFirstInSet(*this, set, start, true) : -1;
}

int String::FindFirstOfW(const wchar_t* set, int start) const {
    return set && *set ? FindFirstInSet(*this, set, start, true) : -1;
}

// An empty set is accepted here, unlike in FindFirstOf: no unit is in it, so the first unit from
// start is the answer. Only a null set is refused.
int String::FindFirstNotOf(const char* set, int start) const {
    return set ? FindFirstInSet(*this, set, start, false) : -1;
}

int String::FindFirstNotOfW(const wchar_t* set, int start) const {
    return set ? FindFirstInSet(*this, set, start, false) : -1;
}

// Walks bytes backward from start, limited to the last one; a negative start or an empty string
// gives -1.
int String::FindLastOf(const char* set, int start) const {
    if (!set) return -1;
    const char* text = Chars();
    for (int p = start < length_ - 1 ? start : length_ - 1; p >= 0; --p)
        if (InSet(set, text[p])) return p;
    return -1;
}

int String::FindLastText(const char* text, int start, bool caseSensitive) const {
    return FindLastTextUnits(*this, text, start, caseSensitive);
}

int String::FindLastTextW(const wchar_t* text, int start, bool caseSensitive) const {
    return FindLastTextUnits(*this, text, start, caseSensitive);
}

// Gives the index just after the first line break from start, or of the break itself with
// kLineEndAtBreak. A start outside the text is not clamped but counts as not found.
int String::FindLineEnd(int start, unsigned flags) const {
    const char* text = Chars();
    const int notFound = (flags & kLineEndLengthIfAbsent) ? length_ : -1;
    if (start < 0 || start >= length_) return notFound;
    for (int p = start; p < length_; ++p) {
        const char c = text[p];
        if (c == '"' && (flags & kLineEndSkipQuoted)) {
            // Moves p to the closing quote, which the loop's ++p then passes, so a break between
            // quotes does not end the line. When the quote is never closed, no line end is
            // reported.
            p = Find('"', p + 1);
            if (p < 0) return notFound;
            continue;
        }
        if (!IsBreak(c)) continue;
        if (flags & kLineEndAtBreak) return p;
        // Two different break characters in a row are one line end, two equal ones are two. From
        // 0, "ab\r\ncd" gives 4 but "ab\n\ncd" gives 3, the start of an empty line.
        const bool pair = p + 1 < length_ && IsBreak(text[p + 1]) && text[p + 1] != c;
        return p + (pair ? 2 : 1);
    }
    return notFound;
}

int String::FindText(const char* needle, int start, unsigned flags, int needleLength) const {
    return StrFind(Chars(), length_, needle, needleLength, start, flags);
}

int String::FindTextW(const wchar_t* needle, int start, unsigned flags, int needleLength) const {
    return StrFindW(CharsW(), LengthW(), needle, needleLength, start, flags);
}

// A match at index 0 is a hit, hence the comparison with >= 0.
bool String::Contains(const char* text) const { return FindText(text, 0, 0) >= 0; }

bool String::ContainsChar(char c) const { return Find(c) >= 0; }

bool String::ContainsCharW(wchar_t c) const { return FindW(c) >= 0; }

// Empty text is never contained: m must be above 0 before the search runs.
bool String::ContainsW(const wchar_t* text, int n) const {
    const int m = Measure(text, n);
    return m > 0 && FindTextW(text, 0, 0, m) >= 0;
}

bool String::ContainsNoCaseW(const wchar_t* text, int n) const {
    const int m = Measure(text, n);
    return m > 0 && FindTextW(text, 0, kSearchNoCase, m) >= 0;
}

// Counts exact matches only, with no case folding, over the full length rather than up to a zero
// character.
int String::CountCharW(wchar_t c) const {
    int count = 0;
    const wchar_t* text = CharsW();
    for (int p = 0, n = LengthW(); p < n; ++p)
        if (text[p] == c) ++count;
    return count;
}

bool String::AllChars(bool (*test)(int), int start, int count) const {
    return AllUnits<char>(*this, test, start, count);
}

bool String::AllCharsW(bool (*test)(int), int start, int count) const {
    return AllUnits<wchar_t>(*this, test, start, count);
}

// An empty range passes too, so a caller that needs at least one digit must check the length
// itself.
bool String::AllDigitsW(int start, int count) const { return AllCharsW(IsDigit, start, count); }

bool String::IsAsciiW() const {
    // INT_MAX as the count means up to the end, since AllUnits clips it. An empty string is ASCII.
    return AllCharsW([](int c) { return c < 128; }, 0, INT_MAX);
}

bool String::IsBlank() const { return AllWhite<char>(*this); }

bool String::IsBlankW() const { return AllWhite<wchar_t>(*this); }
