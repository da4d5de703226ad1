// Locale date texts and locale information through the system's national-language functions.
// Texts are 8-bit (ANSI code page) unless a flag or the UTF-16 form asks for UTF-16.
#pragma once
#include "core/String.h"

// <windows.h> maps this name to its own A/W functions; here it is the library's (include this
// header after the Windows headers where both are needed).
#ifdef EnumDateFormats
#undef EnumDateFormats
#endif

// Flags of FormatDate, EnumDateFormats and the long-format pickers.
enum : int {
    kDateSystemLocale = 0x1,         // the system default locale instead of the thread's
    kDateShort = 0x2,                // the locale's short date format
    kDateLong = 0x4,                 // its long date format
    kDateYearMonth = 0x8,            // its year-month format
    kDateWide = 0x400,               // UTF-16 result (and UTF-16 format text)
    kDateLongWithWeekday = 0x800,    // the first long format with the weekday ("dddd")
    kDateLongWithoutWeekday = 0x1000,  // the first long format without it
};

// The systemFormat argument of FormatDate: one of the locale's own formats.
enum : int { kShortDateFormat = -1, kLongDateFormat = -2, kYearMonthFormat = -3 };

// The date in the locale's wording, by a format text (the system's picture language, such as
// "dd MMMM yyyy") or one of the locale's formats chosen by the flags. A format holding "MMM."
// writes the month May without the point. False with the target emptied when the system
// cannot format the date.
bool FormatDate(String& target, int year, int month, int day, const char* format, int flags);
bool FormatDate(String& target, int year, int month, int day, const wchar_t* format, int flags);
// systemFormat: kShortDateFormat, kLongDateFormat, kYearMonthFormat, or 0 for the flags alone.
bool FormatDate(String& target, int year, int month, int day, int systemFormat, int flags);

namespace date_text_detail {
using FormatSink = void (*)(void* list, const String& format);
bool EnumDateFormatsTo(FormatSink sink, void* list, int flags);
}  // namespace date_text_detail

// Appends the locale's date formats of the kinds chosen by kDateShort, kDateLong and
// kDateYearMonth (none: all three) in the system's order to a list with AddTail(const String&),
// as UTF-16 texts with kDateWide. False when the system refused an enumeration.
template <class StringList>
bool EnumDateFormats(StringList& list, int flags) {
    return date_text_detail::EnumDateFormatsTo(
        [](void* l, const String& format) { static_cast<StringList*>(l)->AddTail(format); }, &list,
        flags);
}

// The formats that kDateLongWithWeekday and kDateLongWithoutWeekday select (falling back to
// the first long format); honours kDateSystemLocale and kDateWide.
String LongDateFormatWithWeekday(int flags);
String LongDateFormatWithoutWeekday(int flags);

// The system's locale information of a type (at most 1024 characters) for the thread locale
// or a given locale id; empty when the system has none.
String LocaleInfo(int type);
String LocaleInfo(int type, unsigned locale);
String LocaleInfoW(int type);
String LocaleInfoW(int type, unsigned locale);
String LocaleLanguageName();         // the localized language name of the thread locale
String LocaleNativeLanguageNameW();  // its native language name, UTF-16
