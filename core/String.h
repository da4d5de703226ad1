// The library's one text and byte-buffer type.
//
// A String owns one heap block: length bytes of content followed by two zero bytes, so the
// content reads at once as a zero-terminated 8-bit text and (for an even length) as a
// zero-terminated UTF-16 text. A String without a block is empty and reads as "" / L"".
// Operations whose names end in W count UTF-16 characters (length / 2); the others count bytes.
//
// Argument conventions: a source length of INT_MAX means "up to the source's terminator"; a
// count of INT_MAX means "to the end" (W forms pass it on unscaled). Ranges are clamped to what
// exists. A source may lie inside the String's own content: the result is as if it had been
// copied aside first.
//
// Storage grows through ReallocTry. When memory cannot be had, the raising operations end in
// AllocationFailed (they do not return); the Try forms report null/false and leave the String
// as it was.
#pragma once
#include <climits>
#include <cstdarg>
#include <cstdint>

#include "core/SearchFlags.h"

template <class T>
class Collection;
struct ReplaceOptions;

class String {
public:
    // Construction. The copy constructor is the copy-construction of the type.
    String() = default;
    String(const String& other);
    String(String&& other) noexcept;
    explicit String(const char* text);               // up to its terminator
    String(const void* bytes, int length);           // INT_MAX = up to the terminator
    explicit String(const wchar_t* text);            // UTF-16 up to its terminator
    explicit String(char c);
    ~String();

    static String FromCStr(const char* text);
    static String FromBytes(const void* bytes, int length);
    static String FromUtf16(const wchar_t* text);
    static String FromStringAndCStr(const String& head, const char* tail);
    static String FromStringAndUtf16(const String& head, const wchar_t* tail);
    static String FromCStrAndString(const char* head, const String& tail);
    static String FromUtf16AndString(const wchar_t* head, const String& tail);

    String& operator=(const String& other);          // AssignString
    String& operator=(String&& other) noexcept;      // MoveFrom

    // Readers. Chars/CharsW never return null; Buffer/BufferW return null without a block.
    int Length() const { return length_; }
    int LengthW() const { return length_ / 2; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return length_ == 0; }
    bool HasBuffer() const { return buffer_ != nullptr; }
    const char* Chars() const;
    const wchar_t* CharsW() const;
    char* Buffer() { return buffer_; }
    const char* Buffer() const { return buffer_; }
    wchar_t* BufferW() { return reinterpret_cast<wchar_t*>(buffer_); }
    const wchar_t* BufferW() const { return reinterpret_cast<const wchar_t*>(buffer_); }

    // Clearing and ownership.
    void Clear();                    // frees the block
    void ClearKeepCapacity();        // length 0, block kept
    void TakeFrom(String& other);
    void MoveFrom(String& other);
    char* Detach();                  // the caller frees the block with free()
    void Adopt(void* block, int n);  // block from malloc/realloc holding n bytes of content
    void AdoptW(void* block, int n); // n UTF-16 characters

    // Length and capacity. The returned pointer is the buffer (null when there is none).
    char* SetLength(int n);
    char* SetLengthExact(int n);
    char* ShrinkToFit();
    wchar_t* SetLengthExactW(int n);
    char* SetLengthWithSlack(int n, int slack);
    char* SetCapacity(int n);
    char* EnsureCapacity(int n);
    wchar_t* EnsureCapacityW(int n);
    char* ResetWithCapacity(int n);       // null on failure, String unchanged
    bool EnsureLength(int n, int slack);  // true when it reallocated
    char* TrySetLength(int n);            // null on failure, String unchanged
    char* TrySetLengthExact(int n);
    char* GrowBy(int n);                  // first added byte; null for n < 0
    wchar_t* GrowByW(int n);
    char* TryGrowBy(int n);               // null on failure or overflow
    char* GrowTail(int n);                // the old end

