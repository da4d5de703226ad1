// Calendar dates with an optional time of day.
//
// Day numbers count days on the Julian calendar before 1582-10-15 and on the Gregorian calendar
// from then on (2000-01-01 is 2451544); 0 means no date. Weekdays run 1 (Sunday) .. 7.
// A date is null when its year is kNullYear or its month, weekday or day lies outside its range;
// the time is unset when an hour, minute or second lies outside its range (-1 marks "no time").
// A new DateTime has the five date fields 0 and the time -1: a null date without a time.
//
// Bias values are minutes east of UTC (UTC+2 is 120), by the local time-zone rules of the date.
#pragma once
#include <climits>
#include <cstdint>

#include "core/String.h"

struct _SYSTEMTIME;
struct _FILETIME;
struct _TIME_ZONE_INFORMATION;

class DateTime {
public:
    static constexpr int32_t kNullYear = INT_MIN;

    DateTime() = default;
    static DateTime FromText(const char* text);  // construction, then Parse

    void NowLocal();  // the current local date and time, to the second
    void NowUtc();

    // Years 0..100 move into the century nearest the current year; the day number and the
    // weekday follow the fields.
    void SetDate(int year, int month, int day);
    void SetDateRaw(int year, int month, int day);  // without the century rule
    // Month, day, year and weekday from a day number (0 clears them).
    void SetDayNumber(int n);
    void ClearDate();  // the five date fields 0; the time stays

    bool IsNull() const;          // the date
    bool IsTimeUnset() const;
    bool IsNullDateTime() const;  // null date or unset time

    // Minutes carry into hours, hours into days; an unset time counts from 00:00:00.
    void AddDays(int days);
    void AddHours(int hours);
    void AddMinutes(int minutes);

    // -1, 0, 1. Null dates sort first. With the time, an unset time equals 00:00:00.
    int Compare(const DateTime& other) const;
    int CompareWithTime(const DateTime& other) const;
    int CompareBy(const DateTime& other, bool withTime) const;

    int64_t TotalSeconds() const;  // day number x 86400 plus the time of day when set
    int64_t SecondsBetween(const DateTime& other) const;  // this minus other
    int64_t MinutesBetween(const DateTime& other) const;
    int64_t MinutesSince() const;     // from this local date-time to now
    int64_t SecondsSinceUtc() const;  // from this UTC date-time to now

    // Letter codes (a doubled letter is one code; anything else is copied):
    //   d dd  m mm  w ww      day, month, weekday number ("%d" / "%02d")
    //   y yy                  year mod 100 "%02d" / year "%04d"
    //   h hh  H HH  i ii  s ss  12-hour, 24-hour, minute, second
    //   ap  AP                "a"/"p", "a.m."/"p.m."
    //   M MM  W WW            month, weekday names: three letters / in full
    //   D DD                  5th / Fifth        Y YY   year in words
    //   b                     the bias of this date as UtcBiasText
    // A null or empty format uses DefaultDateTimeFormat().
    String Format(const char* format) const;
    String FormatW(const char* format) const;  // UTF-16, from the ANSI code page
    // The date in the locale's wording (FormatDate: a picture such as "dd MMMM yyyy", or null
    // for the locale format the flags choose); empty for a null date.
    String FormatLocale(const char* format, int flags) const;

    // True when a time was read. A date (month/day/year), then optionally ',' ':' or 'T', a time
    // and a zone offset "+hhmm" / "-hhmm", which is turned into local time.
    bool Parse(const char* text);
    // The rest of the text after the date, or null (date cleared) when no date was read.
    const char* ParseDate(const char* text, bool dayFirst);

    int UtcBias() const;
    void ToUtc();    // nothing for a null date-time
    void ToLocal();

    int32_t dayNumber = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t year = 0;
    int32_t weekday = 0;
    int32_t hour = -1;
    int32_t minute = -1;
    int32_t second = -1;
};

const char* DefaultDateTimeFormat();  // "m/d/y h:ii:ssap"
const char* MonthName(int month);      // 1..12; "" outside
const char* WeekdayName(int weekday);  // 1..7 from Sunday; "" outside

String FormatCurrentTime(const char* format);  // the local date and time now

// White space, hour ':' minute [':' second], white space, then an optional a/p with optional
// '.', 'm', '.'. The cursor moves past what was read. False (time -1) without a valid time.
bool ParseTimeOfDay(int& hour, int& minute, int& second, const char*& cursor);

// Two-digit years: 0..100 move to the century that brings them nearest currentYear (the later
// one on a tie); other years stay.
int NearestCenturyYear(int year, int currentYear);

// "+hhmm" / "-hhmm" of a bias in minutes.
String UtcBiasText(int bias);

enum : unsigned {
    kDurationDropZero = 0x1,  // leave out a trailing zero unit
};
// "59 seconds", "1 minute, 1 second", "2 hours, 5 minutes", "3 days, 1 hour".
String DurationText(int64_t seconds, unsigned flags);

int JulianDay(int year, int month, int day);
int DaysInMonth(int month, int year);  // 0 outside 1..12
bool IsLeapYear(int year);             // Julian rule before 1582
int WeekdayOfDay(int dayNumber);       // 0 for day number 0

// The bias rule over one time-zone record of the date's year (the seam the system call feeds).
int UtcBiasFromZone(const _TIME_ZONE_INFORMATION& zone, const DateTime& when);

// SYSTEMTIME and FILETIME bridges; false for a null date-time or a failed system conversion.
bool DateTimeToSystemTime(const DateTime& value, _SYSTEMTIME* out);
bool DateTimeToFileTime(const DateTime& value, _FILETIME* out);
bool FileTimeToStamp(const _FILETIME& time, DateTime& out);
bool UtcFileTimeToLocal(const _FILETIME& utc, _FILETIME* local);
bool LocalFileTimeToUtcStamp(const _FILETIME& local, _FILETIME* utc);
