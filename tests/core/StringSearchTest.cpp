/*
 * Runs tables of small cases against String and checks the returned number or flag and, for calls
 * that edit, the text that is left. Comparison and search cases keep plain data in a local Row,
 * while cases that call many different methods hold a lambda in the row, run by RunTests, RunEdits
 * or a loop in the test. Make and MakeW build the two kinds of empty String, and Bytes and Wide
 * copy content out by length so that zero characters inside it are compared too. SCOPED_TRACE puts
 * the reason of the current row into a failure message, and the EXPECT checks let the remaining
 * rows run after one fails.
 */
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/CharClass.h"
#include "core/String.h"

namespace {

// The copy is made from pointer and length, not up to a terminator, so a three-byte content such
// as a, zero, b comes out as three bytes and a lost tail would show.
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }
// The count comes from LengthW, which is in 16-bit characters, where Length is in bytes; mixing
// the two would read the wrong amount.
std::wstring Wide(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }

// nullptr: a String without a buffer; "": an emptied String that keeps its buffer.
String Make(const char* text) {
    // Returned without any text assigned, so tests can compare this state with the emptied one
    // that the steps below produce.
    if (!text) return String();
    // An empty text goes in as the placeholder "x" first. ClearKeepCapacity then has content to
    // clear, and what remains is length 0 with the buffer still there, which is the second kind of
    // empty the tests need.
    String s(*text ? text : "x");
    if (!*text) s.ClearKeepCapacity();
    return s;
}

// Builds the same two empty states as Make, but through the UTF-16 constructor, so L"" also passes
// through a one-character placeholder.
String MakeW(const wchar_t* text) {
    if (!text) return String();
    String s(*text ? text : L"x");
    if (!*text) s.ClearKeepCapacity();
    return s;
}

// Reduces a comparison result to -1, 0 or 1, so the tables fix the order of two texts but not the
// size of the returned number. INT_MAX also becomes 1, which is why a test that gives INT_MAX a
// meaning of its own must look at the raw value first.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// With no effective maximum, "abc" against "abcd" is decided at index 3, where the terminator 0
// meets 'd' and gives a negative result. A maximum of 3 stops before that index and gives 0. High
// bytes show the unsigned order: 0xE9 is 233 and sorts above 'z' at 122, while as a signed byte it
// would be -23 and sort below.
TEST(StringCompare, TerminatorTakesPartAndEmptyTextsAgree) {
    struct Row {
        // Either text may be null or "", since both go through Make; that lets the rows pair a
        // String without a buffer with an emptied one in both orders.
        const char *a, *b;
        bool caseSensitive;
        int maximum, sign;
        const char* why;
    } rows[] = {
        {"abc", "abcd", true, INT_MAX, -1, "a proper prefix sorts first"},
        {"abc", "abcd", true, 3, 0, "the maximum cuts before the difference"},
        {"abcd", "abc", true, INT_MAX, 1, "the longer text sorts after"},
        {"ABC", "abc", true, INT_MAX, -1, "bytes compare as unsigned"},
        {"ABC", "abc", false, INT_MAX, 0, "ASCII letters fold"},
        {"\xC9", "\xE9", false, INT_MAX, -1, "only ASCII letters fold"},
        {"\xE9", "z", true, INT_MAX, 1, "a high byte sorts above ASCII"},
        {nullptr, "", true, INT_MAX, 0, "no buffer and an emptied buffer are both empty"},
        {"", nullptr, true, INT_MAX, 0, "the same the other way round"},
        {nullptr, nullptr, true, INT_MAX, 0, "two Strings without buffers"},
        {nullptr, "a", true, INT_MAX, -1, "empty sorts before text"},
        {"a", nullptr, true, INT_MAX, 1, "text sorts after empty"},
        {"b", "a", true, 0, 0, "a maximum of 0 compares nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Both Strings are temporaries built anew for the row and live until the comparison has
        // returned, so no row can influence the next.
        EXPECT_EQ(r.sign, Sign(Make(r.a).Compare(Make(r.b), r.caseSensitive, r.maximum)));
    }
}

// Here the right side is a raw pointer instead of a String. A null pointer is expected to act as
// the empty text: it equals both kinds of empty String and sorts before "x".
TEST(StringCompare, AgainstZeroTerminatedText) {
    struct Row {
        const char *s, *text;
        bool caseSensitive;
        int sign;
        const char* why;
    } rows[] = {
        {"", "", true, 0, "empty against empty"},
        {"", nullptr, true, 0, "empty against null"},
        {nullptr, nullptr, true, 0, "no buffer against null"},
        {"x", "", true, 1, "text against empty"},
        {"x", nullptr, true, 1, "text against null"},
        {nullptr, "a", true, -1, "no buffer against text"},
        {"abc", "abcd", true, -1, "prefix first"},
        {"ABC", "abc", false, 0, "ASCII no-case"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Only the left text goes through Make; the right one is handed over as it stands, so the
        // null rows really reach CompareCStr as null.
        EXPECT_EQ(r.sign, Sign(Make(r.s).CompareCStr(r.text, r.caseSensitive)));
    }
}

// The count shortens the text only, not the String. "abcd" against the first 3 characters of
// "abcdef" is therefore 1, because the String still has a fourth character. The maximum of Compare
// cuts both sides, so there "abc" and "abcd" with 3 are equal.
TEST(StringCompare, NoCaseUtf16TakesExactlyTheFirstNCharacters) {
    struct Row {
        const wchar_t *s, *text;
        // A count beyond the text ends at its terminator, so "abc" against "ab" with 10 gives 1.
        // Zero and negative counts leave an empty text, which equals an empty String and sorts
        // before "x".
        int n, sign;
        const char* why;
    } rows[] = {
        {L"abc", L"abcdef", 3, 0, "equal to the first three characters"},
        {L"abcd", L"abcdef", 3, 1, "longer than the first three characters"},
        {L"ab", L"abcdef", 3, -1, "shorter than the first three characters"},
        {L"ABC", L"abc", INT_MAX, 0, "case is ignored"},
        {L"\u00E9t\u00E9", L"\u00C9T\u00C9", INT_MAX, 0, "Latin-1 letters by the system"},
        {L"abc", L"abd", INT_MAX, -1, "a real difference"},
        {L"abc", L"ab", 10, 1, "n beyond the text stops at its terminator"},
        {L"", L"x", 0, 0, "n of 0 against an empty String"},
        {L"x", L"y", 0, 1, "n of 0 against text"},
        {L"x", L"y", -5, 1, "negative n as 0"},
        {nullptr, L"", INT_MAX, 0, "no buffer equals the empty text"},
        {L"", L"", INT_MAX, 0, "emptied buffer equals the empty text"},
        {nullptr, L"a", INT_MAX, -1, "no buffer sorts before text"},
        {nullptr, nullptr, INT_MAX, 0, "no buffer against null"},
        {L"abc", nullptr, INT_MAX, 1, "text against null"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.sign, Sign(MakeW(r.s).CompareNoCaseWStr(r.text, r.n)));
    }
    // Once case is ignored the first three characters agree, and the shorter String sorts first.
    EXPECT_EQ(-1, Sign(String(L"abc").CompareNoCaseW(String(L"ABCD"))));
    // Checked without Sign, so exactly 0 is required. The two lines swap the operands because the
    // String without a buffer can stand on either side of the call.
    EXPECT_EQ(0, MakeW(nullptr).CompareNoCaseW(MakeW(L"")));
    EXPECT_EQ(0, MakeW(L"").CompareNoCaseW(MakeW(nullptr)));
}

// The range must lie wholly inside the 11 bytes. Position 6 with 5 bytes ends exactly at 11 and is
// compared; 6 with 6 would end at 12 and yields INT_MAX. A negative position and a count of 0 give
// INT_MAX as well, so a caller that tests for 0 never takes such a range for a match.
TEST(StringCompare, CompareAtStaysInsideTheContent) {
    const String s("hello world");
    struct Row {
        int position, n;
        const char* text;
        bool caseSensitive;
        int sign;  // 2 stands for INT_MAX
        const char* why;
    } rows[] = {
        {6, 5, "world", true, 0, "equal range"},
        {6, 5, "WORLD", false, 0, "ASCII no-case"},
        {6, 5, "WORLD", true, 1, "case-sensitive"},
        {0, 5, "hel", true, 1, "a shorter text ends inside the range"},
        {6, 0, "world", true, 2, "n of 0"},
        {6, 6, "world!", true, 2, "range past the end"},
        {-1, 2, "he", true, 2, "negative position"},
        {0, 11, "hello world", true, 0, "the whole content"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const int got = s.CompareAt(r.position, r.n, r.text, r.caseSensitive);
        // INT_MAX has to be compared exactly. Sign would turn it into 1, the same as the row where
        // "world" is greater than "WORLD", and a rejected range could no longer be told from an
        // ordinary difference.
        if (r.sign == 2)
            EXPECT_EQ(INT_MAX, got);
        else
            EXPECT_EQ(r.sign, Sign(got));
    }
}

// A yes-or-no case whose call is stored as a function, so one table can mix methods with different
// names and parameters.
struct TestRow {
    const char* why;
    // Called later, from RunTests. Whatever a lambda captures by reference must therefore outlive
    // that call, not just the building of the table.
    std::function<bool()> test;
    bool expected;
};

// Takes pointer and count because the tables are local arrays of different sizes. Each row runs
// once, in order, and a wrong answer is recorded without ending the loop.
void RunTests(const TestRow* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].why);
        EXPECT_EQ(rows[i].expected, rows[i].test());
    }
}

