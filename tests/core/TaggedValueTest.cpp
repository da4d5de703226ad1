/*
 * Checks how a tagged value stores integers, doubles, dates and text, and what each converts to.
 * The helpers in the unnamed namespace build values, some through setters and some by filling the
 * members directly, so that odd pairs of type and storage can be tried too. Two tables carry much
 * of the work: one pins the type and storage codes the setters choose, the other runs each row's
 * value through the numeric, truth, emptiness and text conversions. The remaining tests cover
 * saturation, buffer sizes and conversions that share the value's own text.
 */
#include "core/TaggedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// The length is passed on, so zeros inside the text survive into the comparison.
std::string Text(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring TextW(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }

// Either half can be left unset: year 0 skips the date, as in Date(0, 0, 0, 9, 5, 0), and leaving
// out the time arguments stores -1 in hour, minute and second.
DateTime Date(int year, int month, int day, int hour = -1, int minute = -1, int second = -1) {
    DateTime d;
    if (year) d.SetDateRaw(year, month, day);
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    return d;
}

// The type stays 0, as constructed, so the storage kind alone tells the conversions that a double
// is held.
TaggedValue Real(double value) {
    TaggedValue v;
    v.kind = TaggedValue::kHeldAsReal;
    v.real = value;
    return v;
}

// The type is the caller's choice while the storage is fixed, which lets the same date be read as
// type 13, 14, 15 or the unknown 77.
TaggedValue Dated(int type, const DateTime& date) {
    TaggedValue v;
    v.type = type;
    v.kind = TaggedValue::kHeldAsDate;
    v.date = date;
    return v;
}

TaggedValue Int32(int32_t x) { TaggedValue v; v.SetInt32(x); return v; }
TaggedValue UInt32(uint32_t x) { TaggedValue v; v.SetUint32(x); return v; }
TaggedValue Int64(int64_t x) { TaggedValue v; v.SetInt64(x); return v; }
TaggedValue UInt64(uint64_t x) {
    TaggedValue v;  // no setter for this type: the registry layer fills the members
    v.type = TaggedValue::kUInt64;
    v.kind = TaggedValue::kHeldAsInteger;
    // The cast keeps all 64 bits: UINT64_MAX is stored as -1, and the type has to say that it
    // reads as unsigned.
    v.integer = static_cast<int64_t>(x);
    return v;
}
// With INT_MAX as the count the text ends at its terminating zero; an exact count, as in the
// buffer test, keeps embedded zeros.
TaggedValue Text8(const char* s) { TaggedValue v; v.SetText(s, INT_MAX); return v; }
TaggedValue Text16(const wchar_t* s) { TaggedValue v; v.SetTextW(s); return v; }

}  // namespace

TEST(TaggedValue, ConstructionIsEmptyOfNoType) {
    TaggedValue v;
    EXPECT_EQ(0, v.type);
    EXPECT_EQ(0, v.kind);
    EXPECT_EQ(0, v.text.Length());
    EXPECT_TRUE(v.date.IsNull());
    EXPECT_TRUE(v.date.IsTimeUnset());
}

