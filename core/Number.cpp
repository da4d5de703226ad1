/*
 * Converts between text and numbers, and compares dotted versions. The narrow and UTF-16 parsers
 * are thin wrappers over shared templates, which work on a local copy of the cursor and write it
 * back once the outcome is known. Integers are gathered in unsigned arithmetic and given their
 * sign at the end. Printing integers in decimal goes the other way: sign and magnitude are split,
 * the digits go to a stack buffer and from there into a String. Doubles and byte sizes become a
 * String first and are then cut to the caller's buffer.
 */
#include "core/Number.h"

#include <cmath>
#include <cstring>

#include "core/CharClass.h"
#include "core/detail/NumberText.h"

using number_detail::DigitOf;
using number_detail::IsWhiteUnit;

namespace {

template <class C>
void SkipWhite(const C*& p) {
    while (IsWhiteUnit(*p)) ++p;
}

// White space with 0x1, then a sign unless 0x4: the sign taken ('+' or '-'), or 0.
template <class C>
int ReadSign(const C*& p, int flags) {
    if (flags & kParseSkipWhiteBefore) SkipWhite(p);
    // With kParseNoSign the sign stays unread, so the digit loop stops on it at once and "-5"
    // counts as having no digit.
    if ((flags & kParseNoSign) || (*p != '+' && *p != '-')) return 0;
    return static_cast<int>(*p++);
}

// Reads the whole part, then the fraction, and applies the sign last. A null cursor, or a cursor
// to null, gives the failure value whatever the flags say.
template <class C>
double ParseDoubleT(const C** cursor, int flags) {
    if (!cursor || !*cursor) return kParseDoubleFailure;
    const C* p = *cursor;
    const int sign = ReadSign(p, flags);
    if (sign && (flags & kParseSpaceAfterSign))
        while (*p == ' ') ++p;
    const bool negative = sign == '-';
    // Where the number should begin. Without one the cursor is left here, past any white space and
    // sign already taken: "-x" leaves it on 'x'.
    const C* expected = p;
    double value = 0;
    bool number = false;
    for (;; ++p) {
        int d = DigitOf(*p);
        if (d >= 0) {
            value = value * 10 + d;
            // Also lets commas through from now on: with kParseThousands "1,234" gives 1234, while
            // ",5" stops at the comma with no number. A comma after the last digit is consumed
            // too.
            number = true;
        } else if (!(*p == ',' && (flags & kParseThousands) && number)) {
            break;
        }
    }
    if (*p == '.') {
        number = true;
        ++p;
        // Fraction digits as one integer over a power of ten: fewer rounding steps than adding
        // digit / 10, digit / 100, ... one by one. Digits past what a double can scale are read
        // and dropped.
        double fraction = 0, scale = 1;
        for (int d; (d = DigitOf(*p)) >= 0; ++p) {
            if (scale < 1e300) {
                fraction = fraction * 10 + d;
                scale *= 10;
            }
        }
        // Both parts exact and small: one correctly rounded division, as a literal would give.
        const double combined = value * scale + fraction;
        // A double holds powers of ten exactly up to 1e22 and every integer up to 2^53, so within
        // these limits the division is the one rounding step. "1.25" has value 1, fraction 25 and
        // scale 100, and becomes 125 / 100.
        if (scale <= 1e22 && combined < 9007199254740992.0) {
            value = combined / scale;
        } else {
            value += fraction / scale;
        }
    }
    if (!number) {
        *cursor = expected;
        return (flags & kParseFailureValue) ? kParseDoubleFailure : 0;
    }
    if (flags & kParseSkipWhiteAfter) SkipWhite(p);
    *cursor = p;
    return negative ? -value : value;
}

// Integers in unsigned arithmetic, so that overflow wraps.
template <class U, class C>
U ParseIntegerT(const C** cursor, int flags) {
    // Widening through int64_t extends the sign: the 64-bit pattern is 0xFFFFFFFF80000000, which
    // the caller's cast turns back into -2147483648.
    const U failure = static_cast<U>(static_cast<int64_t>(kParseIntFailure));
    if (!cursor || !*cursor) return failure;
    const C* p = *cursor;
    const bool negative = ReadSign(p, flags) == '-';
    const C* expected = p;
    U value = 0;
    bool number = false;
    for (;; ++p) {
        int d = DigitOf(*p);
        if (d >= 0) {
            value = value * 10 + static_cast<U>(d);
            number = true;
        } else if (!(*p == ',' && (flags & kParseThousands) && number)) {
            break;
        }
    }
    if (!number) {
        *cursor = expected;
        return (flags & kParseFailureValue) ? failure : 0;
    }
    if (flags & kParseSkipWhiteAfter) SkipWhite(p);
    // Without kParseSkipWhiteAfter the comma must touch the number. With both flags "12 , 7" gives
    // 12 and leaves the cursor on '7', ready for the next item of a list.
    if ((flags & kParseEatComma) && *p == ',') {
        ++p;
        if (flags & kParseSkipWhiteAfter) SkipWhite(p);
    }
    *cursor = p;
    // Negating in U avoids signed overflow: "-2147483648" gathers 0x80000000, whose unsigned
    // negation is the same pattern and casts to INT_MIN.
    return negative ? static_cast<U>(0) - value : value;
}

// Takes one sign at most, so "--5" gives 0. The digits are gathered unsigned, which lets the
// lowest int64_t be read without signed overflow.
template <class C>
int64_t Atoi64T(const C* p) {
    if (!p) return 0;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint64_t value = 0;
    for (int d; (d = DigitOf(*p)) >= 0; ++p) value = value * 10 + static_cast<unsigned>(d);
    return static_cast<int64_t>(negative ? 0 - value : value);
}

template <class C>
String DecimalString(uint64_t magnitude, bool negative) {
    // The longest texts take 20 units: 18446744073709551615, or '-' with the 19 digits of
    // 9223372036854775808.
    C text[24];
    int n = number_detail::WriteDecimal(text, magnitude, negative);
    String s;
    number_detail::AssignUnits(s, text, n);
    return s;
}

// Negates after the cast, because the lowest int64_t has no positive counterpart; here it gives
// 2^63.
uint64_t Magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

double ParseDouble(const char** cursor, int flags) { return ParseDoubleT(cursor, flags); }
double ParseDoubleW(const wchar_t** cursor, int flags) { return ParseDoubleT(cursor, flags); }
// The cast keeps the 32 bits as they are, so "4294967295" comes back as -1.
int ParseInt(const char** cursor, int flags) {
    return static_cast<int>(ParseIntegerT<uint32_t>(cursor, flags));
}
int ParseIntW(const wchar_t** cursor, int flags) {
    return static_cast<int>(ParseIntegerT<uint32_t>(cursor, flags));
}
int64_t ParseInt64(const char** cursor, int flags) {
    return static_cast<int64_t>(ParseIntegerT<uint64_t>(cursor, flags));
}
int64_t ParseInt64W(const wchar_t** cursor, int flags) {
    return static_cast<int64_t>(ParseIntegerT<uint64_t>(cursor, flags));
}

// The cursor here is the address of the parameter, so the caller's pointer does not move. A null
// text arrives as a cursor to null and gives the failure value.
double ParseDoubleStr(const char* text, int flags) { return ParseDouble(&text, flags); }
double ParseDoubleStrW(const wchar_t* text, int flags) { return ParseDoubleW(&text, flags); }
int ParseIntStr(const char* text, int flags) { return ParseInt(&text, flags); }
int ParseIntStrW(const wchar_t* text, int flags) { return ParseIntW(&text, flags); }
int64_t ParseInt64Str(const char* text, int flags) { return ParseInt64(&text, flags); }
int64_t ParseInt64StrW(const wchar_t* text, int flags) { return ParseInt64W(&text, flags); }

int64_t Atoi64(const char* text) { return Atoi64T(text); }
int64_t Atoi64W(const wchar_t* text) { return Atoi64T(text); }

// Stops at the first unit that is not a hex digit, so "0x1F" gives 0. Past eight digits the
// highest ones are shifted out.
int ParseHexStr(const char* text) {
    if (!text) return 0;
    uint32_t value = 0;
    for (; IsHexDigit(*text); ++text) value = value * 16 + static_cast<uint32_t>(HexDigitValue(*text));
    return static_cast<int>(value);
}

// The int widens to int64_t before Magnitude sees it, so INT_MIN prints correctly as well.
String IntToString(int value) { return DecimalString<char>(Magnitude(value), value < 0); }
String UIntToString(unsigned value) { return DecimalString<char>(value, false); }
String Int64ToString(int64_t value) { return DecimalString<char>(Magnitude(value), value < 0); }
String UInt64ToString(uint64_t value) { return DecimalString<char>(value, false); }
String IntToStringW(int value) { return DecimalString<wchar_t>(Magnitude(value), value < 0); }
String UIntToStringW(unsigned value) { return DecimalString<wchar_t>(value, false); }
String Int64ToStringW(int64_t value) { return DecimalString<wchar_t>(Magnitude(value), value < 0); }
String UInt64ToStringW(uint64_t value) { return DecimalString<wchar_t>(value, false); }

String HexToString(uint32_t value, int minDigits) {
    String s;
    s.AssignHex(value, minDigits);
    return s;
}

String Hex64ToString(uint64_t value, int minDigits) {
    String s;
    s.AssignHex64(value, minDigits);
    return s;
}

String HexToStringW(uint32_t value, int minDigits) {
    String s;
    s.AssignHexW(value, minDigits);
    return s;
}

// Fills from the right, four bits a step: 0x1A with n = 4 gives "001A", and 0x123 with n = 2 keeps
// only "23".
void WriteHexDigits(char* buffer, uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i, value >>= 4) buffer[i] = HexDigitChar(static_cast<int>(value & 15));
}

