// The search engine seen through one overload set for both widths, and the line and word tests
// that every kind of match passes (not for use outside core).
#pragma once
#include "core/Search.h"
#include "core/detail/TextUnits.h"

namespace text_detail {

inline int FindUnits(const char* text, int length, const char* needle, int needleLength, int start,
                     unsigned flags, WildcardA_Occurrence* occurrence = nullptr) {
    return StrFind(text, length, needle, needleLength, start, flags, occurrence);
}
inline int FindUnits(const wchar_t* text, int length, const wchar_t* needle, int needleLength,
                     int start, unsigned flags, WildcardA_Occurrence* occurrence = nullptr) {
    return StrFindW(text, length, needle, needleLength, start, flags, occurrence);
}
inline int WildcardSearchUnits(const char* text, int length, const char* pattern, int patternLength,
                               int start, unsigned flags, WildcardA_Occurrence* occurrence) {
    return WildcardSearch(text, length, pattern, patternLength, start, flags, occurrence);
}
inline int WildcardSearchUnits(const wchar_t* text, int length, const wchar_t* pattern,
                               int patternLength, int start, unsigned flags,
                               WildcardA_Occurrence* occurrence) {
    return WildcardSearchW(text, length, pattern, patternLength, start, flags, occurrence);
}
inline void CompileUnits(const char* pattern, int length, WildcardA_Occurrence& portions) {
    WildcardCompile(pattern, length, portions);
}
inline void CompileUnits(const wchar_t* pattern, int length, WildcardA_Occurrence& portions) {
    WildcardCompileW(pattern, length, portions);
}
inline void ApplyQuestionMarksUnits(String& target, const char* replacement, const char* pattern,
                                    const char* matched, int n) {
    ApplyQuestionMarks(target, replacement, pattern, matched, n);
}
inline void ApplyQuestionMarksUnits(String& target, const wchar_t* replacement,
                                    const wchar_t* pattern, const wchar_t* matched, int n) {
    ApplyQuestionMarksW(target, replacement, pattern, matched, n);
}

// Where a match ends, in units of the text the occurrence was found in.
template <class C>
int EndOf(const WildcardA_Occurrence& occurrence);
template <>
inline int EndOf<char>(const WildcardA_Occurrence& occurrence) { return occurrence.End(); }
template <>
inline int EndOf<wchar_t>(const WildcardA_Occurrence& occurrence) { return occurrence.EndW(); }

// The whole-word and blank-line tests of a match of m units at p. Blanks before the match are
// looked for no further back than lowest (the caller's start position).
template <class C>
bool PassesMatchTests(const C* text, int length, int p, int m, int lowest, unsigned flags) {
    if (flags & kSearchWholeWord) {
        const bool highIsWord = (flags & kSearchHighIsWord) != 0;
        if (p > 0 && Units<C>::IsWord(text[p - 1], highIsWord)) return false;
        if (p + m < length && Units<C>::IsWord(text[p + m], highIsWord)) return false;
    }
    if (flags & (kSearchBlankBefore | kSearchAloneOnLine)) {
        for (int i = p - 1; i >= lowest && !IsBreak(text[i]); --i)
            if (text[i] != ' ' && text[i] != '\t') return false;
    }
    if (flags & (kSearchBlankAfter | kSearchAloneOnLine)) {
        for (int i = p + m; i < length && !IsBreak(text[i]); ++i)
            if (text[i] != ' ' && text[i] != '\t') return false;
    }
    return true;
}

}  // namespace text_detail