TEST(TaggedValue, SettersChooseTypeAndStorage) {
    struct Row {
        TaggedValue value;
        // The rows give these codes as plain numbers, so a setter that starts storing a different
        // code fails here.
        int type, kind;
        int64_t integer;
        const char* why;
    } rows[] = {
        {Int32(-5), 6, 1, -5, "signed 32-bit is sign-extended"},
        {UInt32(0xFFFFFFFFu), 7, 1, 0xFFFFFFFFLL, "unsigned 32-bit is zero-extended"},
        {Int64(INT64_MIN), 8, 1, INT64_MIN, "64-bit as it is"},
        {Text8("abc"), 12, 3, 0, "8-bit text"},
        {Text16(L"abc"), 18, 3, 0, "UTF-16 text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.type, row.value.type);
        EXPECT_EQ(row.kind, row.value.kind);
        // The text rows carry 0 as a filler for the integer, which is not compared.
        if (row.kind == 1) {
            EXPECT_EQ(row.integer, row.value.integer);
        }
    }
}

TEST(TaggedValue, TextsAreCopiedIntoExactBuffers) {
    TaggedValue v;
    v.SetText("bytes\0kept", 10);
    EXPECT_EQ(std::string("bytes\0kept", 10), Text(v.text));
    // Capacity counts bytes, with two beyond the text: 10 + 2 = 12 here, and three UTF-16 units
    // give 3 * 2 + 2 = 8 below.
    EXPECT_EQ(12, v.text.Capacity());
    v.SetTextWN(L"abcdef", 3);
    EXPECT_EQ(L"abc", TextW(v.text));
    EXPECT_EQ(8, v.text.Capacity());
    EXPECT_EQ(18, v.type);
    // The source may be the value's own text.
    v.SetTextW(v.text.CharsW());
    EXPECT_EQ(L"abc", TextW(v.text));

    // Preparing empties the old text and sets the type first; the caller then fills the returned
    // reference, and the value sees the result without another call.
    String& filled = v.PrepareText();
    EXPECT_EQ(0, filled.Length());
    EXPECT_EQ(12, v.type);
    filled.AssignCStr("from the caller");
    EXPECT_EQ("from the caller", Text(v.GetText()));
    String& wide = v.PrepareTextW();
    EXPECT_EQ(18, v.type);
    EXPECT_EQ(3, v.kind);
    wide.AssignW(L"wide");
    EXPECT_EQ(L"wide", TextW(v.GetTextW()));
}

TEST(TaggedValue, ConversionsOfEveryTypeCode) {
    // Rows expecting dayNumber take it from these same objects, so they check that it is passed
    // through, not how it is computed.
    const DateTime day = Date(2026, 3, 5);
    const DateTime dayAndTime = Date(2026, 3, 5, 14, 7, 9);
    const DateTime timeOnly = Date(0, 0, 0, 9, 5, 0);
    struct Row {
        TaggedValue value;
        // Integers are cut to their low 32 bits, so -9000000000 gives -9000000000 + 2 * 4294967296
        // = -410065408, whereas a double out of range saturates.
        int toInt;
        int64_t toInt64;
        // Negative values wrap modulo 2^64: -2.75 truncates to -2 and becomes 0xFFFFFFFFFFFFFFFE.
        // 1e19 is above INT64_MAX but fits unsigned, so it comes through whole.
        uint64_t toUInt64;
        double toDouble;
        // These two are not opposites: " no " is neither true nor empty, and neither is a type 14
        // value that has just one of its halves.
        bool isTrue, isEmpty;
        const char* text;
        const wchar_t* textW;
        const char* why;
    } rows[] = {
        {TaggedValue(), 0, 0, 0, 0, false, true, "", L"", "nothing"},
        {Int32(-5), -5, -5, 0xFFFFFFFFFFFFFFFBull, -5, true, false, "-5", L"-5", "signed 32-bit"},
        {Int32(0), 0, 0, 0, 0, false, true, "0", L"0", "zero is false and empty"},
        {UInt32(0xFFFFFFFFu), -1, 4294967295LL, 4294967295ull, 4294967295.0, true, false,
         "4294967295", L"4294967295", "unsigned 32-bit: ToInt is the low 32 bits"},
        {Int64(-9000000000LL), -410065408, -9000000000LL, 0xFFFFFFFDE78EE600ull, -9e9, true, false,
         "-9000000000", L"-9000000000", "signed 64-bit"},
        {UInt64(UINT64_MAX), -1, -1, UINT64_MAX, 18446744073709551615.0, true, false,
         "18446744073709551615", L"18446744073709551615", "unsigned 64-bit prints unsigned"},
        {Real(2.75), 2, 2, 2, 2.75, true, false, "2.75", L"2.75", "a double"},
        {Real(-2.75), -2, -2, 0xFFFFFFFFFFFFFFFEull, -2.75, true, false, "-2.75", L"-2.75",
         "truncated toward zero"},
        {Real(1e19), INT_MAX, INT64_MAX, 10000000000000000000ull, 1e19, true, false,
         "10000000000000000000", L"10000000000000000000", "above the signed range: saturated but unsigned"},
        {Real(0), 0, 0, 0, 0, false, true, "0", L"0", "a zero double"},
        {Text8("  42 apples"), 42, 42, 42, 42, true, false, "  42 apples", L"  42 apples",
         "the first number in a text"},
        {Text8("1,234.5 kg"), 1234, 1234, 1234, 1234.5, true, false, "1,234.5 kg", L"1,234.5 kg",
         "thousands separators in a text"},
        {Text8(" no "), 0, 0, 0, 0, false, false, " no ", L" no ", "a false word"},
        {Text8("caf\xE9"), 0, 0, 0, 0, true, false, "caf\xE9", L"caf\xE9", "8-bit text from ANSI"},
        {Text8(""), 0, 0, 0, 0, false, true, "", L"", "empty 8-bit text"},
        {Text16(L"x-7\x16A0"), -7, -7, 0xFFFFFFFFFFFFFFF9ull, -7, true, false, "x-7?", L"x-7\x16A0",
         "UTF-16 text to ANSI with ? for what it lacks"},
        {Text16(L" FALSE "), 0, 0, 0, 0, false, false, " FALSE ", L" FALSE ", "a false UTF-16 word"},
        {Dated(13, day), day.dayNumber, day.dayNumber, static_cast<uint64_t>(day.dayNumber), 0, true,
         false, "3/5/2026", L"3/5/2026", "a date: the day number"},
        {Dated(13, DateTime()), 0, 0, 0, 0, false, true, "", L"", "a null date"},
        {Dated(14, dayAndTime), day.dayNumber, day.dayNumber, static_cast<uint64_t>(day.dayNumber), 0,
         true, false, "3/5/2026 14:07:09", L"3/5/2026 14:07:09", "date and time"},
        {Dated(14, day), day.dayNumber, day.dayNumber, static_cast<uint64_t>(day.dayNumber), 0, false,
         false, "3/5/2026", L"3/5/2026", "date and time without the time: shown, not true"},
        {Dated(14, timeOnly), 0, 0, 0, 0, false, false, "09:05:00", L"09:05:00",
         "date and time with only the time"},
        {Dated(14, DateTime()), 0, 0, 0, 0, false, true, "", L"", "date and time, neither set"},
        {Dated(15, timeOnly), 0, 0, 0, 0, true, false, "09:05:00", L"09:05:00", "a time"},
        {Dated(15, day), day.dayNumber, day.dayNumber, static_cast<uint64_t>(day.dayNumber), 0, false,
         true, "", L"", "a time that is not set"},
        {Dated(77, dayAndTime), day.dayNumber, day.dayNumber, static_cast<uint64_t>(day.dayNumber), 0,
         false, true, "", L"", "an unknown type code"},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.why);
        const TaggedValue& v = row.value;
        EXPECT_EQ(row.toInt, v.ToInt());
        EXPECT_EQ(row.toInt64, v.ToInt64());
        EXPECT_EQ(row.toUInt64, v.ToUInt64());
        // Exact comparison works because the expected values are representable, or round the same
        // way: the UINT64_MAX row is 2^64 on both sides.
        EXPECT_EQ(row.toDouble, v.ToDouble());
        EXPECT_EQ(row.isTrue, v.IsTrue());
        EXPECT_EQ(row.isEmpty, v.IsEmpty());
        EXPECT_EQ(row.text, Text(v.GetText()));
        EXPECT_EQ(row.textW, TextW(v.GetTextW()));
        // Both targets start with old content, so a conversion that yields nothing, such as a null
        // date, must still clear them.
        String target("stale"), targetW(L"stale");
        v.ToText(target);
        v.ToTextW(targetW);
        EXPECT_EQ(row.text, Text(target));
        EXPECT_EQ(row.textW, TextW(targetW));
        // Held text is left out because TextRef returns it unconverted, and UTF-16 would not read
        // as 8-bit. The call comes last and goes through row.value, not the const reference, since
        // it writes into the value's text.
        if (v.kind != TaggedValue::kHeldAsText) {
            EXPECT_EQ(row.text, Text(row.value.TextRef()));
        }
    }
}

