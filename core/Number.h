// Numbers and text: parsing with a shared flag set, printing, byte sizes, English ordinals and
// number words, booleans and dotted versions. Every parser has a UTF-16 twin ending in W that
// follows the same rules. White space is space, tab, CR and LF. Overflow wraps silently.
#pragma once
#include <climits>
#include <cstdint>

#include "core/String.h"

// Parse flags, shared by the double, 32-bit and 64-bit parsers.
enum : int {
    kParseSkipWhiteBefore = 0x1,
    kParseSkipWhiteAfter = 0x2,   // the cursor moves past white space after the number
    kParseNoSign = 0x4,           // a '+' or '-' ends the number before it starts
    kParseFailureValue = 0x8,     // no digit: the failure value below instead of 0
    kParseEatComma = 0x10,        // integers: after the number, one ',' (and white space with 0x2)
    kParseThousands = 0x20,       // commas inside the digit run are passed over
    kParseSpaceAfterSign = 0x40,  // doubles: spaces between the sign and the digits
};

// What the parsers give for no digit with kParseFailureValue, and for a null cursor or text.
constexpr double kParseDoubleFailure = -1.7e308;
constexpr int kParseIntFailure = INT_MIN;  // also for the 64-bit parsers, as a 64-bit value

// Parsers on a text cursor, which moves over what was consumed. A double has an optional
// fraction after '.' (a lone '.' is a number) and no exponent.
double ParseDouble(const char** cursor, int flags);
double ParseDoubleW(const wchar_t** cursor, int flags);
int ParseInt(const char** cursor, int flags);
int ParseIntW(const wchar_t** cursor, int flags);
int64_t ParseInt64(const char** cursor, int flags);
int64_t ParseInt64W(const wchar_t** cursor, int flags);

// The same on a text without a cursor.
double ParseDoubleStr(const char* text, int flags);
double ParseDoubleStrW(const wchar_t* text, int flags);
int ParseIntStr(const char* text, int flags);
int ParseIntStrW(const wchar_t* text, int flags);
int64_t ParseInt64Str(const char* text, int flags);
int64_t ParseInt64StrW(const wchar_t* text, int flags);

// Optional sign, then decimal digits; no white space; 0 when no digit or for null.
int64_t Atoi64(const char* text);
int64_t Atoi64W(const wchar_t* text);
// Hex digits (either case) at the start of the text; 0 for null.
int ParseHexStr(const char* text);

// Decimal, '-' before negative signed values, no leading zeros.
String IntToString(int value);
String UIntToString(unsigned value);
String Int64ToString(int64_t value);
String UInt64ToString(uint64_t value);
String IntToStringW(int value);
String UIntToStringW(unsigned value);
String Int64ToStringW(int64_t value);
String UInt64ToStringW(uint64_t value);

// Uppercase hex, at least one digit, left-padded with '0' to minDigits.
String HexToString(uint32_t value, int minDigits = 0);
String Hex64ToString(uint64_t value, int minDigits = 0);
String HexToStringW(uint32_t value, int minDigits = 0);
// Exactly n uppercase digits of value, least significant last; no terminator.
void WriteHexDigits(char* buffer, uint64_t value, int n);
char HexDigitChar(int value);     // the digit of value & 15
int HexDigitValue(int c);         // not validated
int HexPairToByte(int high, int low);  // 0..255, or -1 when either is not a hex digit

// A double as text. precision >= 0: "%.*f". precision < 0: "%.6f" without trailing zeros
// (and without a bare trailing point). Zero, and anything that prints as zero, has no sign.
String DoubleToString(double value, int precision = -1);
// The same into a caller's buffer of size units, cut to fit; the length written.
int DoubleText(char* buffer, int size, double value, int precision = -1);
int DoubleTextW(wchar_t* buffer, int size, double value, int precision = -1);

// "%d bytes", or "%.2f KB" / "MB" / "GB" / "TB" by powers of 1024.
constexpr int kByteSizeTextSize = 32;
void ByteSizeText(int64_t size, char buffer[kByteSizeTextSize]);
String ByteSizeString(int64_t size);  // UTF-16

// English ordinals and number words; the String& forms append to the target.
void OrdinalSuffix(String& target, int n);  // 1st, 2nd, 11th, ...
String OrdinalSuffixString(int n);
void OrdinalWords(String& target, int n);   // First, Twenty Second, One Hundredth, ...
String OrdinalWordsString(int n);

enum : int {
    kWordsPlain = 0,
    kWordsCheque = 1,    // "... and 25/100", "... and No/100"
    kWordsEighths = 2,   // "... and Three Fourths", else "... and 123/1000"
    kWordsDecimal = -1,  // "... Point Zero Five"
    kWordsYear = 3,      // "Nineteen Oh Five"; plain outside 101..9999
};
void NumberToWords(String& target, double value, int style);
String NumberToWordsString(double value, int style);

// False for an empty text and for "0", "n", "no", "f", "false" (any case, white space
// trimmed); every other text is true.
bool ParseBool(String text);
bool ParseBoolW(String text);
bool ToBool(int value);
int CeilToInt(double value);  // saturates outside the int range; 0 for NaN

// Dotted versions: negative, 0 or positive. "1.2" is below "1.2.0"; a trailing letter counts
// last ("1.2b" above "1.2a").
int CompareVersion(const char* a, const char* b);

namespace number_detail {
// One step of the version walk: the next number of the text, or false at its end. letter
// takes the last ASCII letter seen; any says whether a number was produced before.
bool NextVersionPart(const char*& cursor, bool any, int& number, int& letter);
}  // namespace number_detail

// Splits a version text into numbers (appended to a list with AddTail(int)) and its letter
// (0 when none): ".5" gives 0, 5.
template <class IntList>
void ParseVersionParts(const char* text, IntList& list, int& letter) {
    letter = 0;
    const char* cursor = text;
    int number = 0;
    for (bool any = false; number_detail::NextVersionPart(cursor, any, number, letter); any = true)
        list.AddTail(number);
}