// Equality depends on the length as well as on the bytes, so "ab" is not equal to "a". Null and ""
// both equal an empty String, with or without a buffer.
TEST(StringEquality, LengthsAndBytesAndCase) {
    // The explicit 3 keeps the zero and the b in the content. IsEqualBytes with 3 then matches,
    // while IsEqualCStr("a") compares 3 bytes with 1 and must fail. Two lambdas refer to this
    // object, so it has to stay alive until RunTests returns.
    const String zeroInside("a\0b", 3);
    const TestRow rows[] = {
        {"no buffer equals null", [] { return Make(nullptr).IsEqualCStr(nullptr); }, true},
        {"no buffer equals \"\"", [] { return Make(nullptr).IsEqualCStr(""); }, true},
        {"emptied equals null", [] { return Make("").IsEqualCStr(nullptr); }, true},
        {"longer is not equal", [] { return String("ab").IsEqualCStr("a"); }, false},
        {"bytes with a zero inside", [&] { return zeroInside.IsEqualBytes("a\0b", 3); }, true},
        {"a zero-terminated text stops at the zero", [&] { return zeroInside.IsEqualCStr("a"); }, false},
        {"ASCII no-case", [] { return String("HeLLo").IsEqualNoCase("hello"); }, true},
        {"no-case folds ASCII only", [] { return String("\xC9").IsEqualNoCase("\xE9"); }, false},
        {"no-case counted", [] { return String("AB").IsEqualNoCaseBytes("abc", 2); }, true},
        {"any of the list", [] { return String("b").IsAnyOf("a", "b", "c", nullptr); }, true},
        {"none of the list", [] { return String("d").IsAnyOf("a", "b", nullptr); }, false},
        {"an empty list", [] { return String("d").IsAnyOf(nullptr); }, false},
        {"Equals", [] { return String("ab").Equals(String("ab")); }, true},
        {"IsEqual differs", [] { return String("ab").IsEqual(String("aB")); }, false},
        {"operator!=", [] { return String("ab") != String("abc"); }, true},
        {"empty Strings with and without buffer", [] { return Make(nullptr).Equals(Make("")); }, true},
        {"UTF-16 String", [] { return String(L"ab").IsEqualW(String(L"ab")); }, true},
        {"UTF-16 text", [] { return String(L"ab").IsEqualWStr(L"abc"); }, false},
        {"UTF-16 first n", [] { return String(L"ab").IsEqualWN(L"abX", 2); }, true},
        {"UTF-16 no-case Latin-1", [] { return String(L"\u00E9").IsEqualNoCaseWStr(L"\u00C9"); }, true},
        {"UTF-16 no-case needs the same count",
         [] { return String(L"stra\u00DFe").IsEqualNoCaseWStr(L"STRASSE"); }, false},
        {"UTF-16 no-case String", [] { return String(L"Ab").IsEqualNoCaseW(String(L"aB")); }, true},
        {"UTF-16 no-case first n", [] { return String(L"AB").IsEqualNoCaseWN(L"abc", 2); }, true},
    };
    RunTests(rows, std::size(rows));
}

// A null or empty affix is not a match, not even for an empty String. The tests for a single
// character follow another rule: at the end of the content they see a 0, so an empty String both
// starts and ends with 0, yet it has no member of a set.
TEST(StringAffix, PrefixAndSuffixTests) {
    // The count picks different ends: StartsWith("abx", 2) tests "ab", the front of the prefix,
    // but EndsWithW(L"xbc", 2) tests "bc", the back of the suffix. The character 0x0141 has 0x41,
    // the letter A, as its low byte, so the row with the set L"A" fails if only 8 bits are
    // compared. One byte is less than one UTF-16 character, hence String("a") starts with a UTF-16
    // 0 and not with L'a'.
    const TestRow rows[] = {
        {"null prefix", [] { return String("abc").StartsWith(nullptr); }, false},
        {"empty prefix", [] { return String("abc").StartsWith(""); }, false},
        {"empty prefix of an empty String", [] { return Make(nullptr).StartsWith(""); }, false},
        {"the first n of the prefix", [] { return String("abc").StartsWith("abx", 2); }, true},
        {"a prefix longer than the String", [] { return String("abc").StartsWith("abcd"); }, false},
        {"ASCII no-case prefix", [] { return String("abc").StartsWithNoCase("AB"); }, true},
        {"UTF-16 prefix", [] { return String(L"abc").StartsWithW(L"ab"); }, true},
        {"UTF-16 system no-case prefix", [] { return String(L"\u00E9t\u00E9").StartsWithNoCaseW(L"\u00C9"); }, true},
        {"String prefix cut to n", [] { return String(L"abc").StartsWithStringNoCaseW(String(L"ABX"), 2); }, true},
        {"first character tests all 16 bits", [] { return String(L"\u0141x").StartsWithAnyOfW(L"A"); }, false},
        {"first character in the set", [] { return String(L"Ax").StartsWithAnyOfW(L"BA"); }, true},
        {"first byte of an empty String", [] { return Make(nullptr).StartsWithAnyOf("a"); }, false},
        {"null set", [] { return String("a").StartsWithAnyOf(nullptr); }, false},
        {"no buffer starts with 0", [] { return Make(nullptr).StartsWithChar(0); }, true},
        {"one byte starts with UTF-16 0", [] { return String("a").StartsWithCharW(0); }, true},
        {"one byte has no UTF-16 first character", [] { return String("a").StartsWithCharW(L'a'); }, false},
        {"the last n of the suffix", [] { return String(L"abc").EndsWithW(L"xbc", 2); }, true},
        {"the whole suffix", [] { return String(L"abc").EndsWithW(L"xbc"); }, false},
        {"empty suffix", [] { return String(L"abc").EndsWithW(L""); }, false},
        {"String suffix, system no-case", [] { return String(L"ab\u00E9").EndsWithStringNoCaseW(String(L"B\u00C9")); }, true},
        {"empty String ends with 0", [] { return Make(nullptr).EndsWithChar(0); }, true},
        {"empty String ends with no set member", [] { return Make(nullptr).EndsWithAnyOf(",;"); }, false},
        {"last byte in the set", [] { return String("a;").EndsWithAnyOf(",;"); }, true},
        {"last character in the set", [] { return String(L"a\u0141").EndsWithAnyOfW(L"\u0141"); }, true},
        {"last UTF-16 character", [] { return String(L"ab").EndsWithCharW(L'b'); }, true},
        {"line break at the end", [] { return String("a\n").EndsWithLineBreak(); }, true},
        {"no line break at the end", [] { return String("a").EndsWithLineBreak(); }, false},
        {"empty ends as a line", [] { return Make(nullptr).EndsWithLineBreakOrEmpty(); }, true},
        {"a last zero byte ends a line", [] { return String("a\0", 2).EndsWithLineBreakOrEmpty(); }, true},
        {"UTF-16 CR ends a line", [] { return String(L"a\r").EndsWithLineBreakOrEmptyW(); }, true},
        {"UTF-16 letter does not", [] { return String(L"a").EndsWithLineBreakOrEmptyW(); }, false},
    };
    RunTests(rows, std::size(rows));
}

