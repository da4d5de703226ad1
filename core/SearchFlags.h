// The one flag set of every text search, split and replace of the library (StrFind,
// String::FindText, the wildcard search and search-and-replace). String::Find and
// String::RemoveChars read the same bits where they share a meaning.
#pragma once

// Compare without case: 8-bit ASCII letters; UTF-16 the system comparison (plain needles),
// ToUpperW ('?' needles) or ToLowerW (character sets).
constexpr unsigned kSearchNoCase = 0x1;
constexpr unsigned kSearchWholeWord = 0x2;     // no word character just before or after
constexpr unsigned kSearchQuestionMark = 0x4;  // '?' in the needle matches any one character
constexpr unsigned kSearchFirstOnly = 0x8;     // replace only the first match; its position
constexpr unsigned kSearchSkipQuoted = 0x10;   // no match begins inside a double-quoted run
constexpr unsigned kSearchBackward = 0x20;     // the match ends at or before the start
constexpr unsigned kSearchAloneOnLine = 0x800;  // kSearchBlankBefore and kSearchBlankAfter
constexpr unsigned kSearchReturnEnd = 0x2000;   // the match's end instead of its position
constexpr unsigned kSearchCharSet = 0x4000;     // the needle is a set; one character matches
constexpr unsigned kSearchStar = 0x80000;       // '*' matches any run (forward only)
constexpr unsigned kSearchHighIsWord = 0x100000;        // bytes 0x80..0xFF are word bytes
constexpr unsigned kSearchStarCrossesLines = 0x200000;  // a '*' may cover CR and LF
constexpr unsigned kSearchBlankBefore = 0x400000;  // only blanks from line start to the match
constexpr unsigned kSearchBlankAfter = 0x800000;   // only blanks from the match to line end
