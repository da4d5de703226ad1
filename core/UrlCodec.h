// Percent-encoding for URLs and HTTP requests, a generic byte escaper, and two text tests.
#pragma once
#include <climits>

#include "core/String.h"

enum : unsigned {
    kUrlKeepSlash = 0x40,  // UrlEncode: '/' is copied, not escaped
};

// Bytes above 32 and below 0x80 that are not reserved are copied; every other byte becomes
// '%' and two uppercase hex digits. Reserved: / % ? & " # < > ( ) [ ] ; : @ = + \ | ~ ^ ' * !
// and DEL. length INT_MAX = up to the first zero byte. The target is replaced.
void UrlEncode(String& target, const void* bytes, int length, unsigned flags);
String UrlEncodeString(const String& text, unsigned flags);

// In place: "%" and two hex digits become that byte, "+" a space; a "%" without two hex digits
// stays. The text is read up to its first zero byte. Always true.
bool UrlDecode(String& text);

// In place: every byte outside 33..126 becomes '%' and two uppercase hex digits.
void PercentEncodeNonPrintable(String& text);

// UTF-16 text to UTF-8 ("?" for what cannot be converted), trimmed of space, CR, LF and tab
// at both ends, then PercentEncodeNonPrintable. False when the conversion fails (target empty).
bool UrlEncodeUtf16(const String& text, String& target);
bool UrlEncodeUtf16InPlace(String& text);

// How EscapeBytes writes a byte it does not keep: the escape character, then
//   0: two uppercase hex digits, 1: the byte as a signed decimal number, 2: four hex digits.
struct EscapeStyle {
    int style;
    char escape;
};
// keep receives each byte as a signed character (bytes from 0x80 up are negative).
typedef bool (*EscapeKeep)(int c);
// A new text in the target: kept bytes copied, the others escaped. length INT_MAX = up to the
// first zero byte.
void EscapeBytes(String& target, const void* bytes, int length, EscapeKeep keep, EscapeStyle style);
void EscapeString(String& target, const String& text, EscapeKeep keep, EscapeStyle style);

// At least one byte, all of them letters, digits, '+', '/', CR or LF, except that the first
// other byte may be '=' when only '=' follows it. length INT_MAX = up to the first zero byte.
bool IsBase64Text(const char* text, int length);

// Begins with "{\rtf", optionally after the UTF-8 byte-order mark.
bool IsRtf(const char* text);