// A quote met on the way switches the quoted state. Starting at 2, on the opening quote, the scan
// passes the comma at 4, leaves the quotes at 6 and stops at the comma at 7. The start itself
// counts as outside, whatever stands before it.
TEST(StringFind, OneCharacterWithFlags) {
    // The nine bytes a , " b , c " , d
    const char* quoted = "a,\"b,c\",d";
    struct Row {
        const char* text;
        char c;
        // A negative start is taken as 0. A start past the end finds nothing, and with
        // kFindLengthIfAbsent the answer is still the length, 3 for "abc", not the start of 5.
        int start;
        unsigned flags;
        int expected;
        const char* why;
    } rows[] = {
        {quoted, ',', 2, kSearchSkipQuoted, 7, "the comma after the closing quote"},
        {quoted, ',', 0, kSearchSkipQuoted, 1, "a comma before the quotes"},
        {quoted, '"', 0, kSearchSkipQuoted, -1, "quotes never match"},
        {quoted, ',', 2, 0, 4, "without the flag the quoted comma counts"},
        {"a\"b", 'b', 0, kSearchSkipQuoted, -1, "an unclosed quote runs to the end"},
        {"abc", 'x', 0, String::kFindLengthIfAbsent, 3, "the length when absent"},
        {"abc", 'x', 0, 0, -1, "-1 when absent"},
        {"abc", 'B', 0, kSearchNoCase, 1, "ASCII no-case"},
        {"a\xE9", '\xC9', 0, kSearchNoCase, -1, "no-case folds ASCII only"},
        {"abc", 'a', -3, 0, 0, "a negative start is 0"},
        {"abc", 'a', 5, String::kFindLengthIfAbsent, 3, "a start past the end"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // The String is built from the row's text for this call alone; the result is an index, so
        // it stays valid after the temporary is gone.
        EXPECT_EQ(r.expected, String(r.text).Find(r.c, r.start, r.flags));
    }
    EXPECT_EQ(1, String(L"x\u00E9").FindW(L'\u00C9', 0, kSearchNoCase));  // library mapping
    // The length given for an absent character is in characters: 2 here, although the content
    // takes 4 bytes.
    EXPECT_EQ(2, String(L"ab").FindW(L'z', 0, String::kFindLengthIfAbsent));
    // The same index, 7, as in the byte table shows that UTF-16 positions count characters; a byte
    // offset would be 14.
    EXPECT_EQ(7, String(L"a,\"b,c\",d").FindW(L',', 2, kSearchSkipQuoted));
}

// The start is the highest index looked at, and the search goes down from there, so INT_MAX means
// from the end. Going backward, the closing quote is the one that opens the quoted state: from 6
// the scan enters the quotes, skips the comma at 4, leaves them at 2 and finds the comma at 1.
TEST(StringFind, LastCharacterWithQuotes) {
    const char* quoted = "a,\"b,c\",d";
    struct Row {
        const char* text;
        char c;
        // Unlike Find, a negative start is not raised to 0; no index lies at or before it, so the
        // result is -1.
        int start;
        unsigned flags;
        int expected;
        const char* why;
    } rows[] = {
        {"a,b,c", ',', INT_MAX, 0, 3, "the last one"},
        {"a,b,c", ',', 2, 0, 1, "at or before the start"},
        {quoted, ',', INT_MAX, kSearchSkipQuoted, 7, "outside the quotes"},
        {quoted, ',', 6, kSearchSkipQuoted, 1, "starting on the closing quote"},
        {quoted, ',', 5, 0, 4, "without the flag"},
        {"xa", 'A', INT_MAX, kSearchNoCase, 1, "no-case"},
        {"abc", 'a', -1, 0, -1, "a negative start"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.expected, String(r.text).FindLast(r.c, r.start, r.flags));
    }
    EXPECT_EQ(7, String(L"a,\"b,c\",d").FindLastW(L',', INT_MAX, kSearchSkipQuoted));
}

// The result is the index after the break unless kLineEndAtBreak asks for the break itself: 4 or 2
// for "ab\r\ncd". CR and LF next to each other count as one break in either order, but the same
// character twice is two breaks, so "ab\n\ncd" gives 3.
TEST(StringFind, LineEnds) {
    struct Row {
        const char* text;
        // The start must be an index inside the text. A negative one gives -1 here instead of
        // being raised to 0 as in Find, and so does a start equal to the length.
        int start;
        // The flags combine. With kLineEndSkipQuoted the break at 3 in a"b\nc"d\ne is passed over
        // and the one at 7 gives 8. If the quote is never closed there is no break left to find,
        // and kLineEndLengthIfAbsent turns the -1 into the length, 5.
        unsigned flags;
        int expected;
        const char* why;
    } rows[] = {
        {"ab\r\ncd", 0, 0, 4, "after CR LF"},
        {"ab\r\ncd", 0, String::kLineEndAtBreak, 2, "at the break"},
        {"ab\n\rcd", 0, 0, 4, "LF CR is one break"},
        {"ab\n\ncd", 0, 0, 3, "LF LF is two breaks"},
        {"ab\rcd", 0, 0, 3, "a lone CR"},
        {"ab", 0, 0, -1, "no break"},
        {"ab", 0, String::kLineEndLengthIfAbsent, 2, "no break: the length"},
        {"a\"b\nc\"d\ne", 0, String::kLineEndSkipQuoted, 8, "a break inside quotes does not count"},
        {"a\"b\nc", 0, String::kLineEndSkipQuoted, -1, "an unclosed quote finds nothing"},
        {"a\"b\nc", 0, String::kLineEndSkipQuoted | String::kLineEndLengthIfAbsent, 5,
         "an unclosed quote: the length"},
        {"a\nb\nc", 2, 0, 4, "from a start"},
        {"a\nb", 3, 0, -1, "a start at the end"},
        {"a\nb", -1, 0, -1, "a negative start"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.expected, String(r.text).FindLineEnd(r.start, r.flags));
    }
}

// Null and empty sets differ in FindFirstNotOf: no character belongs to an empty set, so index 0
// already qualifies, while a null set finds nothing. For FindFirstOf both give -1.
TEST(StringFind, SetsAndTexts) {
    struct Row {
        const char* why;
        // Each lambda builds its own String and returns an index; no state passes from row to row.
        std::function<int()> find;
        // The start of FindLastText limits where a match may begin, not where it ends. In "abcabc"
        // the text "bc" begins at 1 and 4: a start of 4 still allows the match that reaches index
        // 5, while a start of 3 falls back to 1. The last argument of FindTextW is the needle
        // length, so L"cax" with 2 searches for "ca" and finds it at 2.
        int expected;
    } rows[] = {
        {"first of a set", [] { return String("abc,d").FindFirstOf(",;"); }, 3},
        {"first of an empty set", [] { return String("abc").FindFirstOf(""); }, -1},
        {"first of a null set", [] { return String("abc").FindFirstOf(nullptr); }, -1},
        {"first of, start at the end", [] { return String("a,").FindFirstOf(",", 2); }, -1},
        {"first of, UTF-16", [] { return String(L"ab\u0141").FindFirstOfW(L"\u0141"); }, 2},
        {"first not of", [] { return String("  x").FindFirstNotOf(" "); }, 2},
        {"first not of an empty set", [] { return String("abc").FindFirstNotOf(""); }, 0},
        {"first not of a null set", [] { return String("abc").FindFirstNotOf(nullptr); }, -1},
        {"first not of, UTF-16", [] { return String(L"\t x").FindFirstNotOfW(L" \t"); }, 2},
        {"last of a set", [] { return String("a,b;c").FindLastOf(",;"); }, 3},
        {"last of, before a start", [] { return String("a,b;c").FindLastOf(",;", 2); }, 1},
        {"last of a null set", [] { return String("a,b").FindLastOf(nullptr); }, -1},
        {"last text", [] { return String("abcabc").FindLastText("bc"); }, 4},
        {"last text beginning at the start", [] { return String("abcabc").FindLastText("bc", 4); }, 4},
        {"last text beginning before the start", [] { return String("abcabc").FindLastText("bc", 3); }, 1},
        {"last text, empty", [] { return String("abc").FindLastText(""); }, -1},
        {"last text, longer than the String", [] { return String("ab").FindLastText("abc"); }, -1},
        {"last text, ASCII no-case", [] { return String("abcabc").FindLastText("BC", INT_MAX, false); }, 4},
        {"last text, UTF-16 system no-case", [] { return String(L"\u00E9a\u00E9").FindLastTextW(L"\u00C9", INT_MAX, false); }, 2},
        {"text, through the search engine", [] { return String("a cat").FindText("CAT", 0, kSearchNoCase); }, 2},
        {"text, UTF-16 with a needle length", [] { return String(L"abcabc").FindTextW(L"cax", 0, 0, 2); }, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.expected, r.find());
    }
}

// An empty text is not contained in anything here, whereas tests over a range are true when the
// range is empty: no character in it breaks the rule. That is also why an empty String is both
// ASCII and blank.
TEST(StringContains, TextsCharactersAndRanges) {
    // AllChars takes a start and a count, and the count is cut at the end of the content. Start 1
    // with INT_MAX covers "12" in "a12"; adding the two as int would overflow, so this row guards
    // the order of that arithmetic. Blank means space, tab, CR or LF in these rows, and neither
    // form feed nor the no-break space counts.
    const TestRow rows[] = {
        {"text", [] { return String("hello").Contains("ell"); }, true},
        {"empty text", [] { return String("hello").Contains(""); }, false},
        {"a zero byte of the content", [] { return String("a\0b", 3).ContainsChar('\0'); }, true},
        {"UTF-16 character", [] { return String(L"a\u0141").ContainsCharW(L'\u0141'); }, true},
        {"UTF-16 first n", [] { return String(L"abc").ContainsW(L"bcx", 2); }, true},
        {"UTF-16 case-sensitive", [] { return String(L"abc").ContainsW(L"B"); }, false},
        {"UTF-16 system no-case", [] { return String(L"Caf\u00C9 x").ContainsNoCaseW(L"caf\u00E9"); }, true},
        {"digits in a range", [] { return String("a12b").AllChars(IsDigit, 1, 2); }, true},
        {"digits in the whole", [] { return String("a12b").AllChars(IsDigit); }, false},
        {"an empty range", [] { return String("ab").AllChars(IsDigit, 2); }, true},
        {"a range cut at the end", [] { return String("a12").AllChars(IsDigit, 1, INT_MAX); }, true},
        {"UTF-16 digits", [] { return String(L"x42").AllDigitsW(1); }, true},
        {"UTF-16 non-digit", [] { return String(L"4\u0662").AllDigitsW(); }, false},
        {"ASCII only", [] { return String(L"abc").IsAsciiW(); }, true},
        {"beyond ASCII", [] { return String(L"ab\u00E9").IsAsciiW(); }, false},
        {"empty is ASCII", [] { return Make(nullptr).IsAsciiW(); }, true},
        {"blank", [] { return String("\t \r\n").IsBlank(); }, true},
        {"form feed is not blank", [] { return String(" \f").IsBlank(); }, false},
        {"empty is blank", [] { return Make(nullptr).IsBlank(); }, true},
        {"UTF-16 blank", [] { return String(L" \t").IsBlankW(); }, true},
        {"UTF-16 no-break space is not blank", [] { return String(L"\u00A0").IsBlankW(); }, false},
    };
    RunTests(rows, std::size(rows));
    // Counts occurrences over the whole content; a and b must not be counted although the low byte
    // of 0x0141 is that of a capital A.
    EXPECT_EQ(2, String(L"a\u0141b\u0141").CountCharW(L'\u0141'));
}

// An edit of a String: its result and the text it leaves (8-bit or UTF-16).
template <class C>
struct Edit {
    const char* why;
    const C* before;
    // Changes the String it is given and returns an int. Methods that return bool are wrapped in
    // int(...) in the rows so that counts and flags fit the same table.
    std::function<int(String&)> edit;
    int result;
    // Both texts in a row end at their first zero character. Contents with a zero inside cannot be
    // written this way and are tested separately, with explicit lengths.
    const C* after;
};
using EditRow = Edit<char>;
using EditRowW = Edit<wchar_t>;

// The second parameter is never read; its type alone selects the overload. RunEdits passes C(), so
// a char table is compared as bytes and a wchar_t table as UTF-16.
std::string Content(const String& s, char) { return Bytes(s); }
std::wstring Content(const String& s, wchar_t) { return Wide(s); }

// Shared by the 8-bit and UTF-16 tables. The order inside the loop matters: the edit runs in the
// first check, and only afterwards is the content read for the second.
template <class C>
void RunEdits(const Edit<C>* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(rows[i].why);
        // A new String for the row, built straight from its text, so an edit always starts from
        // the stated content.
        String s(rows[i].before);
        EXPECT_EQ(rows[i].result, rows[i].edit(s));
        // Compares a character pointer with a standard string, which compares the text and not the
        // address.
        EXPECT_EQ(rows[i].after, Content(s, C()));
    }
}

