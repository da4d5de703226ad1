// The calendar, comparisons and arithmetic of DateTime, the time-zone bias and the bridges to
// the system's SYSTEMTIME and FILETIME. Texts (formatting and parsing) are in DateTimeText.cpp.
#include "core/DateTime.h"

#include "core/Module.h"
#include "core/detail/WinApi.h"

namespace {

const int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The day-number formulas are fixed to double arithmetic. The x87 unit computes with more
// precision than a double, which can move a product that lands on a whole number to the other
// side of it; a store through volatile rounds it to a double first.
long long Trunc(double x) {
    volatile double rounded = x;
    return static_cast<long long>(rounded);
}

// C++ division cuts toward zero; this one rounds down, so the remainder the callers form stays in
// 0..b-1. FloorDiv(-2, 24) gives -1, and -2 - (-1 * 24) leaves hour 22 of the day before. b must
// not be 0; the callers pass 24 and 60.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int CurrentLocalYear() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return now.wYear;
}

void SetFromSystemTime(DateTime& value, const SYSTEMTIME& time) {
    value.SetDate(time.wYear, time.wMonth, time.wDay);
    value.hour = time.wHour;
    value.minute = time.wMinute;
    value.second = time.wSecond;
}

int TimeOfDaySeconds(const DateTime& value) {
    if (value.IsTimeUnset()) return 0;
    return value.hour * 3600 + value.minute * 60 + value.second;
}

// The month day of a transition in the day-of-week form: week 1..4 is that occurrence of the
// weekday in the month, week 5 its last one.
int TransitionDay(const SYSTEMTIME& rule, int year) {
    const int month = rule.wMonth;
    const int firstWeekday = WeekdayOfDay(JulianDay(year, month, 1)) - 1;  // 0 = Sunday
    // The + 7 keeps the dividend positive, as the difference can be -6. March 2024 starts on a
    // Friday (5), so a Sunday rule (0) gives 1 + 2 = 3; week 2 then makes it the 10th.
    int day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7;
    const int week = rule.wDay < 1 ? 1 : rule.wDay;
    // A weekday falls four or five times in a month, so the last one is found by stepping: 6
    // October 2024 goes to 13, 20 and 27, and 34 is past 31.
    if (week >= 5) {
        const int last = DaysInMonth(month, year);
        while (day + 7 <= last) day += 7;
    } else {
        day += 7 * (week - 1);
    }
    return day;
}

typedef BOOL(WINAPI* ZoneForYearFn)(USHORT, PDYNAMIC_TIME_ZONE_INFORMATION,
                                    LPTIME_ZONE_INFORMATION);

ZoneForYearFn ZoneForYear() {
    static const ZoneForYearFn bound = [] {
        ZoneForYearFn fn = nullptr;
        GetProcAddressTo(GetKernel32Module(), "GetTimeZoneInformationForYear", &fn);
        return fn;
    }();
    return bound;
}

}  // namespace

int JulianDay(int year, int month, int day) {
    long long y = year;
    if (y < 0) ++y;  // there is no year 0
    long long m = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m == 1 || m == 2) {
        --y;
        m += 12;
    }
    long long switchDays = 0;
    // The Gregorian correction starts at 15 October 1582. There it is 3 - 15 + 2 = -10, so that
    // day gets 2299160, the number right after that of 4 October.
    if ((y * 100 + m) * 100 + day >= 15821015) switchDays = y / 400 - y / 100 + 2;
    return static_cast<int>(Trunc(static_cast<double>(y) * 365.25) +
                            Trunc(30.6001 * static_cast<double>(m + 1)) + day + switchDays +
                            1720994);
}

bool IsLeapYear(int year) {
    if (year < 1582) return year % 4 == 0;
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int month, int year) {
    if (month < 1 || month > 12) return 0;
    return kDaysPerMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int WeekdayOfDay(int dayNumber) {
    if (dayNumber == 0) return 0;
    // The two remainders keep the result in 1..7 for negative numbers too. 2451544 (2000-01-01)
    // gives 2451546 % 7 = 6, then 6 + 1 = 7, a Saturday.
    return static_cast<int>((static_cast<long long>(dayNumber) + 2) % 7 + 7) % 7 + 1;
}

int NearestCenturyYear(int year, int currentYear) {
    if (year < 0 || year > 100) return year;
    const long long century = currentYear - currentYear % 100;
    long long best = century - 100 + year;
    auto distance = [currentYear](long long y) { return y > currentYear ? y - currentYear : currentYear - y; };
    // Three centuries compete: the one before, the current and the next. With currentYear 2024, 99
    // stays at 1999 (25 years away against 75), while 74 is 50 years from both 1974 and 2074 and
    // becomes 2074.
    for (long long candidate = century + year; candidate <= century + 100 + year; candidate += 100) {
        if (distance(candidate) <= distance(best)) best = candidate;  // a tie goes to the later one
    }
    return static_cast<int>(best);
}

DateTime DateTime::FromText(const char* text) {
    DateTime value;
    value.Parse(text);
    return value;
}

void DateTime::NowLocal() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    SetFromSystemTime(*this, now);
}

