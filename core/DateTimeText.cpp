// DateTime texts: the letter-code formatter, the date and time parsers, bias and duration texts.
#include <cstring>

#include "core/CharClass.h"
#include "core/CodePage.h"
#include "core/DateText.h"
#include "core/DateTime.h"
#include "core/Number.h"

namespace {

// ReadName takes the first three letters as an abbreviation, so they must differ within a table.
// The position gives the number: index 0 is month 1.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

int Hour12(int hour) {
    if (hour == 0 || hour == 12) return 12;
    return hour > 12 ? hour - 12 : hour;
}

void AppendPrefix(String& out, const char* text, bool whole) {
    out.AppendBytes(text, whole ? static_cast<int>(std::strlen(text)) : 3);
}

// Decimal digits at the cursor; false (cursor unchanged) when there is none. Values past
// INT_MAX stay at INT_MAX.
bool ReadNumber(const char*& cursor, int& value) {
    if (!IsDigit(*cursor)) return false;
    long long v = 0;
    while (IsDigit(*cursor)) {
        // Once v reaches INT_MAX it stops growing, yet the remaining digits are still consumed.
        // The largest step, from INT_MAX - 1, fits a long long.
        if (v < INT_MAX) v = v * 10 + (*cursor - '0');
        ++cursor;
    }
    value = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    return true;
}

// A name of the table, in full or by its first three letters, without regard to ASCII case.
// The index from 1 on success, with the cursor past the name; 0 otherwise.
int ReadName(const char*& cursor, const char* const* names, int count) {
    // Full names go first, so that March is consumed whole and not as Mar with ch left over.
    for (int i = 0; i < count; ++i) {
        if (StrStartsWithNoCase(cursor, names[i])) {
            cursor += std::strlen(names[i]);
            return i + 1;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (CompareBytesNoCase(cursor, names[i], 3) == 0 && StrNLen0(cursor, 3) == 3) {
            cursor += 3;
            return i + 1;
        }
    }
    return 0;
}

bool IsDateSeparator(char c) { return c == '/' || c == '.' || c == '-'; }

void SkipWhite(const char*& cursor) { StrSkipWhite(cursor); }

}  // namespace

const char* DefaultDateTimeFormat() { return "m/d/y h:ii:ssap"; }

const char* MonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : ""; }

const char* WeekdayName(int weekday) {
    return weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday - 1] : "";
}

// Scans with one letter of look-ahead. 2024-03-09 14:05:07 in the default format becomes 3/9/24
// 2:05:07p. There is no escape for a literal letter: a d in running text turns into the day.
String DateTime::Format(const char* format) const {
    if (!format || !*format) format = DefaultDateTimeFormat();
    String out;
    for (const char* p = format; *p;) {
        const char c = *p;
        // At the last letter p[1] is the terminating zero, which differs from c. A third letter
        // starts a new code: ddd for day 5 gives 055.
        const bool twice = p[1] == c;
        const char* number = twice ? "%02d" : "%d";
        switch (c) {
        case 'd': out.AppendFormat(number, day); break;
        case 'm': out.AppendFormat(number, month); break;
        case 'w': out.AppendFormat(number, weekday); break;
        case 'h': out.AppendFormat(number, hour < 0 ? hour : Hour12(hour)); break;
        case 'H': out.AppendFormat(number, hour); break;
        case 'i': out.AppendFormat(number, minute); break;
        case 's': out.AppendFormat(number, second); break;
        case 'y':
            if (twice) {
                out.AppendFormat("%04d", year);
            } else {
                out.AppendFormat("%02d", year % 100);
            }
            break;
        case 'M':
            if (month >= 1 && month <= 12) AppendPrefix(out, MonthName(month), twice);
            break;
        case 'W':
            if (!IsNull()) AppendPrefix(out, WeekdayName(weekday), twice);
            break;
        case 'D':
            if (twice) {
                OrdinalWords(out, day);
            } else {
                OrdinalSuffix(out, day);
            }
            break;
        case 'Y':
            if (twice) {
                NumberToWords(out, year, kWordsYear);
            } else {
                const int lastTwo = year % 100;
                if (lastTwo < 10) out.AppendBytes("Oh ", 3);
                NumberToWords(out, lastTwo, kWordsPlain);
            }
            break;
        case 'b': out.Append(UtcBiasText(UtcBias())); break;
        case 'a':
        case 'A':
            // An a not followed by p is plain text. An unset hour of -1 counts as morning in both
            // forms.
            if (p[1] == (c == 'a' ? 'p' : 'P')) {
                if (c == 'a') {
                    out.AppendChar(hour < 12 ? 'a' : 'p');
                } else {
                    AppendPrefix(out, hour <= 11 ? "a.m." : "p.m.", true);
                }
                p += 2;
                continue;
            }
            out.AppendChar(c);
            ++p;
            continue;
        default:
            out.AppendChar(c);
            ++p;
            continue;
        }
        p += twice ? 2 : 1;
    }
    return out;
}