// The result is the number of characters taken away, summed over both ends. For TrimUnquote it
// covers every layer: the 7 bytes of " \" a \" " lose two outer blanks, two quotes and two inner
// blanks, which makes 6 and leaves "a". Without a closing quote nothing is unquoted, and of two
// nested pairs only the outer one goes.
TEST(StringTrim, CountsWhatItRemoves) {
    const EditRow rows[] = {
        {"left white", "  \tab ", [](String& s) { return s.TrimLeft(); }, 3, "ab "},
        {"right white", " ab \r\n", [](String& s) { return s.TrimRight(); }, 3, " ab"},
        {"both ends", " ab ", [](String& s) { return s.Trim(); }, 2, "ab"},
        {"form feed is not white", "\fa", [](String& s) { return s.TrimLeft(); }, 0, "\fa"},
        {"all white", " \t ", [](String& s) { return s.Trim(); }, 3, ""},
        {"unquote between trims", " \" a \" ", [](String& s) { return s.TrimUnquote(); }, 6, "a"},
        {"no closing quote", "\"a", [](String& s) { return s.TrimUnquote(); }, 0, "\"a"},
        {"one pair only", "\"\"a\"\"", [](String& s) { return s.TrimUnquote(); }, 2, "\"a\""},
        {"left set", "xyxab", [](String& s) { return s.TrimLeftSet("xy"); }, 3, "ab"},
        {"right set", "abyy", [](String& s) { return s.TrimRightSet("y"); }, 2, "ab"},
        {"null set", "ab", [](String& s) { return s.TrimRightSet(nullptr); }, 0, "ab"},
        {"leading repeats", "007", [](String& s) { return s.TrimLeftChar('0'); }, 2, "7"},
        {"leading set", "  x ", [](String& s) { return s.StripLeading(" "); }, 2, "x "},
    };
    RunEdits(rows, std::size(rows));
    // The same counting in characters: removing one blank and one tab around 0x00E9 gives 2, not
    // 4. The sets hold 0x0141 as well, so membership is tested beyond 8 bits.
    const EditRowW wide[] = {
        {"UTF-16 both ends", L" \u00E9\t", [](String& s) { return s.TrimW(); }, 2, L"\u00E9"},
        {"UTF-16 left", L"\r\nx", [](String& s) { return s.TrimLeftW(); }, 2, L"x"},
        {"UTF-16 right", L"x \n", [](String& s) { return s.TrimRightW(); }, 2, L"x"},
        {"UTF-16 left set", L"\u0141\u0141x", [](String& s) { return s.TrimLeftSetW(L"\u0141"); }, 2, L"x"},
        {"UTF-16 right set", L"x.;", [](String& s) { return s.TrimRightSetW(L";."); }, 2, L"x"},
        {"UTF-16 trailing repeats", L"a\\\\", [](String& s) { return s.TrimRightCharW(L'\\'); }, 2, L"a"},
        {"UTF-16 unquote", L" \"a b\" ", [](String& s) { return s.TrimUnquoteW(); }, 4, L"a b"},
    };
    RunEdits(wide, std::size(wide));
}

