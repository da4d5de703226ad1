// The file time stamp: six fields (year, month, day, hour, minute, second), without the
// milliseconds. Month 0 means no date, a negative hour no time of day. Two stamps less than two
// seconds apart compare equal (file systems keep write times to two seconds), so the comparison
// is no strict order: sort with the stable helpers below, never with it alone.
#pragma once
#include <cstdint>

#include "core/DateTime.h"
#include "core/String.h"
#include "platform/Win.h"

struct FileTimeStamp {
    int32_t year = 0;
    int32_t month = 0;  // 1..12; 0 = no date
    int32_t day = 0;
    int32_t hour = -1;  // negative = no time of day
    int32_t minute = 0;
    int32_t second = 0;

    bool HasDate() const { return month != 0; }
    bool HasTime() const { return hour >= 0; }

    // Negative, 0 or positive. A stamp with a date sorts before one without; a stamp without a
    // time sorts after one with a time; times under two seconds apart are equal, otherwise the
    // answer is the difference in seconds.
    int Compare(const FileTimeStamp& other) const;
    String Format() const;  // "%d/%02d/%02d %02d:%02d:%02d"

    bool ToSystemTime(SYSTEMTIME& out) const;  // milliseconds 0, no time-zone change
    bool ToFileTime(FILETIME& out) const;
    bool FromFileTime(const FILETIME& time);       // fields as they are
    bool FromFileTimeLocal(const FILETIME& utc);   // a UTC time turned into local time first
    DateTime ToDateTime() const;
};

// Time modes of the scans and per-path stamps.
enum : int {
    kTimeLocal = 0,  // (any value but 1) stamps in local time
    kTimeUtc = 1,    // stamps as the file system keeps them
};
