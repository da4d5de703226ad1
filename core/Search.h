// The text-search engine: the substring search core with its flag set (core/SearchFlags.h),
// '?' and '*' wildcards, and the record of one search-and-replace (String::SearchReplace).
// The UTF-16 forms (W) count in characters.
#pragma once
#include <climits>
#include <cstdint>

#include "core/PtrVector.h"
#include "core/SearchFlags.h"
#include "core/String.h"

// One piece of a compiled '*' pattern, and where it matched (set by the matcher).
struct WildcardA_Portion {
    String text;
    int32_t position = -1;
};

// The portions of a pattern, in order; after a match, where each matched.
class WildcardA_Occurrence {
public:
    int Count() const { return portions_.Count(); }
    WildcardA_Portion& Portion(int index) { return *portions_.At(index); }
    const WildcardA_Portion& Portion(int index) const { return *portions_.At(index); }
    WildcardA_Portion& AddPortion() { return *portions_.AppendNew(); }
    void Clear() { portions_.RemoveAll(); }

    // From the first portion's position to the last one's end; 0 for no portions.
    int Start() const;
    int End() const;    // in bytes
    int EndW() const;   // in characters
    int Length() const { return End() - Start(); }
    int LengthW() const { return EndW() - Start(); }

private:
    PtrVector<WildcardA_Portion> portions_;
};

// Position of the first match at or after start (before it with kSearchBackward), or -1.
// textLength -1 (or INT_MAX) and needleLength INT_MAX mean up to the terminator. The occurrence,
// when given, receives the portions of a '*' search.
int StrFind(const char* text, int textLength, const char* needle, int needleLength, int start,
            unsigned flags, WildcardA_Occurrence* occurrence = nullptr);
int StrFindW(const wchar_t* text, int textLength, const wchar_t* needle, int needleLength,
             int start, unsigned flags, WildcardA_Occurrence* occurrence = nullptr);

// n units compared where a '?' in the pattern matches anything: negative, 0 or positive.
int WildcardCompare(const char* text, const char* pattern, int n);
int WildcardCompareNoCase(const char* text, const char* pattern, int n);   // ASCII letters
int WildcardCompareW(const wchar_t* text, const wchar_t* pattern, int n);
int WildcardCompareNoCaseW(const wchar_t* text, const wchar_t* pattern, int n);  // ToUpperW

// Appends one portion per piece of the pattern cut at every single '*' ("**" is a literal '*').
// length INT_MAX = to the terminator.
void WildcardCompile(const char* pattern, int length, WildcardA_Occurrence& portions);
void WildcardCompileW(const wchar_t* pattern, int length, WildcardA_Occurrence& portions);

// Start of the match of portion depth and all after it at or after position, or -1; fills the
// portions' positions.
int WildcardMatch(const char* text, int length, int position, WildcardA_Occurrence& portions,
                  int depth, unsigned flags);
int WildcardMatchW(const wchar_t* text, int length, int position, WildcardA_Occurrence& portions,
                   int depth, unsigned flags);

// Start of the first accepted match of a '*' pattern at or after start, or -1.
int WildcardSearch(const char* text, int length, const char* pattern, int patternLength, int start,
                   unsigned flags, WildcardA_Occurrence* occurrence = nullptr);
int WildcardSearchW(const wchar_t* text, int length, const wchar_t* pattern, int patternLength,
                    int start, unsigned flags, WildcardA_Occurrence* occurrence = nullptr);

// The n-unit replacement for a match found with '?': each '?' of the replacement takes the
// matched character under the pattern's next '?'.
void ApplyQuestionMarks(String& target, const char* replacement, const char* pattern,
                        const char* matched, int n);
void ApplyQuestionMarksW(String& target, const wchar_t* replacement, const wchar_t* pattern,
                         const wchar_t* matched, int n);

struct ReplaceOptions;
// Asked before each replacement; true declines the match (it is neither replaced nor counted).
using ReplaceConfirm = bool (*)(String& text, ReplaceOptions& options, int position, int length);

// One search-and-replace.
struct ReplaceOptions {
    int32_t flags = 0;
    int32_t start = 0;                // first position searched from
    int32_t skipCount = 0;            // matches passed over before replacing
    int32_t maximum = INT_MAX;        // most replacements; 0 or less replaces nothing
    ReplaceConfirm confirm = nullptr; // null: always replace
    String searchText;
    String replacement;
    String currentReplacement;        // the text built for the match being confirmed
    uint8_t skipAll = 0;              // set: every further match declined without asking
    int32_t lastPosition = -1;        // where the last replacement was written
};
