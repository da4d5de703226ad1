/*
 * Checks the character tests, case mapping, comparisons, searches, line scans, splitting, copying
 * and bounded formatting that core/CharClass.h declares. The case functions have two sources of
 * answers: built-in ASCII and Latin-1 rules, or user32 once BindCharClassHooks is given that
 * module. That choice outlives a single test, so the fixtures set it before their test body and
 * leave it off, and the plain tests run with it off. Many tests keep inputs and expected results
 * in a table of rows; a loop runs them, and SCOPED_TRACE names the row that failed.
 */
#include "core/CharClass.h"

#include <windows.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each fixture sets the hooks it runs with and leaves them off again (the test program does
// not load user32 at start-up, so off is how it began).
class BuiltInCharRules : public ::testing::Test {
protected:
    // A null module selects the built-in rules, whatever an earlier test had bound, so these tests
    // do not depend on the order they run in.
    void SetUp() override { BindCharClassHooks(nullptr); }
};

class HookedCharRules : public ::testing::Test {
protected:
    void SetUp() override {
        user32_ = LoadLibraryA("user32.dll");
        // A fatal failure in SetUp makes gtest skip the test body, so the hooked expectations are
        // not run against the built-in rules.
        ASSERT_NE(nullptr, user32_);
        ASSERT_TRUE(BindCharClassHooks(user32_));
    }
    void TearDown() override {
        // Unbinding has to come before FreeLibrary: once the module is unloaded, function
        // addresses taken from it are no longer valid to call.
        BindCharClassHooks(nullptr);
        FreeLibrary(user32_);
    }
    // Holds the reference that keeps user32 loaded while its functions are bound.
    HMODULE user32_ = nullptr;
};

// One input and the five results expected for it. The input is an int, not a wchar_t, so that rows
// can pass negative values and values above 16 bits.
struct CaseRow {
    int c;
    bool lower, upper, alpha;
    int toLower, toUpper;
    const char* why;
};

// Uses EXPECT rather than ASSERT, so a wrong answer for one row does not hide the remaining checks
// or rows.
void CheckCaseRows(const CaseRow* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const CaseRow& r = rows[i];
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.lower, IsLowerW(r.c));
        EXPECT_EQ(r.upper, IsUpperW(r.c));
        EXPECT_EQ(r.alpha, IsAlpha(r.c));
        EXPECT_EQ(r.toLower, ToLowerW(r.c));
        EXPECT_EQ(r.toUpper, ToUpperW(r.c));
    }
}

TEST_F(BuiltInCharRules, AsciiAndLatin1Only) {
    // Latin-1 case pairs lie 0x20 apart, as 0xE9 and 0xC9 do. The exceptions are what these rows
    // pin down: 0xFF - 0x20 would give 0xDF, the sharp s, so 0xFF pairs with 0x178 instead, and
    // 0xF7 - 0x20 gives 0xD7, where both are signs and must stay as they are. A character can be
    // lower case and still not count as alphabetic here.
    const CaseRow rows[] = {
        {'a', true, false, true, 'a', 'A', "ASCII lower"},
        {'Z', false, true, true, 'z', 'Z', "ASCII upper"},
        {0xFF, true, false, false, 0xFF, 0x178, "y with diaeresis goes up to U+0178"},
        {0x178, false, true, false, 0xFF, 0x178, "and U+0178 comes down to 0xFF"},
        {0xF7, false, false, false, 0xF7, 0xF7, "division sign is no letter"},
        {0xD7, false, false, false, 0xD7, 0xD7, "multiplication sign is no letter"},
        {0x9F, false, false, false, 0x9F, 0x9F, "C1 control"},
        {0xE9, true, false, false, 0xE9, 0xC9, "Latin-1 letters are not alphabetic without the hook"},
        {0xDF, false, false, false, 0xDF, 0xDF, "sharp s has no built-in case"},
        {0x3B1, false, false, false, 0x3B1, 0x3B1, "beyond Latin-1 nothing maps"},
    };
    CheckCaseRows(rows, std::size(rows));
}