String DateTime::FormatW(const char* format) const {
    String wide;
    CodePageStringToWide(Format(format), wide, kAnsiCodePage);
    return wide;
}

String DateTime::FormatLocale(const char* format, int flags) const {
    String text;
    if (!IsNull()) FormatDate(text, year, month, day, format, flags);
    return text;
}

String FormatCurrentTime(const char* format) {
    DateTime now;
    now.NowLocal();
    return now.Format(format);
}

// Reads a month name first (March 5th, 2024), a number with a name after it (5-March-2024) or
// numbers alone (3/5/2024). Success means that the text had the shape of a date: SetDate stores a
// month 13 as well, so callers must still ask IsNull. Failure clears the five date fields and
// leaves the time.
const char* DateTime::ParseDate(const char* text, bool dayFirst) {
    const char* p = text;
    if (p) SkipWhite(p);
    if (!p || !*p) {
        ClearDate();
        return nullptr;
    }
    if (ReadName(p, kWeekdayNames, 7)) {
        if (*p == ',') ++p;
        SkipWhite(p);
    }

    int first = 0;
    if (const int byName = ReadName(p, kMonthNames, 12)) {
        SkipWhite(p);
        if (!ReadNumber(p, first)) {
            ClearDate();
            return nullptr;
        }
        static const char* const kSuffixes[] = {"th", "st", "nd", "rd"};
        for (const char* suffix : kSuffixes) {
            if (CompareBytesNoCase(p, suffix, 2) == 0 && StrNLen0(p, 2) == 2) {
                p += 2;
                break;
            }
        }
        if (*p == ',') ++p;
        SkipWhite(p);
        const char* yearAt = p;
        int y = 0;
        // In March 2024 10:30 the first number is 2024 and the next, 10, ends at a colon, so it is
        // an hour. The date becomes 1 March 2024, and yearAt hands the 10 back to the time parser.
        if (!ReadNumber(p, y) || y <= 0 || *p == ':') {
            // No year after the day: the number read was the year.
            SetDate(first, byName, 1);
            return yearAt;
        }
        SetDate(y, byName, first);
        return p;
    }

    if (!ReadNumber(p, first)) {
        ClearDate();
        return nullptr;
    }
    SkipWhite(p);
    const bool separated = IsDateSeparator(*p);
    if (separated) ++p;
    // If no month name follows, the numeric form resumes from here, before the white space. So 3
    // /5/2024 is read, and 3/ 5/2024 is not.
    const char* beforeName = p;
    SkipWhite(p);
    if (const int byName = ReadName(p, kMonthNames, 12)) {
        SkipWhite(p);
        if (IsDateSeparator(*p)) ++p;
        SkipWhite(p);
        int y = 0;
        if (!ReadNumber(p, y)) {
            ClearDate();
            return nullptr;
        }
        SetDate(y, byName, first);
        return p;
    }
    p = beforeName;
    int second = 0;
    if (!separated || !ReadNumber(p, second)) {
        ClearDate();
        return nullptr;
    }
    int m = first;
    int d = second;
    if (dayFirst) {
        m = second;
        d = first;
    }
    int y = 0;
    if (IsDateSeparator(*p) && IsDigit(p[1])) {
        ++p;
        ReadNumber(p, y);
        // 2024/3/5 arrives with m = 2024, d = 3 and y = 5; m above 1000 with y below 32 shows that
        // the year came first.
        if (m > 1000 && y < 32) {
            // year/month/day
            SetDate(m, d, y);
        } else {
            SetDate(y, m, d);
        }
        return p;
    }
    SetDate(second, first, 1);  // month and year only
    return p;
}

