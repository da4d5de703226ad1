/*
 * Checks how dates, lists of date formats and locale names are worded, against fixed texts in US
 * English and German. The fixture sets the thread locale before a test and restores it afterwards;
 * some tests switch it again halfway, so the order of SetThreadLocale and the calls under test
 * matters. Results arrive in String objects as 8-bit or UTF-16 text, which small helpers copy into
 * standard strings for comparison. Enumerated formats arrive through the AddTail method of the
 * list types defined here.
 */
#include "core/detail/WinApi.h"

#include "core/DateText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring TextW(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }
// Widens char by char, which is right only for ASCII; the expected texts given to it are ASCII.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

const LCID kEnglishUs = MAKELCID(0x409, SORT_DEFAULT);
const LCID kGerman = MAKELCID(0x407, SORT_DEFAULT);

// EnumDateFormats delivers a format by calling AddTail. The text is copied out at once, so the
// list does not depend on how long the passed String lives.
struct TextList {
    std::vector<std::string> items;
    void AddTail(const String& s) { items.push_back(Text(s)); }
};

struct WideList {
    std::vector<std::wstring> items;
    void AddTail(const String& s) { items.push_back(TextW(s)); }
};

// The wording depends on the thread locale: each test pins it and puts it back.
class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ::GetThreadLocale();
        ASSERT_TRUE(::SetThreadLocale(kEnglishUs));
    }
    // gtest also calls this after a fatal assertion, so a test that switched to German needs no
    // cleanup of its own.
    void TearDown() override { ::SetThreadLocale(saved_); }

private:
    LCID saved_ = 0;
};

}  // namespace

TEST_F(DateTextTest, FormatDateByTextAndByTheLocalesFormats) {
    struct Row {
        const char* format;  // null: systemFormat decides
        int systemFormat;
        int flags;
        const char* expected;
        const char* why;
    } rows[] = {
        {"dd MMM. yyyy", 0, 0, "01 May 2024", "May is not abbreviated: no point after it"},
        {"d MMMM yyyy", 0, 0, "1 May 2024", "a format without the point is left alone"},
        {nullptr, kShortDateFormat, 0, "5/1/2024", "the locale's short format"},
        {nullptr, kLongDateFormat, 0, "Wednesday, May 1, 2024", "its long format"},
        {nullptr, kYearMonthFormat, 0, "May 2024", "its year-month format"},
        {nullptr, 0, kDateYearMonth, "May 2024", "the same chosen by a flag"},
        {"d/M", 0, kDateLong, "Wednesday, May 1, 2024", "a format flag wins over the text"},
        {nullptr, 0, kDateLongWithWeekday, "Wednesday, May 1, 2024", "first long format with the weekday"},
        {nullptr, 0, kDateLongWithoutWeekday, "May 1, 2024", "first long format without it"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The old text shows that a result replaces the target's content instead of being added to
        // it.
        String target("stale");
        bool ok = row.format ? FormatDate(target, 2024, 5, 1, row.format, row.flags)
                             : FormatDate(target, 2024, 5, 1, row.systemFormat, row.flags);
        EXPECT_TRUE(ok);
        EXPECT_EQ(row.expected, Text(target));

        String wide;
        // A wide format text selects the UTF-16 overload by its type, while the systemFormat
        // overload has no text to show the width and needs kDateWide. The temporary made by Widen
        // lives until the whole call has ended, so its pointer stays valid.
        ok = row.format ? FormatDate(wide, 2024, 5, 1, Widen(row.format).c_str(), row.flags)
                        : FormatDate(wide, 2024, 5, 1, row.systemFormat, row.flags | kDateWide);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Widen(row.expected), TextW(wide));
    }
}

TEST_F(DateTextTest, OnlyTheFirstMayLosesItsPoint) {
    String target;
    ASSERT_TRUE(FormatDate(target, 2024, 6, 1, "MMM. d", 0));
    EXPECT_EQ("Jun. 1", Text(target));
    // Formatted plainly this would read "May. May. May."; the point goes after the first May and
    // stays after the quoted one and the last.
    ASSERT_TRUE(FormatDate(target, 2024, 5, 1, "MMM. 'May.' MMM.", 0));
    EXPECT_EQ("May May. May.", Text(target));
}

TEST_F(DateTextTest, AnEightBitFormatWithTheWideFlagGivesUtf16) {
    String target;
    ASSERT_TRUE(FormatDate(target, 2024, 5, 1, "yyyy-MM-dd", kDateWide));
    EXPECT_EQ(L"2024-05-01", TextW(target));
}

TEST_F(DateTextTest, TheFormatMayBeTheTargetsOwnText) {
    String text("dd MMM. yyyy");
    // The format points into the buffer that receives the result, so it must be read before the
    // target is overwritten.
    ASSERT_TRUE(FormatDate(text, 2024, 5, 1, text.Chars(), 0));
    EXPECT_EQ("01 May 2024", Text(text));
}

TEST_F(DateTextTest, FollowsTheThreadLocaleUnlessTheSystemLocaleIsAsked) {
    ASSERT_NE(kGerman, ::GetSystemDefaultLCID()) << "the system locale must differ for this test";
    ASSERT_TRUE(::SetThreadLocale(kGerman));
    String target;
    ASSERT_TRUE(FormatDate(target, 2024, 5, 1, kLongDateFormat, 0));
    EXPECT_EQ("Mittwoch, 1. Mai 2024", Text(target));
    // The thread is still German here, so the flag has to override it.
    ASSERT_TRUE(FormatDate(target, 2024, 5, 1, kLongDateFormat, kDateSystemLocale));
    String system;
    // The expected wording is produced by making the system locale the thread's own, so the test
    // does not depend on which language the system uses.
    ASSERT_TRUE(::SetThreadLocale(::GetSystemDefaultLCID()));
    ASSERT_TRUE(FormatDate(system, 2024, 5, 1, kLongDateFormat, 0));
    EXPECT_EQ(Text(system), Text(target));
}

