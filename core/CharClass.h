// Character classes, case mappings and null-safe helpers over zero-terminated and counted texts.
//
// A character is passed as an int: 8-bit callers pass the byte sign-extended (0x80..0xFF arrive
// negative), UTF-16 callers the unit zero-extended. White space is exactly tab, LF, CR and space.
// Counts of INT_MAX mean "up to the terminator" where a helper says so.
//
// The UTF-16 classes and case maps use user32's IsCharLowerW, IsCharUpperW, IsCharAlphaW,
// CharLowerW and CharUpperW when the process has user32 loaded at start-up; otherwise (and for
// any function that is missing) the built-in ASCII and Latin-1 rules apply.
#pragma once
#include <climits>
#include <cstdarg>
#include <cstdint>

#include "core/String.h"

// Binds the five hooks from the given module (null: all hooks empty, built-in rules). The
// library's start-up object does this once with the user32 already in the process; tests call
// it to run both ways.
// False when the module is null (every function is optional otherwise).
bool BindCharClassHooks(void* module);

// Character tests.
bool IsSpace(int c);
bool IsLineBreak(int c);
bool IsDigit(int c);
bool IsHexDigit(int c);
bool IsAsciiAlpha(int c);
bool IsAsciiAlnum(int c);
bool IsIdentChar(int c);
bool IsWordChar(int c, bool highIsWord);  // bytes 0x80..0xFF answer highIsWord
bool IsWordCharW(int c);
bool IsAlpha(int c);
bool IsLowerW(int c);
bool IsUpperW(int c);
bool IsCombiningMark(int c);

// Case mappings.
int ToLowerAscii(int c);
int ToUpperAscii(int c);
int ToLowerW(int c);
int ToUpperW(int c);
// In place over n units (INT_MAX = to the terminator); the result is how many changed.
int ToLowerAsciiInPlace(char* text, int n);
int ToUpperAsciiInPlace(char* text, int n);
int ToLowerInPlaceW(wchar_t* text, int n);
int ToUpperInPlaceW(wchar_t* text, int n);

// Counted comparisons.
int CompareBytes(const void* a, const void* b, int n);
int CompareBytesNoCase(const void* a, const void* b, int n);
int CompareW(const wchar_t* a, const wchar_t* b, int n);        // -1, 0, 1
int CompareNoCaseW(const wchar_t* a, const wchar_t* b, int n);  // system order: -1, 0, 1
bool StrNEqualW(const wchar_t* a, const wchar_t* b, int n);
bool StrNEqualNoCaseW(const wchar_t* a, const wchar_t* b, int n);

// Zero-terminated comparisons: a null text equals an empty one.
int StrICmp0(const char* a, const char* b);
bool StrIEquals0(const char* a, const char* b);
bool StrEqualW(const wchar_t* a, const wchar_t* b);
bool StrEqualNoCaseW(const wchar_t* a, const wchar_t* b);
bool StrStartsWith(const char* text, const char* prefix);
bool StrStartsWithNoCase(const char* text, const char* prefix);
bool StrStartsWithW(const wchar_t* text, const wchar_t* prefix);

// Search in counted buffers: index or -1.
int FindByte(const void* bytes, int n, int c);
int FindCharW(const wchar_t* text, int n, int c);
int FindByteInSet(const void* bytes, int n, const char* set);

// Search in zero-terminated texts; a null text finds nothing, and neither does character 0.
const char* StrChr0(const char* text, int c);
const char* StrRChr0(const char* text, int c);
const wchar_t* StrChrW(const wchar_t* text, int c);
const wchar_t* StrRChrW(const wchar_t* text, int c);
const char* StrChrNoCase(const char* text, int c);
const wchar_t* StrChrNoCaseW(const wchar_t* text, int c);
int StrIndexOf(const char* text, int c);
int StrLastIndexOf(const char* text, int c);
int StrIndexOfW(const wchar_t* text, int c);
int StrLastIndexOfW(const wchar_t* text, int c);
const char* StrPBrk0(const char* text, const char* set);
int StrIndexOfAny(const char* text, const char* set);
bool StrHasChar(const char* text, int c);
bool IsCharInSetW(int c, const wchar_t* set);
bool StrHasAnyOf(const char* text, const char* set);
bool StrHasAnyCharW(const wchar_t* text, const wchar_t* set);
bool StrHasWhite(const char* text);
const char* StrFindText(const char* text, const char* needle, bool ignoreCase);
bool StrContains(const char* text, const char* needle);
bool StrContainsNoCase(const char* text, const char* needle);
const wchar_t* StrFindTextW(const wchar_t* text, const wchar_t* needle);
bool StrContainsW(const wchar_t* text, const wchar_t* needle);
// First occurrence of needle (m characters) in text (n characters); INT_MAX = to the terminator.
const wchar_t* FindTextInW(const wchar_t* text, int n, const wchar_t* needle, int m,
                           bool caseSensitive);

