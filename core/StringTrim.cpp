// String trimming, stripping single characters, adding missing affixes, and cutting at a
// character or set.
#include "core/CharClass.h"
#include "core/String.h"
#include "core/detail/TextUnits.h"

using namespace text_detail;

namespace {

// Removes the leading (or trailing) run of units that pass the test; the number removed.
template <class C, class Test>
int TrimRun(String& s, bool fromLeft, Test test) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    // The run is measured first and removed with a single Replace, so text is not read again after
    // the string has changed.
    int run = 0;
    if (fromLeft) {
        while (run < length && test(text[run])) ++run;
        if (run) Units<C>::Replace(s, 0, run, nullptr, 0);
    } else {
        while (run < length && test(text[length - 1 - run])) ++run;
        if (run) Units<C>::Replace(s, length - run, run, nullptr, 0);
    }
    return run;
}

template <class C>
int TrimWhite(String& s, bool fromLeft) {
    return TrimRun<C>(s, fromLeft, [](C c) { return IsWhite(c); });
}

template <class C>
int TrimSet(String& s, bool fromLeft, const C* set) {
    return TrimRun<C>(s, fromLeft, [set](C c) { return InSet(set, c); });
}

// The sum is right for an all-white string too: the left pass empties it and the right pass then
// removes 0.
template <class C>
int TrimBoth(String& s) {
    const int left = TrimWhite<C>(s, true);
    return left + TrimWhite<C>(s, false);
}

// Trims, takes off at most one pair of quotes, then trims what was inside them. The result counts
// units removed, quotes included: a space, a quote, " a ", a quote and a space lose 2 + 2 + 2 and
// leave a.
template <class C>
int TrimAndUnquote(String& s) {
    int removed = TrimBoth<C>(s);
    // Pointer and length must be read after the first trim, which may have changed both.
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        // Back before front, so that length - 1 is still the index of the closing quote.
        Units<C>::Replace(s, length - 1, 1, nullptr, 0);
        Units<C>::Replace(s, 0, 1, nullptr, 0);
        removed += 2 + TrimBoth<C>(s);
    }
    return removed;
}

// Removes the first (or last) unit when the test passes.
template <class C, class Test>
bool StripEnd(String& s, bool first, Test test) {
    const int length = Units<C>::Count(s);
    // Without this test p would be -1 for the last unit of an empty string.
    if (length == 0) return false;
    const int p = first ? 0 : length - 1;
    if (!test(Units<C>::Data(s)[p])) return false;
    Units<C>::Replace(s, p, 1, nullptr, 0);
    return true;
}

template <class C>
bool StripPair(String& s, C open, C close) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    // Nothing is removed unless both ends match. For a single unit both tests look at the same
    // one, so it passes only when open equals close.
    if (length == 0 || text[0] != open || text[length - 1] != close) return false;
    // One unit cannot be removed twice, so a string that is just the enclosing character becomes
    // empty and counts as stripped.
    if (length == 1) {
        s.Clear();
        return true;
    }
    Units<C>::Replace(s, length - 1, 1, nullptr, 0);
    Units<C>::Replace(s, 0, 1, nullptr, 0);
    return true;
}

// Cuts from p to the end; false for p < 0.
template <class C>
bool CutFrom(String& s, int p) {
    if (p < 0) return false;
    // A p equal to the length leaves nothing to cut but still returns true: the result tells that
    // the position was found, not that the text got shorter.
    if (p < Units<C>::Count(s)) Units<C>::Replace(s, p, INT_MAX, nullptr, 0);
    return true;
}

// Removes the first n bytes and returns n; -1 when n < 0.
int DropHead(String& s, int n) {
    // Both 0 and -1 fall through unchanged, so callers can pass on a failed search.
    if (n > 0) s.Replace(0, n, nullptr, 0);
    return n;
}

}  // namespace

// ---- trimming ----

int String::TrimLeft() { return TrimWhite<char>(*this, true); }
int String::TrimRight() { return TrimWhite<char>(*this, false); }
int String::TrimLeftW() { return TrimWhite<wchar_t>(*this, true); }
int String::TrimRightW() { return TrimWhite<wchar_t>(*this, false); }
// The character type of the set selects the byte or the wide template in these four.
int String::TrimLeftSet(const char* set) { return TrimSet(*this, true, set); }
int String::TrimRightSet(const char* set) { return TrimSet(*this, false, set); }
int String::TrimLeftSetW(const wchar_t* set) { return TrimSet(*this, true, set); }
int String::TrimRightSetW(const wchar_t* set) { return TrimSet(*this, false, set); }

int String::TrimLeftChar(char c) {
    return TrimRun<char>(*this, true, [c](char x) { return x == c; });
}

int String::TrimRightCharW(wchar_t c) {
    return TrimRun<wchar_t>(*this, false, [c](wchar_t x) { return x == c; });
}

int String::Trim() { return TrimBoth<char>(*this); }
int String::TrimW() { return TrimBoth<wchar_t>(*this); }
int String::TrimUnquote() { return TrimAndUnquote<char>(*this); }
int String::TrimUnquoteW() { return TrimAndUnquote<wchar_t>(*this); }