    // Assignment: each replaces the whole content.
    bool Assign(const void* bytes, int length);
    bool AssignString(const String& other);
    bool AssignCStr(const char* text);
    bool AssignN(const char* text, int n);
    bool AssignW(const wchar_t* text, int n = INT_MAX);
    bool AssignBytesExact(const void* bytes, int length);
    bool AssignExact(const String& other);
    bool AssignCStrExact(const char* text);
    bool AssignWExact(const wchar_t* text);
    bool AssignWExactN(const wchar_t* text, int n);
    bool TryAssignBytesExact(const void* bytes, int length);  // false on failure, String emptied
    bool AssignPair(const void* a, int aLength, const void* b, int bLength);
    bool AssignStringStr(const String& a, const char* b);
    bool AssignStrStr(const char* a, const char* b);
    bool AssignStrString(const char* a, const String& b);
    bool AssignStringStrW(const String& a, const wchar_t* b);
    bool AssignPairW(const wchar_t* a, const wchar_t* b);
    bool AssignPairStringW(const wchar_t* a, const String& b);
    void AssignConcat(const char* first, ...);     // texts ended by a null pointer
    void AssignConcatW(const wchar_t* first, ...);
    void AssignConcatV(va_list texts);
    void AssignConcatVW(va_list texts);
    bool AssignFirstLine(const char* text);
    bool AssignWidened(const char* text);
    bool AssignWidenedN(const char* bytes, int n);
    bool AssignNarrowed(const wchar_t* text, int n = INT_MAX);
    bool AssignNarrowedString(const String& other);
    bool AssignByteSwappedW(const wchar_t* text, int n);

    // Appending.
    bool Append(const String& other);
    bool AppendBytes(const void* bytes, int length);
    bool AppendChar(char c);
    bool AppendCharW(wchar_t c);
    bool AppendW(const wchar_t* text, int n = INT_MAX);
    bool AppendLine(const char* text, int length = INT_MAX);
    bool AppendLineString(const String& text);
    bool AppendPairString(const char* a, const String& b);
    bool AppendStringPairW(const String& a, const wchar_t* b);
    bool AppendPairW(const wchar_t* a, const wchar_t* b);
    bool AppendPairStringW(const wchar_t* a, const String& b);
    void AppendConcat(const char* first, ...);
    void AppendConcatW(const wchar_t* first, ...);
    void AppendConcatV(va_list texts);
    void AppendConcatVW(va_list texts);
    bool AppendOnNewLine(const char* text);
    bool AppendOnNewLineW(const wchar_t* text);
    bool AppendIntW(int value);

    // Inserting and replacing a range.
    bool Replace(int position, int count, const void* source, int sourceLength);
    bool ReplaceW(int position, int count, const wchar_t* source, int sourceLength);
    int ReplaceRangeStr(int position, int count, const char* text);      // the text's length
    int ReplaceRangeStrW(int position, int count, const wchar_t* text);  // in characters
    bool ReplaceRangeString(int position, int count, const String& text);
    bool ReplaceRangeStringW(int position, int count, const String& text);
    bool ReplaceRangeByCharW(int position, int count, wchar_t c);
    bool ReplaceRangeFill(int position, int count, char value, int fillCount);
    bool SpliceFill(int position, int count, char value, int fillCount);
    bool ReplaceRangeFillW(int position, int count, wchar_t value, int fillCount);
    bool InsertString(const String& text, int position);
    bool PrependCStr(const char* text);
    bool InsertFill(char value, int count, int position);
    bool InsertW(const wchar_t* text, int position, int n);
    bool InsertStrW(const wchar_t* text, int position);
    bool InsertCharW(wchar_t c, int position);
    char* InsertGap(int position, int count);  // uninitialised gap; null on failure
    // Makes room so that count bytes at position can be overwritten by newCount bytes.
    bool Splice(int position, int count, int newCount);
    bool SpliceW(int position, int count, int newCount);
    bool EncloseW(wchar_t c);

    // Removing and cutting by position.
    int RemoveFirst(int n);
    int RemoveFirstW(int n);
    int RemoveLast(int n);
    int RemoveLastW(int n);
    bool DeleteW(int position, int count);
    int KeepRange(int position, int count);   // bytes removed at the head
    int KeepRangeW(int position, int count);  // characters removed at the head
    bool TruncateW(int n);
    bool CutVisibleW(int n);
    int VisibleLengthW() const;
    enum : unsigned { kPadVisible = 0x1, kPadCut = 0x2, kPadFront = 0x4 };
    bool PadW(int width, wchar_t c, unsigned flags);
    int CutAtNul();
    int CutAtNulW();
    int CutAtNulInPlaceW();
    wchar_t* WidenInPlace();

