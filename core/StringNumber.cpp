// The number members of String.
#include <climits>

#include "core/CharClass.h"
#include "core/Number.h"
#include "core/String.h"
#include "core/detail/NumberText.h"

using number_detail::DigitOf;

namespace {

// The position a parser starts at, or -1 when it lies outside n units.
int StartAt(const int* position, int n) {
    // A null position means the start of the text. Position n is already outside, so an empty text
    // gives -1 in either case.
    int p = position ? *position : 0;
    return p >= 0 && p < n ? p : -1;
}

// Stops at the first digit, sign or point without looking at what follows: "a-b 5" gives 1, the
// place of the minus, not 4.
template <class C>
int FindNumberStartT(const C* text, int n, int position) {
    for (int i = position < 0 ? 0 : position; i < n; ++i) {
        const C c = text[i];
        if (DigitOf(c) >= 0 || c == '+' || c == '-' || c == '.') return i;
    }
    return -1;
}

// Returns 0 when there is no place to start, so the result alone cannot tell that from a 0 in the
// text. The parser moves only the local p, and the end of the number is not reported.
template <class R, class C, class Parse>
R FirstNumberFrom(const C* text, int n, int position, Parse parse) {
    int i = FindNumberStartT(text, n, position);
    if (i < 0) return 0;
    const C* p = text + i;
    return parse(&p);
}

// Decimal text of value, zero-filled to at least width digits, as UTF-16.
int WriteDecimalW(wchar_t* text, int64_t value, int width) {
    wchar_t digits[24];
    // Negating as unsigned also works for INT64_MIN, whose magnitude does not fit int64_t.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int n = number_detail::WriteDecimal(digits, magnitude, false);
    int length = 0;
    if (value < 0) text[length++] = L'-';
    // width counts digits only, and the sign stands before the zeros: -7 at width 3 gives "-007".
    // text needs room for the sign plus the larger of width and the digit count.
    for (int pad = width - n; pad > 0; --pad) text[length++] = L'0';
    for (int i = 0; i < n; ++i) text[length++] = digits[i];
    return length;
}

}  // namespace

double String::ParseDoubleAt(int* position) const {
    // On a bad start the caller's position keeps its value; otherwise it becomes the place where
    // ParseDouble stopped.
    int start = StartAt(position, length_);
    if (start < 0) return kParseDoubleFailure;
    const char* p = buffer_ + start;
    double value = ParseDouble(&p, 0);
    if (position) *position = static_cast<int>(p - buffer_);
    return value;
}

int String::ParseIntAt(int* position) const {
    int start = StartAt(position, length_);
    if (start < 0) return kParseIntFailure;
    const char* p = buffer_ + start;
    int value = ParseInt(&p, 0);
    if (position) *position = static_cast<int>(p - buffer_);
    return value;
}

int String::ParseHexAt(int* position) const {
    int start = StartAt(position, length_);
    if (start < 0) return 0;
    int end = start;
    uint32_t value = 0;
    // Each step keeps the low 32 bits, so the last eight digits decide the value, and "FFFFFFFF"
    // comes back as -1. Without any hex digit the result is 0 and position does not move.
    for (; end < length_ && IsHexDigit(buffer_[end]); ++end)
        value = value * 16 + static_cast<uint32_t>(HexDigitValue(buffer_[end]));
    if (position) *position = end;
    return static_cast<int>(value);
}

uint64_t String::ParseUInt64AtW(int* position) const {
    int start = StartAt(position, LengthW());
    // UINT64_MAX reports a start outside the text. A start on a non-digit gives 0 instead and
    // leaves position where it was.
    if (start < 0) return UINT64_MAX;
    const wchar_t* text = BufferW();
    int end = start;
    uint64_t value = 0;
    for (int d; end < LengthW() && (d = DigitOf(text[end])) >= 0; ++end)
        value = value * 10 + static_cast<unsigned>(d);
    if (position) *position = end;
    return value;
}