TEST_F(HookedCharRules, TheSystemMapsBeyondLatin1) {
    // The last two rows separate tests from mappings. As 32 bits, -191 is 0xFFFFFF41; the tests
    // reject it, but the mappings cut it to 0xFF41 and give 0xFF21 as its upper case. In the same
    // way 0x10041 is cut to 0x41, which maps to 'a' and 'A' although no test accepts the full
    // value.
    const CaseRow rows[] = {
        {'a', true, false, true, 'a', 'A', "ASCII lower"},
        {0xFF, true, false, true, 0xFF, 0x178, "y with diaeresis"},
        {0xE9, true, false, true, 0xE9, 0xC9, "e acute is alphabetic now"},
        {0x3B1, true, false, true, 0x3B1, 0x391, "Greek alpha"},
        {0x416, false, true, true, 0x436, 0x416, "Cyrillic Zhe"},
        {0xF7, false, false, false, 0xF7, 0xF7, "division sign"},
        // A sign-extended byte must not be taken for U+FF41 (fullwidth a) by the tests.
        {-191, false, false, false, 0xFF41, 0xFF21, "negative values are never letters"},
        {0x10041, false, false, false, 'a', 'A', "mappings take the low 16 bits"},
    };
    CheckCaseRows(rows, std::size(rows));
    EXPECT_TRUE(IsWordCharW(0x3B1));
    std::wstring text = L"\x3B1\x3B2 Ab\xE9";
    // INT_MAX means up to the terminator. Of the six characters, alpha, beta, b and e acute
    // change, while the space and the capital A do not count, hence 4.
    EXPECT_EQ(4, ToUpperInPlaceW(&text[0], INT_MAX));
    EXPECT_EQ(L"\x391\x392 AB\xC9", text);
}

TEST_F(BuiltInCharRules, InPlaceCaseChangesCountWhatChanged) {
    char bytes[] = "abc\xE9Z";
    EXPECT_EQ(3, ToUpperAsciiInPlace(bytes, INT_MAX));
    EXPECT_STREQ("ABC\xE9Z", bytes) << "0xE9 is not an ASCII letter";
    // The count of 2 covers 0xE9 and Z; just the Z changes.
    EXPECT_EQ(1, ToLowerAsciiInPlace(bytes + 3, 2));
    std::wstring text = L"\xFF\x178xY\xDF";
    // U+0178 becomes 0xFF and Y becomes y. The other three characters have no different lower
    // case, so they are not counted.
    EXPECT_EQ(2, ToLowerInPlaceW(&text[0], INT_MAX));
    EXPECT_EQ(std::wstring(L"\xFF\xFFxy\xDF"), text);
    EXPECT_FALSE(IsWordCharW(0xE9));
    EXPECT_EQ(0, ToUpperAsciiInPlace(nullptr, 5));
}

TEST(CharClass, FixedSets) {
    struct Row { int c; bool space, lineBreak, digit, hex, ident, mark; const char* why; };
    // Characters arrive as int, so a byte of 0xA0 held in a signed char comes in as 160 - 256 =
    // -96 and must get the same answers as 0xA0. The combining mark rows test both sides of a
    // range end: 0x36F is in and 0x370 is out, 0xFE2F is in and 0xFE30 is out.
    const Row rows[] = {
        {' ', true, false, false, false, false, false, "space"},
        {'\t', true, false, false, false, false, false, "tab"},
        {'\r', true, true, false, false, false, false, "CR"},
        {'\n', true, true, false, false, false, false, "LF"},
        {0x0C, false, false, false, false, false, false, "form feed is not white"},
        {0x0B, false, false, false, false, false, false, "vertical tab is not white"},
        {0xA0, false, false, false, false, false, false, "no-break space is not white"},
        {-96, false, false, false, false, false, false, "nor as a sign-extended byte"},
        {'f', false, false, false, true, true, false, "hex letter"},
        {'g', false, false, false, false, true, false, "not hex"},
        {'7', false, false, true, true, true, false, "digit"},
        {'_', false, false, false, false, true, false, "underscore"},
        {0x300, false, false, false, false, false, true, "first combining mark"},
        {0x36F, false, false, false, false, false, true, "last of the first range"},
        {0x370, false, false, false, false, false, false, "just past it"},
        {0x1AB0, false, false, false, false, false, true, "extended marks"},
        {0x1DFF, false, false, false, false, false, true, "supplement"},
        {0x20D0, false, false, false, false, false, true, "marks for symbols"},
        {0xFE2F, false, false, false, false, false, true, "half marks"},
        {0xFE30, false, false, false, false, false, false, "past the half marks"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.space, IsSpace(r.c));
        EXPECT_EQ(r.lineBreak, IsLineBreak(r.c));
        EXPECT_EQ(r.digit, IsDigit(r.c));
        EXPECT_EQ(r.hex, IsHexDigit(r.c));
        EXPECT_EQ(r.ident, IsIdentChar(r.c));
        EXPECT_EQ(r.mark, IsCombiningMark(r.c));
    }
}