// Each strip takes off at most one affix and reports 1 if it did. A lone quote is both first and
// last byte, so StripEnclosing removes it and leaves an empty String. An empty prefix reports 0,
// since nothing would be removed.
TEST(StringTrim, StripsOneAffix) {
    const EditRow rows[] = {
        {"first byte", "/a", [](String& s) { return int(s.StripFirstChar('/')); }, 1, "a"},
        {"first byte absent", "a", [](String& s) { return int(s.StripFirstChar('/')); }, 0, "a"},
        {"last byte", "a\\", [](String& s) { return int(s.StripLastChar('\\')); }, 1, "a"},
        {"enclosing", "\"a\"", [](String& s) { return int(s.StripEnclosing('"')); }, 1, "a"},
        {"enclosing, one layer", "''a''", [](String& s) { return int(s.StripEnclosing('\'')); }, 1, "'a'"},
        {"a lone enclosing byte", "\"", [](String& s) { return int(s.StripEnclosing('"')); }, 1, ""},
        {"enclosing, one side only", "\"a", [](String& s) { return int(s.StripEnclosing('"')); }, 0, "\"a"},
        {"enclosing pair", "<a>", [](String& s) { return int(s.StripEnclosingPair('<', '>')); }, 1, "a"},
        {"enclosing pair reversed", ">a<", [](String& s) { return int(s.StripEnclosingPair('<', '>')); }, 0, ">a<"},
        {"prefix", "abc", [](String& s) { return int(s.StripPrefix("ab")); }, 1, "c"},
        {"prefix, first n", "abc", [](String& s) { return int(s.StripPrefix("axx", 1)); }, 1, "bc"},
        {"prefix, case differs", "abc", [](String& s) { return int(s.StripPrefix("AB")); }, 0, "abc"},
        {"prefix, ASCII no-case", "abc", [](String& s) { return int(s.StripPrefixNoCase("AB")); }, 1, "c"},
        {"prefix, empty", "abc", [](String& s) { return int(s.StripPrefix("")); }, 0, "abc"},
        {"prefix, the whole", "abc", [](String& s) { return int(s.StripPrefix("abc")); }, 1, ""},
        {"suffix", "abc", [](String& s) { return int(s.StripSuffix("bc")); }, 1, "a"},
        {"suffix, ASCII no-case", "a.TXT", [](String& s) { return int(s.StripSuffixNoCase(".txt")); }, 1, "a"},
        {"suffix, longer than the String", "bc", [](String& s) { return int(s.StripSuffix("abc")); }, 0, "bc"},
    };
    RunEdits(rows, std::size(rows));
    // The count of StripSuffixW takes the front of the suffix: L".exeXX" with 4 means ".exe".
    // EndsWithW takes the last n instead, so the two counts are not interchangeable. The last row
    // passes the String to its own method; the comparison length must survive the edit, and the
    // result is an empty String.
    const EditRowW wide[] = {
        {"first character", L"\u0141a", [](String& s) { return int(s.StripFirstCharW(L'\u0141')); }, 1, L"a"},
        {"first character of a set", L";a", [](String& s) { return int(s.StripFirstCharOfW(L",;")); }, 1, L"a"},
        {"last character", L"a\\", [](String& s) { return int(s.StripLastCharW(L'\\')); }, 1, L"a"},
        {"enclosing", L"'a'", [](String& s) { return int(s.StripEnclosingW(L'\'')); }, 1, L"a"},
        {"prefix", L"\\\\?\\C:", [](String& s) { return int(s.StripPrefixW(L"\\\\?\\")); }, 1, L"C:"},
        {"prefix, ASCII no-case", L"FILE:x", [](String& s) { return int(s.StripPrefixNoCaseW(L"file:")); }, 1, L"x"},
        // The strips fold ASCII only, unlike StartsWithNoCaseW.
        {"prefix, Latin-1 does not fold", L"\u00E9x", [](String& s) { return int(s.StripPrefixNoCaseW(L"\u00C9")); }, 0, L"\u00E9x"},
        {"prefix from a String", L"ABc", [](String& s) { return int(s.StripPrefixStringNoCaseW(String(L"ab"))); }, 1, L"c"},
        {"suffix", L"a.exe", [](String& s) { return int(s.StripSuffixW(L".exe")); }, 1, L"a"},
        {"suffix of n characters", L"a.exe", [](String& s) { return int(s.StripSuffixW(L".exeXX", 4)); }, 1, L"a"},
        {"suffix, ASCII no-case", L"a.EXE", [](String& s) { return int(s.StripSuffixNoCaseW(L".exe")); }, 1, L"a"},
        {"suffix from a String", L"aBC", [](String& s) { return int(s.StripSuffixStringNoCaseW(String(L"bc"))); }, 1, L"a"},
        {"a String stripped of itself", L"ab", [](String& s) { return int(s.StripPrefixStringNoCaseW(s)); }, 1, L""},
    };
    RunEdits(wide, std::size(wide));
}

// The result is 1 when something was added. EnsureLineEnd leaves an empty String alone and accepts
// any single break character, while EnsureTrailingCrLf does add to an empty String. It still
// accepts a lone CR, so "a\r" stays as it is and does not end in CR LF.
TEST(StringTrim, AddsMissingAffixes) {
    const EditRow rows[] = {
        {"line end added", "a", [](String& s) { return int(s.EnsureLineEnd()); }, 1, "a\r\n"},
        {"line end there", "a\n", [](String& s) { return int(s.EnsureLineEnd()); }, 0, "a\n"},
        {"no line end for an empty String", "", [](String& s) { return int(s.EnsureLineEnd()); }, 0, ""},
        {"CR LF for an empty String", "", [](String& s) { return int(s.EnsureTrailingCrLf()); }, 1, "\r\n"},
        {"CR LF after a CR", "a\r", [](String& s) { return int(s.EnsureTrailingCrLf()); }, 0, "a\r"},
        {"leading byte added", "a", [](String& s) { return int(s.EnsureLeadingChar('\\')); }, 1, "\\a"},
        {"leading byte there", "\\a", [](String& s) { return int(s.EnsureLeadingChar('\\')); }, 0, "\\a"},
    };
    RunEdits(rows, std::size(rows));
    // Built with a length of 2 because a table row would lose the final zero. That zero already
    // counts as the end of a line, as in EndsWithLineBreakOrEmpty, so nothing is added.
    String zeroEnded("a\0", 2);
    EXPECT_FALSE(zeroEnded.EnsureLineEnd());
    // For prefix and suffix the count limits only the test; what gets added is the whole affix.
    // L"ax" passes with L"ab" and 1 because its a matches, but L"x" becomes "abx". EnsureEnclosedW
    // wants two separate quotes, so a lone one grows to three, although StripEnclosing accepts a
    // single byte as both ends.
    const EditRowW wide[] = {
        {"UTF-16 line end", L"a", [](String& s) { return int(s.EnsureLineEndW()); }, 1, L"a\r\n"},
        {"UTF-16 line end there", L"a\r", [](String& s) { return int(s.EnsureLineEndW()); }, 0, L"a\r"},
        {"trailing character", L"C:", [](String& s) { return int(s.EnsureTrailingCharW(L'\\')); }, 1, L"C:\\"},
        {"trailing character there", L"C:\\", [](String& s) { return int(s.EnsureTrailingCharW(L'\\')); }, 0, L"C:\\"},
        {"prefix: its first n are there", L"ax", [](String& s) { return int(s.EnsurePrefixW(L"ab", 1)); }, 0, L"ax"},
        {"prefix added whole", L"x", [](String& s) { return int(s.EnsurePrefixW(L"ab", 1)); }, 1, L"abx"},
        {"suffix: its last n are there", L"ax", [](String& s) { return int(s.EnsureSuffixW(L"\\x", 1)); }, 0, L"ax"},
        {"suffix added whole", L"a", [](String& s) { return int(s.EnsureSuffixW(L"\\x", 1)); }, 1, L"a\\x"},
        {"empty suffix adds nothing", L"a", [](String& s) { return int(s.EnsureSuffixW(L"")); }, 0, L"a"},
        {"enclosed", L"a b", [](String& s) { return int(s.EnsureEnclosedW(L'"')); }, 1, L"\"a b\""},
        {"already enclosed", L"\"a\"", [](String& s) { return int(s.EnsureEnclosedW(L'"')); }, 0, L"\"a\""},
        {"a lone quote is not enclosed", L"\"", [](String& s) { return int(s.EnsureEnclosedW(L'"')); }, 1, L"\"\"\""},
    };
    RunEdits(wide, std::size(wide));
}

