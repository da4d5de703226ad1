// One view of a String's content as 8-bit or UTF-16 units, so that each text operation is
// written once for both widths (not for use outside core).
#pragma once
#include <climits>
#include <cstring>
#include <cwchar>

#include "core/CharClass.h"
#include "core/String.h"

namespace text_detail {

template <class C>
struct Units;

template <>
struct Units<char> {
    static const char* Data(const String& s) { return s.Chars(); }
    static char* Buffer(String& s) { return s.Buffer(); }
    static int Count(const String& s) { return s.Length(); }
    static bool Replace(String& s, int position, int count, const char* source, int n) {
        return s.Replace(position, count, source, n);
    }
    static bool Assign(String& s, const char* source, int n) { return s.Assign(source, n); }
    static String Make(const char* source, int n) { return String(source, n > 0 ? n : 0); }
    // Bytes travel sign-extended, as the character classes expect.
    static int Value(char c) { return static_cast<signed char>(c); }
    static bool Same(char a, char b) { return a == b; }
    // Case rules of the 8-bit forms: ASCII letters only.
    static int Upper(char c) { return ToUpperAscii(Value(c)); }
    static int Lower(char c) { return ToLowerAscii(Value(c)); }
    static bool IsWord(char c, bool highIsWord) { return IsWordChar(Value(c), highIsWord); }
    static int Length(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
};

template <>
struct Units<wchar_t> {
    static const wchar_t* Data(const String& s) { return s.CharsW(); }
    static wchar_t* Buffer(String& s) { return s.BufferW(); }
    static int Count(const String& s) { return s.LengthW(); }
    static bool Replace(String& s, int position, int count, const wchar_t* source, int n) {
        return s.ReplaceW(position, count, source, n);
    }
    static bool Assign(String& s, const wchar_t* source, int n) { return s.AssignW(source, n > 0 ? n : 0); }
    static String Make(const wchar_t* source, int n) {
        String s;
        if (n > 0) s.AssignW(source, n);
        return s;
    }
    static int Value(wchar_t c) { return static_cast<unsigned short>(c); }
    static bool Same(wchar_t a, wchar_t b) { return a == b; }
    static int Upper(wchar_t c) { return ToUpperW(Value(c)); }
    static int Lower(wchar_t c) { return ToLowerW(Value(c)); }
    static bool IsWord(wchar_t c, bool) { return IsWordCharW(Value(c)); }
    static int Length(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }
};

// Length of a counted text: INT_MAX (or, where a caller allows it, -1) means up to the
// terminator; otherwise n, but never past a terminator inside the first n units.
template <class C>
int Measure(const C* text, int n) {
    if (!text || n <= 0) return 0;
    int length = 0;
    while (length < n && text[length]) ++length;
    return length;
}

// Set membership; a zero character is never in a set, a null set is empty.
template <class C>
bool InSet(const C* set, C c) {
    if (!set || !c) return false;
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

template <class C>
bool IsWhite(C c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <class C>
bool IsBreak(C c) {
    return c == '\r' || c == '\n';
}

}  // namespace text_detail
