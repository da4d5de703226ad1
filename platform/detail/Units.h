// Unit-wise views of a String as 8-bit or UTF-16 text, so that the path and file code can be
// written once for both widths. Internal to platform/.
#pragma once
#include <climits>

#include "core/String.h"

namespace platform_detail {

// Only the two specialisations below have a body, so using any other character type fails to
// compile. Positions and counts are in units of C, bytes for char and UTF-16 units for wchar_t,
// never in whole characters.
template <class C>
struct Units;

template <>
struct Units<char> {
    static const char* Of(const String& s) { return s.Chars(); }
    static int Count(const String& s) { return s.Length(); }
    static void Cut(String& s, int n) {
        // A cut at or beyond the end leaves the text alone. INT_MAX stands for everything from n
        // on.
        if (n < s.Length()) s.Replace(n, INT_MAX, nullptr, 0);
    }
    static void Erase(String& s, int position, int n) { s.Replace(position, n, nullptr, 0); }
    static void Insert(String& s, int position, const char* text, int n) { s.Replace(position, 0, text, n); }
    static void Append(String& s, const char* text, int n) { s.Replace(s.Length(), 0, text, n); }
    static String Mid(const String& s, int start, int n) { return s.Mid(start, n); }
};

template <>
struct Units<wchar_t> {
    static const wchar_t* Of(const String& s) { return s.CharsW(); }
    static int Count(const String& s) { return s.LengthW(); }
    static void Cut(String& s, int n) { s.TruncateW(n); }
    static void Erase(String& s, int position, int n) { s.ReplaceW(position, n, nullptr, 0); }
    static void Insert(String& s, int position, const wchar_t* text, int n) { s.ReplaceW(position, 0, text, n); }
    static void Append(String& s, const wchar_t* text, int n) { s.ReplaceW(s.LengthW(), 0, text, n); }
    static String Mid(const String& s, int start, int n) { return s.MidW(start, n); }
};

// Takes an int so that both widths fit. A char above 0x7F may arrive negative and then matches
// nothing.
inline bool IsWhite(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Trims space, tab, CR and LF at both ends.
template <class C>
void TrimWhite(String& s) {
    const C* t = Units<C>::Of(s);
    // Both ends are found before the text changes, since t may not stay valid afterwards. For two
    // spaces, "ab" and one space, n is 5, end 4 and start 2.
    int n = Units<C>::Count(s), end = n, start = 0;
    while (end > 0 && IsWhite(t[end - 1])) --end;
    while (start < end && IsWhite(t[start])) ++start;
    // The tail goes first, so start still counts from the unchanged front. Text of white space
    // alone gives end 0 and becomes empty.
    Units<C>::Cut(s, end);
    if (start > 0) Units<C>::Erase(s, 0, start);
}

// An empty text counts as blank, because the loop finds nothing to object to.
template <class C>
bool IsBlank(const String& s) {
    const C* t = Units<C>::Of(s);
    for (int i = 0, n = Units<C>::Count(s); i < n; ++i)
        if (!IsWhite(t[i])) return false;
    return true;
}

// Whole UTF-16 texts compared without case by the system's invariant-locale comparison.
bool EqualNoCaseW(const wchar_t* a, int aLength, const wchar_t* b, int bLength);
inline bool EqualNoCaseW(const String& a, const String& b) {
    return EqualNoCaseW(a.CharsW(), a.LengthW(), b.CharsW(), b.LengthW());
}
inline bool StartsWithNoCaseW(const String& text, const String& prefix) {
    // The length test comes first so that the comparison never reads past the text. With prefix
    // "c:\" only the first three units of "C:\Temp" are compared.
    return prefix.LengthW() <= text.LengthW() &&
           EqualNoCaseW(text.CharsW(), prefix.LengthW(), prefix.CharsW(), prefix.LengthW());
}

}  // namespace platform_detail