// A zero byte is never in a set, so the run stops there.
int String::StripLeading(const char* set) { return TrimSet(*this, true, set); }

// ---- one character ----

bool String::StripFirstChar(char c) {
    return StripEnd<char>(*this, true, [c](char x) { return x == c; });
}

bool String::StripFirstCharW(wchar_t c) {
    return StripEnd<wchar_t>(*this, true, [c](wchar_t x) { return x == c; });
}

bool String::StripFirstCharOfW(const wchar_t* set) {
    return StripEnd<wchar_t>(*this, true, [set](wchar_t x) { return InSet(set, x); });
}

bool String::StripLastChar(char c) {
    return StripEnd<char>(*this, false, [c](char x) { return x == c; });
}

bool String::StripLastCharW(wchar_t c) {
    return StripEnd<wchar_t>(*this, false, [c](wchar_t x) { return x == c; });
}

bool String::StripEnclosing(char c) { return StripPair(*this, c, c); }
bool String::StripEnclosingW(wchar_t c) { return StripPair(*this, c, c); }
bool String::StripEnclosingPair(char open, char close) { return StripPair(*this, open, close); }

// ---- adding what is missing ----

bool String::EnsureLineEnd() {
    // An empty string counts as already ended and stays empty. False means that nothing had to be
    // added.
    if (EndsWithLineBreakOrEmpty()) return false;
    return AppendBytes("\r\n", 2);
}

bool String::EnsureLineEndW() {
    if (EndsWithLineBreakOrEmptyW()) return false;
    return AppendW(L"\r\n", 2);
}

bool String::EnsureTrailingCrLf() {
    // Asks only about the line break, without the exception EnsureLineEnd makes for an empty
    // string.
    if (EndsWithLineBreak()) return false;
    return AppendBytes("\r\n", 2);
}

bool String::EnsureLeadingChar(char c) {
    if (StartsWithChar(c)) return false;
    // Replacing zero bytes at position 0 is an insertion at the front.
    return Replace(0, 0, &c, 1);
}

bool String::EnsureTrailingCharW(wchar_t c) {
    if (EndsWithCharW(c)) return false;
    return AppendCharW(c);
}

// The limit n goes only into the test for the prefix; what gets inserted is the whole text,
// measured without a limit. Empty text changes nothing and returns false.
bool String::EnsurePrefixW(const wchar_t* text, int n) {
    const int length = Measure(text, INT_MAX);
    if (length == 0 || StartsWithW(text, n)) return false;
    return ReplaceW(0, 0, text, length);
}

// Follows EnsurePrefixW: n limits only the comparison, and the full text is appended.
bool String::EnsureSuffixW(const wchar_t* text, int n) {
    const int length = Measure(text, INT_MAX);
    if (length == 0 || EndsWithW(text, n)) return false;
    return AppendW(text, length);
}

bool String::EnsureEnclosedW(wchar_t c) {
    // A string that is only c is not yet enclosed, since its one character would serve as both
    // ends; it still goes to EncloseW.
    if (LengthW() > 1 && StartsWithCharW(c) && EndsWithCharW(c)) return false;
    return EncloseW(c);
}

// ---- cutting ----

bool String::CutAtFirst(char c) { return CutFrom<char>(*this, Find(c)); }
bool String::CutAtFirstW(wchar_t c) { return CutFrom<wchar_t>(*this, FindW(c)); }

bool String::CutAfterLast(char c) {
    const int p = FindLast(c);
    // The character itself is kept, hence p + 1. A failed search must stay negative, as -1 + 1
    // would be 0 and cut the whole string.
    return CutFrom<char>(*this, p < 0 ? p : p + 1);
}

// The found character is cut off together with all that follows it.
bool String::CutAtLastW(wchar_t c) { return CutFrom<wchar_t>(*this, FindLastW(c)); }
bool String::CutAtFirstOf(const char* set) { return CutFrom<char>(*this, FindFirstOf(set)); }
bool String::CutAtFirstSpace() { return CutAtFirstOf(" \r\n\t"); }

// Returns the number of bytes dropped, the character included, or -1 with the string unchanged
// when it is absent. For '=' in key=val, p is 3, so 4 bytes go and val remains.
int String::DropThroughFirst(char c) {
    const int p = Find(c);
    return DropHead(*this, p < 0 ? -1 : p + 1);
}

int String::DropThroughLast(char c) {
    const int p = FindLast(c);
    return DropHead(*this, p < 0 ? -1 : p + 1);
}

// The index of the found byte is also the number of bytes before it, and the byte itself stays.
// With "/" a/b/c becomes /c and returns 3; a result of 0 means it already stood first.
int String::DropBeforeLastOf(const char* set) { return DropHead(*this, FindLastOf(set)); }

int String::DropFirstLine() {
    const int end = FindLineEnd(0);
    // Text without a line end is kept whole and reported as 0, not as the -1 of the other Drop
    // methods.
    return end < 0 ? 0 : DropHead(*this, end);
}

bool String::DropFirstCharW() {
    // length_ counts bytes and a wide character takes two, so anything shorter has no character to
    // drop.
    if (length_ < 2) return false;
    return Replace(0, 2, nullptr, 0);
}
