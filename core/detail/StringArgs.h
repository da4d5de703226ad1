// Argument scaling shared by the String sources (not for use outside core).
#pragma once
#include <climits>
#include <cstring>
#include <cwchar>

namespace string_detail {

// Characters to bytes; INT_MAX (to the end / terminator) is kept, and values that would not
// fit saturate below it, so that they stay out of range instead of wrapping and are not taken
// for "to the terminator".
inline int Bytes(int chars) {
    if (chars == INT_MAX) return INT_MAX;
    if (chars > INT_MAX / 2) return INT_MAX - 1;
    if (chars < INT_MIN / 2) return INT_MIN;
    return chars * 2;
}

// A length of INT_MAX means up to the terminator; a null text has length 0.
inline int Measure(const char* text, int n) {
    if (!text) return 0;
    return n == INT_MAX ? static_cast<int>(std::strlen(text)) : n;
}

inline int MeasureW(const wchar_t* text, int n) {
    if (!text) return 0;
    return n == INT_MAX ? static_cast<int>(std::wcslen(text)) : n;
}

}  // namespace string_detail