TEST(CharClass, WordCharactersOf8BitText) {
    // highIsWord settles the answer for the bytes 0x80 to 0xFF, also when sign extension has made
    // them negative (0xE9 becomes -23). It has no say over ASCII, where '-' stays a non-word
    // character, nor over 300.
    struct Row { int c; bool highIsWord; bool word; };
    const Row rows[] = {
        {static_cast<signed char>('\xE9'), true, true},   // sign-extended byte takes the flag
        {static_cast<signed char>('\xE9'), false, false},
        {0xE9, true, true},                               // as an unsigned value too
        {'_', false, true},
        {'-', true, false},
        {300, true, false},                               // above 255 only ASCII counts
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.c);
        EXPECT_EQ(r.word, IsWordChar(r.c, r.highIsWord));
    }
}

TEST(CharClass, CountedComparisonsAreNullSafe) {
    // Null sorts before an empty text, even when the count is 0, so CompareW tells the two apart.
    // StrNEqualW below treats them as equal.
    EXPECT_EQ(-1, CompareW(nullptr, L"", 0));
    EXPECT_EQ(0, CompareW(nullptr, nullptr, 3));
    EXPECT_EQ(1, CompareW(L"", nullptr, 0));
    // Compared as signed 16-bit numbers, 0xFFFF would be -1 and the result would turn round.
    EXPECT_EQ(1, CompareW(L"a\xFFFF", L"a\x0001", 2)) << "units compare unsigned";
    EXPECT_EQ(0, CompareW(L"abX", L"abY", 2));
    // Unlike CompareW, the byte form gives 0 for a null operand, so a result of 0 does not prove
    // that two buffers match.
    EXPECT_EQ(0, CompareBytes(nullptr, "a", 1));
    EXPECT_EQ(0, CompareBytes("a", "b", 0));
    // EXPECT_GT(0, x) asks for a negative result of whatever size; the wide forms are held to
    // exactly -1 and 1.
    EXPECT_GT(0, CompareBytes("a", "b", 1));
    EXPECT_EQ(0, CompareBytesNoCase("aBc", "AbC", 3));
    EXPECT_NE(0, CompareBytesNoCase("\xE9", "\xC9", 1)) << "only ASCII folds";
    EXPECT_EQ(0, CompareNoCaseW(L"\xE9t\xE9", L"\xC9T\xC9", 3));
    EXPECT_EQ(-1, CompareNoCaseW(L"abc", L"ABD", 3));
    EXPECT_EQ(1, CompareNoCaseW(L"b", nullptr, 1));
    EXPECT_TRUE(StrNEqualW(nullptr, L"", 4));
    EXPECT_FALSE(StrNEqualW(nullptr, L"a", 4));
    EXPECT_TRUE(StrNEqualW(L"abc", L"abd", 2));
    EXPECT_TRUE(StrNEqualNoCaseW(L"ABc", L"abC", 3));
    // StrNEqualNoCaseW folds ASCII letters but not this Latin-1 pair, whereas CompareNoCaseW above
    // and StrEqualNoCaseW do fold it. Swapping one for another changes which texts match.
    EXPECT_FALSE(StrNEqualNoCaseW(L"\xC9", L"\xE9", 1));
}

TEST(CharClass, ZeroTerminatedComparisons) {
    // The zero-terminated forms read null as the empty text, so null equals "" and sorts before
    // "a".
    EXPECT_EQ(0, StrICmp0(nullptr, ""));
    EXPECT_GT(0, StrICmp0(nullptr, "a"));
    EXPECT_EQ(0, StrICmp0("Hello", "hELLO"));
    EXPECT_GT(0, StrICmp0("abc", "abcd"));
    EXPECT_TRUE(StrIEquals0("", nullptr));
    EXPECT_TRUE(StrEqualW(nullptr, L""));
    EXPECT_FALSE(StrEqualW(L"a", L"A"));
    EXPECT_TRUE(StrEqualNoCaseW(L"\xE9", L"\xC9"));
    EXPECT_TRUE(StrEqualNoCaseW(nullptr, L""));
    EXPECT_FALSE(StrEqualNoCaseW(L"ab", L"abc"));
    // An empty prefix is no match, contrary to the usual convention, so callers cannot use it to
    // mean "accept everything".
    EXPECT_FALSE(StrStartsWith("abc", ""));
    EXPECT_FALSE(StrStartsWith("ab", "abc"));
    EXPECT_TRUE(StrStartsWithNoCase("ABCd", "abc"));
    EXPECT_TRUE(StrStartsWithW(L"abc", L"ab"));
    EXPECT_FALSE(StrStartsWithW(nullptr, L"a"));
}

