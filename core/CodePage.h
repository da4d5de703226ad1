// Conversion of String byte texts between code pages and UTF-16.
//
// Code pages are the system's numbers, with these taken specially: -1 is the ANSI code page;
// 1200 and 1201 are UTF-16 little- and big-endian, whose bytes are copied (1201 with the two
// bytes of every unit exchanged); 20127 (US-ASCII) is read as 1252; 65000 and 65001 (UTF-7,
// UTF-8) convert without conversion flags and without a default character. Any other number
// goes to the system as it is.
//
// Every conversion answers true with the result in the target, or false with the target
// emptied and the system's reason in the thread's last error. An empty source succeeds and
// leaves the target empty. The source may be the target's own content.
#pragma once
#include <climits>

#include "core/String.h"

enum : int {
    kAnsiCodePage = -1,
    kUtf16LECodePage = 1200,
    kUtf16BECodePage = 1201,
    kUsAsciiCodePage = 20127,
    kUtf7CodePage = 65000,
    kUtf8CodePage = 65001,
};

// Flags of the conversions towards 8-bit text.
enum : int {
    kNoBestFit = 0x1,  // characters the code page lacks become the default character
};

// n bytes (INT_MAX = up to the first zero byte) in the code page to UTF-16 text.
bool CodePageToString(const void* bytes, int n, String& target, int codePage);
bool CodePageStringToWide(const String& source, String& target, int codePage);
bool CodePageStringToWideInPlace(String& text, int codePage);

// n UTF-16 characters (INT_MAX = up to the first zero character) to bytes in the code page.
// defaultChar (such as "?") stands for characters the code page lacks; null leaves the
// system's own choice.
bool StringToCodePage(const wchar_t* text, int n, String& target, int codePage,
                      const char* defaultChar = nullptr, int flags = 0);
bool WideStringToCodePage(const String& source, String& target, int codePage,
                          const char* defaultChar = nullptr, int flags = 0);
bool WideStringToCodePageInPlace(String& text, int codePage, const char* defaultChar = nullptr,
                                 int flags = 0);

// A leading byte-order mark (FF FE, FE FF, EF BB BF) decides the encoding of the rest; without
// one the whole text is read in the given code page.
bool DecodeText(const void* bytes, int n, String& target, int codePage);
bool DecodeTextString(const String& source, String& target, int codePage);

// Through UTF-16 to UTF-8 ("?" for what cannot be converted); false when either step fails.
bool ConvertToUtf8(const String& source, String& target, int codePage);
bool BytesToUtf8(const void* bytes, int n, String& target, int codePage);

// The system's ANSI code page.
int AnsiCodePage();