int String::ToInt() const { return ParseIntStr(Chars(), 0); }
int String::ToIntW() const { return ParseIntStrW(CharsW(), 0); }
int64_t String::ToInt64() const { return Atoi64(Chars()); }
int64_t String::ToInt64W() const { return Atoi64W(CharsW()); }
uint64_t String::ToUInt64() const { return static_cast<uint64_t>(ParseInt64Str(Chars(), kParseNoSign)); }
uint64_t String::ToUInt64W() const {
    return static_cast<uint64_t>(ParseInt64StrW(CharsW(), kParseNoSign));
}

int String::FindNumberStart(int position) const {
    return FindNumberStartT(Chars(), length_, position);
}

int String::FindNumberStartW(int position) const {
    return FindNumberStartT(CharsW(), LengthW(), position);
}

int String::FirstIntFrom(int position) const {
    return FirstNumberFrom<int>(Chars(), length_, position, [](const char** p) { return ParseInt(p, kParseThousands); });
}

int String::FirstIntFromW(int position) const {
    return FirstNumberFrom<int>(CharsW(), LengthW(), position,
                                [](const wchar_t** p) { return ParseIntW(p, kParseThousands); });
}

int64_t String::FirstInt64From(int position) const {
    return FirstNumberFrom<int64_t>(Chars(), length_, position,
                                    [](const char** p) { return ParseInt64(p, kParseThousands); });
}

int64_t String::FirstInt64FromW(int position) const {
    return FirstNumberFrom<int64_t>(CharsW(), LengthW(), position,
                                    [](const wchar_t** p) { return ParseInt64W(p, kParseThousands); });
}

double String::FirstDoubleFrom(int position) const {
    return FirstNumberFrom<double>(Chars(), length_, position, [](const char** p) {
        return ParseDouble(p, kParseThousands | kParseSpaceAfterSign);
    });
}

double String::FirstDoubleFromW(int position) const {
    return FirstNumberFrom<double>(CharsW(), LengthW(), position, [](const wchar_t** p) {
        return ParseDoubleW(p, kParseThousands | kParseSpaceAfterSign);
    });
}

// From position 0 in "ab12c" this sets position 2 and length 2. A start inside a run finds only
// the rest of it. On failure position is unchanged and length is 0.
bool String::FindDigitRunW(int& position, int& length) const {
    const wchar_t* text = CharsW();
    const int n = LengthW();
    int i = position < 0 ? 0 : position;
    while (i < n && DigitOf(text[i]) < 0) ++i;
    if (i >= n) {
        length = 0;
        return false;
    }
    int end = i;
    while (end < n && DigitOf(text[end]) >= 0) ++end;
    position = i;
    length = end - i;
    return true;
}

bool String::AssignInt(int value) { return AssignString(IntToString(value)); }
bool String::AssignUInt(unsigned value) { return AssignString(UIntToString(value)); }
bool String::AssignInt64(int64_t value) { return AssignString(Int64ToString(value)); }
bool String::AssignUInt64(uint64_t value) { return AssignString(UInt64ToString(value)); }
bool String::AssignIntW(int value) { return AssignString(IntToStringW(value)); }
bool String::AssignUIntW(unsigned value) { return AssignString(UIntToStringW(value)); }
bool String::AssignInt64W(int64_t value) { return AssignString(Int64ToStringW(value)); }
bool String::AssignUInt64W(uint64_t value) { return AssignString(UInt64ToStringW(value)); }

bool String::AssignHex64(uint64_t value, int minDigits) {
    char digits[16];
    // Counts the significant hex digits, at least one so that 0 still prints a digit. The n < 16
    // test must come first, because shifting a 64-bit value by 64 is undefined.
    int n = 1;
    while (n < 16 && (value >> (4 * n))) ++n;
    WriteHexDigits(digits, value, n);
    if (minDigits > INT_MAX / 2 - 16) minDigits = INT_MAX / 2 - 16;  // room to widen the text
    // minDigits adds zeros but never cuts digits: 0x123 has n = 3, so minDigits 6 gives "000123".
    const int pad = minDigits > n ? minDigits - n : 0;
    char* out = SetLength(pad + n);
    for (int i = 0; i < pad; ++i) out[i] = '0';
    for (int i = 0; i < n; ++i) out[pad + i] = digits[i];
    return true;
}

bool String::AssignHex(uint32_t value, int minDigits) { return AssignHex64(value, minDigits); }