    // Copying out.
    bool SubstringTo(String& target, int count, int start);
    bool SubstringToW(String& target, int count, int start);
    String Mid(int start, int count) const;
    String MidW(int start, int count) const;
    String Extract(int start, int count);
    String ExtractW(int start, int count);
    bool CopyTo(void* target, int n) const;       // no terminator written
    bool CopyToW(wchar_t* target, int n) const;   // target holds n + 1 characters
    enum : unsigned { kTokenEndsAtNul = 0x1, kTokenEndIsDelimiter = 0x2 };
    bool ScanToken(int& position, const char* delimiters, String* token, unsigned flags) const;
    static const String& Longer(const String& a, const String& b);

    // Positional access.
    char CharAt(int index) const;         // 0 outside
    wchar_t CharAtW(int index) const;     // 0 outside
    char* PtrAt(int index);               // null outside
    const char* PtrAt(int index) const;
    wchar_t* PtrAtW(int index);
    const wchar_t* PtrAtW(int index) const;
    char& At(int index);                  // outside: internal fatal error
    bool IsBadIndexW(int index) const;
    bool OwnsPointer(const void* p) const;
    int32_t Int32At(int offset) const;      // -1 outside
    uint32_t UInt32BEAt(int offset) const;  // 0xFFFFFFFF outside
    uint16_t UInt16At(int offset) const;    // 0xFFFF outside
    uint16_t UInt16BEAt(int offset) const;
    bool SetInt32At(int offset, int32_t value);
    bool SetUInt16At(int offset, uint16_t value);
    bool SetByteAt(int index, char value);
    bool SetCharAtW(int index, wchar_t value);

    uint32_t Hash() const;
    uint32_t HashRange(int position, int count) const;

    // printf formatting (8-bit) and its wide counterpart (UTF-16, "%s" takes UTF-16 text).
    static String Format(const char* format, ...);
    static String FormatW(const wchar_t* format, ...);
    void AssignFormat(const char* format, ...);
    void AssignFormatW(const wchar_t* format, ...);
    void AssignFormatV(const char* format, va_list args);
    void AssignFormatVW(const wchar_t* format, va_list args);
    bool AppendFormat(const char* format, ...);      // false on an encoding error
    bool AppendFormatW(const wchar_t* format, ...);
    bool AppendFormatV(const char* format, va_list args);
    bool AppendFormatVW(const wchar_t* format, va_list args);

    // Content search, comparison, trimming, splitting and case go below (StringSearch.cpp);
    // number and code-page conversions after them, each in its own source file.

    // ---- Content search, comparison, trimming, splitting and case ----
    // Results: comparisons negative/0/positive, searches an index or -1, removals a count.
    // Null texts and sets are accepted everywhere. Unless an operation says otherwise, 8-bit
    // no-case rules fold ASCII letters, UTF-16 no-case comparisons of whole texts use the
    // system comparison (invariant locale) and single UTF-16 characters the library's mapping.

    // Comparison. The terminator takes part, so a proper prefix sorts first.
    int Compare(const String& other, bool caseSensitive = true, int maximum = INT_MAX) const;
    int CompareCStr(const char* text, bool caseSensitive = true, int maximum = INT_MAX) const;
    int CompareNoCaseWStr(const wchar_t* text, int n = INT_MAX) const;
    int CompareNoCaseW(const String& other) const;
    // INT_MAX when n <= 0 or the n bytes at position do not lie inside the content.
    int CompareAt(int position, int n, const char* text, bool caseSensitive = true) const;

    // Equality.
    bool Equals(const String& other) const;
    bool IsEqual(const String& other) const;
    bool operator!=(const String& other) const;
    bool IsEqualCStr(const char* text) const;
    bool IsEqualBytes(const void* bytes, int n) const;
    bool IsEqualNoCase(const char* text) const;
    bool IsEqualNoCaseBytes(const void* bytes, int n) const;
    bool IsAnyOf(const char* first, ...) const;  // texts ended by a null pointer
    bool IsEqualW(const String& other) const;
    bool IsEqualWStr(const wchar_t* text) const;
    bool IsEqualWN(const wchar_t* text, int n) const;
    bool IsEqualNoCaseW(const String& other) const;
    bool IsEqualNoCaseWStr(const wchar_t* text) const;
    bool IsEqualNoCaseWN(const wchar_t* text, int n) const;