char HexDigitChar(int value) { return "0123456789ABCDEF"[value & 15]; }

int HexDigitValue(int c) {
    if (c <= '9') return c - '0';
    // Setting bit 0x20 folds upper case to lower: 'F' becomes 'f', and 5 + 10 gives 15.
    return (c | 0x20) - 'a' + 10;
}

int HexPairToByte(int high, int low) {
    // HexDigitValue does not validate, so both units are checked before either is converted.
    if (!IsHexDigit(high) || !IsHexDigit(low)) return -1;
    return HexDigitValue(high) * 16 + HexDigitValue(low);
}

String DoubleToString(double value, int precision) {
    String s;
    number_detail::AssignDouble(s, value, precision);
    return s;
}

int DoubleText(char* buffer, int size, double value, int precision) {
    if (!buffer || size <= 0) return 0;
    String s = DoubleToString(value, precision);
    // Keeps one unit for the terminator, which the returned length leaves out: "3.14159" in a
    // buffer of 5 becomes "3.14", length 4.
    int n = s.Length() < size ? s.Length() : size - 1;
    std::memcpy(buffer, s.Chars(), n);
    buffer[n] = 0;
    return n;
}

int DoubleTextW(wchar_t* buffer, int size, double value, int precision) {
    if (!buffer || size <= 0) return 0;
    String s = DoubleToString(value, precision);
    int n = s.Length() < size ? s.Length() : size - 1;
    // Going through unsigned char keeps a unit above 127 from being sign-extended.
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(s.Chars()[i]);
    buffer[n] = 0;
    return n;
}

