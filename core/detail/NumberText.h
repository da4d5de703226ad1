// Digit and white-space helpers shared by the number sources (not for use outside core).
#pragma once
#include <cstdint>

#include "core/String.h"

namespace number_detail {

template <class C>
inline int DigitOf(C c) {
    return c >= '0' && c <= '9' ? static_cast<int>(c - '0') : -1;
}

template <class C>
inline bool IsWhiteUnit(C c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decimal digits of a magnitude, '-' first when negative; the length (at most 21).
template <class C>
inline int WriteDecimal(C* text, uint64_t magnitude, bool negative) {
    C reversed[24];
    int n = 0;
    do {
        reversed[n++] = static_cast<C>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int length = 0;
    if (negative) text[length++] = '-';
    while (n > 0) text[length++] = reversed[--n];
    return length;
}

inline void AssignUnits(String& s, const char* text, int n) { s.Assign(text, n); }
inline void AssignUnits(String& s, const wchar_t* text, int n) { s.AssignW(text, n); }
inline void AppendUnits(String& s, const char* text, int n) { s.AppendBytes(text, n); }
inline void AppendUnits(String& s, const wchar_t* text, int n) { s.AppendW(text, n); }

// DoubleToString into s (8-bit).
void AssignDouble(String& s, double value, int precision);

}  // namespace number_detail