TEST(TaggedValue, DoublesOutsideTheIntegerRangesSaturate) {
    // 1e30 lies beyond both 64-bit ranges, where a plain cast would be undefined behaviour in C++.
    EXPECT_EQ(UINT64_MAX, Real(1e30).ToUInt64());
    EXPECT_EQ(INT64_MIN, Real(-1e30).ToInt64());
    EXPECT_EQ(INT_MIN, Real(-1e30).ToInt());
    // NaN compares false with any bound, so range checks alone would not catch it; it must give 0
    // rather than a limit.
    TaggedValue v = Real(std::nan(""));
    EXPECT_EQ(0, v.ToInt());
    EXPECT_EQ(0, v.ToInt64());
    EXPECT_EQ(0u, v.ToUInt64());
}

TEST(TaggedValue, TextRefIsTheValuesOwnText) {
    TaggedValue number = Int32(42);
    String& ref = number.TextRef();
    // The address is compared, not just the content: the reference is to the member itself, so
    // later refills show through it.
    EXPECT_EQ(&number.text, &ref);
    EXPECT_EQ("42", Text(ref));
    number.SetInt32(7);  // refilled on every call while the value is not held as text
    EXPECT_EQ("7", Text(number.TextRef()));

    TaggedValue wide = Text16(L"as held");
    EXPECT_EQ(L"as held", TextW(wide.TextRef()));  // a text value is returned as it is
}

TEST(TaggedValue, ConvertingIntoItsOwnTextIsSafe) {
    TaggedValue wide = Text16(L"\xE9t\xE9");
    // Source and target are one object, so the source must not be lost before it is read. This
    // direction shrinks three units from 6 bytes to 3, and the one below grows them back to 6.
    // Both expect an ANSI code page that maps byte E9 to U+00E9.
    wide.ToText(wide.text);
    EXPECT_EQ("\xE9t\xE9", Text(wide.text));
    TaggedValue narrow = Text8("\xE9t\xE9");
    narrow.ToTextW(narrow.text);
    EXPECT_EQ(L"\xE9t\xE9", TextW(narrow.text));
}