// The two families report differently. A cut returns 1 when the character was found, even if
// nothing had to go, as with CutAfterLast on "a\\". A drop returns how much it removed, such as 4
// for "k=" and "v=", and -1 when there was no place to drop at. DropFirstLine is the exception:
// without a break it returns 0 and keeps the text.
TEST(StringCut, AtCharactersAndLines) {
    const EditRow rows[] = {
        {"at the first", "a,b,c", [](String& s) { return int(s.CutAtFirst(',')); }, 1, "a"},
        {"at the first, absent", "abc", [](String& s) { return int(s.CutAtFirst(',')); }, 0, "abc"},
        {"at the first, at 0", ",a", [](String& s) { return int(s.CutAtFirst(',')); }, 1, ""},
        {"after the last", "a\\b\\c", [](String& s) { return int(s.CutAfterLast('\\')); }, 1, "a\\b\\"},
        {"after the last, at the end", "a\\", [](String& s) { return int(s.CutAfterLast('\\')); }, 1, "a\\"},
        {"at the first of a set", "ab;c,d", [](String& s) { return int(s.CutAtFirstOf(",;")); }, 1, "ab"},
        {"at the first space", "ab\tc d", [](String& s) { return int(s.CutAtFirstSpace()); }, 1, "ab"},
        {"drop through the first", "k=v=w", [](String& s) { return s.DropThroughFirst('='); }, 2, "v=w"},
        {"drop through the last", "k=v=w", [](String& s) { return s.DropThroughLast('='); }, 4, "w"},
        {"drop through, absent", "kvw", [](String& s) { return s.DropThroughFirst('='); }, -1, "kvw"},
        {"drop before the last of a set", "a/b\\c", [](String& s) { return s.DropBeforeLastOf("\\/"); }, 3, "\\c"},
        {"drop before, none", "abc", [](String& s) { return s.DropBeforeLastOf("\\/"); }, -1, "abc"},
        {"drop the first line", "one\r\ntwo", [](String& s) { return s.DropFirstLine(); }, 5, "two"},
        {"drop the first line, LF CR", "one\n\rtwo", [](String& s) { return s.DropFirstLine(); }, 5, "two"},
        {"drop the first line, no break", "one", [](String& s) { return s.DropFirstLine(); }, 0, "one"},
    };
    RunEdits(rows, std::size(rows));
    // CutAtLastW removes the found character too, so "a\\b\\c" becomes "a\\b", while CutAfterLast
    // in the byte table keeps it.
    const EditRowW wide[] = {
        {"at the first", L"a\u0141b", [](String& s) { return int(s.CutAtFirstW(L'\u0141')); }, 1, L"a"},
        {"at the last", L"a\\b\\c", [](String& s) { return int(s.CutAtLastW(L'\\')); }, 1, L"a\\b"},
        {"at the last, absent", L"abc", [](String& s) { return int(s.CutAtLastW(L'\\')); }, 0, L"abc"},
        {"first character", L"ab", [](String& s) { return int(s.DropFirstCharW()); }, 1, L"b"},
    };
    RunEdits(wide, std::size(wide));
    // One byte is not a full UTF-16 character. DropFirstCharW must refuse it and leave the byte,
    // which the next two checks confirm.
    String oneByte("a");
    EXPECT_FALSE(oneByte.DropFirstCharW());
    EXPECT_EQ("a", Bytes(oneByte));
}