    // Prefixes and suffixes: the first or last n units of the given text (INT_MAX = all of it);
    // an empty prefix or suffix never matches.
    bool StartsWith(const char* prefix, int n = INT_MAX) const;
    bool StartsWithNoCase(const char* prefix, int n = INT_MAX) const;
    bool StartsWithW(const wchar_t* prefix, int n = INT_MAX) const;
    bool StartsWithNoCaseW(const wchar_t* prefix, int n = INT_MAX) const;
    bool StartsWithStringNoCaseW(const String& prefix, int n = INT_MAX) const;
    bool StartsWithAnyOf(const char* set) const;
    bool StartsWithAnyOfW(const wchar_t* set) const;
    bool StartsWithChar(char c) const;     // an empty String starts with 0
    bool StartsWithCharW(wchar_t c) const;
    bool EndsWithW(const wchar_t* suffix, int n = INT_MAX) const;
    bool EndsWithStringNoCaseW(const String& suffix, int n = INT_MAX) const;
    bool EndsWithChar(char c) const;       // an empty String ends with 0
    bool EndsWithCharW(wchar_t c) const;
    bool EndsWithAnyOf(const char* set) const;
    bool EndsWithAnyOfW(const wchar_t* set) const;
    bool EndsWithLineBreak() const;
    bool EndsWithLineBreakOrEmpty() const;
    bool EndsWithLineBreakOrEmptyW() const;

    // Searching for one character or a set. Find flags: kSearchNoCase, kSearchSkipQuoted and
    // kFindLengthIfAbsent; FindLast takes the first two.
    enum : unsigned { kFindLengthIfAbsent = 0x2000 };
    int Find(char c, int start = 0, unsigned flags = 0) const;
    int FindW(wchar_t c, int start = 0, unsigned flags = 0) const;
    int FindLast(char c, int start = INT_MAX, unsigned flags = 0) const;
    int FindLastW(wchar_t c, int start = INT_MAX, unsigned flags = 0) const;
    int FindFirstOf(const char* set, int start = 0) const;
    int FindFirstOfW(const wchar_t* set, int start = 0) const;
    int FindFirstNotOf(const char* set, int start = 0) const;
    int FindFirstNotOfW(const wchar_t* set, int start = 0) const;
    int FindLastOf(const char* set, int start = INT_MAX) const;
    int FindLastText(const char* text, int start = INT_MAX, bool caseSensitive = true) const;
    int FindLastTextW(const wchar_t* text, int start = INT_MAX, bool caseSensitive = true) const;
    // Index after the first line break at or after start (CR LF and LF CR count as one).
    enum : unsigned {
        kLineEndSkipQuoted = 0x10,      // breaks inside double quotes do not count
        kLineEndAtBreak = 0x40,         // the index of the break itself
        kLineEndLengthIfAbsent = 0x80,  // the length instead of -1
    };
    int FindLineEnd(int start = 0, unsigned flags = 0) const;
    // The search engine (StrFind) over the whole content; needle length INT_MAX = to its end.
    int FindText(const char* needle, int start = 0, unsigned flags = 0, int needleLength = INT_MAX) const;
    int FindTextW(const wchar_t* needle, int start = 0, unsigned flags = 0, int needleLength = INT_MAX) const;

    // Containment and whole-text tests. Ranges: start raised to 0, count cut (INT_MAX = to the end).
    bool Contains(const char* text) const;
    bool ContainsChar(char c) const;
    bool ContainsCharW(wchar_t c) const;
    bool ContainsW(const wchar_t* text, int n = INT_MAX) const;
    bool ContainsNoCaseW(const wchar_t* text, int n = INT_MAX) const;
    int CountCharW(wchar_t c) const;
    bool AllChars(bool (*test)(int), int start = 0, int count = INT_MAX) const;
    bool AllCharsW(bool (*test)(int), int start = 0, int count = INT_MAX) const;
    bool AllDigitsW(int start = 0, int count = INT_MAX) const;
    bool IsAsciiW() const;
    bool IsBlank() const;
    bool IsBlankW() const;