void ByteSizeText(int64_t size, char buffer[kByteSizeTextSize]) {
    String s;
    const double kib = 1024.0;
    // Negative sizes land here too: -5 gives "-5 bytes". The unit is chosen before rounding, so
    // 1048575 prints as "1024.00 KB" and not as 1.00 MB.
    if (size < 1024) {
        s.AssignFormat("%d bytes", static_cast<int>(static_cast<uint32_t>(size)));
    } else if (size < (int64_t(1) << 20)) {
        s.AssignFormat("%.2f KB", static_cast<double>(size) / kib);
    } else if (size < (int64_t(1) << 30)) {
        s.AssignFormat("%.2f MB", static_cast<double>(size) / (kib * kib));
    } else if (size < (int64_t(1) << 40)) {
        s.AssignFormat("%.2f GB", static_cast<double>(size) / (kib * kib * kib));
    } else {
        s.AssignFormat("%.2f TB", static_cast<double>(size) / (kib * kib * kib * kib));
    }
    int n = s.Length() < kByteSizeTextSize ? s.Length() : kByteSizeTextSize - 1;
    std::memcpy(buffer, s.Chars(), n);
    buffer[n] = 0;
}

String ByteSizeString(int64_t size) {
    char text[kByteSizeTextSize];
    ByteSizeText(size, text);
    String s;
    s.AssignWidened(text);
    return s;
}