void DateTime::NowUtc() {
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    SetFromSystemTime(*this, now);
}

void DateTime::SetDate(int newYear, int newMonth, int newDay) {
    SetDateRaw(NearestCenturyYear(newYear, CurrentLocalYear()), newMonth, newDay);
}

// Nothing is rejected here: 30 February 2023 keeps its fields, gets the day number of 2 March and
// is then null by IsNull.
void DateTime::SetDateRaw(int newYear, int newMonth, int newDay) {
    year = newYear;
    month = newMonth;
    day = newDay;
    // The null year has no day number (and the formula would overflow on it).
    dayNumber = newYear == kNullYear ? 0 : JulianDay(newYear, newMonth, newDay);
    weekday = WeekdayOfDay(dayNumber);
}

// Goes back from a day number to the fields, without the century rule, so a date moved by AddDays
// keeps a year such as 50. For 2451544, b is 2451558 after the Gregorian part and 2453082 after
// the shift, c = 6715, d = 2452653 and e = 14, hence day 429 - 428 = 1, month 1, year 2000.
void DateTime::SetDayNumber(int n) {
    dayNumber = n;
    weekday = WeekdayOfDay(n);
    if (n == 0) {
        month = day = year = 0;
        return;
    }
    long long b = static_cast<long long>(n) + 1;
    if (b >= 2299161) {
        const long long c = Trunc((static_cast<double>(b) - 1867216.25) * 0.000027379070069885075);
        b = n + c - c / 4 + 2;
    }
    // The shift for numbers before year 1 is 366 smaller, which skips year 0: the day before 1
    // January of year 1 comes out as 31 December of year -1.
    b += b <= 1721423 ? 1158 : 1524;
    const long long c = Trunc((static_cast<double>(b) - 122.1) * 0.0027378507871321013);
    const long long d = Trunc(static_cast<double>(c) * 365.25);
    const long long e = Trunc(static_cast<double>(b - d) * 0.03267963176590926);
    day = static_cast<int>(b - Trunc(static_cast<double>(e) * 30.6001) - d);
    month = static_cast<int>(e < 14 ? e - 1 : e - 13);
    year = static_cast<int>(c - 4715 - (month >= 3 ? 1 : 0));
}

void DateTime::ClearDate() { dayNumber = month = day = year = weekday = 0; }

bool DateTime::IsNull() const {
    return year == kNullYear || month < 1 || month > 12 || weekday < 1 || weekday > 7 || day < 1 ||
           day > DaysInMonth(month, year);
}

bool DateTime::IsTimeUnset() const {
    return hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59;
}

bool DateTime::IsNullDateTime() const { return IsNull() || IsTimeUnset(); }

void DateTime::AddDays(int days) {
    if (IsNull()) return;  // a null date has no day number to move
    SetDayNumber(static_cast<int>(static_cast<long long>(dayNumber) + days));
}

void DateTime::AddHours(int hours) {
    if (IsTimeUnset()) hour = minute = second = 0;
    const long long total = static_cast<long long>(hour) + hours;
    hour = static_cast<int>(total - FloorDiv(total, 24) * 24);
    AddDays(static_cast<int>(FloorDiv(total, 24)));
}

void DateTime::AddMinutes(int minutes) {
    // Without this, AddHours would find the time still unset and set the new minute back to 0.
    if (IsTimeUnset()) hour = minute = second = 0;
    const long long total = static_cast<long long>(minute) + minutes;
    // 00:10 minus 30 minutes: total is -20, the quotient -1 and the minute 40; AddHours(-1) then
    // makes it 23:40 of the day before.
    minute = static_cast<int>(total - FloorDiv(total, 60) * 60);
    AddHours(static_cast<int>(FloorDiv(total, 60)));
}

int DateTime::Compare(const DateTime& other) const {
    const bool null = IsNull();
    const bool otherNull = other.IsNull();
    if (null || otherNull) return null == otherNull ? 0 : (null ? -1 : 1);
    return dayNumber < other.dayNumber ? -1 : (dayNumber > other.dayNumber ? 1 : 0);
}

