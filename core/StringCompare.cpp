// String comparison, equality, and prefix and suffix tests.
#include <cstdarg>
#include <cstring>

#include "core/CharClass.h"
#include "core/String.h"
#include "core/detail/TextUnits.h"
#include "core/detail/WinApi.h"

using text_detail::InSet;
using text_detail::Measure;
using text_detail::Units;

namespace {

// How a run of units is compared.
enum class Match { Exact, Ascii, System };

// Declared without a body: only the char and wchar_t specializations below exist, so another unit
// type compiles but fails to link.
template <class C>
bool SameRun(const C* a, const C* b, int n, Match how);

template <>
bool SameRun(const char* a, const char* b, int n, Match how) {
    // Bytes have a single no-case comparison, so Ascii and System give the same result here.
    return (how == Match::Exact ? CompareBytes(a, b, n) : CompareBytesNoCase(a, b, n)) == 0;
}

template <>
bool SameRun(const wchar_t* a, const wchar_t* b, int n, Match how) {
    if (how == Match::Exact) return CompareW(a, b, n) == 0;
    // The system's case mapping is used only for System. Ascii falls through to the loop, which
    // folds both sides with ToLowerAscii and stops at the first difference.
    if (how == Match::System) return CompareNoCaseW(a, b, n) == 0;
    for (int i = 0; i < n; ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

// The first m units of the content equal the m units at affix (m > 0 required).
template <class C>
bool HasPrefix(const String& s, const C* affix, int m, Match how) {
    // The order of the tests matters: the length test keeps SameRun from reading past the content.
    // An empty affix is never a prefix, so callers get false for it.
    return m > 0 && m <= Units<C>::Count(s) && SameRun(Units<C>::Data(s), affix, m, how);
}

template <class C>
bool HasSuffix(const String& s, const C* affix, int m, Match how) {
    // The run starts at count - m: with 5 units and a suffix of 2, the units from index 3 are
    // compared. Testing m <= count first keeps that start from going negative.
    const int count = Units<C>::Count(s);
    return m > 0 && m <= count && SameRun(Units<C>::Data(s) + count - m, affix, m, how);
}

// The last n units of a text of length units (n cut to the length, INT_MAX = all).
template <class C>
const C* TailOf(const C* text, int length, int& n) {
    // n is both input and output: the caller must use the cut value as the length of the returned
    // run. For a text of 5 units, n = 2 returns text + 3, while n = 9 becomes 5 and returns text
    // itself.
    if (n > length) n = length;
    if (n < 0) n = 0;
    return text + length - n;
}

template <class C>
C FirstUnit(const String& s) {
    // Empty content yields zero, so the result alone can't tell an empty String from one that
    // starts with a zero unit.
    return Units<C>::Count(s) ? Units<C>::Data(s)[0] : C(0);
}

template <class C>
C LastUnit(const String& s) {
    const int count = Units<C>::Count(s);
    return count ? Units<C>::Data(s)[count - 1] : C(0);
}

// The system's no-case order of two UTF-16 texts of any lengths; a proper prefix sorts first.
int CompareNoCaseCounted(const wchar_t* a, int na, const wchar_t* b, int nb) {
    // Two empty texts are equal without asking the system.
    if (na <= 0 && nb <= 0) return 0;
    const int r = ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE | SORT_STRINGSORT, a, na, b, nb);
    // CompareStringW answers 1, 2 or 3 for less, equal or greater, and 0 for failure. Subtracting
    // 2 turns the answers into -1, 0 and 1, so failure must be sorted out first.
    if (r != 0) return r - 2;
    // No answer from the system: the library's upper-case mapping, unit by unit.
    for (int i = 0; i < na && i < nb; ++i) {
        const int ca = ToUpperW(a[i]), cb = ToUpperW(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // All shared units matched, so the shorter text sorts first.
    return na < nb ? -1 : na > nb ? 1 : 0;
}

}  // namespace

// ---- comparison ----

int String::Compare(const String& other, bool caseSensitive, int maximum) const {
    // A String without a buffer reads as "", so it compares exactly as an emptied one.
    int n = (length_ < other.length_ ? length_ : other.length_) + 1;
    // The extra unit in n takes in the terminator of the shorter text, which lets length decide:
    // for "ab" and "abc", n is 3 and the zero meets 'c'. A smaller maximum cuts that off, so with
    // maximum 2 the same pair is equal.
    if (maximum < n) n = maximum;
    // A maximum of zero or less compares nothing and reports equality.
    if (n <= 0) return 0;
    return caseSensitive ? CompareBytes(Chars(), other.Chars(), n)
                         : CompareBytesNoCase(Chars(), other.Chars(), n);
}

int String::CompareCStr(const char* text, bool caseSensitive, int maximum) const {
    // Null counts as an empty text. This case is settled before maximum is looked at, so non-empty
    // content is greater even when maximum is 0.
    if (!text || !*text) return length_ == 0 ? 0 : 1;
    const int textLength = static_cast<int>(std::strlen(text));
    int n = (length_ < textLength ? length_ : textLength) + 1;
    if (maximum < n) n = maximum;
    if (n <= 0) return 0;
    return caseSensitive ? CompareBytes(Chars(), text, n) : CompareBytesNoCase(Chars(), text, n);
}

int String::CompareNoCaseWStr(const wchar_t* text, int n) const {
    // With no characters taking part, the text counts as empty and is not touched, so it may be
    // null.
    if (n <= 0) return LengthW() == 0 ? 0 : 1;
    // Exactly the first n characters of the text take part (fewer when it ends sooner).
    return CompareNoCaseCounted(CharsW(), LengthW(), text, Measure(text, n));
}

int String::CompareNoCaseW(const String& other) const {
    return CompareNoCaseCounted(CharsW(), LengthW(), other.CharsW(), other.LengthW());
}

int String::CompareAt(int position, int n, const char* text, bool caseSensitive) const {
    // INT_MAX marks a range that is not wholly inside the content. Comparing with length_ - n
    // avoids the overflow that position + n could cause. For length 3 and n = 2, position 1 is the
    // last one accepted.
    if (n <= 0 || position < 0 || position > length_ - n) return INT_MAX;
    if (!text) text = "";
    const char* at = Chars() + position;
    for (int i = 0; i < n; ++i) {
        // Going through unsigned char makes bytes from 0x80 up sort above ASCII: 0xE9 counts as
        // 233, not as a negative number.
        int a = static_cast<unsigned char>(at[i]);
        int b = static_cast<unsigned char>(text[i]);
        if (!caseSensitive) {
            a = ToLowerAscii(a);
            b = ToLowerAscii(b);
        }
        // If the text ends early, its zero differs from a non-zero content byte and returns here,
        // so the text is never read past its terminator.
        if (a != b) return a - b;
        if (b == 0) break;  // the text ended inside the range, on a zero of the content
    }
    return 0;
}

// ---- equality ----

bool String::Equals(const String& other) const {
    return length_ == other.length_ && CompareBytes(Chars(), other.Chars(), length_) == 0;
}

bool String::IsEqual(const String& other) const { return Equals(other); }

bool String::operator!=(const String& other) const { return !Equals(other); }

bool String::IsEqualCStr(const char* text) const {
    // A null text is passed on with length 0 and therefore equals an empty String.
    return IsEqualBytes(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

bool String::IsEqualBytes(const void* bytes, int n) const {
    if (n <= 0) return length_ == 0;
    if (!bytes) return false;
    // The length test comes first, so CompareBytes only sees runs that both sides hold in full.
    return length_ == n && CompareBytes(Chars(), bytes, n) == 0;
}

bool String::IsEqualNoCase(const char* text) const {
    return IsEqualNoCaseBytes(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

bool String::IsEqualNoCaseBytes(const void* bytes, int n) const {
    if (n <= 0) return length_ == 0;
    if (!bytes) return false;
    return length_ == n && CompareBytesNoCase(Chars(), bytes, n) == 0;
}

// The list must end with a null const char pointer, since nothing else stops the reading. Put it
// last even when a match is certain: the loop step fetches the next argument before found is
// tested. A null first argument gives false.
bool String::IsAnyOf(const char* first, ...) const {
    va_list texts;
    va_start(texts, first);
    bool found = false;
    for (const char* text = first; text && !found; text = va_arg(texts, const char*))
        found = IsEqualCStr(text);
    va_end(texts);
    return found;
}

bool String::IsEqualW(const String& other) const { return IsEqualWN(other.CharsW(), other.LengthW()); }

bool String::IsEqualWStr(const wchar_t* text) const { return IsEqualWN(text, Measure(text, INT_MAX)); }

// A negative n counts as 0, and a length of 0 matches only empty content, even with a null text.
bool String::IsEqualWN(const wchar_t* text, int n) const {
    if (n < 0) n = 0;
    if (n > 0 && !text) return false;
    return LengthW() == n && CompareW(CharsW(), text, n) == 0;
}

bool String::IsEqualNoCaseW(const String& other) const {
    return IsEqualNoCaseWN(other.CharsW(), other.LengthW());
}

bool String::IsEqualNoCaseWStr(const wchar_t* text) const {
    return IsEqualNoCaseWN(text, Measure(text, INT_MAX));
}

bool String::IsEqualNoCaseWN(const wchar_t* text, int n) const {
    if (n < 0) n = 0;
    if (n > 0 && !text) return false;
    // The leading :: is needed: inside a member function, the plain name would find
    // String::CompareNoCaseW, which takes a String.
    return LengthW() == n && (n == 0 || ::CompareNoCaseW(CharsW(), text, n) == 0);
}

// ---- prefixes and suffixes ----

bool String::StartsWith(const char* prefix, int n) const {
    return HasPrefix(*this, prefix, Measure(prefix, n), Match::Exact);
}

bool String::StartsWithNoCase(const char* prefix, int n) const {
    return HasPrefix(*this, prefix, Measure(prefix, n), Match::Ascii);
}

bool String::StartsWithW(const wchar_t* prefix, int n) const {
    return HasPrefix(*this, prefix, Measure(prefix, n), Match::Exact);
}

bool String::StartsWithNoCaseW(const wchar_t* prefix, int n) const {
    return HasPrefix(*this, prefix, Measure(prefix, n), Match::System);
}

bool String::StartsWithStringNoCaseW(const String& prefix, int n) const {
    // The smaller of n and the prefix length is compared, so n = 2 with prefix "abc" tests only
    // "ab". A result of zero or less makes HasPrefix return false.
    const int m = n < prefix.LengthW() ? n : prefix.LengthW();
    return HasPrefix(*this, prefix.CharsW(), m, Match::System);
}

// The length test keeps an empty String from matching, whatever the set holds.
bool String::StartsWithAnyOf(const char* set) const { return length_ > 0 && InSet(set, Chars()[0]); }

bool String::StartsWithAnyOfW(const wchar_t* set) const {
    return LengthW() > 0 && InSet(set, CharsW()[0]);
}

// FirstUnit gives zero for empty content, so asking for the zero character is true on an empty
// String.
bool String::StartsWithChar(char c) const { return FirstUnit<char>(*this) == c; }

bool String::StartsWithCharW(wchar_t c) const { return FirstUnit<wchar_t>(*this) == c; }

bool String::EndsWithW(const wchar_t* suffix, int n) const {
    // TailOf must run in its own statement because it changes n. Inside the HasSuffix call, n
    // could be read before it is cut. Here n picks the last units of the suffix: "abcd" with n = 2
    // tests for "cd".
    const wchar_t* tail = TailOf(suffix, Measure(suffix, INT_MAX), n);
    return HasSuffix(*this, tail, n, Match::Exact);
}

bool String::EndsWithStringNoCaseW(const String& suffix, int n) const {
    const wchar_t* tail = TailOf(suffix.CharsW(), suffix.LengthW(), n);
    return HasSuffix(*this, tail, n, Match::System);
}

bool String::EndsWithChar(char c) const { return LastUnit<char>(*this) == c; }

bool String::EndsWithCharW(wchar_t c) const { return LastUnit<wchar_t>(*this) == c; }

// Without the length test, an empty String would look up the zero from LastUnit in the set.
bool String::EndsWithAnyOf(const char* set) const { return length_ > 0 && InSet(set, LastUnit<char>(*this)); }

bool String::EndsWithAnyOfW(const wchar_t* set) const {
    return LengthW() > 0 && InSet(set, LastUnit<wchar_t>(*this));
}

bool String::EndsWithLineBreak() const { return length_ > 0 && text_detail::IsBreak(LastUnit<char>(*this)); }

bool String::EndsWithLineBreakOrEmpty() const {
    const char last = LastUnit<char>(*this);
    // Content whose last byte is zero also counts as ended, just like empty content.
    return length_ == 0 || last == 0 || text_detail::IsBreak(last);
}

bool String::EndsWithLineBreakOrEmptyW() const {
    const wchar_t last = LastUnit<wchar_t>(*this);
    // LastUnit returns zero for empty content, so this one test covers both the empty String and a
    // trailing zero unit.
    return last == 0 || text_detail::IsBreak(last);
}

// ---- stripping a prefix or suffix ----

namespace {

template <class C>
bool StripPrefixUnits(String& s, const C* prefix, int m, Match how) {
    // On a mismatch s stays untouched. The prefix is read only by this test, before Replace
    // changes s, so it isn't needed once the content moves.
    if (!HasPrefix(s, prefix, m, how)) return false;
    Units<C>::Replace(s, 0, m, nullptr, 0);
    return true;
}

template <class C>
bool StripSuffixUnits(String& s, const C* suffix, int m, Match how) {
    if (!HasSuffix(s, suffix, m, how)) return false;
    // HasSuffix has proved m <= Count, so the start can't be negative: 7 units with a suffix of 3
    // lose the units from index 4 on.
    Units<C>::Replace(s, Units<C>::Count(s) - m, m, nullptr, 0);
    return true;
}

}  // namespace

bool String::StripPrefix(const char* prefix, int n) {
    return StripPrefixUnits(*this, prefix, Measure(prefix, n), Match::Exact);
}

bool String::StripPrefixNoCase(const char* prefix, int n) {
    return StripPrefixUnits(*this, prefix, Measure(prefix, n), Match::Ascii);
}

bool String::StripPrefixW(const wchar_t* prefix, int n) {
    return StripPrefixUnits(*this, prefix, Measure(prefix, n), Match::Exact);
}

// Case is folded with ToLowerAscii here, while StartsWithNoCaseW uses the system's mapping. The
// two can disagree on letters outside ASCII, so a true result there does not promise a strip here.
bool String::StripPrefixNoCaseW(const wchar_t* prefix, int n) {
    return StripPrefixUnits(*this, prefix, Measure(prefix, n), Match::Ascii);
}

// The whole prefix takes part, and an empty one strips nothing and returns false.
bool String::StripPrefixStringNoCaseW(const String& prefix) {
    return StripPrefixUnits(*this, prefix.CharsW(), prefix.LengthW(), Match::Ascii);
}

bool String::StripSuffix(const char* suffix, int n) {
    return StripSuffixUnits(*this, suffix, Measure(suffix, n), Match::Exact);
}

bool String::StripSuffixNoCase(const char* suffix, int n) {
    return StripSuffixUnits(*this, suffix, Measure(suffix, n), Match::Ascii);
}

bool String::StripSuffixW(const wchar_t* suffix, int n) {
    return StripSuffixUnits(*this, suffix, Measure(suffix, n), Match::Exact);
}

// Here n goes to Measure and limits the suffix from its start, unlike EndsWithW, where n selects
// its last units.
bool String::StripSuffixNoCaseW(const wchar_t* suffix, int n) {
    return StripSuffixUnits(*this, suffix, Measure(suffix, n), Match::Ascii);
}

// This folds with ToLowerAscii, whereas EndsWithStringNoCaseW asks the system, so the two may
// differ outside ASCII.
bool String::StripSuffixStringNoCaseW(const String& suffix) {
    return StripSuffixUnits(*this, suffix.CharsW(), suffix.LengthW(), Match::Ascii);
}