TEST(StringRemove, CharsByFlags) {
    // The nine bytes a , " b , c " , d
    const char* quoted = "a,\"b,c\",d";
    // A null set is allowed and removes nothing.
    struct Row {
        const char *text, *set;
        // For a backward removal this is the highest index touched, with INT_MAX meaning the end.
        // From 2 in "a,b,c", forward removes the comma at 3 and backward the one at 1.
        int start;
        // kRemoveLeadingRun stops at the first character that stays, so ",,a,b,," loses 2 commas;
        // together with kRemoveBackward the run is the trailing one. kRemoveNotInSet turns the
        // test round and keeps only members, and kRemoveOne ends after a single removal at
        // whichever end the direction starts.
        unsigned flags;
        int removed;
        const char* after;
        const char* why;
    } rows[] = {
        {quoted, ",", 0, kSearchSkipQuoted, 2, "a\"b,c\"d", "the quoted comma stays"},
        {quoted, ",", INT_MAX, kSearchSkipQuoted | String::kRemoveBackward, 2, "a\"b,c\"d",
         "backward, the quoted comma stays"},
        {"a,\"b,c", ",", 0, kSearchSkipQuoted, 1, "a\"b,c", "an unclosed quote runs to the end"},
        {quoted, ",", 0, 0, 3, "a\"bc\"d", "without the flag every comma goes"},
        {",,a,b,,", ",", 0, String::kRemoveLeadingRun, 2, "a,b,,", "only a leading run"},
        {",,a,b,,", ",", INT_MAX, String::kRemoveLeadingRun | String::kRemoveBackward, 2, ",,a,b",
         "backward: only a trailing run"},
        {"a1b2", "0123456789", 0, String::kRemoveNotInSet, 2, "12", "what is not in the set"},
        {"a,b,c", ",", 0, String::kRemoveOne, 1, "ab,c", "only one, forward"},
        {"a,b,c", ",", INT_MAX, String::kRemoveOne | String::kRemoveBackward, 1, "a,bc", "only one, backward"},
        {"AbA", "a", 0, kSearchNoCase, 2, "b", "ASCII no-case"},
        {"a,b,c", ",", 2, 0, 1, "a,bc", "from a start"},
        {"a,b,c", ",", 2, String::kRemoveBackward, 1, "ab,c", "backward from a start"},
        {",,,", ",", 0, 0, 3, "", "everything"},
        {"x", nullptr, 0, 0, 0, "x", "a null set"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s(r.text);
        // The removal must come before the content check below, as it edits s in place and returns
        // how many bytes went.
        EXPECT_EQ(r.removed, s.RemoveChars(r.set, r.start, r.flags));
        EXPECT_EQ(r.after, Bytes(s));
    }
    // Ignoring case affects only which characters match. Both forms of the accented letter go, at
    // 1 and 3, and the kept capital A is not lowered.
    String wide(L"A\u00C9b\u00E9");
    EXPECT_EQ(2, wide.RemoveCharsW(L"\u00E9", 0, kSearchNoCase));  // the library's lower-case mapping
    EXPECT_EQ(L"Ab", Wide(wide));
}

// The arguments after the byte are a start and a count. With -5 and 2 the start becomes 0 but the
// count stays 2, so the range is "xa" and one x goes; had the count been reduced by the 5, nothing
// would be removed.
TEST(StringRemove, OneByteAndTexts) {
    const EditRow rows[] = {
        {"inside a range", "xxxxx", [](String& s) { return s.RemoveChar('x', 1, 3); }, 3, "xx"},
        {"to the end", "axbx", [](String& s) { return s.RemoveChar('x', 0, INT_MAX); }, 2, "ab"},
        {"a negative start is 0, the count is not shortened", "xax", [](String& s) { return s.RemoveChar('x', -5, 2); }, 1, "ax"},
        {"an empty range", "xax", [](String& s) { return s.RemoveChar('x', 3, 1); }, 0, "xax"},
    };
    RunEdits(rows, std::size(rows));
    // RemoveAllW returns the number of occurrences, not of characters. In the last row the needle
    // points into the buffer that is being edited, so it has to be dealt with before its
    // characters are overwritten or shifted; the expected result is one removal and an empty
    // String.
    const EditRowW wide[] = {
        {"every occurrence", L"abXabYab", [](String& s) { return s.RemoveAllW(L"ab"); }, 3, L"XY"},
        {"a maximum", L"abXabYab", [](String& s) { return s.RemoveAllW(L"ab", 2); }, 2, L"XYab"},
        {"no-case", L"ABxab", [](String& s) { return s.RemoveAllW(L"ab", INT_MAX, false); }, 2, L"x"},
        // After "aabb" loses its middle "ab", the next search starts at index 1 of "ab".
        {"each search starts at the last removal", L"aabb", [](String& s) { return s.RemoveAllW(L"ab"); }, 1, L"ab"},
        {"an empty text", L"ab", [](String& s) { return s.RemoveAllW(L""); }, 0, L"ab"},
        {"the String's own text", L"ab", [](String& s) { return s.RemoveAllW(s.CharsW()); }, 1, L""},
    };
    RunEdits(wide, std::size(wide));
}

// Something taken out of a String: what came out and what stayed.
struct TakeRow {
    const char* why;
    // Held as a String and not as a pointer, so a row can carry a zero inside its content, such as
    // the three bytes a, zero, b.
    String before;
    std::function<String(String&)> take;
    // The part that came out and the rest of the String; checking both shows when a separator was
    // lost or kept by mistake.
    std::string taken, after;
};

// PopLine drops the break it ends at, while PopLineWithBreak returns it with the line. A zero byte
// ends a line as well. ExtractFrom and ExtractFromChar take everything from the match to the end,
// the match included, and return an empty String when it is absent.
TEST(StringTake, LinesFieldsAndQuotedRuns) {
    // ExtractQuoted works only if the given position holds the quote. It returns the inside with a
    // doubled quote reduced to one, and removes the outer quotes from the String too: "x""y"z
    // gives x"y and leaves z. An unclosed run goes to the end. In "a"" the last two quotes are a
    // pair, so the result is a" and nothing stays.
    const TakeRow rows[] = {
        {"a line and its CR LF", String("one\r\ntwo"), [](String& s) { return s.PopLine(); }, "one", "two"},
        {"no break: all of it", String("one"), [](String& s) { return s.PopLine(); }, "one", ""},
        {"LF CR is one break", String("a\n\rb"), [](String& s) { return s.PopLine(); }, "a", "b"},
        {"LF LF is two breaks", String("a\n\nb"), [](String& s) { return s.PopLine(); }, "a", "\nb"},
        {"a zero ends the line", String("a\0b", 3), [](String& s) { return s.PopLine(); }, "a", "b"},
        {"with its break", String("one\r\ntwo"), [](String& s) { return s.PopLineWithBreak(); }, "one\r\n", "two"},
        {"from a character", String("name.ext"), [](String& s) { return s.ExtractFromChar('.'); }, ".ext", "name"},
        {"from an absent character", String("name"), [](String& s) { return s.ExtractFromChar('.'); }, "", "name"},
        {"from a text", String("a::b"), [](String& s) { return s.ExtractFrom("::"); }, "::b", "a"},
        {"from a text, no-case", String("aXYb"), [](String& s) { return s.ExtractFrom("xy", kSearchNoCase); }, "XYb", "a"},
        {"quoted with a doubled quote", String("\"x\"\"y\"z"), [](String& s) { return s.ExtractQuoted('"', 0); }, "x\"y", "z"},
        {"quoted in the middle", String("a'b'c"), [](String& s) { return s.ExtractQuoted('\'', 1); }, "b", "ac"},
        {"not on a quote", String("a'b'"), [](String& s) { return s.ExtractQuoted('\'', 0); }, "", "a'b'"},
        {"an unclosed quote", String("x\"ab"), [](String& s) { return s.ExtractQuoted('"', 1); }, "ab", "x"},
        {"a doubled quote at the end", String("\"a\"\""), [](String& s) { return s.ExtractQuoted('"', 0); }, "a\"", ""},
        {"a position outside", String("\"a\""), [](String& s) { return s.ExtractQuoted('"', 3); }, "", "\"a\""},
    };
    for (const TakeRow& r : rows) {
        SCOPED_TRACE(r.why);
        // The rows are const and the call needs a String it can change, so it works on a copy.
        String s(r.before);
        EXPECT_EQ(r.taken, Bytes(r.take(s)));
        EXPECT_EQ(r.after, Bytes(s));
    }
    // The byte is returned and the rest moves to the front. An empty String has nothing to give
    // and returns 0.
    String bytes("ab");
    EXPECT_EQ('a', bytes.PopFirstByte());
    EXPECT_EQ("b", Bytes(bytes));
    EXPECT_EQ(0, Make(nullptr).PopFirstByte());
}

// PopFieldW removes the separator along with the field, and the last field empties the String.
// TakeQuotedW takes only a position: in k="a""b",c index 2 is the opening quote, the result is
// a"b, and k=,c remains. If that position is not a quote, both the result and the String show that
// nothing was taken.
TEST(StringTake, Utf16Forms) {
    struct Row {
        const char* why;
        const wchar_t* before;
        std::function<String(String&)> take;
        std::wstring taken, after;
    } rows[] = {
        {"a line", L"x\ry", [](String& s) { return s.PopLineW(); }, L"x", L"y"},
        {"a line ending in CR LF", L"x\r\n", [](String& s) { return s.PopLineW(); }, L"x", L""},
        {"a field", L"a;b;c", [](String& s) { return s.PopFieldW(L';'); }, L"a", L"b;c"},
        {"the last field", L"c", [](String& s) { return s.PopFieldW(L';'); }, L"c", L""},
        {"quoted with apostrophes", L"'it''s' x", [](String& s) { return s.ExtractQuotedW(L'\'', 0); }, L"it's", L" x"},
        {"taken quoted", L"k=\"a\"\"b\",c", [](String& s) { return s.TakeQuotedW(2); }, L"a\"b", L"k=,c"},
        {"taken quoted, not a quote", L"k=a", [](String& s) { return s.TakeQuotedW(2); }, L"", L"k=a"},
        {"taken quoted, unclosed", L"\"ab", [](String& s) { return s.TakeQuotedW(0); }, L"ab", L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s(r.before);
        EXPECT_EQ(r.taken, Wide(r.take(s)));
        EXPECT_EQ(r.after, Wide(s));
    }
    // The full 16-bit value must come back; cut to 8 bits, 0x0141 would be returned as 0x41.
    String wide(L"\u0141b");
    EXPECT_EQ(L'\u0141', wide.PopFirstCharW());
    EXPECT_EQ(L"b", Wide(wide));
}

// The place of the split belongs to neither half: SplitAtPos(1) on "abc" gives "a" and "c". The
// last index, 2, is valid and leaves the second half empty, while 3 is outside. SplitAt uses the
// first occurrence and SplitAtLast the last.
TEST(StringSplitAt, OnePlace) {
    struct Row {
        const char* why;
        const char* text;
        std::function<bool(const String&, String&, String&)> split;
        // The return value expected from split, the call in the line above.
        bool split_;
        const char *before, *after;
    } rows[] = {
        {"at a text", "a::b::c", [](const String& s, String& b, String& a) { return s.SplitAt("::", b, a); }, true, "a", "b::c"},
        {"at an absent text", "abc", [](const String& s, String& b, String& a) { return s.SplitAt("::", b, a); }, false, "old", "old"},
        {"at an empty text", "abc", [](const String& s, String& b, String& a) { return s.SplitAt("", b, a); }, false, "old", "old"},
        {"at a position", "abc", [](const String& s, String& b, String& a) { return s.SplitAtPos(1, b, a); }, true, "a", "c"},
        {"at the last position", "abc", [](const String& s, String& b, String& a) { return s.SplitAtPos(2, b, a); }, true, "ab", ""},
        {"at a position outside", "abc", [](const String& s, String& b, String& a) { return s.SplitAtPos(3, b, a); }, false, "old", "old"},
        {"at the last byte", "a.b.c", [](const String& s, String& b, String& a) { return s.SplitAtLast('.', b, a); }, true, "a.b", "c"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Both targets start with known text, so a failed split has to show "old" in each: the
        // outputs are left untouched when the result is false.
        String before("old"), after("old");
        EXPECT_EQ(r.split_, r.split(String(r.text), before, after));
        EXPECT_EQ(r.before, Bytes(before));
        EXPECT_EQ(r.after, Bytes(after));
    }
    // The first half is written back into the String that is being split, so the second half must
    // still come out whole although its source shrinks to "key". ASSERT ends the test here on
    // failure, as the two checks after it depend on the split.
    String line("key=value"), value;
    ASSERT_TRUE(line.SplitAt("=", line, value));  // a target may be the String itself
    EXPECT_EQ("key", Bytes(line));
    EXPECT_EQ("value", Bytes(value));
}

// The position is passed by reference and moved past the run, and the result is how far it moved.
// In this text the two x stand at 1 and 2, the white space fills 4 to 7, and c is at 8.
TEST(StringCursor, SkipsRepeats) {
    const String s("axxb \t\r\nc");
    int position = 1;
    EXPECT_EQ(2, s.SkipChar(position, 'x'));
    EXPECT_EQ(3, position);
    // Continues from 3, where the previous call stopped. On a byte that is not an x the skip is 0,
    // so repeating the call does no harm.
    EXPECT_EQ(0, s.SkipChar(position, 'x'));
    position = 4;
    EXPECT_EQ(4, s.SkipWhiteAt(position));
    EXPECT_EQ(8, position);
    // A position before the content skips nothing instead of being raised to 0.
    position = -1;
    EXPECT_EQ(0, s.SkipWhiteAt(position));
    const String wide(L"\u0141\u0141z");
    position = 0;
    // The position moves by 2 characters, not by the 4 bytes they take.
    EXPECT_EQ(2, wide.SkipCharW(position, L'\u0141'));
    EXPECT_EQ(2, position);
}

// The result counts the breaks that were rewritten, not the breaks in the text. In "\n\r\n" the
// first two characters form one break and the LF left over is another, so 2 change. Pairing the CR
// with the second LF instead would leave a CR LF as it was and count only 1.
TEST(StringWhole, LineEndsToCrLf) {
    struct Row {
        const char *before, *after;
        int changed;
        const char* why;
    } rows[] = {
        {"a\nb\rc\r\nd\n\re", "a\r\nb\r\nc\r\nd\r\ne", 3, "LF, CR and LF CR change; CR LF stays"},
        {"\n\r\n", "\r\n\r\n", 2, "LF CR, then a lone LF"},
        {"\r\r", "\r\n\r\n", 2, "two lone CRs"},
        {"a\r\nb", "a\r\nb", 0, "nothing to change"},
        {"", "", 0, "empty"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s(r.before);
        EXPECT_EQ(r.changed, s.ToCrLf());
        EXPECT_EQ(r.after, Bytes(s));
        // Widening the same 8-bit row holds ToCrLfW to the same counts and results as ToCrLf,
        // without a second table. The expected text is widened in the same way before the two are
        // compared.
        String wide;
        wide.AssignWidened(r.before);
        EXPECT_EQ(r.changed, wide.ToCrLfW());
        String expected;
        expected.AssignWidened(r.after);
        EXPECT_EQ(Wide(expected), Wide(wide));
    }
    String unchanged("a\r\nb");
    // Taken before the call so that the addresses can be compared afterwards; the check is on the
    // pointers, not on the text they point to.
    const char* block = unchanged.Buffer();
    unchanged.ToCrLf();
    EXPECT_EQ(block, unchanged.Buffer());  // not rebuilt when nothing changed
}

// The results count the characters whose case changed. In the byte rows 0xE9 and 0xC9 stay, so two
// of the three bytes change.
TEST(StringWhole, CaseAndByteOrder) {
    const EditRow rows[] = {
        {"upper ASCII only", "a\xE9z", [](String& s) { return s.MakeUpper(); }, 2, "A\xE9Z"},
        {"lower ASCII only", "A\xC9Z", [](String& s) { return s.MakeLower(); }, 2, "a\xC9z"},
    };
    RunEdits(rows, std::size(rows));
    String upper;
    // The length of 5 makes the zero and the two letters after it part of the content. Only a and
    // b are raised, giving 2, and c and d behind the zero stay in lower case.
    upper.AssignW(L"ab\0cd", 5);
    EXPECT_EQ(2, upper.MakeUpperW());  // stops at the zero character
    EXPECT_EQ(std::wstring(L"AB\0cd", 5), Wide(upper));
    String lower;
    // The same layout for the other direction, where the zero does not end the work: A, B, 0x00C9
    // and D change, which makes 4. The two methods must not be assumed to cover the same range.
    lower.AssignW(L"AB\0\u00C9D", 5);
    EXPECT_EQ(4, lower.MakeLowerW());  // goes past it
    EXPECT_EQ(std::wstring(L"ab\0\u00E9d", 5), Wide(lower));

    // Bytes are exchanged in pairs, 1 with 2 and 3 with 4. The fifth has no partner and keeps its
    // place.
    String swapped("\x01\x02\x03\x04\x05", 5);
    swapped.SwapByteOrderW();
    EXPECT_EQ("\x02\x01\x04\x03\x05", Bytes(swapped));  // an odd last byte stays
}

// The String goes in as UTF-16 hex text and comes out as bytes. Characters of the set are removed
// first, so "0A 0b ff" shrinks to six digits and gives 3 bytes. An odd count gives -1, a character
// that is not a digit gives -2, and text with nothing left gives 0, which is a success.
TEST(StringWhole, DecodeHex) {
    struct Row {
        const wchar_t* text;
        const wchar_t* removeSet;
        int result;
        // A standard string with its own length, since the row for "00" expects one zero byte,
        // which a plain literal would show as empty.
        std::string bytes;
        const char* why;
    } rows[] = {
        {L"0A 0b ff", L" ", 3, "\x0A\x0B\xFF", "blanks removed, either case"},
        {L"ABC", L" ", -1, "", "an odd number of characters"},
        {L"0G", L" ", -2, "", "not a hex digit"},
        {L" ", L" ", 0, "", "nothing left"},
        {L"00", nullptr, 1, std::string("\0", 1), "no set"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s(r.text);
        EXPECT_EQ(r.result, s.DecodeHexW(r.removeSet));
        // After a negative result the content is not checked, so this test promises nothing about
        // what the String holds then.
        if (r.result >= 0) {
            EXPECT_EQ(r.bytes, Bytes(s));
        }
    }
}

}  // namespace
