/*
 * Compares a stamp of six plain fields and converts it to and from the Win32 time structures and
 * DateTime. HasDate and HasTime decide which fields Compare and the outgoing conversions use. The
 * way to a FILETIME leads through SYSTEMTIME, and the conversions that read a FILETIME write the
 * stamp only once they have succeeded.
 */
#include "platform/FileTime.h"

int FileTimeStamp::Compare(const FileTimeStamp& other) const {
    if (HasDate() != other.HasDate()) return HasDate() ? -1 : 1;
    if (HasDate()) {
        if (year != other.year) return year < other.year ? -1 : 1;
        if (month != other.month) return month < other.month ? -1 : 1;
        if (day != other.day) return day < other.day ? -1 : 1;
    }
    if (HasTime() != other.HasTime()) return HasTime() ? -1 : 1;
    if (!HasTime()) return 0;
    // Here both stamps have the same date, or both have none. Seen from 10:00:05, 10:00:06 differs
    // by -1 and counts as equal, while 10:00:07 gives -2.
    int64_t d = (int64_t(hour - other.hour) * 60 + (minute - other.minute)) * 60 + (second - other.second);
    if (d > -2 && d < 2) return 0;
    return d < 0 ? (d < INT32_MIN ? INT32_MIN : int(d)) : (d > INT32_MAX ? INT32_MAX : int(d));
}

String FileTimeStamp::Format() const {
    return String::Format("%d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

bool FileTimeStamp::ToSystemTime(SYSTEMTIME& out) const {
    // The year has to fit the WORD it is cast to below; on this failure out stays untouched.
    if (!HasDate() || year < 0 || year > 0xFFFF) return false;
    out = SYSTEMTIME();
    out.wYear = WORD(year);
    out.wMonth = WORD(month);
    out.wDay = WORD(day);
    out.wHour = WORD(HasTime() ? hour : 0);
    out.wMinute = WORD(HasTime() ? minute : 0);
    out.wSecond = WORD(HasTime() ? second : 0);
    return true;
}

bool FileTimeStamp::ToFileTime(FILETIME& out) const {
    SYSTEMTIME system;
    return ToSystemTime(system) && ::SystemTimeToFileTime(&system, &out);
}

bool FileTimeStamp::FromFileTime(const FILETIME& time) {
    SYSTEMTIME system;
    if (!::FileTimeToSystemTime(&time, &system)) return false;
    year = system.wYear;
    month = system.wMonth;
    day = system.wDay;
    hour = system.wHour;
    minute = system.wMinute;
    second = system.wSecond;
    return true;
}

bool FileTimeStamp::FromFileTimeLocal(const FILETIME& utc) {
    DateTime when;
    if (!FileTimeToStamp(utc, when)) return false;
    when.ToLocal();
    if (when.IsNull()) return false;
    year = when.year;
    month = when.month;
    day = when.day;
    // A negative time part becomes 0, so the stamp ends up with a time of day; a negative hour
    // copied as it is would mean that there is none.
    hour = when.hour < 0 ? 0 : when.hour;
    minute = when.minute < 0 ? 0 : when.minute;
    second = when.second < 0 ? 0 : when.second;
    return true;
}

DateTime FileTimeStamp::ToDateTime() const {
    DateTime when;
    if (!HasDate()) return when;
    when.SetDateRaw(year, month, day);
    if (HasTime()) {
        when.hour = hour;
        when.minute = minute;
        when.second = second;
    }
    return when;
}