TEST(CharClass, SearchesInTexts) {
    const char* text = "a,b;c,d";
    EXPECT_EQ(text + 1, StrChr0(text, ','));
    EXPECT_EQ(text + 5, StrRChr0(text, ','));
    // Unlike strchr, a search for 0 does not find the terminator.
    EXPECT_EQ(nullptr, StrChr0(text, 0));
    EXPECT_EQ(nullptr, StrChr0(static_cast<const char*>(nullptr), ','));
    EXPECT_FALSE(StrHasChar(text, 0));
    EXPECT_EQ(3, StrIndexOfAny(text, ";x"));
    EXPECT_EQ(-1, StrIndexOfAny(text, ""));
    EXPECT_EQ(-1, StrLastIndexOf(text, 'x'));
    EXPECT_EQ(text + 2, StrChrNoCase(text, 'B'));
    // An empty search text is not found either, where strstr would return the start of the text.
    EXPECT_EQ(nullptr, StrFindText("abc", "", false));
    EXPECT_EQ(nullptr, StrFindText(nullptr, "a", false));
    // The last argument true means ignore case here. In FindTextInW further down the last argument
    // has the opposite sense: true means match case.
    EXPECT_STREQ("World!", StrFindText("Hello World!", "wORLD", true));
    EXPECT_EQ(nullptr, StrFindText("Hello World!", "wORLD", false));
    EXPECT_TRUE(StrHasWhite("a\tb"));
    // The literal is split because b is a hex digit and would otherwise become part of the \x0C
    // escape.
    EXPECT_FALSE(StrHasWhite("a\x0C" "b"));
    // The explicit length carries the scan over the zero byte at index 2 to the c at index 3.
    EXPECT_EQ(3, FindByteInSet("ab\0c;", 5, ";c")) << "a zero byte is never in the set";
    EXPECT_EQ(-1, FindByte("abc", 0, 'a'));
    EXPECT_EQ(2, FindByte("ab\xFF", 3, -1)) << "a sign-extended byte";
    const wchar_t* wide = L"x\x3B1y\x3B1";
    EXPECT_EQ(1, StrIndexOfW(wide, 0x3B1));
    EXPECT_EQ(3, StrLastIndexOfW(wide, 0x3B1));
    EXPECT_EQ(wide + 2, StrChrNoCaseW(wide, 'Y'));
    EXPECT_TRUE(IsCharInSetW(0x3B1, L"ab\x3B1"));
    EXPECT_FALSE(IsCharInSetW(0, L"ab"));
    // The match at index 0 breaks off at the third character, so the search has to start again
    // further on and succeeds at index 3.
    EXPECT_TRUE(StrContainsW(L"abcabd", L"abd"));
    const wchar_t* hay = L"one TWO three";
    EXPECT_EQ(hay + 4, FindTextInW(hay, INT_MAX, L"two", INT_MAX, false));
    EXPECT_EQ(nullptr, FindTextInW(hay, INT_MAX, L"two", INT_MAX, true));
    // The first six characters are "one TW", so the match that starts at index 4 would run one
    // character past the limit.
    EXPECT_EQ(nullptr, FindTextInW(hay, 6, L"TWO", 3, true)) << "only the first n characters";
    EXPECT_EQ(nullptr, FindTextInW(hay, INT_MAX, L"TWO", 0, true));
}

