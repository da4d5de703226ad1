/*
 * Tests the DateTime value type and its free functions: calendar and day-number arithmetic, null
 * and unset states, comparison, formatting, parsing, time zones and Windows file times. A DateTime
 * keeps its calendar fields, weekday and day number side by side, so many tests change it one way
 * and then check that the other fields still agree. The calendar is Julian up to 4 October 1582
 * and Gregorian from 15 October. Time-zone rules are tested with hand-made zone records, with
 * checks that hold in whatever zone the run uses, and with a fixture that needs a known TZ.
 */
#include "core/DateTime.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/detail/WinApi.h"
#include "core/DateText.h"

namespace {

std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring Wide(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }

// SetDateRaw keeps the year as given, so small years are not moved to a nearby century. The time
// fields are written without a check, which lets tests build values such as hour 24; the default
// of -1 leaves the time unset.
DateTime At(int year, int month, int day, int hour = -1, int minute = -1, int second = -1) {
    DateTime value;
    value.SetDateRaw(year, month, day);
    value.hour = hour;
    value.minute = minute;
    value.second = second;
    return value;
}

std::string Ymd(const DateTime& d) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

std::string Hms(const DateTime& d) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", d.hour, d.minute, d.second);
    return text;
}

// Julian Day Numbers (counted from noon) by the usual integer formulas, written independently of
// the floating-point ones under test; the library's numbers are one less.
long long JdnJulian(long long y, long long m, long long d) {
    // January and February count as months 10 and 11 of the previous year, so a leap day falls at
    // the end of the counted year. Adding 4800 keeps the divisions on positive numbers for the
    // years tested.
    const long long a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - 32083;
}
long long JdnGregorian(long long y, long long m, long long d) {
    // For 2000-01-01: a is 1, yy is 6799 and mm is 10, so 1 + 306 + 2481635 + 1699 - 67 + 16 -
    // 32045 gives 2451545. The library's number for that day is 2451544.
    const long long a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// The month must be 1 to 12, as it indexes the table. October 1582 still counts 31 here, so the
// caller has to skip the dropped days itself.
int MonthLength(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y < 1582 ? y % 4 == 0 : (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
    return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

TEST(DateTimeCalendar, DayNumbersFollowJulianThenGregorianCalendarForYears1To2999) {
    // Zero means that no day has been seen yet, which exempts the first day from the checks
    // against its predecessor.
    int previousNumber = 0;
    int previousWeekday = 0;
    int checked = 0;
    for (int y = 1; y <= 2999; ++y) {
        for (int m = 1; m <= 12; ++m) {
            // DaysInMonth takes the month first, while MonthLength takes the year first.
            ASSERT_EQ(DaysInMonth(m, y), MonthLength(y, m)) << y << "-" << m;
            for (int d = 1; d <= MonthLength(y, m); ++d) {
                const bool gregorian = y > 1582 || (y == 1582 && (m > 10 || (m == 10 && d >= 15)));
                if (y == 1582 && m == 10 && d > 4 && d < 15) continue;  // the days the switch dropped
                // The reference formulas count from noon and give one more than the library, hence
                // the final subtraction.
                const long long expected = (gregorian ? JdnGregorian(y, m, d) : JdnJulian(y, m, d)) - 1;
                const int number = JulianDay(y, m, d);
                ASSERT_EQ(number, expected) << y << "-" << m << "-" << d;
                if (previousNumber) {
                    // This also covers the calendar switch: the dropped days are skipped above, so
                    // October 15 is compared with October 4 and must be just one higher.
                    ASSERT_EQ(number, previousNumber + 1) << y << "-" << m << "-" << d;
                }

                // The way back from the number must restore the same date, which shows that the
                // two conversions change calendar on the same day.
                DateTime back;
                back.SetDayNumber(number);
                ASSERT_EQ(back.year, y) << number;
                ASSERT_EQ(back.month, m) << number;
                ASSERT_EQ(back.day, d) << number;
                if (previousWeekday) {
                    // Weekdays run from 1 for Sunday to 7 for Saturday; the remainder turns 7 into
                    // 0, so Saturday is followed by 1. The switch of calendars does not interrupt
                    // the week.
                    ASSERT_EQ(back.weekday, previousWeekday % 7 + 1) << number;
                }
                previousNumber = number;
                previousWeekday = back.weekday;
                ++checked;
            }
        }
    }
    // Julian leap days, less the ten dropped days and the ten Gregorian century years
    // (1700 .. 2900, not 2000 or 2400) that are not leap years.
    EXPECT_EQ(checked, 2999 * 365 + 2999 / 4 - 10 - 10);

    DateTime millennium;
    millennium.SetDateRaw(2000, 1, 1);
    EXPECT_EQ(millennium.dayNumber, 2451544);
    EXPECT_EQ(millennium.weekday, 7);  // Saturday
    EXPECT_EQ(JulianDay(1582, 10, 15), JulianDay(1582, 10, 4) + 1);
}

TEST(DateTimeCalendar, LeapYearsMonthLengthsAndWeekdays) {
    struct Row {
        int year;
        bool leap;
    } rows[] = {
        {1500, true},   // Julian: every fourth year
        {1580, true},
        {1582, false},
        {1600, true},   // Gregorian from 1582 on
        {1700, false},
        {1900, false},
        {2000, true},
        {2024, true},
        {2023, false},
        {-4, true},     // the signed remainder
        {-1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.year);
        EXPECT_EQ(IsLeapYear(row.year), row.leap);
    }
    EXPECT_EQ(DaysInMonth(2, 1500), 29);
    EXPECT_EQ(DaysInMonth(0, 2000), 0);
    EXPECT_EQ(DaysInMonth(13, 2000), 0);
    // Day number 0 belongs to a null date, so it gets 0 instead of a weekday from 1 to 7.
    EXPECT_EQ(WeekdayOfDay(0), 0);
    EXPECT_STREQ(MonthName(1), "January");
    EXPECT_STREQ(MonthName(12), "December");
    // A month or weekday out of range gives an empty string rather than a null pointer.
    EXPECT_STREQ(MonthName(0), "");
    EXPECT_STREQ(MonthName(13), "");
    EXPECT_STREQ(WeekdayName(1), "Sunday");
    EXPECT_STREQ(WeekdayName(7), "Saturday");
    EXPECT_STREQ(WeekdayName(8), "");
}

TEST(DateTimeCalendar, TwoDigitYearsMoveToTheNearestCentury) {
    // The current year is passed in, so the rows do not depend on the clock. For 76 in 2026 both
    // 1976 and 2076 are 50 years away and the later one wins; for 77 the distances are 49 and 51,
    // so 1977 is taken.
    struct Row {
        int year;
        int currentYear;
        int expected;
        const char* why;
    } rows[] = {
        {76, 2026, 2076, "a tie between 1976 and 2076 goes to the later one"},
        {77, 2026, 1977, "1977 is nearer than 2077"},
        {5, 2026, 2005, ""},
        {0, 2026, 2000, "zero is a two-digit year"},
        {100, 2026, 2000, "100 is the last year that moves"},
        {99, 2001, 1999, "across a century boundary"},
        {1, 2099, 2101, "forward across one"},
        {101, 2026, 101, "three digits stay"},
        {-5, 2026, -5, "years before the era stay"},
        {INT_MIN, 2026, INT_MIN, "the null year stays"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(NearestCenturyYear(row.year, row.currentYear), row.expected) << row.year;
    }

    DateTime value;
    value.SetDate(2024, 2, 29);
    EXPECT_EQ(Ymd(value), "2024-02-29");
    // Setting the null year clears the day number as well, whatever month and day come with it.
    value.SetDate(DateTime::kNullYear, 1, 1);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(value.dayNumber, 0);
    value.SetDateRaw(5, 1, 1);
    EXPECT_EQ(value.year, 5) << "the raw setter keeps the year";
}

TEST(DateTimeState, NullDatesAndUnsetTimes) {
    const DateTime fresh;
    EXPECT_TRUE(fresh.IsNull());
    EXPECT_TRUE(fresh.IsTimeUnset());
    EXPECT_TRUE(fresh.IsNullDateTime());
    EXPECT_EQ(fresh.dayNumber, 0);
    EXPECT_EQ(fresh.hour, -1);

    struct Row {
        // The date and the time are judged separately: a bad day leaves the time usable, and a bad
        // time leaves the date usable.
        DateTime value;
        bool nullDate;
        bool unsetTime;
        const char* why;
    } rows[] = {
        {At(2024, 2, 29, 0, 0, 0), false, false, "a leap day at midnight"},
        {At(2023, 2, 29, 12, 0, 0), true, false, "no leap day that year"},
        {At(2024, 13, 1, 12, 0, 0), true, false, "month 13"},
        {At(2024, 4, 31, 12, 0, 0), true, false, "April has 30 days"},
        {At(2024, 4, 0, 12, 0, 0), true, false, "day 0"},
        {At(2024, 4, 30, 24, 0, 0), false, true, "hour 24"},
        {At(2024, 4, 30, 23, 60, 0), false, true, "minute 60"},
        {At(2024, 4, 30, 23, 59, -1), false, true, "second -1"},
        {At(2024, 4, 30), false, true, "a date without a time"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.value.IsNull(), row.nullDate);
        EXPECT_EQ(row.value.IsTimeUnset(), row.unsetTime);
        // A full date-time needs both halves, so one missing half is enough to make it null.
        EXPECT_EQ(row.value.IsNullDateTime(), row.nullDate || row.unsetTime);
    }

    DateTime bad = At(2024, 4, 30, 10, 0, 0);
    // The date itself is still valid; the weekday field alone makes it null.
    bad.weekday = 8;
    EXPECT_TRUE(bad.IsNull()) << "a weekday outside 1..7";
    DateTime cleared = At(2024, 4, 30, 10, 20, 30);
    // Clearing the date must not touch the time of day, which is checked below.
    cleared.ClearDate();
    EXPECT_TRUE(cleared.IsNull());
    EXPECT_EQ(cleared.dayNumber + cleared.month + cleared.day + cleared.year + cleared.weekday, 0);
    EXPECT_EQ(Hms(cleared), "10:20:30");
}

TEST(DateTimeArithmetic, AddingCarriesThroughDaysMonthsYearsAndTheCalendarSwitch) {
    enum Unit { kDays, kHours, kMinutes };
    struct Row {
        // The start values are chosen so that the result crosses a boundary. For example, 23:30:15
        // on 28 February 2024 plus 45 minutes is 00:15:15 on the 29th, and 25 hours back from
        // midnight on 1 January 2000 is 23:00 on 30 December 1999.
        DateTime start;
        Unit unit;
        int amount;
        const char* expected;  // yyyy-mm-dd hh:mm:ss
        int weekday;
    } rows[] = {
        {At(2024, 2, 28, 23, 30, 15), kMinutes, 45, "2024-02-29 00:15:15", 5},
        {At(2024, 3, 1, 0, 10, 0), kMinutes, -11, "2024-02-29 23:59:00", 5},
        {At(2023, 12, 31, 22, 0, 0), kHours, 3, "2024-01-01 01:00:00", 2},
        {At(2000, 1, 1, 0, 0, 0), kHours, -25, "1999-12-30 23:00:00", 5},
        {At(1582, 10, 4, 12, 0, 0), kDays, 1, "1582-10-15 12:00:00", 6},
        {At(2024, 1, 31, 8, 0, 0), kDays, 366, "2025-01-31 08:00:00", 6},
        {At(2024, 1, 31, 8, 0, 0), kMinutes, 3 * 1440 + 1, "2024-02-03 08:01:00", 7},
        {At(2024, 5, 1), kHours, 2, "2024-05-01 02:00:00", 4},  // an unset time counts from 00:00
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        DateTime value = row.start;
        if (row.unit == kDays) value.AddDays(row.amount);
        if (row.unit == kHours) value.AddHours(row.amount);
        if (row.unit == kMinutes) value.AddMinutes(row.amount);
        EXPECT_EQ(Ymd(value) + " " + Hms(value), row.expected);
        EXPECT_EQ(value.weekday, row.weekday);
        // The day number is stored next to the calendar fields, so an addition has to update both.
        EXPECT_EQ(value.dayNumber, JulianDay(value.year, value.month, value.day));
    }
}

TEST(DateTimeCompare, NullDatesFirstThenDayNumberThenTime) {
    const DateTime null;
    struct Row {
        DateTime a;
        DateTime b;
        // The results are exactly -1, 0 or 1, not merely negative or positive numbers.
        int byDate;
        int withTime;
        const char* why;
    } rows[] = {
        {null, null, 0, 0, "two null dates are equal"},
        {null, At(1, 1, 1), -1, -1, "a null date sorts first"},
        {At(1, 1, 1), null, 1, 1, ""},
        {At(2024, 5, 1, 23, 59, 59), At(2024, 5, 2, 0, 0, 0), -1, -1, "the day decides first"},
        {At(2024, 5, 1, 10, 0, 0), At(2024, 5, 1, 9, 59, 59), 0, 1, "then the time"},
        {At(2024, 5, 1, 10, 0, 1), At(2024, 5, 1, 10, 0, 2), 0, -1, "down to the second"},
        {At(2024, 5, 1), At(2024, 5, 1, 0, 0, 0), 0, 0, "an unset time equals midnight"},
        {At(2024, 5, 1), At(2024, 5, 1, 0, 0, 1), 0, -1, ""},
        {At(1582, 10, 4), At(1582, 10, 15), -1, -1, "across the switch"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.a.Compare(row.b), row.byDate);
        EXPECT_EQ(row.a.CompareWithTime(row.b), row.withTime);
        // The flag of CompareBy chooses between the two comparisons above, so its results must
        // match theirs.
        EXPECT_EQ(row.a.CompareBy(row.b, false), row.byDate);
        EXPECT_EQ(row.a.CompareBy(row.b, true), row.withTime);
    }
}

TEST(DateTimeDifference, SecondsAreSixtyFourBitAndMinutesTruncate) {
    // The day part alone is 211813401600 seconds, far beyond 32 bits, so the LL suffix is needed
    // here too. The time 12:00:01 adds 43201.
    EXPECT_EQ(At(2000, 1, 1, 12, 0, 1).TotalSeconds(), 2451544LL * 86400 + 43201);
    EXPECT_EQ(At(2000, 1, 1).TotalSeconds(), 2451544LL * 86400) << "no time counts as none";

    const DateTime a = At(2024, 3, 1, 0, 1, 30);
    const DateTime b = At(2024, 2, 29, 23, 59, 0);
    // One minute remains until midnight and 90 seconds follow it, which makes 150.
    EXPECT_EQ(a.SecondsBetween(b), 150);
    EXPECT_EQ(b.SecondsBetween(a), -150);
    EXPECT_EQ(a.MinutesBetween(b), 2);
    // 150 seconds are two and a half minutes; the fraction is cut toward zero, so the reversed
    // difference is -2 and not -3.
    EXPECT_EQ(b.MinutesBetween(a), -2);

    DateTime past;
    past.NowLocal();
    past.AddMinutes(-5);
    // MinutesSince measures against local time and SecondsSinceUtc against UTC. The start value
    // must come from the matching clock, or the zone's bias would enter the result. The ranges
    // allow for time passing between the two clock readings.
    EXPECT_GE(past.MinutesSince(), 4);
    EXPECT_LE(past.MinutesSince(), 5);

    DateTime utc;
    utc.NowUtc();
    utc.AddMinutes(-2);
    EXPECT_GE(utc.SecondsSinceUtc(), 119);
    EXPECT_LE(utc.SecondsSinceUtc(), 125);
}

TEST(DateTimeFormat, LetterCodes) {
    const DateTime thursday = At(2026, 3, 5, 14, 7, 9);
    // The length of a run of letters selects the form: d is 5, dd is 05, D is 5th and DD is Fifth.
    // A run is read at most two letters at a time for d and y, so ddd gives 05 followed by 5, and
    // yyy gives 2026 followed by 26. Lower-case h counts 12 hours and H counts 24. A null or empty
    // format selects the default layout.
    struct Row {
        DateTime value;
        const char* format;
        const char* expected;
    } rows[] = {
        {thursday, "", "3/5/26 2:07:09p"},
        {thursday, nullptr, "3/5/26 2:07:09p"},
        {thursday, "dd/mm/yy HH:ii", "05/03/2026 14:07"},
        {thursday, "WW, MM D", "Thursday, March 5th"},
        {thursday, "DD of MM", "Fifth of March"},
        {At(2026, 3, 22, 1, 2, 3), "D DD", "22nd Twenty Second"},
        {At(2026, 3, 11, 1, 2, 3), "D DD", "11th Eleventh"},
        {thursday, "Y/YY", "Twenty Six/Twenty Twenty Six"},
        {At(1905, 1, 1, 1, 2, 3), "Y, YY", "Oh Five, Nineteen Oh Five"},
        {At(2000, 1, 1, 1, 2, 3), "Y", "Oh Zero"},
        {thursday, "W M w ww", "Thu Mar 5 05"},
        {thursday, "h hh H HH i s ss", "2 02 14 14 7 9 09"},
        {At(2026, 3, 5, 11, 59, 0), "AP ap", "a.m. a"},
        {At(2026, 3, 5, 12, 0, 0), "AP ap h", "p.m. p 12"},
        {At(2026, 3, 5, 0, 5, 0), "hh:ii ap", "12:05 a"},
        {At(2026, 3, 5, 23, 5, 0), "h", "11"},
        {thursday, "a A p P", "a A p P"},  // a lone a or A is copied
        {thursday, "x-ddd, yyy!", "x-055, 202626!"},
        {At(2005, 7, 4, 1, 2, 3), "y yy", "05 2005"},
        {At(987, 7, 4, 1, 2, 3), "yy", "0987"},
        {At(2026, 13, 5, 1, 2, 3), "[M][MM]", "[][]"},
        {At(2026, 2, 30, 1, 2, 3), "[W][WW]", "[][]"},  // a null date has no weekday name
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format ? row.format : "(null)");
        EXPECT_EQ(Bytes(row.value.Format(row.format)), row.expected);
    }
    // The byte E9 is negative where char is signed, so a careless widening would give FFE9. It
    // must come out as the single character 00E9, and the format letters around it must still
    // work.
    EXPECT_EQ(Wide(At(2026, 3, 5, 14, 7, 9).FormatW("d\xE9MM")), L"5\xE9March");

    // The bias depends on the zone of the run, so the test checks its shape, a sign and four
    // digits, and its agreement with UtcBiasText instead of a fixed text.
    const std::string bias = Bytes(thursday.Format("b"));
    ASSERT_EQ(bias.size(), 5u);
    EXPECT_TRUE(bias[0] == '+' || bias[0] == '-');
    EXPECT_EQ(bias, Bytes(UtcBiasText(thursday.UtcBias())));
}

TEST(DateTimeFormat, LocaleWordingOfTheDate) {
    // The suite runs under the en-US locale.
    const DateTime may = At(2024, 5, 1, 10, 0, 0);
    EXPECT_EQ(Bytes(may.FormatLocale("dddd, d MMMM yyyy", 0)), "Wednesday, 1 May 2024");
    EXPECT_EQ(Wide(may.FormatLocale("MMM. d", kDateWide)), L"May 1");
    EXPECT_EQ(Bytes(may.FormatLocale(nullptr, kDateShort)), "5/1/2024");
    // The format has nothing wrong with it; February 30 is what leaves the result empty.
    EXPECT_TRUE(At(2024, 2, 30).FormatLocale("d MMMM", 0).IsEmpty()) << "a null date";
    EXPECT_TRUE(DateTime().FormatLocale(nullptr, kDateLong).IsEmpty());
}

TEST(DateTimeFormat, BiasAndDurationTexts) {
    struct BiasRow {
        // The bias is in minutes, while the text holds hours and minutes: -570 is nine and a half
        // hours, hence -0930 after the sign is split off.
        int bias;
        const char* expected;
    } biases[] = {{0, "+0000"}, {90, "+0130"}, {-300, "-0500"}, {330, "+0530"}, {-570, "-0930"},
                  {780, "+1300"}};
    for (const BiasRow& row : biases) {
        EXPECT_EQ(Bytes(UtcBiasText(row.bias)), row.expected) << row.bias;
    }

    // From one minute on, the text shows two neighbouring units and cuts off the rest: 3661
    // seconds read as 1 hour, 1 minute, without the last second. The flag drops the second unit
    // when it is zero. In the largest row 6400 seconds remain after the days, which shows as 1
    // hour.
    struct DurationRow {
        int64_t seconds;
        unsigned flags;
        const char* expected;
    } durations[] = {
        {59, 0, "59 seconds"},
        {0, 0, "0 seconds"},
        {1, 0, "1 seconds"},  // the seconds form never goes singular
        {-5, 0, "-5 seconds"},
        {60, 0, "1 minute, 0 seconds"},
        {61, 0, "1 minute, 1 second"},
        {99, 0, "1 minute, 39 seconds"},
        {120, kDurationDropZero, "2 minutes"},
        {3599, 0, "59 minutes, 59 seconds"},
        {3600, 0, "1 hour, 0 minutes"},
        {3600, kDurationDropZero, "1 hour"},
        {3661, kDurationDropZero, "1 hour, 1 minute"},
        {86399, 0, "23 hours, 59 minutes"},
        {90000, 0, "1 day, 1 hour"},
        {86400, kDurationDropZero, "1 day"},
        {2 * 86400 + 7200, 0, "2 days, 2 hours"},
        {1000000000000LL, 0, "11574074 days, 1 hour"},  // past 32 bits
    };
    for (const DurationRow& row : durations) {
        EXPECT_EQ(Bytes(DurationText(row.seconds, row.flags)), row.expected) << row.seconds;
    }
}

TEST(DateTimeParse, DatesInTheirUsualForms) {
    struct Row {
        const char* text;
        // Decides between day and month only when both are plain numbers: 3.7.2024 is March 7
        // without it and July 3 with it. A month name or a leading four-digit year settles the
        // order by itself.
        bool dayFirst;
        const char* expected;  // yyyy-mm-dd, or null when no date is read
        const char* rest;      // what is left after the date
    } rows[] = {
        {"2005/01/15", false, "2005-01-15", ""},
        {"15-Jan-2005", false, "2005-01-15", ""},
        {"January 15th, 2005", false, "2005-01-15", ""},
        {"Sat, 15 Jan 2005", false, "2005-01-15", ""},
        {"1/15/05", false, "2005-01-15", ""},
        {"15/1/05", true, "2005-01-15", ""},
        {"  saturday, JANUARY 15 2005 rest", false, "2005-01-15", " rest"},
        {"January 2005", false, "2005-01-01", ""},
        {"Jan 2nd 1999", false, "1999-01-02", ""},
        {"3.7.2024", false, "2024-03-07", ""},
        {"3.7.2024", true, "2024-07-03", ""},
        {"7 - Mar - 24", false, "2024-03-07", ""},
        {"12/2024", false, "2024-12-01", ""},  // month and year: the first
        {"2005-01-15T10:30", false, "2005-01-15", "T10:30"},
        {"Jan 15 10:30", false, "2015-01-01", "10:30"},  // no year: the day is read as the year
        {"", false, nullptr, nullptr},
        {"   ", false, nullptr, nullptr},
        {"hello", false, nullptr, nullptr},
        {"10:30", false, nullptr, nullptr},
        {"2005", false, nullptr, nullptr},
        {"1 15 2005", false, nullptr, nullptr},
        {"Jan", false, nullptr, nullptr},
        {"15 Jan", false, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Starts from a valid date, so that a failed read can be seen to clear it instead of
        // leaving the old one.
        DateTime value = At(1999, 9, 9);
        // The result points into the given text just behind the date, so a caller can go on
        // reading a time from there; null means that no date was found.
        const char* rest = value.ParseDate(row.text, row.dayFirst);
        if (!row.expected) {
            EXPECT_EQ(rest, nullptr);
            EXPECT_TRUE(value.IsNull());
            EXPECT_EQ(value.dayNumber, 0) << "the date is cleared";
            continue;
        }
        ASSERT_NE(rest, nullptr);
        EXPECT_STREQ(rest, row.rest);
        EXPECT_EQ(Ymd(value), row.expected);
        EXPECT_EQ(value.dayNumber, JulianDay(value.year, value.month, value.day));
        EXPECT_FALSE(value.IsNull());
    }
    DateTime value;
    EXPECT_EQ(value.ParseDate(nullptr, false), nullptr);
}

TEST(DateTimeParse, TimesOfDay) {
    // With a.m., hour 12 becomes 0; with p.m., 12 hours are added to hours below 12, so 12:15 p.m.
    // and 13:00 pm keep their hour.
    struct Row {
        const char* text;
        bool ok;
        const char* expected;  // hh:mm:ss
        int consumed;          // how far the cursor moves
    } rows[] = {
        {"10:30", true, "10:30:00", 5},
        {" 10:30:45 rest", true, "10:30:45", 9},
        {"10:30 pm", true, "22:30:00", 8},
        {"10:30 PM.", true, "22:30:00", 9},
        {"12:15 a.m.", true, "00:15:00", 10},
        {"12:15 p.m.", true, "12:15:00", 10},
        {"12:00am", true, "00:00:00", 7},
        {"1:05:09 a", true, "01:05:09", 9},
        {"23:59:59", true, "23:59:59", 8},
        {"10:30:", true, "10:30:00", 5},  // no seconds after the second ':'
        {"24:00", false, "-1:-1:-1", 5},
        {"10:60", false, "-1:-1:-1", 5},
        {"10:30:60", false, "-1:-1:-1", 8},
        {"13:00 pm", true, "13:00:00", 8},
        {"10", false, "-1:-1:-1", 0},
        {"10:", false, "-1:-1:-1", 0},
        {":30", false, "-1:-1:-1", 0},
        {"", false, "-1:-1:-1", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The sevens show that a failure sets all three outputs to -1 rather than leaving them as
        // they were.
        int h = 7, m = 7, s = 7;
        const char* cursor = row.text;
        EXPECT_EQ(ParseTimeOfDay(h, m, s, cursor), row.ok);
        char text[40];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
        if (!row.ok) std::snprintf(text, sizeof text, "%d:%d:%d", h, m, s);
        EXPECT_STREQ(text, row.expected);
        // The cursor stays at the start when the text does not have the form of a time, as in
        // "10:". When the form is right but a number is out of range, as in 24:00, the call fails
        // although the cursor has moved past the digits.
        EXPECT_EQ(cursor - row.text, row.consumed);
    }
}

TEST(DateTimeParse, DateAndTimeTogether) {
    struct Row {
        const char* text;
        // Success depends on the time: a time without a date is accepted with a null date, while a
        // date without a valid time is refused even though its fields have been filled.
        bool ok;
        const char* date;  // yyyy-mm-dd, or null for a null date
        const char* time;
    } rows[] = {
        {"2005-01-15T10:30:00", true, "2005-01-15", "10:30:00"},
        {"Sat, 15 Jan 2005 10:30:00", true, "2005-01-15", "10:30:00"},
        {"1/15/05, 9:05", true, "2005-01-15", "09:05:00"},
        {"January 15th, 2005, 9:05 pm", true, "2005-01-15", "21:05:00"},
        {"Jan 15 10:30", true, "2015-01-01", "10:30:00"},  // no year: the day is the year
        {"10:30 pm", true, nullptr, "22:30:00"},
        {"12:15 a.m.", true, nullptr, "00:15:00"},
        {"2005/01/15", false, "2005-01-15", "-1:-1:-1"},  // the date stays as read
        {"2005/01/15 25:00", false, "2005-01-15", "-1:-1:-1"},
        {"nothing", false, nullptr, "-1:-1:-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        DateTime value;
        EXPECT_EQ(value.Parse(row.text), row.ok);
        if (row.date) {
            EXPECT_EQ(Ymd(value), row.date);
        } else {
            EXPECT_TRUE(value.IsNull());
        }
        char text[40];
        std::snprintf(text, sizeof text, row.ok ? "%02d:%02d:%02d" : "%d:%d:%d", value.hour,
                      value.minute, value.second);
        EXPECT_STREQ(text, row.time);
    }
    // FromText returns the value itself and no success flag, so a caller has to look at the value
    // to see what was read.
    const DateTime fromText = DateTime::FromText("2024-02-29 23:59:58");
    EXPECT_EQ(Ymd(fromText) + " " + Hms(fromText), "2024-02-29 23:59:58");
}

TEST(DateTimeParse, ZoneOffsetGivesLocalTime) {
    // Whatever the zone of the run: the local result minus the zone's bias is the UTC time the
    // text names.
    struct Row {
        const char* text;
        const char* utc;
    } rows[] = {
        {"2005-01-15 10:00 +0130", "2005-01-15 08:30:00"},
        {"2005-07-15 10:00:30 -0500", "2005-07-15 15:00:30"},
        {"2005-12-31 23:00 -0200", "2006-01-01 01:00:00"},
        {"2005-07-15 10:00 +0000", "2005-07-15 10:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        DateTime value;
        ASSERT_TRUE(value.Parse(row.text));
        DateTime utc = value;
        // Local time is UTC plus the bias, so subtracting the bias leads back to UTC. In a zone
        // one hour ahead, 10:00 +0130 is stored as 09:30, and 60 minutes less gives 08:30. The
        // bias is taken from the unchanged local value.
        utc.AddMinutes(-value.UtcBias());
        EXPECT_EQ(Ymd(utc) + " " + Hms(utc), row.utc);
    }
}

TEST(DateTimeZone, BiasRulesOverOneZoneRecord) {
    // Builds a yearly rule in the form Windows uses: the year stays 0, the weekday counts from 0
    // for Sunday, and the day field holds the week in the month, where 5 means the last one.
    auto rule = [](int month, int weekday, int week) {
        SYSTEMTIME t = {};
        t.wMonth = static_cast<WORD>(month);
        t.wDayOfWeek = static_cast<WORD>(weekday);
        t.wDay = static_cast<WORD>(week);
        t.wHour = 2;
        return t;
    };
    TIME_ZONE_INFORMATION south = {};  // daylight from the first Sunday of October to April's
    // Windows gives the minutes to add to local time to reach UTC, so its sign is opposite to the
    // result of UtcBiasFromZone: -600 and -60 together become 660 in daylight time.
    south.Bias = -600;
    south.DaylightBias = -60;
    south.DaylightDate = rule(10, 0, 1);
    south.StandardDate = rule(4, 0, 1);
    TIME_ZONE_INFORMATION north = {};  // daylight from March's last Sunday to October's
    north.Bias = -60;
    north.DaylightBias = -60;
    north.DaylightDate = rule(3, 0, 5);
    north.StandardDate = rule(10, 0, 5);
    TIME_ZONE_INFORMATION fixed = {};
    fixed.Bias = -330;
    TIME_ZONE_INFORMATION standardOnly = {};  // a standard date but no daylight start
    standardOnly.Bias = 300;
    standardOnly.StandardBias = -60;
    standardOnly.DaylightBias = -60;
    standardOnly.StandardDate = rule(11, 0, 1);
    TIME_ZONE_INFORMATION unusedStandardBias = fixed;  // no standard date: its bias is unused
    unusedStandardBias.StandardBias = -60;
    TIME_ZONE_INFORMATION daylightOnly = north;
    // A zeroed date has month 0, which marks a transition that does not exist.
    daylightOnly.StandardDate = SYSTEMTIME{};
    TIME_ZONE_INFORMATION absolute = north;  // dates of one year: the standard bias
    // A year other than 0 makes the date a single event instead of a yearly rule. The result is
    // then the bias plus the standard bias: -60 and -30 give 90.
    absolute.DaylightDate.wYear = 2024;
    absolute.StandardDate.wYear = 2024;
    absolute.StandardBias = -30;

    struct Row {
        const TIME_ZONE_INFORMATION* zone;
        // The dates lie on both sides of a transition, which takes effect for the whole day
        // whatever the rule's hour. March 2024 has a fifth Sunday on the 31st; March 2023 has
        // four, so week 5 falls back to the 26th.
        DateTime when;
        int bias;
        const char* why;
    } rows[] = {
        {&south, At(2024, 1, 15), 660, "southern summer: daylight over the year end"},
        {&south, At(2024, 7, 15), 600, "southern winter"},
        {&south, At(2024, 4, 6), 660, "the day before the first Sunday of April 2024"},
        {&south, At(2024, 4, 7, 23, 0, 0), 600, "the standard day itself, whatever the hour"},
        {&south, At(2024, 10, 5), 600, "the day before the first Sunday of October 2024"},
        {&south, At(2024, 10, 6), 660, "the daylight day itself"},
        {&north, At(2024, 3, 30), 60, "before March 31 2024, the last Sunday"},
        {&north, At(2024, 3, 31), 120, "a month with five Sundays"},
        {&north, At(2023, 3, 26), 120, "2023: the last Sunday is the 26th"},
        {&north, At(2023, 3, 25), 60, ""},
        {&north, At(2024, 10, 26), 120, ""},
        {&north, At(2024, 10, 27), 60, "standard again on October 27 2024"},
        {&fixed, At(2024, 7, 1), 330, "no transitions at all"},
        {&standardOnly, At(2024, 7, 1), -240, "no daylight start: bias plus standard bias"},
        {&unusedStandardBias, At(2024, 7, 1), 330, ""},
        {&daylightOnly, At(2024, 7, 1), 60, "a daylight start without a standard one: the bias"},
        {&absolute, At(2024, 7, 1), 90, "transitions of one year are not read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The zone record is passed in, so the results do not depend on the machine's own zone.
        EXPECT_EQ(UtcBiasFromZone(*row.zone, row.when), row.bias) << Ymd(row.when);
    }
}

TEST(DateTimeZone, UtcAndLocalConversionsAgreeWithTheBias) {
    DateTime local = At(2024, 7, 15, 12, 30, 0);
    const int bias = local.UtcBias();
    EXPECT_EQ(bias, At(2024, 7, 15).UtcBias()) << "a date without a time counts as noon";
    DateTime utc = local;
    utc.ToUtc();
    // Local minus UTC must equal the bias, here turned from minutes into seconds; in a zone two
    // hours ahead that is 7200.
    EXPECT_EQ(local.SecondsBetween(utc), bias * 60LL);
    utc.ToLocal();
    EXPECT_EQ(utc.CompareWithTime(local), 0);

    DateTime noTime = At(2024, 7, 15);
    // Without a time of day there is no moment to convert, so the call changes nothing.
    noTime.ToUtc();
    EXPECT_TRUE(noTime.IsTimeUnset()) << "a null date-time is left alone";
    EXPECT_EQ(Ymd(noTime), "2024-07-15");

    DateTime now;
    now.NowLocal();
    EXPECT_EQ(DateTime().UtcBias(), now.UtcBias()) << "a null date uses the current time";
}

// Runs only under a known TZ (the suite runs these once for each of two zones); Wine takes
// its time zone from TZ at process start.
class LocalTimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // getenv returns null when the variable is not set, and a std::string must not be built
        // from null.
        zone_ = tz ? tz : "";
        if (zone_ != "Australia/Sydney" && zone_ != "Europe/Berlin") {
            // Skipping in SetUp also keeps the test body from running, so the tests can take a
            // zone that is not Sydney to be Berlin.
            GTEST_SKIP() << "TZ is '" << zone_ << "'";
        }
    }
    bool Sydney() const { return zone_ == "Australia/Sydney"; }
    std::string zone_;
};

TEST_F(LocalTimeZone, BiasFollowsTheZoneRulesOfEachDate) {
    // The rows sit around the changes of 2024: Sydney leaves daylight time on April 7 and returns
    // to it on October 6, while Berlin enters it on March 31 and leaves it on October 27. The two
    // zones thus move in opposite directions.
    struct Row {
        DateTime when;
        int sydney;
        int berlin;
    } rows[] = {
        {At(2024, 1, 15, 12, 0, 0), 660, 60},
        {At(2024, 7, 15, 12, 0, 0), 600, 120},
        {At(2024, 4, 6), 660, 120},
        {At(2024, 4, 7), 600, 120},
        {At(2024, 10, 5), 600, 120},
        {At(2024, 10, 6), 660, 120},
        {At(2024, 3, 30), 660, 60},
        {At(2024, 3, 31), 660, 120},
        {At(2024, 10, 27), 660, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Ymd(row.when));
        EXPECT_EQ(row.when.UtcBias(), Sydney() ? row.sydney : row.berlin);
    }
    EXPECT_EQ(Bytes(At(2024, 1, 15, 9, 0, 0).Format("HH:ii b")), Sydney() ? "09:00 +1100" : "09:00 +0100");
}

TEST_F(LocalTimeZone, ZoneOffsetsAndFileTimesTurnIntoLocalTime) {
    DateTime parsed;
    ASSERT_TRUE(parsed.Parse("2005-01-15 10:00 +0130"));  // 08:30 UTC
    // In January Sydney is 660 minutes ahead of UTC and Berlin 60, so 08:30 UTC becomes 19:30 or
    // 09:30.
    EXPECT_EQ(Ymd(parsed) + " " + Hms(parsed), Sydney() ? "2005-01-15 19:30:00" : "2005-01-15 09:30:00");
    ASSERT_TRUE(parsed.Parse("2005-07-15 22:00 -0500"));  // 03:00 UTC the next day
    // In July the biases are 600 and 120, which turns 03:00 UTC into 13:00 or 05:00 on the 16th.
    EXPECT_EQ(Ymd(parsed) + " " + Hms(parsed), Sydney() ? "2005-07-16 13:00:00" : "2005-07-16 05:00:00");

    FILETIME utc;
    // The conversion takes the fields as they stand, without a zone shift, so 23:00 here means
    // UTC. The local time falls on the next day in both zones.
    ASSERT_TRUE(DateTimeToFileTime(At(2024, 7, 15, 23, 0, 0), &utc));
    FILETIME local;
    ASSERT_TRUE(UtcFileTimeToLocal(utc, &local));
    DateTime shown;
    ASSERT_TRUE(FileTimeToStamp(local, shown));
    EXPECT_EQ(Ymd(shown) + " " + Hms(shown), Sydney() ? "2024-07-16 09:00:00" : "2024-07-16 01:00:00");
    FILETIME back;
    // Going back must restore the same count, so both 32-bit halves are compared.
    ASSERT_TRUE(LocalFileTimeToUtcStamp(local, &back));
    EXPECT_EQ(back.dwLowDateTime, utc.dwLowDateTime);
    EXPECT_EQ(back.dwHighDateTime, utc.dwHighDateTime);
}

TEST(DateTimeFileTime, ConversionsCountHundredNanosecondsFrom1601) {
    struct Row {
        DateTime value;
    } rows[] = {
        {At(1601, 1, 1, 0, 0, 0)},
        {At(2000, 1, 1, 0, 0, 0)},
        {At(2024, 2, 29, 23, 59, 59)},
        {At(1970, 1, 1, 0, 0, 1)},
        {At(2999, 12, 31, 12, 0, 0)},
    };
    const long long epoch = JulianDay(1601, 1, 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(Ymd(row.value));
        // A second holds ten million units of 100 nanoseconds. The days are multiplied in 64 bits,
        // because the seconds since 1601 no longer fit into 32.
        const unsigned long long expected =
            static_cast<unsigned long long>((row.value.dayNumber - epoch) * 86400LL +
                                            row.value.hour * 3600 + row.value.minute * 60 +
                                            row.value.second) * 10000000ULL;
        FILETIME ft;
        ASSERT_TRUE(DateTimeToFileTime(row.value, &ft));
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        EXPECT_EQ((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, expected);
        DateTime back;
        ASSERT_TRUE(FileTimeToStamp(ft, back));
        EXPECT_EQ(back.CompareWithTime(row.value), 0);
        EXPECT_EQ(back.weekday, row.value.weekday);
    }
    // An independent anchor: 145731 days lie between the two dates, and 145731 * 86400 * 10000000
    // gives this number.
    EXPECT_EQ(125911584000000000ULL, static_cast<unsigned long long>(JulianDay(2000, 1, 1) - epoch) *
                                         86400ULL * 10000000ULL);

    SYSTEMTIME st;
    ASSERT_TRUE(DateTimeToSystemTime(At(2000, 1, 1, 1, 2, 3), &st));
    EXPECT_EQ(st.wDayOfWeek, 6) << "Saturday, counted from 0";
    EXPECT_EQ(st.wMilliseconds, 0);

    // The input must have a valid date and a valid time and must not lie before 1601, where the
    // count starts at zero; 31 December 1600 is one day too early.
    struct Bad {
        DateTime value;
        const char* why;
    } bad[] = {
        {DateTime(), "a null date"},
        {At(2024, 5, 1), "a date without a time"},
        {At(2024, 2, 30, 1, 0, 0), "no such day"},
        {At(1600, 12, 31, 0, 0, 0), "before the first file time"},
    };
    for (const Bad& row : bad) {
        SCOPED_TRACE(row.why);
        FILETIME ft = {123, 456};
        EXPECT_FALSE(DateTimeToFileTime(row.value, &ft));
    }
    // A file time with its highest bit set is beyond what Windows converts.
    FILETIME huge = {0xFFFFFFFF, 0xFFFFFFFF};
    DateTime untouched = At(2024, 5, 1, 1, 2, 3);
    // On failure the target must keep its former value, so it is filled with a known date first.
    EXPECT_FALSE(FileTimeToStamp(huge, untouched));
    EXPECT_EQ(Ymd(untouched), "2024-05-01");
    FILETIME out;
    EXPECT_FALSE(UtcFileTimeToLocal(huge, &out));
}