    // Trimming: each returns how many bytes or characters it removed.
    int TrimLeft();
    int TrimRight();
    int TrimLeftW();
    int TrimRightW();
    int TrimLeftSet(const char* set);
    int TrimRightSet(const char* set);
    int TrimLeftSetW(const wchar_t* set);
    int TrimRightSetW(const wchar_t* set);
    int TrimLeftChar(char c);
    int TrimRightCharW(wchar_t c);
    int Trim();
    int TrimW();
    int TrimUnquote();
    int TrimUnquoteW();
    int StripLeading(const char* set);  // stops at a zero byte too

    // Stripping one affix: true when something was removed. Prefix and suffix texts are n units
    // (INT_MAX = to the terminator); the no-case forms fold ASCII letters only.
    bool StripFirstChar(char c);
    bool StripFirstCharW(wchar_t c);
    bool StripFirstCharOfW(const wchar_t* set);
    bool StripLastChar(char c);
    bool StripLastCharW(wchar_t c);
    bool StripPrefix(const char* prefix, int n = INT_MAX);
    bool StripPrefixNoCase(const char* prefix, int n = INT_MAX);
    bool StripPrefixW(const wchar_t* prefix, int n = INT_MAX);
    bool StripPrefixNoCaseW(const wchar_t* prefix, int n = INT_MAX);
    bool StripPrefixStringNoCaseW(const String& prefix);
    bool StripSuffix(const char* suffix, int n = INT_MAX);
    bool StripSuffixNoCase(const char* suffix, int n = INT_MAX);
    bool StripSuffixW(const wchar_t* suffix, int n = INT_MAX);
    bool StripSuffixNoCaseW(const wchar_t* suffix, int n = INT_MAX);
    bool StripSuffixStringNoCaseW(const String& suffix);
    bool StripEnclosing(char c);
    bool StripEnclosingW(wchar_t c);
    bool StripEnclosingPair(char open, char close);

    // Adding an affix when it is missing: true when something was added.
    bool EnsureLineEnd();
    bool EnsureLineEndW();
    bool EnsureTrailingCrLf();
    bool EnsureLeadingChar(char c);
    bool EnsureTrailingCharW(wchar_t c);
    bool EnsurePrefixW(const wchar_t* text, int n = INT_MAX);
    bool EnsureSuffixW(const wchar_t* text, int n = INT_MAX);
    bool EnsureEnclosedW(wchar_t c);

    // Cutting at a character or set.
    bool CutAtFirst(char c);
    bool CutAtFirstW(wchar_t c);
    bool CutAfterLast(char c);
    bool CutAtLastW(wchar_t c);
    bool CutAtFirstOf(const char* set);
    bool CutAtFirstSpace();
    int DropThroughFirst(char c);       // bytes removed, -1 when absent
    int DropThroughLast(char c);
    int DropBeforeLastOf(const char* set);  // the found byte's former index, -1 when none
    int DropFirstLine();                // bytes removed, 0 without a line break
    bool DropFirstCharW();
    String TakeQuotedW(int index);      // a quoted run at index, doubled quotes collapsed

    // Removing characters. RemoveChars flags (kSearchNoCase and kSearchSkipQuoted as in the
    // search flags) plus:
    enum : unsigned {
        kRemoveOne = 0x8,          // stop after the first removal
        kRemoveBackward = 0x20,    // walk backward from min(start, last index)
        kRemoveLeadingRun = 0x40,  // the first character that stays ends the walk
        kRemoveNotInSet = 0x80,    // remove the characters outside the set
    };
    int RemoveChar(char c, int start = 0, int count = INT_MAX);
    int RemoveChars(const char* set, int start = 0, unsigned flags = 0);
    int RemoveCharsW(const wchar_t* set, int start = 0, unsigned flags = 0);
    int RemoveAllW(const wchar_t* text, int maximum = INT_MAX, bool caseSensitive = true);