TEST(CharClass, LinesAndWhiteSpace) {
    struct Row { const char* text; int next; const char* why; };
    // The number is the offset where the next line starts. A break takes in a second character
    // just when that is the other one of CR and LF, so "\n\r" moves from 2 to 4 while "\r\r" stops
    // at 3 and leaves an empty line between.
    const Row rows[] = {
        {"ab\r", 3, "a final CR: the terminator"},
        {"ab\n\rcd", 4, "LF CR is one break"},
        {"ab\r\ncd", 4, "CR LF is one break"},
        {"ab\r\rcd", 3, "CR CR is two breaks"},
        {"abc", 3, "no break: the terminator"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.text + r.next, StrNextLine(r.text));
    }
    EXPECT_EQ(nullptr, StrNextLine(nullptr));
    const wchar_t* w = L"a\n\rb";
    EXPECT_EQ(w + 3, StrNextLineW(w));

    // StrSkipWhite takes the pointer by reference: it moves the cursor to the x and returns the
    // four characters passed. The space after x is not reached.
    const char* cursor = " \t\r\nx ";
    EXPECT_EQ(4, StrSkipWhite(cursor));
    EXPECT_EQ('x', *cursor);
    const char* none = nullptr;
    EXPECT_EQ(0, StrSkipWhite(none));
    EXPECT_TRUE(IsBlank(nullptr));
    EXPECT_TRUE(IsBlank(" \r\n\t"));
    EXPECT_FALSE(IsBlank(" \x0C"));
    EXPECT_TRUE(StartsOrEndsWithWhiteW(L"ab "));
    EXPECT_FALSE(StartsOrEndsWithWhiteW(L""));
    EXPECT_TRUE(HasLineBreak("ab\ncd", INT_MAX));
    // The LF is at index 2, just outside the first two characters.
    EXPECT_FALSE(HasLineBreak("ab\ncd", 2));
    EXPECT_FALSE(HasLineBreakW(nullptr, 3));
    EXPECT_EQ('c', StrLastChar("abc"));
    EXPECT_EQ(0, StrLastCharW(nullptr));
    EXPECT_EQ(2, StrNLen0("abc", 2));
    EXPECT_EQ(0, StrNLenW(L"abc", -1));
}