// A text without the hour:minute shape leaves the cursor alone. One with the shape but out of
// range, such as 25:00, moves the cursor and still returns false with -1 in the fields.
bool ParseTimeOfDay(int& hour, int& minute, int& second, const char*& cursor) {
    hour = minute = second = -1;
    if (!cursor) return false;
    const char* p = cursor;
    SkipWhite(p);
    int h = 0;
    int m = 0;
    int s = 0;
    if (!ReadNumber(p, h) || *p != ':' || !IsDigit(p[1])) return false;
    ++p;
    ReadNumber(p, m);
    if (*p == ':' && IsDigit(p[1])) {
        ++p;
        ReadNumber(p, s);
    }
    // A separate cursor, so that white space after the time is consumed just when a or p follows
    // it.
    const char* marker = p;
    SkipWhite(marker);
    const char letter = static_cast<char>(ToLowerAscii(*marker));
    if (letter == 'a' || letter == 'p') {
        p = marker + 1;
        if (*p == '.') ++p;
        if (*p == 'm' || *p == 'M') ++p;
        if (*p == '.') ++p;
        // 12 a is midnight and 12 p is noon, so 12 becomes 0 with a and stays with p; 1 p becomes
        // 13. Hours already above 12 are left as they are.
        if (letter == 'a' && h == 12) h = 0;
        if (letter == 'p' && h < 12) h += 12;
    }
    cursor = p;
    if (h > 23 || m > 59 || s > 59) return false;
    hour = h;
    minute = m;
    second = s;
    return true;
}

bool DateTime::Parse(const char* text) {
    const char* p = ParseDate(text, false);
    if (!p) {
        // Without a date the time is tried from the start of the text: 10:30 alone gives true, a
        // null date and a time.
        p = text ? text : "";
    } else {
        const char* separator = p;
        SkipWhite(separator);
        if (*separator == ',' || *separator == ':' || *separator == 'T') p = separator + 1;
    }
    // The fields are passed by reference, so a date without a time returns false with the date
    // kept and the time set to -1.
    if (!ParseTimeOfDay(hour, minute, second, p)) return false;
    SkipWhite(p);
    if (*p == '+' || *p == '-') {
        const int sign = *p == '-' ? -1 : 1;
        ++p;
        int hhmm = 0;
        if (ReadNumber(p, hhmm)) {
            const int offset = sign * ((hhmm / 100) * 60 + hhmm % 100);
            // Subtracting the offset gives UTC, adding the bias gives local time: 12:00 +0200 at
            // bias 60 moves by 60 - 120 = -60 to 11:00. A null date takes today's bias and drops
            // the day carry.
            AddMinutes(UtcBias() - offset);
        }
    }
    return true;
}

String UtcBiasText(int bias) {
    // Widened before the sign change, since -INT_MIN does not fit an int. A bias of -330 becomes
    // -0530.
    const long long magnitude = bias < 0 ? -static_cast<long long>(bias) : bias;
    return String::Format("%c%02d%02d", bias < 0 ? '-' : '+', static_cast<int>(magnitude / 60),
                          static_cast<int>(magnitude % 60));
}

// Two neighbouring units are shown and the rest is cut, not rounded: 93599 seconds are 1 day, 1
// hour. Below one minute, negative values included, the number is printed in seconds and flags has
// no effect.
String DurationText(int64_t seconds, unsigned flags) {
    auto plural = [](int64_t n) { return n == 1 ? "" : "s"; };
    const bool dropZero = (flags & kDurationDropZero) != 0;
    if (seconds < 60) return String::Format("%I64d seconds", seconds);
    int64_t major;
    int64_t minor;
    const char* majorUnit;
    const char* minorUnit;
    if (seconds < 3600) {
        major = seconds / 60;
        minor = seconds % 60;
        majorUnit = "minute";
        minorUnit = "second";
    } else if (seconds < 86400) {
        major = seconds / 3600;
        minor = seconds % 3600 / 60;
        majorUnit = "hour";
        minorUnit = "minute";
    } else {
        major = seconds / 86400;
        minor = seconds % 86400 / 3600;
        majorUnit = "day";
        minorUnit = "hour";
    }
    if (dropZero && minor == 0) return String::Format("%I64d %s%s", major, majorUnit, plural(major));
    return String::Format("%I64d %s%s, %I64d %s%s", major, majorUnit, plural(major), minor, minorUnit,
                          plural(minor));
}