    // Taking out: the taken text is returned and removed from this String.
    char PopFirstByte();      // 0 for an empty String
    wchar_t PopFirstCharW();
    String PopLine();         // without its break (CR, LF, CR LF, LF CR or a zero)
    String PopLineW();
    String PopLineWithBreak();
    String PopFieldW(wchar_t separator);
    String ExtractFromChar(char c);
    String ExtractFrom(const char* text, unsigned flags = 0);
    String ExtractQuoted(char quote, int position);
    String ExtractQuotedW(wchar_t quote, int position);

    // Splitting at one place into before and after (the separator dropped); false, targets
    // unchanged, when there is nothing to split at. A target may be this String.
    bool SplitAt(const char* separator, String& before, String& after) const;
    bool SplitAtPos(int position, String& before, String& after) const;
    bool SplitAtLast(char c, String& before, String& after) const;

    // Cursor helpers: advance position past repeats and return how many were skipped.
    int SkipChar(int& position, char c) const;
    int SkipCharW(int& position, wchar_t c) const;
    int SkipWhiteAt(int& position) const;

    // Whole-text changes.
    int ToCrLf();   // line ends changed
    int ToCrLfW();
    int MakeLower();
    int MakeUpper();
    int MakeLowerW();
    int MakeUpperW();  // stops at the first zero character
    void SwapByteOrderW();
    // Removes the characters of removeSet, then turns hex digit pairs into bytes: the byte
    // count, -1 for an odd number of digits, -2 for a character that is not a hex digit.
    int DecodeHexW(const wchar_t* removeSet);

    // Splitting into a list of pieces at any character of a separator set.
    enum : unsigned {
        kSplitKeepEmpty = 0x1,          // empty pieces too, and a final one after a last separator
        kSplitAtNul = 0x2,              // a zero character separates
        kSplitAtLineBreak = 0x4,        // CR, LF, CR LF and LF CR separate
        kSplitTrim = 0x8,               // pieces trimmed of white space
        kSplitSkipQuoted = 0x10,        // separators inside double quotes do not count
        kSplitKeepSeparator = 0x20,     // each piece ends with its separator
        kSplitUnquote = 0x100,          // one pair of enclosing double quotes removed
        kSplitCollapseQuotes = 0x200,   // with kSplitUnquote: "" inside becomes "
        kSplitDoubledStays = 0x400,     // a separator written twice does not separate
        kSplitBackslashEscapes = 0x800, // a backslash protects the next character
    };
    int Split(Collection<String>& list, const char* separators, unsigned flags = 0) const;
    int SplitW(Collection<String>& list, const wchar_t* separators, unsigned flags = 0) const;

    // Search and replace (flags: the search flags). The front ends take (search, replacement,
    // flags, start, maximum, skip count). The result is the number of matches counted, or with
    // kSearchFirstOnly the position of the replaced match or -1.
    int SearchReplace(ReplaceOptions& options);
    int SearchReplaceW(ReplaceOptions& options);
    int SearchReplaceBytes(const void* search, int searchLength, const void* replacement,
                           int replacementLength, unsigned flags = 0, int start = 0,
                           int maximum = INT_MAX, int skipCount = 0);
    int SearchReplaceStr(const char* search, const char* replacement, unsigned flags = 0,
                         int start = 0, int maximum = INT_MAX, int skipCount = 0);
    int SearchReplaceStrString(const char* search, const String& replacement, unsigned flags = 0,
                               int start = 0, int maximum = INT_MAX, int skipCount = 0);
    int SearchReplaceBytesW(const wchar_t* search, int searchLength, const wchar_t* replacement,
                            int replacementLength, unsigned flags = 0, int start = 0,
                            int maximum = INT_MAX, int skipCount = 0);
    int SearchReplaceStrW(const wchar_t* search, const wchar_t* replacement, unsigned flags = 0,
                          int start = 0, int maximum = INT_MAX, int skipCount = 0);
    int SearchReplaceStrStringW(const wchar_t* search, const String& replacement,
                                unsigned flags = 0, int start = 0, int maximum = INT_MAX,
                                int skipCount = 0);
    int SearchReplaceStringStringW(const String& search, const String& replacement,
                                   unsigned flags = 0, int start = 0, int maximum = INT_MAX,
                                   int skipCount = 0);
    int ReplaceChar(char from, char to, bool caseSensitive = true);
    int ReplaceCharW(wchar_t from, wchar_t to, bool caseSensitive = true);
    int ReplaceCharByStr(char c, const char* text, unsigned flags = 0);
    int ReplaceTextByChar(const char* text, char c, unsigned flags = 0);
    int ReplaceTextByCharW(const wchar_t* text, wchar_t c, unsigned flags = 0);
    bool ReplaceFirst(const char* text, const char* replacement);
    bool ReplaceFirstW(const wchar_t* text, const wchar_t* replacement);