TEST(CharClass, ValueAfterKey) {
    struct Row { const char* text; const char* key; unsigned flags; bool found; const char* value; };
    // The value runs from the key to the end of its line and loses white space at both ends unless
    // kValueKeepWhite is set. With kValueOnNextLine the line after the key is read instead, and
    // "rest" on the line below is left out. A key with nothing behind it is still found, with an
    // empty value; just the return value tells that from a missing key.
    const Row rows[] = {
        {"Name: Demo \r\nNext: x", "Name:", 0, true, "Demo"},
        {"Name: Demo \r\nNext: x", "name:", 0, false, ""},
        {"Name: Demo \r\nNext: x", "name:", kValueKeyNoCase, true, "Demo"},
        {"Name: Demo \r\nNext: x", "Name:", kValueKeepWhite, true, " Demo "},
        {"[Header]\r\n  body line \r\nrest", "[Header]", kValueOnNextLine, true, "body line"},
        {"key=", "key=", 0, true, ""},
        {"abc", nullptr, 0, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        String value;
        EXPECT_EQ(r.found, StrValueAfterKey(r.text, r.key, value, r.flags));
        EXPECT_STREQ(r.value, value.Chars());
    }
}

// Any list with AddTail will do.
struct Pieces {
    std::vector<std::string> items;
    // Passing the length keeps zero bytes that a plain C string copy would stop at.
    void AddTail(const String& s) { items.emplace_back(s.Chars(), s.Length()); }
};

TEST(CharClass, SplitKeepsEmptyPieces) {
    struct Row { const char* text; std::vector<std::string> pieces; };
    // Text with n separators gives n + 1 pieces: the three commas in "a,,b," give four, the last
    // one empty. Empty and null texts are the exception and give no piece at all.
    const Row rows[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {",", {"", ""}},
        {"abc", {"abc"}},
        {"", {}},
        {nullptr, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text ? r.text : "(null)");
        Pieces list;
        EXPECT_EQ(static_cast<int>(r.pieces.size()), StrSplit(r.text, ',', list));
        EXPECT_EQ(r.pieces, list.items);
    }
    String before("x"), after("y");
    EXPECT_TRUE(StrSplitAtLast("dir.name.ext", '.', before, after));
    EXPECT_STREQ("dir.name", before.Chars());
    EXPECT_STREQ("ext", after.Chars());
    EXPECT_FALSE(StrSplitAtLast("noext", '.', before, after));
    // The text to split is the buffer of the first target, so both parts must be taken from it
    // before self is overwritten.
    String self("a/b/c");
    EXPECT_TRUE(StrSplitAtLast(self.Chars(), '/', self, after)) << "text inside a target";
    EXPECT_STREQ("a/b", self.Chars());
    EXPECT_STREQ("c", after.Chars());
}

TEST(CharClass, CopyAndFill) {
    char buffer[8];
    // The filler makes a missing terminator visible, since no zero is left in the buffer by
    // chance.
    std::memset(buffer, 'z', sizeof buffer);
    StrCopyN(buffer, "abcxyz", 3);
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ(0, buffer[3]);
    std::memset(buffer, 'z', sizeof buffer);
    StrCopyN(buffer, "ab", 5);
    EXPECT_STREQ("ab", buffer);
    // With n = 5 the text ends at index 2, yet index 5 is written too. The destination therefore
    // needs room for n + 1 characters, however short the source is.
    EXPECT_EQ(0, buffer[5]) << "always a terminator at index n";
    StrCopyN(buffer, nullptr, 5);
    EXPECT_STREQ("", buffer);
    wchar_t wide[6];
    StrCopyNW(wide, L"\x3B1\x3B2\x3B3", 2);
    EXPECT_STREQ(L"\x3B1\x3B2", wide);

    wchar_t widened[3];
    // Bytes widen without sign extension, so 0xE9 gives 0x00E9 and not 0xFFE9. The target has
    // exactly three elements, because no terminator is added.
    WidenBytes(widened, "\xE9" "a\xFF", 3);
    EXPECT_EQ(0xE9, widened[0]);
    EXPECT_EQ(0xFF, widened[2]);
    char narrowed[3];
    // Narrowing keeps the low byte and converts nothing: 0x3B1 gives 0xB1 and 0x1FF gives 0xFF.
    NarrowChars(narrowed, L"\x3B1" L"b\x1FF", 3);
    EXPECT_EQ(std::string("\xB1" "b\xFF", 3), std::string(narrowed, 3));
    wchar_t swapped[2];
    CopySwappedW(swapped, L"\x1234\xABCD", 2);
    EXPECT_EQ(0x3412, swapped[0]);
    EXPECT_EQ(0xCDAB, swapped[1]);
    FillChars(wide, 3, L'-');
    EXPECT_EQ(std::wstring(L"---"), std::wstring(wide, 3));
    // Nothing to compare here: the test passes if a null target and, on the next line, a negative
    // count simply return.
    FillBytes(nullptr, 3, 0);
    CopyBytes(buffer, "abc", -1);

    const unsigned char be[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    // The second argument is a byte offset. Offset 1 is odd, so the reads must work on unaligned
    // data: 34 56 gives 0x3456.
    EXPECT_EQ(0x3456, ReadBE16(be, 1));
    EXPECT_EQ(0x3456789Au, ReadBE32(be, 1));
    EXPECT_EQ(0x78563412u, Swap32(0x12345678u));
    uint32_t v = 0x11223344u;
    Swap32InPlace(&v);
    EXPECT_EQ(0x44332211u, v);
}

// Turns a variable argument list into the va_list that FormatVToBuffer takes, and hands back its
// result unchanged.
int Format8(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatVToBuffer(buffer, size, format, args);
    va_end(args);
    return n;
}

int FormatW(wchar_t* buffer, int size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatVToBufferW(buffer, size, format, args);
    va_end(args);
    return n;
}

TEST(CharClass, BoundedFormattingCutsAndMeasures) {
    char buffer[16];
    // The result is the full length of the text, not what was stored. A result not below the
    // buffer size therefore means the text was cut, and a call with a null buffer and size 0
    // measures it.
    EXPECT_EQ(10, Format8(buffer, 4, "%s", "abcdefghij"));
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ(10, Format8(nullptr, 0, "%d", 1234567890));
    EXPECT_EQ(13, Format8(buffer, 16, "%I64d", 1234567890123LL));
    EXPECT_STREQ("1234567890123", buffer);

    wchar_t wide[16];
    struct Row { int size; int result; const wchar_t* text; const char* why; };
    // The case to watch is size 10 for ten characters: the text alone would fit, but the
    // terminator needs a place, so nine characters are stored.
    const Row rows[] = {
        {4, 10, L"abc", "cut: size - 1 characters and a terminator"},
        {10, 10, L"abcdefghi", "exactly the size: still terminated inside"},
        {11, 10, L"abcdefghij", "fits with its terminator"},
        {16, 10, L"abcdefghij", "room to spare"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // In the wide format %s takes wide text and %hs takes narrow text, five characters from
        // each.
        EXPECT_EQ(r.result, FormatW(wide, r.size, L"%s%hs", L"abcde", "fghij"));
        EXPECT_STREQ(r.text, wide);
    }
    EXPECT_EQ(5, FormatW(nullptr, 0, L"%s", L"\x3B1\x3B2\x3B3\x3B4\x3B5"));
}

}  // namespace