TEST_F(DateTextTest, ADateTheSystemCannotFormatLeavesAnEmptyResult) {
    struct Row {
        // The year field of SYSTEMTIME is 16 bits wide: 70000 cut to that size would be 4464, and
        // -1 would be 65535, so the range must be checked before the value is stored.
        int year, month, day;
        const char* why;
    } rows[] = {
        {2024, 13, 1, "no such month"},
        {70000, 1, 1, "a year the system's record cannot hold"},
        {-1, 1, 1, "a negative year"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        String target("stale");
        EXPECT_FALSE(FormatDate(target, row.year, row.month, row.day, "yyyy", 0));
        EXPECT_EQ(0, target.Length());
        String wide(L"stale");
        EXPECT_FALSE(FormatDate(wide, row.year, row.month, row.day, kLongDateFormat, kDateWide));
        EXPECT_EQ(0, wide.Length());
    }
}

TEST_F(DateTextTest, EnumDateFormatsByKind) {
    struct Row {
        int flags;
        std::vector<std::string> expected;
        const char* why;
    } rows[] = {
        {kDateShort, {"M/d/yyyy", "MMM d, yyyy"}, "short formats"},
        {kDateLong, {"dddd, MMMM d, yyyy", "MMMM d, yyyy"}, "long formats"},
        {kDateYearMonth, {"MMMM yyyy"}, "year-month formats"},
        {0,
         {"M/d/yyyy", "MMM d, yyyy", "dddd, MMMM d, yyyy", "MMMM d, yyyy", "MMMM yyyy"},
         "no kind: all three, not just the system's default kind"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TextList list;
        // An entry already in the list must survive, because the enumeration appends.
        list.items.push_back("kept");
        EXPECT_TRUE(EnumDateFormats(list, row.flags));
        std::vector<std::string> expected = row.expected;
        expected.insert(expected.begin(), "kept");
        EXPECT_EQ(expected, list.items);

        WideList wide;
        EXPECT_TRUE(EnumDateFormats(wide, row.flags | kDateWide));
        // Fatal on purpose: the loop below indexes both vectors by the same count.
        ASSERT_EQ(row.expected.size(), wide.items.size());
        for (size_t i = 0; i < wide.items.size(); ++i) EXPECT_EQ(Widen(row.expected[i]), wide.items[i]);
    }
}

namespace {
// A list whose every addition starts another enumeration into a second list.
struct NestingList {
    std::vector<std::string> items;
    TextList* inner;
    void AddTail(const String& s) {
        items.push_back(Text(s));
        // Runs a complete inner enumeration while the outer one is still between two of its own
        // formats.
        EnumDateFormats(*inner, kDateYearMonth);
    }
};
}  // namespace

TEST_F(DateTextTest, AnEnumerationStartedFromTheListDoesNotMixTheLists) {
    TextList inner;
    NestingList outer{{}, &inner};
    EXPECT_TRUE(EnumDateFormats(outer, kDateShort));
    EXPECT_EQ((std::vector<std::string>{"M/d/yyyy", "MMM d, yyyy"}), outer.items);
    // The outer list receives two short formats, and each addition enumerates the single
    // year-month format once, hence two equal entries.
    EXPECT_EQ((std::vector<std::string>{"MMMM yyyy", "MMMM yyyy"}), inner.items);
}

TEST_F(DateTextTest, LongFormatPickers) {
    EXPECT_EQ("dddd, MMMM d, yyyy", Text(LongDateFormatWithWeekday(0)));
    EXPECT_EQ("MMMM d, yyyy", Text(LongDateFormatWithoutWeekday(0)));
    EXPECT_EQ(L"MMMM d, yyyy", TextW(LongDateFormatWithoutWeekday(kDateWide)));
    // The pickers must follow the new locale; a format remembered from the calls above would still
    // be the US one.
    ASSERT_TRUE(::SetThreadLocale(kGerman));
    EXPECT_EQ("dddd, d. MMMM yyyy", Text(LongDateFormatWithWeekday(0)));
    EXPECT_EQ("d. MMMM yyyy", Text(LongDateFormatWithoutWeekday(0)));
}

TEST_F(DateTextTest, LocaleInformation) {
    EXPECT_EQ("English (United States)", Text(LocaleLanguageName()));
    EXPECT_EQ("English (United States)", Text(LocaleInfo(LOCALE_SLANGUAGE)));
    // The explicit locale decides here, although the thread is still set to US English.
    EXPECT_EQ(L"Deutsch", TextW(LocaleInfoW(LOCALE_SNATIVELANGNAME, kGerman)));
    EXPECT_EQ("1252", Text(LocaleInfo(LOCALE_IDEFAULTANSICODEPAGE, kGerman)));
    EXPECT_EQ(0, LocaleInfo(0x7777).Length());   // no such information
    EXPECT_EQ(0, LocaleInfoW(0x7777).Length());
    ASSERT_TRUE(::SetThreadLocale(kGerman));
    EXPECT_EQ(L"Deutsch", TextW(LocaleNativeLanguageNameW()));
}