inline char* StrChr0(char* text, int c) { return const_cast<char*>(StrChr0(static_cast<const char*>(text), c)); }
inline char* StrRChr0(char* text, int c) { return const_cast<char*>(StrRChr0(static_cast<const char*>(text), c)); }
inline wchar_t* StrChrW(wchar_t* text, int c) { return const_cast<wchar_t*>(StrChrW(static_cast<const wchar_t*>(text), c)); }
inline wchar_t* StrRChrW(wchar_t* text, int c) { return const_cast<wchar_t*>(StrRChrW(static_cast<const wchar_t*>(text), c)); }

// Lengths and lines.
int StrLen0(const char* text);
int StrLenW(const wchar_t* text);
int StrNLen0(const char* text, int n);
int StrNLenW(const wchar_t* text, int n);
int StrLastChar(const char* text);
int StrLastCharW(const wchar_t* text);
bool IsEmpty(const char* text);
bool IsEmptyW(const wchar_t* text);
bool IsBlank(const char* text);
bool IsBlankW(const wchar_t* text);
bool StartsOrEndsWithWhiteW(const wchar_t* text);
bool HasLineBreak(const char* text, int n);      // INT_MAX = to the terminator
bool HasLineBreakW(const wchar_t* text, int n);
// Just past the first line break (CR LF and LF CR count as one), else the terminator.
const char* StrNextLine(const char* text);
const wchar_t* StrNextLineW(const wchar_t* text);
int StrSkipWhite(const char*& cursor);
int StrSkipWhiteW(const wchar_t*& cursor);

enum : unsigned {
    kValueKeyNoCase = 0x1,    // find the key ignoring ASCII case
    kValueOnNextLine = 0x2,   // the value starts on the line after the key
    kValueKeepWhite = 0x4,    // do not trim the value
};
bool StrValueAfterKey(const char* text, const char* key, String& value, unsigned flags);

// Appends every piece between occurrences of c (empty ones too) to a list with AddTail(const
// String&); the number of pieces, 0 for a null or empty text.
template <class StringList>
int StrSplit(const char* text, int c, StringList& list) {
    if (!text || !*text) return 0;
    int pieces = 0;
    for (const char* start = text;; ++pieces) {
        const char* end = start;
        while (*end && *end != static_cast<char>(c)) ++end;
        list.AddTail(String(start, static_cast<int>(end - start)));
        if (!*end) return pieces + 1;
        start = end + 1;
    }
}
bool StrSplitAtLast(const char* text, int c, String& before, String& after);

// Copying and filling; nothing happens for a count of 0 or less or a null pointer.
void CopyBytes(void* target, const void* source, int n);
void MoveBytes(void* target, const void* source, int n);
void CopyChars(wchar_t* target, const wchar_t* source, int n);
void MoveChars(wchar_t* target, const wchar_t* source, int n);
void CopySwappedW(wchar_t* target, const wchar_t* source, int n);
void FillBytes(void* target, int n, int value);
void FillChars(wchar_t* target, int n, wchar_t value);
void WidenBytes(wchar_t* target, const char* source, int n);
void NarrowChars(char* target, const wchar_t* source, int n);
// At most n characters and a terminator at index n: the target holds n + 1.
void StrCopyN(char* target, const char* source, int n);
void StrCopyNW(wchar_t* target, const wchar_t* source, int n);

// Byte order.
void Swap16InPlace(void* p);
void Swap32InPlace(void* p);
uint16_t Swap16(uint16_t v);
uint32_t Swap32(uint32_t v);
void SwapBytes(void* a, void* b);
uint16_t ReadBE16(const void* bytes, int offset);  // no bounds check
uint32_t ReadBE32(const void* bytes, int offset);

// Bounded formatting: the text is cut to size - 1 units and terminated; the result is the
// length the whole text needs, -1 on an encoding error. A null target or size <= 0 only measures.
int FormatVToBuffer(char* target, int size, const char* format, va_list args);
int FormatVToBufferW(wchar_t* target, int size, const wchar_t* format, va_list args);