int DateTime::CompareWithTime(const DateTime& other) const {
    // Two null dates count as equal here, so their times decide.
    const int byDate = Compare(other);
    if (byDate != 0) return byDate;
    const int a = TimeOfDaySeconds(*this);
    const int b = TimeOfDaySeconds(other);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int DateTime::CompareBy(const DateTime& other, bool withTime) const {
    return withTime ? CompareWithTime(other) : Compare(other);
}

int64_t DateTime::TotalSeconds() const {
    // The cast comes before the product, since 2451544 * 86400 is 211813401600, far beyond 32
    // bits.
    return static_cast<int64_t>(dayNumber) * 86400 + TimeOfDaySeconds(*this);
}

int64_t DateTime::SecondsBetween(const DateTime& other) const {
    return TotalSeconds() - other.TotalSeconds();
}

int64_t DateTime::MinutesBetween(const DateTime& other) const { return SecondsBetween(other) / 60; }

int64_t DateTime::MinutesSince() const {
    DateTime now;
    now.NowLocal();
    return now.SecondsBetween(*this) / 60;
}

int64_t DateTime::SecondsSinceUtc() const {
    DateTime now;
    now.NowUtc();
    return now.SecondsBetween(*this);
}

// Windows stores the bias as UTC minus local time, hence the minus signs: Bias -60 with
// DaylightBias -60 gives 120. A month of 0 in a transition date means that there is no such
// transition.
int UtcBiasFromZone(const TIME_ZONE_INFORMATION& zone, const DateTime& when) {
    const bool hasStandard = zone.StandardDate.wMonth != 0;
    if (zone.DaylightDate.wMonth == 0) return -(zone.Bias + (hasStandard ? zone.StandardBias : 0));
    if (!hasStandard) return -zone.Bias;
    // A transition with a year is a fixed date, not the weekday rule TransitionDay reads, so the
    // standard bias is used.
    if (zone.DaylightDate.wYear != 0 || zone.StandardDate.wYear != 0) {
        return -(zone.Bias + zone.StandardBias);
    }
    // Month and day form one sortable number, 10 March being 310. The hour plays no part, so the
    // whole transition day belongs to the new period.
    const int date = when.month * 100 + when.day;
    const int daylight = zone.DaylightDate.wMonth * 100 + TransitionDay(zone.DaylightDate, when.year);
    const int standard = zone.StandardDate.wMonth * 100 + TransitionDay(zone.StandardDate, when.year);
    // Where summer spans the new year, daylight starts after standard and the range wraps: with
    // 1006 and 407, 15 January (115) is in daylight time.
    const bool inDaylight = daylight <= standard ? (date >= daylight && date < standard)
                                                 : (date >= daylight || date < standard);
    return -(zone.Bias + (inDaylight ? zone.DaylightBias : zone.StandardBias));
}

int DateTime::UtcBias() const {
    DateTime when = *this;
    if (IsNull()) {
        when.NowLocal();
    } else if (IsTimeUnset()) {
        when.hour = 12;
        when.minute = when.second = 0;
    }
    TIME_ZONE_INFORMATION zone;
    const ZoneForYearFn forYear = ZoneForYear();
    if (forYear && forYear(static_cast<USHORT>(when.year), nullptr, &zone)) {
        return UtcBiasFromZone(zone, when);
    }
    // This fallback reports the present state of the zone, so the date in when has no influence on
    // the result.
    const DWORD state = ::GetTimeZoneInformation(&zone);
    if (state == TIME_ZONE_ID_INVALID) return 0;
    if (state == TIME_ZONE_ID_DAYLIGHT) return -(zone.Bias + zone.DaylightBias);
    if (zone.StandardDate.wMonth != 0) return -(zone.Bias + zone.StandardBias);
    return -zone.Bias;
}

void DateTime::ToUtc() {
    if (IsNullDateTime()) return;
    // Local time is UTC plus the bias, so 12:00 at bias 120 becomes 10:00.
    AddMinutes(-UtcBias());
}

void DateTime::ToLocal() {
    if (IsNullDateTime()) return;
    AddMinutes(UtcBias());
}

// Sets the last error itself, so that a failure here can be read like one of a system call.
bool DateTimeToSystemTime(const DateTime& value, SYSTEMTIME* out) {
    if (!out || value.IsNullDateTime() || value.year < 0 || value.year > 0xFFFF) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    out->wYear = static_cast<WORD>(value.year);
    out->wMonth = static_cast<WORD>(value.month);
    out->wDayOfWeek = static_cast<WORD>(value.weekday - 1);
    out->wDay = static_cast<WORD>(value.day);
    out->wHour = static_cast<WORD>(value.hour);
    out->wMinute = static_cast<WORD>(value.minute);
    out->wSecond = static_cast<WORD>(value.second);
    out->wMilliseconds = 0;
    return true;
}

bool DateTimeToFileTime(const DateTime& value, FILETIME* out) {
    SYSTEMTIME time;
    if (!out || !DateTimeToSystemTime(value, &time)) return false;
    return ::SystemTimeToFileTime(&time, out) != 0;
}

// out is untouched on failure. No bias is applied, so the fields stay in the zone of the FILETIME;
// fractions of a second are lost.
bool FileTimeToStamp(const FILETIME& time, DateTime& out) {
    SYSTEMTIME parts;
    if (!::FileTimeToSystemTime(&time, &parts)) return false;
    SetFromSystemTime(out, parts);
    return true;
}

// The way over DateTime applies the bias of the file time's own date; FileTimeToLocalFileTime
// would use the present one.
bool UtcFileTimeToLocal(const FILETIME& utc, FILETIME* local) {
    DateTime value;
    if (!FileTimeToStamp(utc, value)) return false;
    value.ToLocal();
    return DateTimeToFileTime(value, local);
}

bool LocalFileTimeToUtcStamp(const FILETIME& local, FILETIME* utc) {
    DateTime value;
    if (!FileTimeToStamp(local, value)) return false;
    value.ToUtc();
    return DateTimeToFileTime(value, utc);
}
