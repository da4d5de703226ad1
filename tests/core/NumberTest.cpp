/*
 * Pins down how numbers are read from text and written back to it: parsers with a moving cursor,
 * parsers on a String position, printers, number words, booleans, version comparison and numbers
 * edited inside a text. Most tests walk a local table of rows and name the current row through
 * SCOPED_TRACE, so a failure tells which case broke. Narrow and wide variants often share one row,
 * with the wide input made by Widen, which keeps the two in step. Where a parser takes a cursor or
 * position, the place it stops is checked as well as the value, since callers continue from there.
 */
#include "core/Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Copies char by char without decoding, so one byte becomes one wide character. This is right only
// for ASCII text, which also makes cursor offsets equal in both widths.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
// Builds the result from the stored length and not up to the first terminator, so a wrong length
// in a String shows up as a difference.
std::string Text(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring TextW(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }

// Minimal list to hand to ParseVersionParts, whose parts arrive through AddTail. The plain vector
// behind it lets a test compare the whole result in one step.
struct IntList {
    std::vector<int> items;
    void AddTail(int value) { items.push_back(value); }
};

}  // namespace

TEST(ParseInt, FlagTableOnEveryIntegerParser) {
    struct Row {
        const char* text;
        // Bits that can be combined, as the rows show: 0x1 skips leading white space, 0x2 trailing
        // white space, 0x4 refuses a sign, 0x8 asks for the failure value when there is no digit,
        // 0x10 eats one comma after the number, 0x20 passes over commas among the digits.
        int flags;
        int expected32;
        // Differs from expected32 only when the value leaves the int range: 4294967297 is 2^32 +
        // 1, so its low 32 bits give 1. The failure value is INT_MIN here too, which the text
        // "-2147483648" also yields; the cursor tells them apart, 0 against 11.
        int64_t expected64;
        int consumed;  // where the cursor ends, from the start of the text
        const char* why;
    } rows[] = {
        {" 12,345 , ", 0x1 | 0x2 | 0x10 | 0x20, 12345, 12345, 10,
         "thousands, white space both sides, the separator comma and the blank after it"},
        {" 12,345 , ", 0x1 | 0x2 | 0x10, 12, 12, 4, "without 0x20 the comma ends the number and is eaten"},
        {"7 , 8", 0x2 | 0x10, 7, 7, 4, "0x2 also skips the white space after the eaten comma"},
        {"7 , 8", 0x10, 7, 7, 1, "0x10 alone does not reach a comma behind a blank"},
        {"1,2,x", 0x20, 12, 12, 4, "commas anywhere in the run, also at its end"},
        {",5", 0x20, 0, 0, 0, "a comma before any digit is no number"},
        {"abc", 0, 0, 0, 0, "no digit: 0"},
        {"abc", 0x8, INT_MIN, INT_MIN, 0, "no digit with 0x8: the failure value, also in 64 bits"},
        {"  -42x", 0x1, -42, -42, 5, "leading white space, then the sign"},
        {"  -42", 0, 0, 0, 0, "white space is not skipped without 0x1"},
        {"-42", 0x4, 0, 0, 0, "0x4: a sign ends the number before it starts"},
        {"-42", 0x4 | 0x8, INT_MIN, INT_MIN, 0, "the same with the failure value"},
        {"+7", 0, 7, 7, 2, "a plus sign"},
        {"- 5", 0x8, INT_MIN, INT_MIN, 1, "no space after the sign for integers; cursor after it"},
        {"12 ", 0, 12, 12, 2, "the cursor stays before trailing white space without 0x2"},
        {"4294967297", 0, 1, 4294967297LL, 10, "32-bit arithmetic wraps, 64-bit does not"},
        {"-2147483648", 0, INT_MIN, -2147483648LL, 11, "the smallest int"},
        {"9223372036854775808", 0, 0, INT64_MIN, 19, "64-bit arithmetic wraps too"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Has to live as long as w, which points into its buffer and is compared with its start.
        const std::wstring wide = Widen(row.text);
        const char* c = row.text;
        EXPECT_EQ(row.expected32, ParseInt(&c, row.flags));
        EXPECT_EQ(row.consumed, c - row.text);
        // The call before has moved the cursor, so it goes back to the start for the next parser.
        // The same consumed count is expected again: where a number ends must not depend on the
        // width of the result.
        c = row.text;
        EXPECT_EQ(row.expected64, ParseInt64(&c, row.flags));
        EXPECT_EQ(row.consumed, c - row.text);
        const wchar_t* w = wide.c_str();
        EXPECT_EQ(row.expected32, ParseIntW(&w, row.flags));
        EXPECT_EQ(row.consumed, w - wide.c_str());
        w = wide.c_str();
        EXPECT_EQ(row.expected64, ParseInt64W(&w, row.flags));
        EXPECT_EQ(row.consumed, w - wide.c_str());
        EXPECT_EQ(row.expected32, ParseIntStr(row.text, row.flags));
        EXPECT_EQ(row.expected64, ParseInt64StrW(wide.c_str(), row.flags));
    }
}

TEST(ParseDouble, FlagTableOnBothParsers) {
    struct Row {
        const char* text;
        int flags;
        // Compared for exact equality, so a row such as 2.675 must give the same double as the
        // compiler's literal. Summing the digits as separately rounded tenths, hundredths and
        // thousandths could miss it in the last bit.
        double expected;
        // A sign is consumed even if no digit follows it: "- 5" without 0x40 gives 0 and stops at
        // 1, just before the blank. With 0x40 the blank is passed as well and the cursor ends at
        // 3.
        int consumed;
        const char* why;
    } rows[] = {
        {"-.5", 0, -0.5, 3, "a fraction without integer digits"},
        {".", 0x8, 0, 1, "a lone point is a number, not a failure"},
        {"1e3", 0, 1, 1, "no exponent"},
        {"- 5", 0x40, -5, 3, "0x40 skips spaces between sign and digits"},
        {"- 5", 0, 0, 1, "without 0x40 no digit follows the sign"},
        {"abc", 0x8, kParseDoubleFailure, 0, "no digit with 0x8"},
        {" 3.25 x", 0x1 | 0x2, 3.25, 6, "white space on both sides"},
        {"1,234.5", 0x20, 1234.5, 7, "thousands separators before the point"},
        {"1,234.5", 0, 1, 1, "without 0x20 the comma ends it"},
        {"+2.", 0, 2, 3, "a trailing point is consumed"},
        {"-5", 0x4, 0, 0, "no sign accepted"},
        {"12.50abc", 0, 12.5, 5, "the cursor ends after the last fraction digit"},
        {"0.1", 0, 0.1, 3, "a fraction as exact as a literal"},
        {"2.675", 0, 2.675, 5, "the same"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const char* c = row.text;
        EXPECT_EQ(row.expected, ParseDouble(&c, row.flags));
        EXPECT_EQ(row.consumed, c - row.text);
        const std::wstring wide = Widen(row.text);
        const wchar_t* w = wide.c_str();
        EXPECT_EQ(row.expected, ParseDoubleW(&w, row.flags));
        EXPECT_EQ(row.consumed, w - wide.c_str());
        EXPECT_EQ(row.expected, ParseDoubleStr(row.text, row.flags));
    }
}

TEST(ParseDouble, AVeryLongFractionStaysFinite) {
    // 400 ones after the point are close to 1/9. Gathering them as one whole number, or scaling by
    // 10^400, would exceed the range of a double (about 1.8e308) and end in infinity or NaN. The
    // final x checks that digits too small to change the value are still consumed.
    std::string text = "0." + std::string(400, '1') + "x";
    const char* c = text.c_str();
    double value = ParseDouble(&c, 0);
    EXPECT_NEAR(1.0 / 9, value, 1e-15);
    EXPECT_EQ(static_cast<ptrdiff_t>(text.size() - 1), c - text.c_str());
}

// Both a null cursor and a cursor that holds null count as failure. Flags are 0 here, so null
// gives the failure value without 0x8, unlike a text with no digits, which gives 0 then. The
// 64-bit parsers return INT_MIN as well, not INT64_MIN.
TEST(Parsers, NullCursorOrTextGivesTheFailureValue) {
    const char* nullText = nullptr;
    const wchar_t* nullTextW = nullptr;
    EXPECT_EQ(kParseDoubleFailure, ParseDouble(nullptr, 0));
    EXPECT_EQ(kParseDoubleFailure, ParseDouble(&nullText, 0));
    EXPECT_EQ(kParseDoubleFailure, ParseDoubleW(&nullTextW, 0));
    EXPECT_EQ(INT_MIN, ParseInt(nullptr, 0));
    EXPECT_EQ(INT_MIN, ParseIntW(&nullTextW, 0));
    EXPECT_EQ(INT_MIN, ParseInt64(&nullText, 0));
    EXPECT_EQ(INT_MIN, ParseInt64StrW(nullptr, 0));
    EXPECT_EQ(INT_MIN, ParseIntStr(nullptr, 0));
}

// These parsers take no flags and report no failure: null, empty and digitless texts all give 0,
// so a caller can't tell them from a real zero. The hex result is a 32-bit int, which is why eight
// F digits come out as -1.
TEST(Parsers, Atoi64AndHex) {
    struct Row {
        const char* text;
        int64_t decimal;
        int hex;
        const char* why;
    } rows[] = {
        {"-123", -123, 0, "sign and digits; no hex digit at '-'"},
        {"+5", 5, 0, "plus sign"},
        {" 5", 0, 0, "no white space skipped"},
        {"12ab", 12, 0x12AB, "stops at the first non-digit"},
        {"1aF", 1, 0x1AF, "hex in either case"},
        {"FFFFFFFF", 0, -1, "all hex bits set"},
        {"10g", 10, 16, "hex stops at a non-hex letter"},
        {"-9223372036854775808", INT64_MIN, 0, "the smallest 64-bit value"},
        {"", 0, 0, "empty"},
        {nullptr, 0, 0, "null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.decimal, Atoi64(row.text));
        EXPECT_EQ(row.hex, ParseHexStr(row.text));
        // Widen takes a std::string, which must not be built from a null pointer. The wide parser
        // gets its null check after the loop instead.
        if (row.text) {
            EXPECT_EQ(row.decimal, Atoi64W(Widen(row.text).c_str()));
        }
    }
    EXPECT_EQ(0, Atoi64W(nullptr));
}

TEST(StringParsers, ParseAtAPositionAndAdvance) {
    // Offsets used below: the minus is at 2, the point at 5, 'c' at 7, '1' of 1F at 12 and '!' at
    // 14. From 2 the integer parser stops at the point (5), while the double parser goes on
    // through the fraction to 7.
    const String s("ab-12.5cd 0x1F!");
    int position = 2;
    EXPECT_EQ(-12, s.ParseIntAt(&position));
    EXPECT_EQ(5, position);
    position = 2;
    EXPECT_DOUBLE_EQ(-12.5, s.ParseDoubleAt(&position));
    EXPECT_EQ(7, position);
    position = 12;
    EXPECT_EQ(0x1F, s.ParseHexAt(&position));
    EXPECT_EQ(14, position);
    position = 0;
    // The letters a and b are hex digits and the minus is not, so the run ends at 2 with 0xAB.
    EXPECT_EQ(0xAB, s.ParseHexAt(&position));
    EXPECT_EQ(2, position);

    // No digit: 0, and the position stays where the digits were expected.
    position = 7;
    EXPECT_EQ(0, s.ParseIntAt(&position));
    EXPECT_EQ(7, position);
    position = 14;
    EXPECT_EQ(0, s.ParseHexAt(&position));
    EXPECT_EQ(14, position);

    // A null position reads from the start.
    EXPECT_EQ(7, String("7x").ParseHexAt());
    EXPECT_EQ(7, String("7x").ParseIntAt());
    EXPECT_EQ(7.0, String("7x").ParseDoubleAt());
}

TEST(StringParsers, PositionOutsideTheContentGivesTheDocumentedValue) {
    const String s("123");
    const String w(L"123");
    // Position 3 equals the length, so the end of the text already counts as outside. This differs
    // from a position inside the text with no digit, which gives 0: here the result is INT_MIN,
    // kParseDoubleFailure, 0 for hex or UINT64_MAX for the unsigned parser, and the position is
    // left alone.
    for (int outside : {-1, 3, 100}) {
        SCOPED_TRACE(outside);
        int position = outside;
        EXPECT_EQ(INT_MIN, s.ParseIntAt(&position));
        EXPECT_EQ(outside, position);
        EXPECT_EQ(kParseDoubleFailure, s.ParseDoubleAt(&position));
        EXPECT_EQ(0, s.ParseHexAt(&position));
        EXPECT_EQ(UINT64_MAX, w.ParseUInt64AtW(&position));
        EXPECT_EQ(outside, position);
    }
    // With no position given the read starts at 0, which in an empty String is already the end,
    // hence the failure value and not 0.
    EXPECT_EQ(INT_MIN, String().ParseIntAt());
}

TEST(StringParsers, UInt64AtCountsCharacters) {
    const String s(L"id:12345678901234567890 rest");
    int position = 3;
    // The value is above INT64_MAX (9223372036854775807), so it comes out right only with unsigned
    // arithmetic. Twenty digits from position 3 put the end at 23, counted in wide characters and
    // not in bytes.
    EXPECT_EQ(12345678901234567890ULL, s.ParseUInt64AtW(&position));
    EXPECT_EQ(23, position);
    position = 0;
    EXPECT_EQ(0u, s.ParseUInt64AtW(&position));
    EXPECT_EQ(0, position);
}

TEST(StringParsers, WholeTextConversions) {
    EXPECT_EQ(0, String("  42").ToInt());  // flags 0: no white space skipped
    EXPECT_EQ(-42, String("-42abc").ToInt());
    EXPECT_EQ(-42, String(L"-42abc").ToIntW());
    EXPECT_EQ(-9000000000LL, String("-9000000000").ToInt64());
    EXPECT_EQ(-9000000000LL, String(L"-9000000000").ToInt64W());
    // The largest value is a valid result here, though ParseUInt64AtW returns the same number for
    // a position outside the text.
    EXPECT_EQ(UINT64_MAX, String("18446744073709551615").ToUInt64());
    EXPECT_EQ(0u, String("-5").ToUInt64());  // digits only
    EXPECT_EQ(12u, String(L"12").ToUInt64W());
}

TEST(StringParsers, FirstNumberFromAPosition) {
    struct Row {
        const char* text;
        int position;
        // Low 32 bits of the full value: 12345678901 - 3 * 4294967296 = -539222987. The digits are
        // read with thousands separators passed over, so the wrap comes after the commas are gone.
        int intValue;
        int64_t int64Value;
        double doubleValue;
        // Index where the number begins, its sign or leading point included, or -1 if there is
        // none; the value functions then give 0. In "a1 b2" a search from 2 skips the first number
        // and finds the 2 at index 4.
        int start;
        const char* why;
    } rows[] = {
        {"Version 1,234 build", 0, 1234, 1234, 1234, 8, "thousands passed over"},
        {"size 12,345,678,901 bytes", 0, -539222987, 12345678901LL, 12345678901.0, 5, "int wraps"},
        {"x-7 y", 0, -7, -7, -7, 1, "a sign starts the number"},
        {"total .5", 0, 0, 0, 0.5, 6, "a point starts it; only the double reads it"},
        {"is - 5", 0, 0, 0, -5, 3, "spaces after the sign only for the double"},
        {"a1 b2", 2, 2, 2, 2, 4, "search starts at the position"},
        {"a1 b2", -9, 1, 1, 1, 1, "a negative position is raised to 0"},
        {"abc", 0, 0, 0, 0, -1, "no number"},
        {"a1", 5, 0, 0, 0, -1, "position past the end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const String s(row.text);
        const String w(Widen(row.text).c_str());
        EXPECT_EQ(row.start, s.FindNumberStart(row.position));
        EXPECT_EQ(row.start, w.FindNumberStartW(row.position));
        EXPECT_EQ(row.intValue, s.FirstIntFrom(row.position));
        EXPECT_EQ(row.intValue, w.FirstIntFromW(row.position));
        EXPECT_EQ(row.int64Value, s.FirstInt64From(row.position));
        EXPECT_EQ(row.int64Value, w.FirstInt64FromW(row.position));
        EXPECT_EQ(row.doubleValue, s.FirstDoubleFrom(row.position));
        EXPECT_EQ(row.doubleValue, w.FirstDoubleFromW(row.position));
    }
}

TEST(StringParsers, FindDigitRun) {
    const String s(L"ab12c345");
    // position is both input and output: the search starts there and the found run's start
    // replaces it. length begins at -1 so that a 0 after a failed search proves it was written.
    int position = 0, length = -1;
    EXPECT_TRUE(s.FindDigitRunW(position, length));
    EXPECT_EQ(2, position);
    EXPECT_EQ(2, length);
    // Index 4 is the 'c', so the search moves on to the run 345 at 5.
    position = 4;
    EXPECT_TRUE(s.FindDigitRunW(position, length));
    EXPECT_EQ(5, position);
    EXPECT_EQ(3, length);
    position = 8;
    EXPECT_FALSE(s.FindDigitRunW(position, length));
    EXPECT_EQ(0, length);
}

TEST(Printing, DecimalForms) {
    // The smallest value of a signed type has no positive counterpart in that type: 2147483648
    // does not fit an int. Printing it therefore can't rely on negating the int and then writing
    // the digits.
    EXPECT_EQ("-2147483648", Text(IntToString(INT_MIN)));
    EXPECT_EQ("0", Text(IntToString(0)));
    EXPECT_EQ("4294967295", Text(UIntToString(UINT_MAX)));
    EXPECT_EQ("-9223372036854775808", Text(Int64ToString(INT64_MIN)));
    EXPECT_EQ("18446744073709551615", Text(UInt64ToString(UINT64_MAX)));
    EXPECT_EQ(L"-2147483648", TextW(IntToStringW(INT_MIN)));
    EXPECT_EQ(L"4294967295", TextW(UIntToStringW(UINT_MAX)));
    EXPECT_EQ(L"-9223372036854775808", TextW(Int64ToStringW(INT64_MIN)));
    EXPECT_EQ(L"18446744073709551615", TextW(UInt64ToStringW(UINT64_MAX)));

    // One String is reused through all the calls, so each assignment must replace longer or
    // shorter content completely. From AssignIntW on, the same object also changes from narrow to
    // wide text.
    String s("old content");
    s.AssignInt(-5);
    EXPECT_EQ("-5", Text(s));
    s.AssignUInt(7);
    EXPECT_EQ("7", Text(s));
    s.AssignInt64(-10000000000LL);
    EXPECT_EQ("-10000000000", Text(s));
    s.AssignUInt64(10000000000ULL);
    EXPECT_EQ("10000000000", Text(s));
    s.AssignIntW(-5);
    EXPECT_EQ(L"-5", TextW(s));
    s.AssignUIntW(UINT_MAX);
    EXPECT_EQ(L"4294967295", TextW(s));
    s.AssignInt64W(INT64_MAX);
    EXPECT_EQ(L"9223372036854775807", TextW(s));
    s.AssignUInt64W(1);
    EXPECT_EQ(L"1", TextW(s));
}

TEST(Printing, HexForms) {
    struct Row {
        uint64_t value;
        // A minimum and not a limit: 0xDEADBEEF with 2 still prints eight digits. Zero and
        // negative counts leave at least one digit, so 0 prints as "0" and never as an empty text.
        int minDigits;
        const char* expected;
    } rows[] = {
        {0x1A, 4, "001A"},
        {0, 0, "0"},
        {0, 3, "000"},
        {0xDEADBEEF, 2, "DEADBEEF"},
        {0xF, -4, "F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.expected, Text(HexToString(static_cast<uint32_t>(row.value), row.minDigits)));
        EXPECT_EQ(Widen(row.expected), TextW(HexToStringW(static_cast<uint32_t>(row.value), row.minDigits)));
        String s("old");
        s.AssignHex(static_cast<uint32_t>(row.value), row.minDigits);
        EXPECT_EQ(row.expected, Text(s));
    }
    EXPECT_EQ("123456789ABCDEF0", Text(Hex64ToString(0x123456789ABCDEF0ULL)));
    // 0x100000000 needs nine digits and lies just above 32 bits, so a printer that dropped the
    // upper half would show only zeros. The 16 pads it to full width.
    EXPECT_EQ("0000000100000000", Text(Hex64ToString(0x100000000ULL, 16)));

    char buffer[8];
    // The filler makes a write past the requested digits visible, a terminator included.
    std::memset(buffer, '#', sizeof buffer);
    WriteHexDigits(buffer, 0xABC, 5);
    EXPECT_EQ("00ABC###", std::string(buffer, 8));  // exactly n digits, no terminator
    WriteHexDigits(buffer, 0xABC, 2);
    EXPECT_EQ("BC", std::string(buffer, 2));  // the least significant digits

    EXPECT_EQ('A', HexDigitChar(10));
    // The digit comes from the value modulo 16, so 16 gives '0' again.
    EXPECT_EQ('0', HexDigitChar(16));
    EXPECT_EQ(15, HexDigitValue('f'));
    EXPECT_EQ(15, HexDigitValue('F'));
    EXPECT_EQ(9, HexDigitValue('9'));
    EXPECT_EQ(0x41, HexPairToByte('4', '1'));
    EXPECT_EQ(0xFE, HexPairToByte('f', 'E'));
    // -1 lies outside the byte range 0 to 255, so a bad digit in either place can't be mistaken
    // for a byte.
    EXPECT_EQ(-1, HexPairToByte('g', '0'));
    EXPECT_EQ(-1, HexPairToByte('0', ' '));
}

TEST(Printing, DoubleToString) {
    struct Row {
        double value;
        // -1 stands for six places with trailing zeros, and then a bare point, removed: 2.0 goes
        // from "2.000000" to "2". A count of 0 or more keeps its zeros, so 2.5 at 3 gives "2.500";
        // exact zero is the exception and prints as "0".
        int precision;
        // The minus sign depends on the rounded text and not on the value. At two places -0.001
        // rounds to zero and loses its sign, while -0.005001 is just beyond the halfway point, so
        // it rounds to -0.01 and keeps it.
        const char* expected;
        const char* why;
    } rows[] = {
        {-0.0, -1, "0", "negative zero"},
        {0.0, 3, "0", "zero prints as 0 at any precision"},
        {0.1 + 0.2, -1, "0.3", "six places, trailing zeros removed"},
        {1.5, -1, "1.5", "trailing zeros"},
        {2.0, -1, "2", "and the point"},
        {100.0, -1, "100", "zeros before the point stay"},
        {-7.25, -1, "-7.25", "negative"},
        {1234567.125, -1, "1234567.125", "large"},
        {3.14159, 2, "3.14", "fixed precision"},
        {2.5, 3, "2.500", "fixed precision keeps its zeros"},
        {-1e-9, -1, "0", "too small to show: no minus sign"},
        {-0.001, 2, "0.00", "the same at a fixed precision"},
        {-0.005001, 2, "-0.01", "a value that shows keeps its sign"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, Text(DoubleToString(row.value, row.precision)));
        String w("old");
        w.AssignDoubleW(row.value, row.precision);
        EXPECT_EQ(Widen(row.expected), TextW(w));
    }

    char buffer[8];
    // The size 4 includes the terminator, which leaves room for three characters of "3.1416". The
    // result is the length written, not the length the full text would have had.
    EXPECT_EQ(3, DoubleText(buffer, 4, 3.14159, 4));  // cut to fit, terminated
    EXPECT_STREQ("3.1", buffer);
    wchar_t wide[8];
    EXPECT_EQ(4, DoubleTextW(wide, 8, -2.5, -1));
    EXPECT_STREQ(L"-2.5", wide);
}

TEST(Printing, ByteSizes) {
    struct Row {
        // Units go up by 1024: 1572864 / 1048576 = 1.50 MB. TB is the top unit, so INT64_MAX stays
        // there as about 2^63 / 2^40 = 8388608. Negative sizes are not scaled and print as bytes.
        int64_t size;
        const char* expected;
    } rows[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1572864, "1.50 MB"},
        {-5, "-5 bytes"},
        {int64_t(1) << 30, "1.00 GB"},
        {(int64_t(3) << 40) / 2, "1.50 TB"},
        {INT64_MAX, "8388608.00 TB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        char buffer[kByteSizeTextSize];
        ByteSizeText(row.size, buffer);
        EXPECT_STREQ(row.expected, buffer);
        EXPECT_EQ(Widen(row.expected), TextW(ByteSizeString(row.size)));
    }
}

TEST(Words, Ordinals) {
    struct Row {
        int n;
        // The last digit picks st, nd or rd unless the last two digits are 11 to 13, so 101 gives
        // "101st" but 111 gives "111th". Negative numbers take "th" whatever their last digit.
        const char* suffix;
        // Only the last word becomes an ordinal: 140 is "One Hundred Fortieth" and 21 is "Twenty
        // First". For negatives the words follow the absolute value after "Negative", unlike the
        // suffix form.
        const char* words;
    } rows[] = {
        {1, "1st", "First"},
        {2, "2nd", "Second"},
        {3, "3rd", "Third"},
        {5, "5th", "Fifth"},
        {10, "10th", "Tenth"},
        {11, "11th", "Eleventh"},
        {12, "12th", "Twelfth"},
        {13, "13th", "Thirteenth"},
        {20, "20th", "Twentieth"},
        {21, "21st", "Twenty First"},
        {22, "22nd", "Twenty Second"},
        {23, "23rd", "Twenty Third"},
        {40, "40th", "Fortieth"},
        {99, "99th", "Ninety Ninth"},
        {100, "100th", "One Hundredth"},
        {101, "101st", "One Hundred First"},
        {111, "111th", "One Hundred Eleventh"},
        {112, "112th", "One Hundred Twelfth"},
        {140, "140th", "One Hundred Fortieth"},
        {300, "300th", "Three Hundredth"},
        {1000, "1000th", "One Thousandth"},
        {0, "0th", "Zeroth"},
        {-1, "-1th", "Negative First"},
        {-3, "-3th", "Negative Third"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(row.suffix, Text(OrdinalSuffixString(row.n)));
        EXPECT_EQ(row.words, Text(OrdinalWordsString(row.n)));
    }
    String day("The ");
    // The two appending forms add no separator, neither before their text nor after it; the blank
    // after "The" comes from the caller.
    OrdinalWords(day, 5);
    OrdinalSuffix(day, 5);
    EXPECT_EQ("The Fifth5th", Text(day));  // both append
}

TEST(Words, NumberToWordsInEveryStyle) {
    struct Row {
        double value;
        // Decides what becomes of the fraction. Plain drops it, cheque writes hundredths, eighths
        // names a fraction if it is a multiple of 1/8 and otherwise falls back to thousandths, and
        // decimal reads up to three digits without trailing zeros, so 2.05 becomes "Point Zero
        // Five".
        int style;
        // Rounding comes before the whole part is put into words: 1.999 is 200 hundredths, so the
        // cheque reads "Two and No/100" and not "One and 100/100". In the same way 0.9996 is 1000
        // thousandths and carries to "One Point Zero".
        const char* expected;
        const char* why;
    } rows[] = {
        {1234567, kWordsPlain, "One Million Two Hundred Thirty Four Thousand Five Hundred Sixty Seven", "all parts"},
        {0, kWordsPlain, "Zero", "zero"},
        {-15, kWordsPlain, "Negative Fifteen", "negative"},
        {110, kWordsPlain, "One Hundred Ten", "tens below twenty"},
        {1000000, kWordsPlain, "One Million", "nothing left after the millions"},
        {1000001, kWordsPlain, "One Million One", "a blank before what follows"},
        {5e9, kWordsPlain, "Five Thousand Million", "millions counted in words"},
        {7.9, kWordsPlain, "Seven", "no fraction words in the plain style"},
        {12.5, kWordsCheque, "Twelve and 50/100", "cheque"},
        {7, kWordsCheque, "Seven and No/100", "cheque without cents"},
        {1.999, kWordsCheque, "Two and No/100", "cents that round up carry into the whole"},
        {-2.5, kWordsCheque, "Negative Two and 50/100", "negative cheque"},
        {3.75, kWordsEighths, "Three and Three Fourths", "eighths"},
        {4.125, kWordsEighths, "Four and One Eighth", "one eighth"},
        {4.3, kWordsEighths, "Four and 300/1000", "no eighth: thousandths"},
        {4, kWordsEighths, "Four", "no fraction: nothing"},
        {4.0000001, kWordsEighths, "Four", "a fraction too small to show: nothing"},
        {2.05, kWordsDecimal, "Two Point Zero Five", "decimal point"},
        {3, kWordsDecimal, "Three Point Zero", "a zero fraction"},
        {0.125, kWordsDecimal, "Zero Point One Two Five", "three digits"},
        {0.9996, kWordsDecimal, "One Point Zero", "a fraction that rounds up carries"},
        {1995, kWordsYear, "Nineteen Ninety Five", "year"},
        {1905, kWordsYear, "Nineteen Oh Five", "year with Oh"},
        {1900, kWordsYear, "Nineteen Oh Zero", "the rule for a round century"},
        {2010, kWordsYear, "Twenty Ten", "year"},
        {2000, kWordsYear, "Two Thousand", "below 10 after the thousands: plain"},
        {2005, kWordsYear, "Two Thousand Five", "the same"},
        {50, kWordsYear, "Fifty", "outside the year range: plain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Year style splits the number into two pairs, 1995 into 19 and 95, with "Oh" before a
        // second half below 10. 2000 and 2005 have less than 10 left after the thousands, so they
        // are read as plain numbers.
        EXPECT_EQ(row.expected, Text(NumberToWordsString(row.value, row.style)));
    }
    String prefix("Pay ");
    NumberToWords(prefix, 3, kWordsPlain);
    EXPECT_EQ("Pay Three", Text(prefix));
}

// Infinity and NaN have no whole part to put into words, and converting them to an integer type is
// undefined in C++. The result is an empty text, even without "Negative" for minus infinity.
TEST(Words, NonFiniteValuesGiveNoWords) {
    EXPECT_EQ("", Text(NumberToWordsString(std::numeric_limits<double>::infinity(), kWordsPlain)));
    EXPECT_EQ("", Text(NumberToWordsString(-std::numeric_limits<double>::infinity(), kWordsCheque)));
    EXPECT_EQ("", Text(NumberToWordsString(std::nan(""), kWordsDecimal)));
}

TEST(Booleans, ParseBoolAndFriends) {
    struct Row {
        const char* text;
        // False needs the whole trimmed text to be empty, 0, n, no, f or false, in either case;
        // other texts in the table are true. A matching start is not enough ("nope"), and "00" is
        // true because the text is compared and not its numeric value.
        bool expected;
    } rows[] = {
        {"No", false},  {"  FALSE \t", false}, {"", false},    {"0", false},
        {"n", false},   {"F", false},          {"\r\n", false}, {"off", true},
        {"yes", true},  {"2", true},           {"false!", true}, {"nope", true},
        {"00", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.expected, ParseBool(String(row.text)));
        EXPECT_EQ(row.expected, ParseBoolW(String(Widen(row.text).c_str())));
    }
    EXPECT_FALSE(ToBool(0));
    EXPECT_TRUE(ToBool(-1));
}

TEST(Booleans, CeilToInt) {
    EXPECT_EQ(2, CeilToInt(1.2));
    EXPECT_EQ(-1, CeilToInt(-1.2));
    EXPECT_EQ(3, CeilToInt(3.0));
    // Values beyond the int range are clamped to its ends and NaN gives 0, since casting such a
    // double straight to int is undefined in C++.
    EXPECT_EQ(INT_MAX, CeilToInt(1e20));
    EXPECT_EQ(INT_MIN, CeilToInt(-1e20));
    EXPECT_EQ(0, CeilToInt(std::nan("")));
}

TEST(Versions, CompareVersion) {
    struct Row {
        const char* a;
        const char* b;
        // Only the sign counts, so the size of the result is free to change. Parts are compared as
        // numbers from the left, then the count of parts, then the letter: 1.2 is below 1.10
        // because 2 < 10, and below 1.2.0 because it has fewer parts.
        int sign;
        const char* why;
    } rows[] = {
        {"1.2", "1.10", -1, "numbers, not text"},
        {"1.2", "1.2.0", -1, "a longer version is higher"},
        {"41.1.1.0", "41.1.1", 1, "so the engine version with a fourth part does not match"},
        {"41.1.1", "41.1.1", 0, "equal"},
        {"1.2b", "1.2a", 1, "the letter decides last"},
        {"1.2", "1.2a", -1, "no letter is below a letter"},
        {".5", "0.5", 0, "a leading point stands for 0"},
        {"v2", "v10", -1, "letters before the numbers"},
        {"2", "10", -1, "single numbers"},
        {"1.2.3", "1.3", -1, "the first difference decides"},
        {"", "", 0, "both empty"},
        {"", "0", -1, "nothing is below 0"},
        {nullptr, "1", -1, "null reads as empty"},
        {"1..2", "1.2", 0, "doubled separators"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        int forward = CompareVersion(row.a, row.b);
        // Swapping the arguments must flip the sign, and equal versions must give 0 both ways. A
        // sort that uses this comparison depends on it.
        int backward = CompareVersion(row.b, row.a);
        EXPECT_EQ(row.sign, (forward > 0) - (forward < 0));
        EXPECT_EQ(-row.sign, (backward > 0) - (backward < 0));
    }
}

TEST(Versions, ParseVersionParts) {
    struct Row {
        const char* text;
        // Points before the first digit stand for a single 0, so both ".5" and "..5" give 0 and 5.
        // An empty text gives no parts at all, which is why it ranks below "0".
        std::vector<int> parts;
        // The last letter found, or 0 if there is none. In "10.0rc" the c replaces the r, and in
        // "a1b2" the b replaces the a.
        int letter;
    } rows[] = {
        {".5", {0, 5}, 0},
        {"..5", {0, 5}, 0},
        {"1.2.3b", {1, 2, 3}, 'b'},
        {"a1b2", {1, 2}, 'b'},
        {"10.0rc", {10, 0}, 'c'},
        {"", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // A new list for each row, since the parts are added to its tail. letter starts at -1 so
        // that an expected 0 shows it was set.
        IntList list;
        int letter = -1;
        ParseVersionParts(row.text, list, letter);
        EXPECT_EQ(row.parts, list.items);
        EXPECT_EQ(row.letter, letter);
    }
}

TEST(NumbersInText, AddToTrailingNumber) {
    struct Row {
        const wchar_t* text;
        int delta;
        // Used as it stands when the text has no trailing digits, without adding delta: "file"
        // with delta 1 and default 2 becomes "file2". INT_MIN leaves the text unchanged and is
        // returned.
        int defaultValue;
        // Decides whether a minus before the digits belongs to the number. For "name-2" plus 1,
        // reading -2 gives "name-1"; with signs off the minus is plain text, so 2 + 1 gives
        // "name-3".
        bool noSign;
        // The old digit count is a minimum width: 009 + 1 is written as 010, while 9 + 1 grows to
        // 10. The width covers the digits without the sign, so -05 - 10 becomes -15.
        const wchar_t* expected;
        int result;
        const char* why;
    } rows[] = {
        {L"file009", 1, 0, false, L"file010", 10, "the digit count is kept"},
        {L"v9", 1, 0, false, L"v10", 10, "the run may grow"},
        {L"file", 1, 2, false, L"file2", 2, "no trailing digits: the default is appended"},
        {L"setup2", 1, 2, true, L"setup3", 3, "the renaming case"},
        {L"name-2", 1, 0, false, L"name-1", -1, "a minus before the digits is their sign"},
        {L"name-2", 1, 0, true, L"name-3", 3, "unless signs are off"},
        {L"x-05", -10, 0, false, L"x-15", -15, "a negative result keeps the width"},
        {L"n1", -3, 0, false, L"n-2", -2, "a result that turns negative"},
        {L"a", 5, INT_MIN, false, L"a", INT_MIN, "the smallest int as default appends nothing"},
        {L"", 1, 7, false, L"7", 7, "an empty text takes the default"},
        {L"123", 1, 0, false, L"124", 124, "all digits"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        String s(row.text);
        EXPECT_EQ(row.result, s.AddToTrailingNumberW(row.delta, row.defaultValue, row.noSign));
        EXPECT_EQ(std::wstring(row.expected), TextW(s));
    }
}

TEST(NumbersInText, AddToNumber) {
    struct Row {
        const wchar_t* text;
        int delta;
        // The first digits at or after this index are changed, and the text behind them is kept.
        // From 2 in "a1b2" that is the 2, giving "a1b7".
        int position;
        const wchar_t* expected;
        // With no digits from the position on, delta itself is appended and returned. In "a1"
        // position 2 is the end of the text, so the 1 is not seen and 3 is added behind it: "a13".
        int result;
    } rows[] = {
        {L"Copy (3) of x", 1, 0, L"Copy (4) of x", 4},
        {L"a1b2", 5, 2, L"a1b7", 7},
        {L"x9y", 1, 0, L"x10y", 10},
        {L"x09y", 1, 0, L"x10y", 10},
        {L"abc", 4, 0, L"abc4", 4},
        {L"a1", 3, 2, L"a13", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.position);
        String s(row.text);
        EXPECT_EQ(row.result, s.AddToNumberW(row.delta, row.position));
        EXPECT_EQ(std::wstring(row.expected), TextW(s));
    }
}
