/*
 * Drives searching, wildcard matching, replacing and splitting of text, mostly through tables
 * whose rows carry a reason that SCOPED_TRACE prints when a check fails. Plain searches come
 * first, then patterns cut at their stars into portions that an occurrence object holds together
 * with the positions found. Replacement follows, using the same search flags, and its main tables
 * go through one runner that repeats each row in UTF-16. The confirm callback finds its test's
 * state through a global pointer, which has to be set before such a replacement runs. Splitting
 * into a list comes last.
 */
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/List.h"
#include "core/Search.h"
#include "core/String.h"

namespace {

// The length is passed along so that zero bytes inside the text take part in the comparison; "a",
// zero, "b" stays three bytes instead of ending after the first.
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring Wide(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }

TEST(StrFind, FlagTable) {
    struct Row {
        const char *text, *needle;
        // A forward start is the lowest position at which a match may begin, a backward start the
        // highest at which it may end. The second "bc" of "abcabc" covers 4 and 5 and ends at 6,
        // so a backward start of 6 finds it, while 5 falls back to the one at 1.
        int start;
        // A flag that refuses a match does not end the search. With kSearchAloneOnLine the "key"
        // at 2 is refused for the "a" before it and the one at 6 for the "x" behind it, and the
        // one at 13 is returned because only blanks share its line.
        unsigned flags;
        // No match is -1. With kSearchReturnEnd a hit gives the position just past the match, so
        // "bc" at 1 reports 3, and a set match, one character long, reports its position plus one.
        int expected;
        const char* why;
    } rows[] = {
        {"abcabc", "bc", 0, 0, 1, "the first occurrence"},
        {"abcabc", "bc", 2, 0, 4, "at or after the start"},
        {"abcabc", "bc", -7, 0, 1, "a negative start is 0"},
        {"abcabc", "bc", 0, kSearchReturnEnd, 3, "the end instead of the position"},
        {"abcabc", "bc", INT_MAX, kSearchBackward, 4, "backward from the end: the last one"},
        {"abcabc", "bc", 6, kSearchBackward, 4, "backward from a match's end finds it"},
        {"abcabc", "bc", 5, kSearchBackward, 1, "one less finds only the earlier one"},
        {"abcabc", "bc", 2, kSearchBackward, -1, "no match lies wholly before 2"},
        {"abcabc", "bc", INT_MAX, kSearchBackward | kSearchReturnEnd, 6, "backward, the end"},
        {"abc", "a?c", 0, kSearchQuestionMark, 0, "'?' matches b"},
        {"xaXc", "a?c", 0, kSearchQuestionMark, 1, "'?' matches X"},
        {"abd", "a?c", 0, kSearchQuestionMark, -1, "the rest must match"},
        {"abc", "a?c", 0, 0, -1, "'?' is literal without the flag"},
        {"ABC", "b?", 0, kSearchQuestionMark | kSearchNoCase, 1, "'?' with no-case"},
        {"x;y,z", ",;", 0, kSearchCharSet, 1, "a set: the first comma or semicolon"},
        {"xA", "a", 0, kSearchCharSet | kSearchNoCase, 1, "a set without case"},
        {"x;y,z", ",;", INT_MAX, kSearchCharSet | kSearchBackward, 3, "a set, backward"},
        {"x;y,z", ",;", 0, kSearchCharSet | kSearchReturnEnd, 2, "a set match is one long"},
        {"ABC", "bc", 0, kSearchNoCase, 1, "ASCII no-case"},
        {"\xC9", "\xE9", 0, kSearchNoCase, -1, "8-bit no-case folds ASCII only"},
        {"concatenate", "cat", 0, kSearchWholeWord, -1, "not a whole word"},
        {"the cat sat", "cat", 0, kSearchWholeWord, 4, "a whole word"},
        {"cat_x cat", "cat", 0, kSearchWholeWord, 6, "'_' is a word character"},
        {"na\xE9", "na", 0, kSearchWholeWord, 0, "a high byte is no word byte"},
        {"na\xE9", "na", 0, kSearchWholeWord | kSearchHighIsWord, -1, "unless high bytes are word bytes"},
        {"\xE9na", "na", 0, kSearchWholeWord | kSearchHighIsWord, -1, "also before the match"},
        {"x\n \tkey", "key", 0, kSearchBlankBefore, 4, "only blanks before it on its line"},
        {"a key\n\tkey", "key", 0, kSearchBlankBefore, 7, "the first is refused, the search goes on"},
        {"xkey", "key", 1, kSearchBlankBefore, 1, "nothing before the start counts"},
        {"key x\nkey \n", "key", 0, kSearchBlankAfter, 6, "only blanks after it on its line"},
        {"key", "key", 0, kSearchBlankAfter, 0, "the end of the text ends the line"},
        {"a key\nkey x\n key \n", "key", 0, kSearchAloneOnLine, 13, "blanks on both sides"},
        {"\"ab\" ab", "ab", 0, kSearchSkipQuoted, 5, "no match inside quotes"},
        {"ab \"ab\"", "ab", INT_MAX, kSearchSkipQuoted | kSearchBackward, 0, "backward over quotes"},
        {"\"ab", "ab", 0, kSearchSkipQuoted, -1, "an unclosed quote runs to the end"},
        {"a\"b", "a\"b", 0, kSearchSkipQuoted, 0, "a match may run into quotes"},
        {"abc", "", 0, 0, -1, "an empty needle finds nothing"},
        {"", "a", 0, 0, -1, "an empty text"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.expected, StrFind(r.text, -1, r.needle, INT_MAX, r.start, r.flags));
    }
}

TEST(StrFind, LengthsAndNulls) {
    EXPECT_EQ(1, StrFind("abcabc", 3, "bc", INT_MAX, INT_MAX, kSearchBackward));  // text cut at 3
    // A match has to fit wholly into the counted text: "bc" would begin at 1 and end at 3, but
    // only 2 characters are in view.
    EXPECT_EQ(-1, StrFind("abcabc", 2, "bc", INT_MAX, 0, 0));
    EXPECT_EQ(1, StrFind("abcabc", -1, "bcx", 2, 0, 0));  // needle cut at 2
    // A length of zero empties the needle here and the text in the next check, whatever the
    // pointer leads to; both give -1, just as a null pointer does.
    EXPECT_EQ(-1, StrFind("abc", -1, "b", 0, 0, 0));
    EXPECT_EQ(-1, StrFind("abc", 0, "b", INT_MAX, 0, 0));
    EXPECT_EQ(-1, StrFind(nullptr, -1, "b", INT_MAX, 0, 0));
    EXPECT_EQ(-1, StrFind("abc", -1, nullptr, INT_MAX, 0, 0));
    EXPECT_EQ(2, StrFind("a\0b", 3, "b", INT_MAX, 0, 0));  // counted text goes past a zero
    EXPECT_EQ(-1, StrFind("a\0b", INT_MAX, "b", INT_MAX, 0, 0));  // INT_MAX measures, as -1 does
    // Measuring stops at the zero and leaves only "a" to search, so the portion after the star has
    // nothing to match.
    EXPECT_EQ(-1, WildcardSearch("a\0b", INT_MAX, "a*b", INT_MAX, 0, 0));
}

TEST(StrFind, Utf16Forms) {
    struct Row {
        const wchar_t *text, *needle;
        int start;
        unsigned flags;
        int expected;
        const char* why;
    } rows[] = {
        {L"x%installdir%\\bin", L"%InstallDir%", 0, kSearchNoCase, 1, "system no-case"},
        {L"x%installdir%\\bin", L"%InstallDir%", 0, 0, -1, "case-sensitive"},
        {L"-\u00C9t\u00C9", L"\u00E9T\u00E9", 0, kSearchNoCase, 1, "Latin-1 by the system"},
        {L"x\u00C9", L"\u00E9", 0, kSearchCharSet | kSearchNoCase, 1, "a set with the lower-case mapping"},
        {L"-a\u00E9", L"?\u00C9", 0, kSearchQuestionMark | kSearchNoCase, 1, "'?' with the upper-case mapping"},
        {L"_cat cat", L"cat", 0, kSearchWholeWord, 5, "whole word"},
        {L"ab\u0141ab", L"ab", INT_MAX, kSearchBackward, 3, "backward"},
        {L"ab\u0141ab", L"ab", 0, kSearchReturnEnd, 2, "the end in characters"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.expected, StrFindW(r.text, -1, r.needle, INT_MAX, r.start, r.flags));
    }
}

// Collects only the literal texts of the portions, in pattern order. Positions are left out
// because compiling alone has not matched anything yet.
std::vector<std::string> Portions(const WildcardA_Occurrence& o) {
    std::vector<std::string> texts;
    for (int i = 0; i < o.Count(); ++i) texts.push_back(Bytes(o.Portion(i).text));
    return texts;
}

TEST(Wildcard, CompileCutsAtSingleStars) {
    // Stars are taken from the left in pairs. In "a***b" the first two make one literal star and
    // the third cuts, giving "a*" and "b". There is always one portion more than there are cutting
    // stars, so a star at either end leaves an empty portion there, and an empty pattern still has
    // one.
    struct Row {
        const char* pattern;
        std::vector<std::string> portions;
        const char* why;
    } rows[] = {
        {"ab**cd*ef", {"ab*cd", "ef"}, "a doubled star is a literal star"},
        {"abc", {"abc"}, "no star: one portion"},
        {"*a", {"", "a"}, "a leading star: an empty first portion"},
        {"a*", {"a", ""}, "a trailing star: an empty last portion"},
        {"a***b", {"a*", "b"}, "a doubled star, then a single one"},
        {"a*b*c", {"a", "b", "c"}, "three portions"},
        {"", {""}, "empty: one empty portion"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        WildcardA_Occurrence o;
        WildcardCompile(r.pattern, INT_MAX, o);
        EXPECT_EQ(r.portions, Portions(o));
    }
    // The same occurrence type serves both character widths. After WildcardCompileW the portion
    // texts hold UTF-16 and have to be read through Wide, not Bytes.
    WildcardA_Occurrence w;
    WildcardCompileW(L"x**\u0141*y", INT_MAX, w);
    ASSERT_EQ(2, w.Count());
    EXPECT_EQ(L"x*\u0141", Wide(w.Portion(0).text));
    EXPECT_EQ(L"y", Wide(w.Portion(1).text));
    WildcardA_Occurrence cut;
    WildcardCompile("a*b*c", 3, cut);  // counted: "a*b"
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Portions(cut));
}

// The text is the first argument and the pattern the second, and only a '?' of the pattern is
// special. The result is ordered by sign: EXPECT_GT(0, x) asks for a negative x, since 'c' sorts
// before 'd', and EXPECT_LT(0, x) for a positive one, since 'a' sorts after 'A'.
TEST(Wildcard, CompareWithQuestionMarks) {
    EXPECT_EQ(0, WildcardCompare("abc", "a?c", 3));
    EXPECT_GT(0, WildcardCompare("abc", "a?d", 3));
    EXPECT_LT(0, WildcardCompare("abc", "A?c", 3));
    EXPECT_EQ(0, WildcardCompareNoCase("ABC", "a?c", 3));
    EXPECT_NE(0, WildcardCompare("a?c", "abc", 3));  // a '?' of the text is literal
    // The count of 2 ends the comparison before the differing third characters.
    EXPECT_EQ(0, WildcardCompare("abX", "abY", 2));
    EXPECT_EQ(0, WildcardCompareNoCaseW(L"\u00E9x", L"\u00C9?", 2));
    EXPECT_NE(0, WildcardCompareW(L"\u00E9x", L"\u00C9?", 2));
}

TEST(Wildcard, SearchesLineByLineAndBacktracks) {
    // Failure and refusal go on differently. In "x", line break, "xy" the star cannot leave the
    // first line, so the first portion is tried again and matches at 2. In "concat dog cat dog"
    // the match from 3 to 10 is refused because it begins inside a word; the search resumes at its
    // end and finds 11 to 18.
    struct Row {
        const char *text, *pattern;
        int start;
        unsigned flags;
        // The end is one past the last matched character, so "a*c" in "xx abc yy" has 3 and 6 and
        // a length of 3.
        int position, end;
        const char* why;
    } rows[] = {
        {"xx abc yy", "a*c", 0, 0, 3, 6, "a plain match"},
        {"aXbYc", "a*b*c", 0, 0, 0, 5, "three portions"},
        {"a\nc", "a*c", 0, 0, -1, 0, "a star does not cross a line break"},
        {"a\nc", "a*c", 0, kSearchStarCrossesLines, 0, 3, "unless allowed"},
        {"x\nxy", "x*y", 0, 0, 2, 4, "the first portion is tried again further on"},
        {"ab\nabc", "a*c", 0, 0, 3, 6, "the break stops the first attempt"},
        {"concat dog cat dog", "cat*dog", 0, kSearchWholeWord, 11, 18,
         "a refused match: again from its end"},
        {"XAYC", "a*c", 0, kSearchNoCase, 1, 4, "no-case"},
        {"abc", "a*?c", 0, kSearchQuestionMark, 0, 3, "'?' inside a portion"},
        {"\"ab\" ab", "a*b", 0, kSearchSkipQuoted, 5, 7, "no portion starts inside quotes"},
        {"abcabc", "b*c", 2, 0, 4, 6, "from a start"},
        {"xabc", "*b", 0, 0, -1, 0, "a leading star finds nothing"},
        {"abc", "a*", 0, 0, -1, 0, "a trailing star finds nothing"},
        {"abc", "a*c", INT_MAX, kSearchBackward, -1, 0, "no backward wildcard search"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        WildcardA_Occurrence o;
        EXPECT_EQ(r.position, WildcardSearch(r.text, -1, r.pattern, INT_MAX, r.start, r.flags, &o));
        // A failed search has no bounds to compare, so the 0 in the end column of those rows is
        // never looked at.
        if (r.position >= 0) {
            EXPECT_EQ(r.position, o.Start());
            EXPECT_EQ(r.end, o.End());
            EXPECT_EQ(r.end - r.position, o.Length());
            // StrFind has to reach the same position once kSearchStar is added. No occurrence is
            // passed this time, so the result must not depend on the caller asking for the
            // portions.
            EXPECT_EQ(r.position, StrFind(r.text, -1, r.pattern, INT_MAX, r.start, r.flags | kSearchStar));
        }
    }
}

TEST(Wildcard, PortionsKeepTheirPositionsWhenTheEndIsAskedFor) {
    WildcardA_Occurrence o;
    // Asking for the end changes only the return value. The match covers 3 to 8, and the
    // occurrence still holds where each portion begins: "a" at 3, "b" at 5 and "c" at 7.
    EXPECT_EQ(8, StrFind("xx aXbYc", -1, "a*b*c", INT_MAX, 0, kSearchStar | kSearchReturnEnd, &o));
    ASSERT_EQ(3, o.Count());
    EXPECT_EQ(3, o.Portion(0).position);
    EXPECT_EQ(5, o.Portion(1).position);
    EXPECT_EQ(7, o.Portion(2).position);
    EXPECT_EQ(3, o.Start());

    WildcardA_Occurrence w;
    // A wide match is read with EndW and LengthW, which count characters: it runs from 2 to 5, so
    // the length is 3.
    EXPECT_EQ(5, StrFindW(L"\u0141 a\u0141c", -1, L"a*c", INT_MAX, 0, kSearchStar | kSearchReturnEnd, &w));
    EXPECT_EQ(2, w.Start());
    EXPECT_EQ(5, w.EndW());
    EXPECT_EQ(3, w.LengthW());
}

TEST(Wildcard, MatchFillsEveryPortion) {
    WildcardA_Occurrence o;
    WildcardCompile("k*=*;", INT_MAX, o);
    // The fourth argument is an already compiled pattern whose portion positions are filled in by
    // the match, so one occurrence can be compiled once and matched repeatedly. The return value
    // is where the first portion was found.
    EXPECT_EQ(2, WildcardMatch("..key=v;", 8, 0, o, 0, 0));
    EXPECT_EQ(2, o.Portion(0).position);
    EXPECT_EQ(5, o.Portion(1).position);
    EXPECT_EQ(7, o.Portion(2).position);
    // Matching begins at text position 3 with portion 1, the "=", and returns that portion's
    // position, 5, instead of the position of "k".
    EXPECT_EQ(5, WildcardMatch("..key=v;", 8, 3, o, 1, 0));  // from a later portion
    // The pattern has three portions, numbered 0 to 2, so 3 is refused with -1.
    EXPECT_EQ(-1, WildcardMatch("..key=v;", 8, 0, o, 3, 0));  // no such portion
    EXPECT_EQ(-1, WildcardMatch("", 0, 0, o, 0, 0));
    // An occurrence that was never compiled or matched can still be asked for its bounds and gives
    // 0 for each.
    WildcardA_Occurrence none;
    EXPECT_EQ(0, none.Start());
    EXPECT_EQ(0, none.End());
    EXPECT_EQ(0, none.Length());
}

// Each '?' of the replacement takes the character that the next '?' of the pattern stood for. For
// "a?c?" matched against "abcd" these are positions 1 and 3, so a replacement of two question
// marks becomes "bd". Once the pattern has no further '?', the remaining ones are copied as they
// are.
TEST(Wildcard, QuestionMarksCarryIntoReplacements) {
    struct Row {
        const char *replacement, *pattern;
        // A std::string, so that one row can supply a match consisting of a single zero byte.
        std::string matched;
        // Limits the characters taken from the replacement, not from the match: 2 turns "x?y" into
        // "xb".
        int n;
        std::string expected;
        const char* why;
    } rows[] = {
        {"x?y", "a?c", "abc", 3, "xby", "one '?' carried over"},
        {"??", "a?c?", "abcd", 2, "bd", "each '?' takes the next one of the pattern"},
        {"?-?", "??", "pq", 3, "p-q", "other characters are copied"},
        {"???", "a?c", "abc", 3, "b??", "no further '?' in the pattern"},
        {"?", "abc", "abc", 1, "?", "no '?' in the pattern at all"},
        {"x?", "?", std::string("\0", 1), 2, "x?", "a zero in the match leaves '?'"},
        {"x?y", "a?c", "abc", 2, "xb", "only n characters"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // The target begins with other content, so a call that appended to it instead of
        // overwriting it would fail every row.
        String target("old");
        ApplyQuestionMarks(target, r.replacement, r.pattern, r.matched.data(), r.n);
        EXPECT_EQ(r.expected, Bytes(target));
    }
    String wide;
    ApplyQuestionMarksW(wide, L"<?>", L"a?", L"a\u0141", 3);
    EXPECT_EQ(L"<\u0141>", Wide(wide));
}

struct ReplaceRow {
    const char *text, *search, *replacement;
    unsigned flags;
    // The maximum counts only what follows the passed-over matches. In "a.b.c.d" with a skipCount
    // of 1 and a maximum of 2, the first dot stays and the next two are replaced.
    int start, maximum, skipCount;
    // For a plain search this is the number of matches including those passed over, or with
    // kSearchFirstOnly the position of the replaced match and -1 if there is none. Passing over
    // one match of "pqpqpq" thus gives 3 without the flag and 2 with it. Wildcard replacement
    // leaves passed-over matches out of the count.
    int result;
    const char* after;
    const char* why;
};

// Runs each row on a fresh String per character width, because the replacement edits the String in
// place and the second run needs the original text again.
void RunReplaceRows(const ReplaceRow* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const ReplaceRow& r = rows[i];
        SCOPED_TRACE(r.why);
        String s(r.text);
        EXPECT_EQ(r.result, s.SearchReplaceStr(r.search, r.replacement, r.flags, r.start, r.maximum, r.skipCount));
        EXPECT_EQ(r.after, Bytes(s));
        // The UTF-16 twin gives the same result on the widened texts.
        String wide, search, replacement, expected;
        // Rows need to stay within ASCII. Then one byte widens to one UTF-16 unit, and positions,
        // counts and case folding agree between the two forms; the 8-bit form does not fold other
        // letters, so such a row could differ.
        wide.AssignWidened(r.text);
        search.AssignWidened(r.search);
        replacement.AssignWidened(r.replacement);
        expected.AssignWidened(r.after);
        EXPECT_EQ(r.result, wide.SearchReplaceStringStringW(search, replacement, r.flags, r.start,
                                                             r.maximum, r.skipCount));
        EXPECT_EQ(Wide(expected), Wide(wide));
    }
}

// A replacement of another length moves the text behind it, so passed-over matches and maxima are
// tried for all three length relations. With kSearchQuestionMark every match gets its own
// replacement: for "a?b" and "<?>" the text "a1b a2b" becomes "<1> <2>".
TEST(SearchReplace, LongerShorterAndEqualReplacements) {
    const ReplaceRow rows[] = {
        {"pqpqpq", "pq", "xyz", 0, 0, INT_MAX, 0, 3, "xyzxyzxyz", "longer, all"},
        {"pqpqpq", "pq", "xyz", 0, 0, INT_MAX, 1, 3, "pqxyzxyz", "the passed-over match counts"},
        {"pqpqpq", "pq", "xyz", 0, 0, 1, 0, 1, "xyzpqpq", "a maximum of 1"},
        {"pqpqpq", "pq", "xyz", kSearchFirstOnly, 0, INT_MAX, 0, 0, "xyzpqpq", "first only: its position"},
        {"pqpqpq", "pq", "xyz", kSearchFirstOnly, 0, INT_MAX, 1, 2, "pqxyzpq", "first after the passed-over"},
        {"a.b.c.d", ".", "::", 0, 0, 2, 1, 3, "a.b::c::d", "passed over one, then at most two"},
        {"pqpqpq", "pq", "xy", 0, 0, INT_MAX, 0, 3, "xyxyxy", "equal length in place"},
        {"pqpqpq", "pq", "xy", 0, 0, INT_MAX, 2, 3, "pqpqxy", "equal length, two passed over"},
        {"pqpqpq", "pq", "xy", kSearchFirstOnly, 2, INT_MAX, 0, 2, "pqxypq", "equal length from a start"},
        {"pqpqpq", "pq", "xy", 0, 0, 2, 0, 2, "xyxypq", "equal length, a maximum"},
        {"abcabcabc", "abc", "x", 0, 0, INT_MAX, 0, 3, "xxx", "shorter"},
        {"-abc-abc-", "abc", "x", 0, 0, 1, 1, 2, "-abc-x-", "shorter, passed over and a maximum"},
        {"aaa", "a", "", 0, 0, INT_MAX, 0, 3, "", "to nothing"},
        {"abc", "x", "y", 0, 0, INT_MAX, 0, 0, "abc", "absent"},
        {"abc", "x", "y", kSearchFirstOnly, 0, INT_MAX, 0, -1, "abc", "absent, first only"},
        {"abc", "b", "y", 0, 0, 0, 0, 0, "abc", "a maximum of 0"},
        {"abc", "b", "y", kSearchFirstOnly, 0, -1, 0, -1, "abc", "a negative maximum, first only"},
        {"abc", "", "y", 0, 0, INT_MAX, 0, 0, "abc", "an empty search text"},
        {"a.b.c", ".", "-", 0, 2, INT_MAX, 0, 1, "a.b-c", "from a start"},
        {"pqpq", "pq", "xyz", kSearchReturnEnd, 0, INT_MAX, 0, 2, "xyzxyz", "the end flag is ignored"},
        {"Hello HELLO", "hello", "bye", kSearchNoCase, 0, INT_MAX, 0, 2, "bye bye", "no-case"},
        {"cat concat", "cat", "dog", kSearchWholeWord, 0, INT_MAX, 0, 1, "dog concat", "whole words"},
        {"a,b;c", ",;", "", kSearchCharSet, 0, INT_MAX, 0, 2, "abc", "a set of characters"},
        {"a,b;c", ",;", "--", kSearchCharSet, 0, INT_MAX, 0, 2, "a--b--c", "a set, longer"},
        {"a1b a2b", "a?b", "<?>", kSearchQuestionMark, 0, INT_MAX, 0, 2, "<1> <2>", "'?' carried, longer"},
        {"a1b a2b", "a?b", "?", kSearchQuestionMark, 0, INT_MAX, 0, 2, "1 2", "'?' carried, shorter"},
        {"a1b a2b", "a?b", "[?]", kSearchQuestionMark, 0, INT_MAX, 0, 2, "[1] [2]", "'?' carried, equal"},
    };
    RunReplaceRows(rows, std::size(rows));
}

// INT_MAX as start means from the end of the text, and passing over counts from there too: in
// "a.b.c.d" the dot at 5 stays while those at 3 and 1 are removed. A start of 3 in "a.b.c"
// excludes the dot at 3, since that match would end at 4.
TEST(SearchReplace, Backward) {
    const ReplaceRow rows[] = {
        {"a.b.c", ".", "--", kSearchBackward, INT_MAX, INT_MAX, 0, 2, "a--b--c", "all"},
        {"a.b.c", ".", "--", kSearchBackward, INT_MAX, 1, 0, 1, "a.b--c", "the last one"},
        {"a.b.c", ".", "--", kSearchBackward | kSearchFirstOnly, INT_MAX, INT_MAX, 0, 3, "a.b--c", "first only"},
        {"a.b.c.d", ".", "", kSearchBackward, INT_MAX, INT_MAX, 1, 3, "abc.d", "passed over the last"},
        {"a.b.c", ".", ",", kSearchBackward, INT_MAX, 1, 0, 1, "a.b,c", "equal length"},
        {"a.b.c", ".", ",", kSearchBackward, 3, INT_MAX, 0, 1, "a,b.c", "before a start"},
        {"a.b.c", ".", ",", kSearchBackward, 0, INT_MAX, 0, 0, "a.b.c", "nothing before 0"},
    };
    RunReplaceRows(rows, std::size(rows));
}

// The stars of the replacement are paired in order with those of the pattern. For "k*=*;" on
// "ka=1;" the first covers "a" and the second "1", so "*:*," yields "a:1,". A replacement star
// without a partner inserts nothing, and a doubled one inserts a literal star.
TEST(SearchReplace, WildcardStrategy) {
    const ReplaceRow rows[] = {
        {"a<b>c<d>", "<*>", "[*]", kSearchStar, 0, INT_MAX, 0, 2, "a[b]c[d]", "what the star covered"},
        {"a<b>c<d>", "<*>", "[*]", kSearchStar, 0, INT_MAX, 1, 1, "a<b>c[d]", "passed-over ones are not counted"},
        {"a<b>c<d>", "<*>", "[*]", kSearchStar, 0, 1, 0, 1, "a[b]c<d>", "a maximum"},
        {"a<b>c<d>", "<*>", "[*]", kSearchStar | kSearchFirstOnly, 0, INT_MAX, 0, 1, "a[b]c<d>", "first only"},
        {"a<b>c<d>", "<*>", "X", kSearchStar, 0, INT_MAX, 0, 2, "aXcX", "a replacement without star"},
        {"ka=1;kb=2;", "k*=*;", "*:*,", kSearchStar, 0, INT_MAX, 0, 2, "a:1,b:2,", "two stars"},
        {"<b>", "<*>", "*-*", kSearchStar, 0, INT_MAX, 0, 1, "b-", "a star beyond the pattern's covers nothing"},
        {"<a>", "<*>", "", kSearchStar, 0, INT_MAX, 0, 1, "", "to nothing"},
        {"<ab>", "<?*>", "?*", kSearchStar | kSearchQuestionMark, 0, INT_MAX, 0, 1, "ab", "'?' carried"},
        {"<a\nb>", "<*>", "x", kSearchStar, 0, INT_MAX, 0, 0, "<a\nb>", "a star stays on its line"},
        {"<a\nb>", "<*>", "x", kSearchStar | kSearchStarCrossesLines, 0, INT_MAX, 0, 1, "x", "unless allowed"},
        {"<a>", "<*>", "x", kSearchStar | kSearchBackward, INT_MAX, INT_MAX, 0, 0, "<a>", "never backward"},
        {"<a>", "<*>", "x", kSearchStar | kSearchBackward | kSearchFirstOnly, INT_MAX, INT_MAX, 0, -1, "<a>",
         "never backward, first only"},
        {"<a>", "<*>", "**", kSearchStar, 0, INT_MAX, 0, 1, "*", "a doubled star is literal"},
    };
    RunReplaceRows(rows, std::size(rows));
}

TEST(SearchReplace, InstallDirVariableIgnoresCase) {
    String path(L"%installdir%\\bin;%INSTALLDIR%\\lib;%InstallDir%");
    EXPECT_EQ(3, path.SearchReplaceStrW(L"%InstallDir%", L"C:\\Program Files\\App", kSearchNoCase));
    EXPECT_EQ(L"C:\\Program Files\\App\\bin;C:\\Program Files\\App\\lib;C:\\Program Files\\App", Wide(path));

    String exact(L"%installdir%;%InstallDir%");
    // Without flags the case has to agree, so only the variable spelled exactly like the search
    // text is replaced.
    EXPECT_EQ(1, exact.SearchReplaceStrW(L"%InstallDir%", L"D:"));
    EXPECT_EQ(L"%installdir%;D:", Wide(exact));

    String latin(L"\u00C9t\u00E9");
    EXPECT_EQ(2, latin.SearchReplaceStrStringW(L"\u00E9", String(L"e"), kSearchNoCase));
    EXPECT_EQ(L"ete", Wide(latin));
}

// The confirm callback of the tests: declines the positions listed, records what it saw.
struct Confirmer {
    // Start positions of the matches to refuse; a match at another position is accepted.
    std::vector<int> decline;
    // Makes the callback ask for skip-all during its first call and decline that match as well.
    bool skipAllAfterFirst = false;
    std::vector<int> positions, lengths;
    std::vector<std::string> replacements;
};
// Confirm is a plain function and reaches the running test's Confirmer through this pointer. It
// dereferences it unchecked, so the pointer has to be set before a replacement that uses Confirm,
// and the tests reset it at the end because it refers to a local object.
Confirmer* g_confirmer = nullptr;

// Returning true declines the match and leaves it in the text; returning false lets it be
// replaced.
bool Confirm(String&, ReplaceOptions& o, int position, int length) {
    Confirmer& c = *g_confirmer;
    c.positions.push_back(position);
    c.lengths.push_back(length);
    // By the time of the call the replacement is already worked out for this match, with stars and
    // question marks filled in.
    c.replacements.push_back(Bytes(o.currentReplacement));
    if (c.skipAllAfterFirst) o.skipAll = 1;
    for (int p : c.decline)
        if (p == position) return true;
    return c.skipAllAfterFirst;
}

TEST(SearchReplace, ConfirmCallbackMayDecline) {
    struct Row {
        const char *text, *search, *replacement;
        unsigned flags;
        // A declined match does not use up the maximum. With 2 allowed and the dot at 1 declined,
        // "a.b.c.d" still has its dots at 3 and 5 replaced, and the result is 2.
        int maximum;
        std::vector<int> decline;
        int result;
        const char* after;
        // In the plain rows these are positions in the text as it was before any replacement: even
        // where dots are removed from "a.b.c.d", the callback is given 1, 3 and 5.
        std::vector<int> asked;
        const char* why;
    } rows[] = {
        {"a.b.c.d", ".", "-", 0, 2, {1}, 2, "a.b-c-d", {1, 3, 5}, "equal length: a declined match is not counted"},
        {"a.b.c.d", ".", "--", 0, 2, {1}, 2, "a.b--c--d", {1, 3, 5}, "two passes: the same"},
        {"a.b.c.d", ".", "", 0, INT_MAX, {3}, 2, "ab.cd", {1, 3, 5}, "shorter: the declined one stays"},
        {"a.b.c", ".", "--", kSearchFirstOnly, INT_MAX, {1}, 3, "a.b--c", {1, 3}, "first only: the first confirmed"},
        {"<a><b><c>", "<*>", "[*]", kSearchStar, 2, {0}, 2, "<a>[b][c]", {0, 3, 6}, "wildcard: declined stays"},
        {"a.b.c", ".", "-", kSearchBackward, INT_MAX, {3}, 1, "a-b.c", {3, 1}, "backward"},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Created anew for each row, so the recorded positions do not run on from the row before.
        Confirmer confirmer;
        confirmer.decline = r.decline;
        g_confirmer = &confirmer;
        String s(r.text);
        ReplaceOptions o;
        o.flags = static_cast<int32_t>(r.flags);
        // A backward search looks for matches that end at or before the start, so beginning at 0
        // would find none.
        o.start = (r.flags & kSearchBackward) ? INT_MAX : 0;
        o.maximum = r.maximum;
        o.confirm = Confirm;
        o.searchText = String(r.search);
        o.replacement = String(r.replacement);
        EXPECT_EQ(r.result, s.SearchReplace(o));
        EXPECT_EQ(r.after, Bytes(s));
        EXPECT_EQ(r.asked, confirmer.positions);
    }
    g_confirmer = nullptr;
}

TEST(SearchReplace, CallbackSeesTheMatchAndCanSkipAll) {
    Confirmer seen;
    g_confirmer = &seen;
    String s("x1y x22y");
    ReplaceOptions o;
    o.flags = kSearchStar | kSearchQuestionMark;
    o.confirm = Confirm;
    o.searchText = String("x*y");
    o.replacement = String("(*)");
    // The star covers "1" in the match at 0, which is 3 long, and "22" in the match at 4, which is
    // 4 long. The callback has to see these lengths of the matched text, not of the pattern.
    EXPECT_EQ(2, s.SearchReplace(o));
    EXPECT_EQ("(1) (22)", Bytes(s));
    EXPECT_EQ((std::vector<int>{0, 4}), seen.positions);
    EXPECT_EQ((std::vector<int>{3, 4}), seen.lengths);
    EXPECT_EQ((std::vector<std::string>{"(1)", "(22)"}), seen.replacements);
    EXPECT_EQ(4, o.lastPosition);

    Confirmer question;
    g_confirmer = &question;
    String q("a1b a2b");
    ReplaceOptions qo;
    qo.flags = kSearchQuestionMark;
    qo.confirm = Confirm;
    qo.searchText = String("a?b");
    qo.replacement = String("<?>");
    EXPECT_EQ(2, q.SearchReplace(qo));
    EXPECT_EQ((std::vector<std::string>{"<1>", "<2>"}), question.replacements);

    // Setting skip-all declines this and every further match without asking.
    Confirmer stop;
    stop.skipAllAfterFirst = true;
    g_confirmer = &stop;
    String t("a.b.c");
    ReplaceOptions to;
    to.confirm = Confirm;
    to.searchText = String(".");
    to.replacement = String("--");
    EXPECT_EQ(0, t.SearchReplace(to));
    EXPECT_EQ("a.b.c", Bytes(t));
    // The text has two dots but only the first leads to a call; the second is declined by skipAll
    // alone.
    EXPECT_EQ(1u, stop.positions.size());
    g_confirmer = nullptr;
}

TEST(SearchReplace, FrontEndsAndSimpleReplacements) {
    struct Row {
        const char* why;
        String before;
        // Each row calls a different method, so the table holds functions. One passes the edited
        // String as its own replacement: "ab" with "b" replaced by itself has to give "aab", which
        // requires the replacement to keep its old content during the edit.
        std::function<int(String&)> edit;
        // ReplaceFirst and ReplaceFirstW report only whether something was replaced, which the
        // rows convert to 1 or 0.
        int result;
        std::string after;
    } rows[] = {
        {"counted bytes with a zero", String("a\0b\0", 4),
         [](String& s) { return s.SearchReplaceBytes("\0", 1, "--", 2); }, 2, "a--b--"},
        {"zero-terminated and String", String("a-b"),
         [](String& s) { return s.SearchReplaceStrString("-", String("+")); }, 1, "a+b"},
        {"a String replaced into itself", String("ab"),
         [](String& s) { return s.SearchReplaceStrString("b", s); }, 1, "aab"},
        {"byte by byte", String("a/b/c"), [](String& s) { return s.ReplaceChar('/', '\\'); }, 2, "a\\b\\c"},
        {"byte, no-case", String("AaB"), [](String& s) { return s.ReplaceChar('a', 'x', false); }, 2, "xxB"},
        {"byte by a text, after the inserted text", String("a%b%"),
         [](String& s) { return s.ReplaceCharByStr('%', "%%"); }, 2, "a%%b%%"},
        {"byte by a text, outside quotes", String("%\"%\""),
         [](String& s) { return s.ReplaceCharByStr('%', "x", kSearchSkipQuoted); }, 1, "x\"%\""},
        {"text by a byte", String("a\r\nb\r\n"), [](String& s) { return s.ReplaceTextByChar("\r\n", '\n'); }, 2,
         "a\nb\n"},
        {"text by a zero byte", String("a--b"), [](String& s) { return s.ReplaceTextByChar("--", '\0'); }, 1,
         std::string("a\0b", 3)},
        {"first only", String("abab"), [](String& s) { return int(s.ReplaceFirst("b", "XY")); }, 1, "aXYab"},
        {"first only, absent", String("abab"), [](String& s) { return int(s.ReplaceFirst("c", "XY")); }, 0, "abab"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        String s(r.before);
        EXPECT_EQ(r.result, r.edit(s));
        EXPECT_EQ(r.after, Bytes(s));
    }

    struct RowW {
        const char* why;
        const wchar_t* before;
        std::function<int(String&)> edit;
        int result;
        const wchar_t* after;
    } wide[] = {
        {"character, no-case", L"\u00C9\u00E9e", [](String& s) { return s.ReplaceCharW(L'\u00E9', L'e', false); }, 2, L"eee"},
        {"character, exact", L"\u00C9\u00E9", [](String& s) { return s.ReplaceCharW(L'\u00E9', L'e'); }, 1, L"\u00C9e"},
        {"text by a character", L"abab", [](String& s) { return s.ReplaceTextByCharW(L"ab", L'x'); }, 2, L"xx"},
        // After "aa" of "aaaa" becomes "a", the next search starts one character after it.
        {"the next search after the character", L"aaaa", [](String& s) { return s.ReplaceTextByCharW(L"aa", L'a'); },
         2, L"aa"},
        {"text by a character, no-case", L"AB-ab", [](String& s) { return s.ReplaceTextByCharW(L"ab", L'x', kSearchNoCase); },
         2, L"x-x"},
        {"text by a character, empty text", L"ab", [](String& s) { return s.ReplaceTextByCharW(L"", L'x'); }, 0, L"ab"},
        {"counted UTF-16", L"a\u0141b", [](String& s) { return s.SearchReplaceBytesW(L"\u0141x", 1, L"--", 2); }, 1, L"a--b"},
        {"first only", L"abab", [](String& s) { return int(s.ReplaceFirstW(L"ab", L"c")); }, 1, L"cab"},
    };
    for (auto& r : wide) {
        SCOPED_TRACE(r.why);
        String s(r.before);
        EXPECT_EQ(r.result, r.edit(s));
        EXPECT_EQ(r.after, Wide(s));
    }
    String none;
    // A String that was never given any text is accepted and reports no replacements.
    EXPECT_EQ(0, none.ReplaceTextByCharW(L"a", L'b'));
}

// Follows the list from its head, so the comparison checks the order of the pieces as well as
// their content.
std::vector<std::string> Pieces(const List<String>& list) {
    std::vector<std::string> pieces;
    for (auto* node = list.Head(); node; node = node->next) pieces.push_back(Bytes(node->value));
    return pieces;
}

TEST(Split, FlagTable) {
    struct Row {
        std::string text;
        const char* separators;
        // The flags act on a piece in a fixed order: trim, remove the enclosing quotes, trim
        // again. Blanks around and inside the quotes of " x " therefore both go, leaving "x".
        // Doubled quotes are collapsed only in a piece whose enclosing quotes were removed.
        unsigned flags;
        // With kSplitKeepEmpty "a,b," has a third, empty piece, yet an empty text has none at all.
        // With kSplitDoubledStays two adjacent separators are content and the next one cuts, so
        // "a,,,b" gives "a,," and "b".
        std::vector<std::string> pieces;
        const char* why;
    } rows[] = {
        {"a,,b", ",", 0, {"a", "b"}, "empty pieces dropped"},
        {"a,,b", ",", String::kSplitKeepEmpty, {"a", "", "b"}, "empty pieces kept"},
        {"a,b,", ",", String::kSplitKeepEmpty, {"a", "b", ""}, "a separator at the end adds an empty piece"},
        {"a,b,", ",", 0, {"a", "b"}, "unless empty pieces are dropped"},
        {",a", ",", String::kSplitKeepEmpty, {"", "a"}, "a separator at the start"},
        {"a,\"b,\"\"c\",d", ",",
         String::kSplitSkipQuoted | String::kSplitUnquote | String::kSplitCollapseQuotes, {"a", "b,\"c", "d"},
         "a quoted field with a comma and a doubled quote"},
        {"a,\"b,\"\"c\",d", ",", String::kSplitSkipQuoted | String::kSplitUnquote, {"a", "b,\"\"c", "d"},
         "doubled quotes stay without the collapse flag"},
        {"a,\"b\"\"c,d", ",", String::kSplitUnquote | String::kSplitCollapseQuotes, {"a", "\"b\"\"c", "d"},
         "only pieces with enclosing quotes are collapsed"},
        {"a,\"b,c\"", ",", 0, {"a", "\"b", "c\""}, "quotes count only with the flag"},
        {"a\r\nb\n\rc\rd\ne", "", String::kSplitAtLineBreak, {"a", "b", "c", "d", "e"}, "line breaks, pairs as one"},
        {"a\r\n\r\nb", "", String::kSplitAtLineBreak | String::kSplitKeepEmpty, {"a", "", "b"}, "an empty line"},
        {"a\r\nb", "", String::kSplitAtLineBreak | String::kSplitKeepSeparator, {"a\r\n", "b"},
         "a piece keeps its line break"},
        {"a,b;c", ",;", String::kSplitKeepSeparator, {"a,", "b;", "c"}, "a piece keeps its separator"},
        {" a , b ,\t", ",", String::kSplitTrim, {"a", "b"}, "trimmed; a blank piece is empty"},
        {" a , ,b", ",", String::kSplitTrim | String::kSplitKeepEmpty, {"a", "", "b"}, "trimmed, empty kept"},
        {"  \" x \" ,y", ",", String::kSplitTrim | String::kSplitUnquote, {"x", "y"}, "trimmed again after unquoting"},
        {"a,,b,c", ",", String::kSplitDoubledStays, {"a,,b", "c"}, "a doubled separator stays in the piece"},
        {"a,,,b", ",", String::kSplitDoubledStays, {"a,,", "b"}, "a third one separates"},
        {"a\\,b,c", ",", String::kSplitBackslashEscapes, {"a\\,b", "c"}, "a backslash protects a separator"},
        {"\"a\\\"b,\",c", ",", String::kSplitBackslashEscapes | String::kSplitSkipQuoted, {"\"a\\\"b,\"", "c"},
         "and a quote inside a quoted run"},
        {std::string("a\0b", 3), ",", String::kSplitAtNul, {"a", "b"}, "a zero separates"},
        {std::string("a\0b", 3), ",", 0, {std::string("a\0b", 3)}, "a zero is content otherwise"},
        {"a,b", nullptr, 0, {"a,b"}, "a null set is empty"},
        {"", ",", String::kSplitKeepEmpty, {}, "an empty String adds nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        List<String> list;
        // Built with an explicit length, so that an inner zero reaches Split and can be either a
        // separator or content, depending on kSplitAtNul.
        const String text(r.text.data(), static_cast<int>(r.text.size()));
        EXPECT_EQ(static_cast<int>(r.pieces.size()), text.Split(list, r.separators, r.flags));
        EXPECT_EQ(r.pieces, Pieces(list));
    }
}

TEST(Split, AppendsToTheListAndHasAUtf16Twin) {
    List<String> list;
    list.AddTail(String("old"));
    // The result counts the pieces added by this call, 2, and not the 3 that the list then holds.
    EXPECT_EQ(2, String("a b").Split(list, " "));
    EXPECT_EQ((std::vector<std::string>{"old", "a", "b"}), Pieces(list));

    List<String> wide;
    EXPECT_EQ(3, String(L"a\u0141\"x\u0141\"\"y\"\u0141 b ")
                     .SplitW(wide, L"\u0141", String::kSplitSkipQuoted | String::kSplitUnquote |
                                                String::kSplitCollapseQuotes | String::kSplitTrim));
    std::vector<std::wstring> pieces;
    for (auto* node = wide.Head(); node; node = node->next) pieces.push_back(Wide(node->value));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"x\u0141\"y", L"b"}), pieces);
}

}  // namespace