bool ToBool(int value) { return value != 0; }

int CeilToInt(double value) {
    // NaN would fail both range tests below and reach the cast, which is undefined for values an
    // int cannot hold.
    if (std::isnan(value)) return 0;
    double c = std::ceil(value);
    if (c >= 2147483647.0) return INT_MAX;
    if (c <= -2147483648.0) return INT_MIN;
    return static_cast<int>(c);
}

namespace {

// Works by length and needs no terminator. Only a whole word counts as false: "fa" and "none" are
// true.
template <class C>
bool ParseBoolT(const C* p, int n) {
    while (n > 0 && IsWhiteUnit(*p)) ++p, --n;
    while (n > 0 && IsWhiteUnit(p[n - 1])) --n;
    if (n == 0) return false;
    static const char* const kFalse[] = {"0", "n", "no", "f", "false"};
    for (const char* word : kFalse) {
        int i = 0;
        while (i < n && word[i] && ToLowerAscii(p[i]) == word[i]) ++i;
        // Both must end together; testing the input alone would accept "fa" as a prefix of
        // "false".
        if (i == n && !word[i]) return false;
    }
    return true;
}

}  // namespace

bool ParseBool(String text) { return ParseBoolT(text.Chars(), text.Length()); }
bool ParseBoolW(String text) { return ParseBoolT(text.CharsW(), text.LengthW()); }

// Leaves the cursor just after the digits, so the next call steps over the separator. Other
// characters separate numbers as well: "1-2" gives 1, then 2. A letter is stored even when the
// call then finds no number, which is how a trailing one is picked up.
bool number_detail::NextVersionPart(const char*& cursor, bool any, int& number, int& letter) {
    if (!cursor) return false;
    while (*cursor) {
        const char c = *cursor;
        if (IsDigit(c)) {
            uint32_t value = 0;
            for (; IsDigit(*cursor); ++cursor) value = value * 10 + static_cast<uint32_t>(*cursor - '0');
            number = static_cast<int>(value);
            return true;
        }
        ++cursor;
        if (c == '.' && !any) {
            number = 0;
            return true;
        }
        if (IsAsciiAlpha(c)) letter = static_cast<unsigned char>(c);
    }
    return false;
}

// Walks both texts one number at a time; the first difference decides, and a text that runs out
// first is lower. Null acts as an empty text.
int CompareVersion(const char* a, const char* b) {
    int letterA = 0, letterB = 0;
    bool anyA = false, anyB = false;
    for (;;) {
        int numberA = 0, numberB = 0;
        if (!number_detail::NextVersionPart(a, anyA, numberA, letterA)) {
            if (number_detail::NextVersionPart(b, anyB, numberB, letterB)) return -1;
            // Reached only when all numbers matched and both walks hit the end, so both letters
            // are final: "1.2b" against "1.2a" gives 98 - 97 = 1. No letter counts as 0, and case
            // is not folded, so 'B' is below 'a'.
            return letterA - letterB;
        }
        anyA = true;
        if (!number_detail::NextVersionPart(b, anyB, numberB, letterB)) return 1;
        anyB = true;
        if (numberA != numberB) {
            // The difference decides; kept in range so that its sign is always right.
            int64_t d = static_cast<int64_t>(numberA) - numberB;
            // A part of 4294967295 is stored as -1; 2147483647 minus that is 2147483648, one more
            // than an int holds.
            return d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : static_cast<int>(d);
        }
    }
}
