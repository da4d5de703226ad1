/*
 * Formats dates and reads locale data through the Windows national-language functions, in 8-bit or
 * UTF-16 form. The FormatDate overloads bring the format text to the width that the flags announce
 * and hand it to FormatDateText, which settles on one format and calls the system. For the two
 * weekday flags it first runs an enumeration of the locale's long formats and picks one.
 * Enumerations pass through EnumDateFormatsTo, which leaves the receiver in g_enumeration for the
 * system callbacks and puts the previous one back afterwards.
 */
#include "core/detail/WinApi.h"

#include "core/DateText.h"

#include "core/CharClass.h"
#include "core/CodePage.h"

namespace {

LCID LocaleOf(int flags) {
    return (flags & kDateSystemLocale) ? LOCALE_SYSTEM_DEFAULT : ::GetThreadLocale();
}

// When several kinds are set, short wins over long and long over year-month. Zero means that no
// kind was asked for.
DWORD SystemDateKind(int flags) {
    if (flags & kDateShort) return DATE_SHORTDATE;
    if (flags & kDateLong) return DATE_LONGDATE;
    if (flags & kDateYearMonth) return DATE_YEARMONTH;
    return 0;
}

// Four d's stand for the full weekday name in a date picture; d and dd are the day number and do
// not match.
bool HasWeekday(const String& format, bool wide) {
    return wide ? StrFindTextW(format.CharsW(), L"dddd") != nullptr
                : StrFindText(format.Chars(), "dddd", false) != nullptr;
}

// The month without an abbreviation keeps no abbreviation point.
void DropPointAfterMay(String& text, bool wide) {
    if (wide) {
        const wchar_t* hit = StrFindTextW(text.CharsW(), L"May.");
        // The point lies three units after the hit: in "5. May. 2021" the hit is at 3 and the unit
        // at 6 is removed. Only the first hit is changed.
        if (hit) text.DeleteW(static_cast<int>(hit - text.CharsW()) + 3, 1);
    } else {
        const char* hit = StrFindText(text.Chars(), "May.", false);
        if (hit) text.Replace(static_cast<int>(hit - text.Chars()) + 3, 1, nullptr, 0);
    }
}

// format: null, or 8-bit text (UTF-16 text with kDateWide).
bool FormatDateText(String& target, int year, int month, int day, const void* format, int flags) {
    const bool wide = (flags & kDateWide) != 0;
    // Declared at this level because format may point into it until the system call below.
    String chosen;
    if (flags & (kDateLongWithWeekday | kDateLongWithoutWeekday)) {
        chosen = (flags & kDateLongWithWeekday) ? LongDateFormatWithWeekday(flags)
                                                : LongDateFormatWithoutWeekday(flags);
        format = chosen.IsEmpty() ? nullptr : (wide ? static_cast<const void*>(chosen.CharsW())
                                                    : static_cast<const void*>(chosen.Chars()));
        // With no long format to choose from, the locale's own long format is used.
        if (!format) flags |= kDateLong;
    } else if (SystemDateKind(flags)) {
        format = nullptr;
    }
    // Fields that do not fit the system's date record would wrap into another date.
    if (year < 0 || year > 0xFFFF || month < 0 || month > 0xFFFF || day < 0 || day > 0xFFFF) {
        target.Clear();
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    SYSTEMTIME date = {};
    // The fields are 16 bits wide: without the range check month 65537 would be stored as 1 and
    // come out as January.
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    // The system refuses a date kind together with a format text, so the kind is passed only
    // without one.
    const DWORD kind = format ? 0 : SystemDateKind(flags);
    const LCID locale = LocaleOf(flags);
    bool abbreviatedMonth;
    if (wide) {
        wchar_t buffer[512];
        const wchar_t* text = static_cast<const wchar_t*>(format);
        // Looked up before the target is assigned, which could overwrite the format. With one of
        // the system's own formats there is no text to inspect, and the point after May stays.
        abbreviatedMonth = text && StrFindTextW(text, L"MMM.");  // the format may be the target
        int n = ::GetDateFormatW(locale, kind, &date, text, buffer, 512);
        if (n <= 0) {
            target.Clear();
            return false;
        }
        // The returned count includes the terminating zero.
        target.AssignW(buffer, n - 1);
    } else {
        char buffer[1024];
        const char* text = static_cast<const char*>(format);
        abbreviatedMonth = text && StrFindText(text, "MMM.", false);
        int n = ::GetDateFormatA(locale, kind, &date, text, buffer, 1024);
        if (n <= 0) {
            target.Clear();
            return false;
        }
        target.Assign(buffer, n - 1);
    }
    if (abbreviatedMonth) DropPointAfterMay(target, wide);
    return true;
}

// The list being filled while the system enumerates; restored afterwards, so that a sink that
// enumerates again on the same thread does not send the outer formats astray.
struct Enumeration {
    date_text_detail::FormatSink sink;
    void* list;
};
Enumeration g_enumeration = {nullptr, nullptr};

// The system hands over the format text and nothing else, so the receiver is found through
// g_enumeration. Returning TRUE keeps the enumeration going.
BOOL CALLBACK OnFormatA(LPSTR format) {
    g_enumeration.sink(g_enumeration.list, String(format));
    return TRUE;
}

BOOL CALLBACK OnFormatW(LPWSTR format) {
    g_enumeration.sink(g_enumeration.list, String(static_cast<const wchar_t*>(format)));
    return TRUE;
}

struct LongFormatPick {
    bool wantWeekday;
    bool wide;
    // The callbacks never stop the enumeration early, so this flag keeps later matches from
    // replacing the first.
    bool found;
    String first;
    String match;
};

void PickLongFormat(void* state, const String& format) {
    LongFormatPick& pick = *static_cast<LongFormatPick*>(state);
    // Remembered as the fallback for a locale whose long formats all fail the weekday test.
    if (pick.first.IsEmpty()) pick.first = format;
    if (!pick.found && HasWeekday(format, pick.wide) == pick.wantWeekday) {
        pick.match = format;
        pick.found = true;
    }
}

String LongDateFormat(int flags, bool wantWeekday) {
    LongFormatPick pick{wantWeekday, (flags & kDateWide) != 0, false, String(), String()};
    // Only the locale and width flags are passed on; a kDateShort from the caller would otherwise
    // bring short formats into the choice.
    date_text_detail::EnumDateFormatsTo(PickLongFormat, &pick,
                                        kDateLong | (flags & (kDateSystemLocale | kDateWide)));
    return pick.found ? pick.match : pick.first;
}

}  // namespace

bool FormatDate(String& target, int year, int month, int day, const char* format, int flags) {
    // FormatDateText would read the 8-bit text as UTF-16, so it is converted first; the copy lives
    // until the call has returned.
    if ((flags & kDateWide) && format) {
        String wideFormat;
        CodePageToString(format, INT_MAX, wideFormat, kAnsiCodePage);
        return FormatDateText(target, year, month, day, wideFormat.CharsW(), flags);
    }
    return FormatDateText(target, year, month, day, format, flags);
}

bool FormatDate(String& target, int year, int month, int day, const wchar_t* format, int flags) {
    // The flag is forced because it alone tells FormatDateText that the pointer is to UTF-16 text.
    return FormatDateText(target, year, month, day, format, flags | kDateWide);
}

// The chosen kind is added to the caller's flags, so the usual precedence applies: kLongDateFormat
// together with kDateShort still gives the short format.
bool FormatDate(String& target, int year, int month, int day, int systemFormat, int flags) {
    if (systemFormat == kShortDateFormat) flags |= kDateShort;
    else if (systemFormat == kLongDateFormat) flags |= kDateLong;
    else if (systemFormat == kYearMonthFormat) flags |= kDateYearMonth;
    return FormatDateText(target, year, month, day, nullptr, flags);
}

bool date_text_detail::EnumDateFormatsTo(FormatSink sink, void* list, int flags) {
    int kinds = flags & (kDateShort | kDateLong | kDateYearMonth);
    if (kinds == 0) kinds = kDateShort | kDateLong | kDateYearMonth;
    const LCID locale = LocaleOf(flags);
    // A sink may start another enumeration; the saved receiver lets the outer one continue with
    // its own list.
    const Enumeration outer = g_enumeration;
    g_enumeration = {sink, list};
    bool ok = true;
    static const int kKinds[] = {kDateShort, kDateLong, kDateYearMonth};
    for (int kind : kKinds) {
        if (!(kinds & kind)) continue;
        const DWORD systemKind = SystemDateKind(kind);
        // The results are combined without stopping, so a refused kind makes the answer false
        // while the remaining kinds are still delivered.
        ok &= (flags & kDateWide) ? ::EnumDateFormatsW(OnFormatW, locale, systemKind) != FALSE
                                  : ::EnumDateFormatsA(OnFormatA, locale, systemKind) != FALSE;
    }
    g_enumeration = outer;
    return ok;
}

String LongDateFormatWithWeekday(int flags) { return LongDateFormat(flags, true); }
String LongDateFormatWithoutWeekday(int flags) { return LongDateFormat(flags, false); }

String LocaleInfo(int type) { return LocaleInfo(type, ::GetThreadLocale()); }

String LocaleInfo(int type, unsigned locale) {
    char buffer[1024];
    String s;
    int n = ::GetLocaleInfoA(locale, static_cast<LCTYPE>(type), buffer, 1024);
    // The count includes the terminating zero, so 1 means an empty value and 0 a failure, which
    // includes a value too long for the buffer. Both give an empty string.
    if (n > 1) s.Assign(buffer, n - 1);
    return s;
}

String LocaleInfoW(int type) { return LocaleInfoW(type, ::GetThreadLocale()); }

String LocaleInfoW(int type, unsigned locale) {
    wchar_t buffer[1024];
    String s;
    int n = ::GetLocaleInfoW(locale, static_cast<LCTYPE>(type), buffer, 1024);
    // Here the count is in UTF-16 units, again with the terminating zero.
    if (n > 1) s.AssignW(buffer, n - 1);
    return s;
}

String LocaleLanguageName() { return LocaleInfo(LOCALE_SLANGUAGE); }
String LocaleNativeLanguageNameW() { return LocaleInfoW(LOCALE_SNATIVELANGNAME); }