    // Scrambling (Blowfish.cpp): XOR with the word as a repeated little-endian 4-byte
    // pattern, the 1 to 3 trailing bytes with its low bytes in order. Twice restores.
    void XorWithWord(uint32_t word);

    // Numbers in the content (StringNumber.cpp; rules and flags in core/Number.h).
    // Parsers at a position: a null position means 0; the position moves past what was read.
    double ParseDoubleAt(int* position = nullptr) const;  // -1.7e308 outside the content
    int ParseIntAt(int* position = nullptr) const;        // INT_MIN outside
    int ParseHexAt(int* position = nullptr) const;        // 0 outside or without a hex digit
    uint64_t ParseUInt64AtW(int* position = nullptr) const;  // characters; all bits set outside
    int ToInt() const;
    int ToIntW() const;
    int64_t ToInt64() const;
    int64_t ToInt64W() const;
    uint64_t ToUInt64() const;
    uint64_t ToUInt64W() const;
    // The number at the first digit, '+', '-' or '.' at or after a position (commas in the
    // digits passed over); 0 when there is none.
    int FirstIntFrom(int position = 0) const;
    int FirstIntFromW(int position = 0) const;
    int64_t FirstInt64From(int position = 0) const;
    int64_t FirstInt64FromW(int position = 0) const;
    double FirstDoubleFrom(int position = 0) const;
    double FirstDoubleFromW(int position = 0) const;
    int FindNumberStart(int position = 0) const;   // index or -1
    int FindNumberStartW(int position = 0) const;
    // Moves position to the first digit at or after it; the run's length; false when none.
    bool FindDigitRunW(int& position, int& length) const;
    // Decimal and hex printing; each replaces the content.
    bool AssignInt(int value);
    bool AssignUInt(unsigned value);
    bool AssignInt64(int64_t value);
    bool AssignUInt64(uint64_t value);
    bool AssignIntW(int value);
    bool AssignUIntW(unsigned value);
    bool AssignInt64W(int64_t value);
    bool AssignUInt64W(uint64_t value);
    bool AssignHex(uint32_t value, int minDigits = 0);
    bool AssignHex64(uint64_t value, int minDigits = 0);
    bool AssignHexW(uint32_t value, int minDigits = 0);
    bool AssignDoubleW(double value, int precision = -1);
    // Adds delta to the trailing digits, keeping their width (a '-' before them is their sign
    // unless noSign); without trailing digits appends defaultValue (unless INT_MIN). The new value.
    int AddToTrailingNumberW(int delta, int defaultValue, bool noSign = false);
    // Adds delta to the first digit run at or after position, else appends delta. The new value.
    int AddToNumberW(int delta, int position = 0);

private:
    // True when p lies in the block (content, terminator or spare room).
    bool InBlock(const void* p) const {
        return buffer_ && static_cast<const char*>(p) >= buffer_ &&
               static_cast<const char*>(p) < buffer_ + capacity_;
    }
    bool Reallocate(long long capacity, bool raise);
    void Terminate(int n);
    char* TrySetLengthAs(int n, bool exact);
    void AppendTexts(const void* first, bool hasFirst, va_list rest, bool wide, int slack);
    void AssignTexts(const void* first, bool hasFirst, va_list rest, bool wide, bool exact);
    friend String ConcatStrings(const char* first, ...);
    friend String ConcatStringsW(const wchar_t* first, ...);

    char* buffer_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

void SwapStrings(String& a, String& b);
String ConcatStrings(const char* first, ...);       // texts ended by a null pointer
String ConcatStringsW(const wchar_t* first, ...);
uint32_t HashBytes(const void* bytes, int n);