bool String::AssignHexW(uint32_t value, int minDigits) {
    // The digits are written as bytes and then widened to one UTF-16 unit each.
    AssignHex64(value, minDigits);
    WidenInPlace();
    return true;
}

bool String::AssignDoubleW(double value, int precision) {
    number_detail::AssignDouble(*this, value, precision);
    WidenInPlace();
    return true;
}

// Adds delta to the digits at the very end and keeps their zero fill: "file009" plus 1 becomes
// "file010". "item-5" plus 3 becomes "item-2", but with noSign the minus is plain text and the
// result is "item-8".
int String::AddToTrailingNumberW(int delta, int defaultValue, bool noSign) {
    const int n = LengthW();
    const wchar_t* text = CharsW();
    if (n == 0 || DigitOf(text[n - 1]) < 0) {
        // INT_MIN as defaultValue means append nothing, yet it is still returned.
        if (defaultValue != INT_MIN) AppendIntW(defaultValue);
        return defaultValue;
    }
    int start = n;
    while (start > 0 && DigitOf(text[start - 1]) >= 0) --start;
    uint64_t magnitude = 0;
    for (int i = start; i < n; ++i) magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - L'0');
    const bool negative = !noSign && start > 0 && text[start - 1] == L'-';
    const int runStart = negative ? start - 1 : start;
    const uint64_t number = negative ? 0 - magnitude : magnitude;
    // Adding as unsigned wraps around instead of running into undefined signed overflow.
    const int64_t result = static_cast<int64_t>(number + static_cast<uint64_t>(static_cast<int64_t>(delta)));
    // The width is the former digit count; a run longer than any number keeps its length.
    const int width = n - start < 20 ? n - start : 20;
    wchar_t digits[48];
    int length = WriteDecimalW(digits, result, width);
    ReplaceW(runStart, n - runStart, digits, length);
    return static_cast<int>(result);
}

// Works on the first digit run from position on. A minus before it is plain text and leading zeros
// are lost: "a-007b" plus 1 becomes "a-8b". Without digits delta itself is appended and returned.
int String::AddToNumberW(int delta, int position) {
    int start = position, length = 0;
    if (!FindDigitRunW(start, length)) {
        AppendIntW(delta);
        return delta;
    }
    const wchar_t* text = CharsW();
    uint64_t value = 0;
    for (int i = start; i < start + length; ++i) value = value * 10 + static_cast<unsigned>(text[i] - L'0');
    const int64_t result = static_cast<int64_t>(value + static_cast<uint64_t>(static_cast<int64_t>(delta)));
    wchar_t digits[48];
    int n = WriteDecimalW(digits, result, 0);
    ReplaceW(start, length, digits, n);
    return static_cast<int>(result);
}

void number_detail::AssignDouble(String& s, double value, int precision) {
    // Catches -0.0 too and ignores precision: zero is "0" even when two decimals are asked for.
    if (value == 0) {
        s.Assign("0", 1);
        return;
    }
    if (precision >= 0) {
        s.AssignFormat("%.*f", precision, value);
    } else {
        // A negative precision means up to six decimals without trailing zeros: 2.5 goes from
        // "2.500000" to "2.5", and 3 from "3.000000" through "3." to "3".
        s.AssignFormat("%.6f", value);
        const char* text = s.Chars();
        int n = s.Length();
        // Zeros may be trimmed only behind a point; otherwise "100" would shrink to "1".
        if (FindByte(text, n, '.') >= 0) {
            while (n > 0 && text[n - 1] == '0') --n;
            if (n > 0 && text[n - 1] == '.') --n;
            s.SetLength(n);
        }
    }
    // A value too small for the digits shown prints as zero, and zero has no sign.
    const char* text = s.Chars();
    if (text[0] == '-') {
        int i = 1;
        while (text[i] == '0' || text[i] == '.') ++i;
        // The sign goes only if nothing but zeros and points follow it: -0.001 at two decimals
        // prints "-0.00" and becomes "0.00", while "-0.5" keeps its sign.
        if (i > 1 && text[i] == 0) s.RemoveFirst(1);
    }
}
