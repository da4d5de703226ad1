/*
 * Classifies, compares, searches, copies and formats byte and UTF-16 text, mostly through
 * null-tolerant wrappers around the C library. Wide case and letter tests go through user32
 * functions once BindCharClassHooks has stored their addresses in shared pointers; while a pointer
 * is null, built-in ASCII or Latin-1 ranges answer instead, so results can differ before and after
 * binding. Byte functions fold only ASCII letters. Searches return null or -1 when nothing is
 * found, and treat an empty needle, prefix or set as no match.
 */
#include "core/CharClass.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "core/Module.h"
#include "core/detail/WinApi.h"

namespace {
using IsCharFn = BOOL(WINAPI*)(WCHAR);
using CharCaseFn = LPWSTR(WINAPI*)(LPWSTR);

// Written by BindCharClassHooks through the address table. Each caller tests just the pointer it
// needs, so a partly filled set still works.
IsCharFn g_isLower = nullptr;
IsCharFn g_isUpper = nullptr;
IsCharFn g_isAlpha = nullptr;
CharCaseFn g_toLower = nullptr;
CharCaseFn g_toUpper = nullptr;

// Hooks see only BMP values: sign-extended bytes are negative and must not wrap into U+FFxx.
bool InBmp(int c) { return static_cast<unsigned>(c) < 0x10000u; }

int CaseHook(CharCaseFn hook, int c) {
    // CharLowerW/CharUpperW take a single character in the low word of the pointer argument.
    LPWSTR r = hook(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c & 0xFFFF)));
    // The result comes back in the low word too, so callers get a value from 0 to 0xFFFF.
    return static_cast<int>(reinterpret_cast<uintptr_t>(r) & 0xFFFF);
}

// INT_MAX as a length means "up to the terminator". Any other n, even a negative one, is returned
// as it is, and text must not be null.
template <class C>
int CountTo(const C* text, int n) {
    if (n != INT_MAX) return n;
    int len = 0;
    while (text[len]) ++len;
    return len;
}

// Independent of the C locale; bytes above 0x7F pass through unchanged.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
wchar_t FoldAsciiW(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

int SystemCompareNoCase(const wchar_t* a, int na, const wchar_t* b, int nb) {
    int r = ::CompareStringW(0x7F, 0x1001, a, na, b, nb);  // invariant locale, ignore case, string sort
    if (r == 0) {  // no answer from the system: fall back to code-unit order
        int common = na < nb ? na : nb;
        int c = CompareW(a, b, common);
        return c ? c : (na < nb ? -1 : na > nb ? 1 : 0);
    }
    // CompareStringW answers 1, 2 or 3 for less, equal and greater, which becomes -1, 0 or 1.
    return r - 2;
}

// The same four characters that IsSpace accepts; keep the two in step.
const char kWhite[] = " \r\n\t";
}  // namespace

bool BindCharClassHooks(void* module) {
    const ProcTableRow rows[] = {
        {"IsCharLowerW", reinterpret_cast<void**>(&g_isLower), 1},
        {"IsCharUpperW", reinterpret_cast<void**>(&g_isUpper), 1},
        {"IsCharAlphaW", reinterpret_cast<void**>(&g_isAlpha), 1},
        {"CharLowerW", reinterpret_cast<void**>(&g_toLower), 1},
        {"CharUpperW", reinterpret_cast<void**>(&g_toUpper), 1},
        {nullptr, nullptr, 0},
    };
    // The row with a null name ends the table.
    GetProcAddressTable(module, rows);
    // Reports only that a module was given, not that each function was found.
    return module != nullptr;
}

// Exactly these four: vertical tab, form feed and the no-break space do not count. Any int may be
// passed, negative ones included, unlike the C library's isspace.
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineBreak(int c) { return c == '\r' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsAsciiAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiAlnum(int c) { return IsAsciiAlpha(c) || IsDigit(c); }
bool IsIdentChar(int c) { return c == '_' || IsAsciiAlnum(c); }

bool IsWordChar(int c, bool highIsWord) {
    // The same high byte arrives as -23 from a signed char and as 233 from an unsigned one; both
    // get the caller's answer. Values above 255 go on to the ASCII test and fail it.
    if (c < 0 || (c >= 128 && c <= 255)) return highIsWord;
    return IsIdentChar(c);
}

bool IsWordCharW(int c) { return c == '_' || IsDigit(c) || IsAlpha(c); }

// Without the hook only ASCII letters count, so U+00E9 is a letter only once the hook is bound.
bool IsAlpha(int c) {
    if (g_isAlpha) return InBmp(c) && g_isAlpha(static_cast<WCHAR>(c));
    return IsAsciiAlpha(c);
}

bool IsLowerW(int c) {
    if (g_isLower) return InBmp(c) && g_isLower(static_cast<WCHAR>(c));
    // Latin-1 ranges. The gap at 0xF7 is the division sign, and 0xDF is left out, as it has no
    // single capital in Latin-1.
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF);
}

bool IsUpperW(int c) {
    // The InBmp test must come first, since the cast to WCHAR would cut a larger value to an
    // unrelated character.
    if (g_isUpper) return InBmp(c) && g_isUpper(static_cast<WCHAR>(c));
    // 0xD7 is the multiplication sign, hence the gap. 0x178 is the capital of 0xFF and lies
    // outside Latin-1.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE) ||
           c == 0x178;
}

// Covers the general combining blocks only; marks that live inside a script's own block, such as
// Hebrew points, give false.
bool IsCombiningMark(int c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

int ToLowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
int ToUpperAscii(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

int ToLowerW(int c) {
    if (g_toLower) return CaseHook(g_toLower, c);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE)) return c + 0x20;
    // This pair is not 0x20 apart like the others, so it needs its own line.
    if (c == 0x178) return 0xFF;
    return c;
}

int ToUpperW(int c) {
    if (g_toUpper) return CaseHook(g_toUpper, c);
    // Stops at 0xFE: subtracting 0x20 from 0xFF would give 0xDF, a different letter.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    return c;
}

// Returns how many characters were changed, 0 for null text. Pass INT_MAX to run to the
// terminator; with another n, embedded zeros do not stop it.
int ToLowerAsciiInPlace(char* text, int n) {
    if (!text) return 0;
    n = CountTo(text, n);
    int changed = 0;
    for (int i = 0; i < n; ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z') { text[i] += 32; ++changed; }
    }
    return changed;
}

int ToUpperAsciiInPlace(char* text, int n) {
    if (!text) return 0;
    n = CountTo(text, n);
    int changed = 0;
    for (int i = 0; i < n; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') { text[i] -= 32; ++changed; }
    }
    return changed;
}

int ToLowerInPlaceW(wchar_t* text, int n) {
    if (!text) return 0;
    n = CountTo(text, n);
    int changed = 0;
    for (int i = 0; i < n; ++i) {
        // Counts characters that IsUpperW accepts, whether or not ToLowerW then yields a different
        // one.
        if (IsUpperW(text[i])) { text[i] = static_cast<wchar_t>(ToLowerW(text[i])); ++changed; }
    }
    return changed;
}

int ToUpperInPlaceW(wchar_t* text, int n) {
    if (!text) return 0;
    n = CountTo(text, n);
    int changed = 0;
    for (int i = 0; i < n; ++i) {
        if (IsLowerW(text[i])) { text[i] = static_cast<wchar_t>(ToUpperW(text[i])); ++changed; }
    }
    return changed;
}

int CompareBytes(const void* a, const void* b, int n) {
    // Null or an empty range compares as equal here, whereas CompareW orders null before non-null.
    if (n <= 0 || !a || !b) return 0;
    return std::memcmp(a, b, n);
}

int CompareBytesNoCase(const void* a, const void* b, int n) {
    if (n <= 0 || !a || !b) return 0;
    const char* pa = static_cast<const char*>(a);
    const char* pb = static_cast<const char*>(b);
    for (int i = 0; i < n; ++i) {
        // The unsigned cast puts bytes from 0x80 up after ASCII, as memcmp does, even where char
        // is signed.
        unsigned char ca = static_cast<unsigned char>(FoldAscii(pa[i]));
        unsigned char cb = static_cast<unsigned char>(FoldAscii(pb[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// Plain code-unit order over exactly n units; a zero unit does not end it. Null sorts before any
// non-null pointer, even one to empty text.
int CompareW(const wchar_t* a, const wchar_t* b, int n) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<uint16_t>(a[i]) < static_cast<uint16_t>(b[i]) ? -1 : 1;
    }
    return 0;
}

int CompareNoCaseW(const wchar_t* a, const wchar_t* b, int n) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    // Needed before the system call, which takes a negative length to mean zero-terminated text.
    if (n <= 0) return 0;
    return SystemCompareNoCase(a, n, b, n);
}

bool StrNEqualW(const wchar_t* a, const wchar_t* b, int n) {
    // Null and empty text count as equal, whatever n is.
    if (!a || !b) return (!a || !*a) && (!b || !*b);
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
        // Both strings ended together, so nothing beyond may be read. "ab" and "abc" match for n =
        // 2 but not for n = 3.
        if (!a[i]) break;
    }
    return true;
}

// Folds ASCII letters only, so unlike CompareNoCaseW it never asks the system and does not depend
// on its tables.
bool StrNEqualNoCaseW(const wchar_t* a, const wchar_t* b, int n) {
    if (!a || !b) return (!a || !*a) && (!b || !*b);
    for (int i = 0; i < n; ++i) {
        if (FoldAsciiW(a[i]) != FoldAsciiW(b[i])) return false;
        if (!a[i]) break;
    }
    return true;
}

int StrICmp0(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(FoldAscii(*a));
        unsigned char cb = static_cast<unsigned char>(FoldAscii(*b));
        // Also settles different lengths: in "ab" against "abc" the terminator 0 is below 'c',
        // giving -1.
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

bool StrIEquals0(const char* a, const char* b) { return StrICmp0(a, b) == 0; }

bool StrEqualW(const wchar_t* a, const wchar_t* b) {
    if (!a) a = L"";
    if (!b) b = L"";
    return std::wcscmp(a, b) == 0;
}

bool StrEqualNoCaseW(const wchar_t* a, const wchar_t* b) {
    if (!a) a = L"";
    if (!b) b = L"";
    // A length of -1 makes CompareStringW measure each string up to its terminator.
    return SystemCompareNoCase(a, -1, b, -1) == 0;
}

bool StrStartsWith(const char* text, const char* prefix) {
    // An empty prefix is no match, although strncmp with length 0 would report one.
    if (!text || !prefix || !*prefix) return false;
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StrStartsWithNoCase(const char* text, const char* prefix) {
    if (!text || !prefix || !*prefix) return false;
    for (; *prefix; ++text, ++prefix) {
        // Text that is shorter than the prefix fails here at its terminator, so the loop cannot
        // run past it.
        if (FoldAscii(*text) != FoldAscii(*prefix)) return false;
    }
    return true;
}

bool StrStartsWithW(const wchar_t* text, const wchar_t* prefix) {
    if (!text || !prefix || !*prefix) return false;
    return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

int FindByte(const void* bytes, int n, int c) {
    if (!bytes || n <= 0) return -1;
    // Only the low byte of c counts, so -1 and 255 find the same byte. Zero can be searched for as
    // well, unlike in StrChr0.
    const void* p = std::memchr(bytes, static_cast<unsigned char>(c), n);
    return p ? static_cast<int>(static_cast<const char*>(p) - static_cast<const char*>(bytes)) : -1;
}

int FindCharW(const wchar_t* text, int n, int c) {
    if (!text || n <= 0) return -1;
    for (int i = 0; i < n; ++i) {
        if (text[i] == static_cast<wchar_t>(c)) return i;
    }
    return -1;
}

int FindByteInSet(const void* bytes, int n, const char* set) {
    if (!bytes || n <= 0 || !set || !*set) return -1;
    const char* p = static_cast<const char*>(bytes);
    for (int i = 0; i < n; ++i) {
        // The zero test is needed because strchr would match a zero byte with the set's own
        // terminator.
        if (p[i] && std::strchr(set, p[i])) return i;
    }
    return -1;
}

const char* StrChr0(const char* text, int c) {
    // strchr would find the terminator for 0. The test follows the cast, so 256, which narrows to
    // 0, is refused too.
    if (!text || !static_cast<char>(c)) return nullptr;
    return std::strchr(text, static_cast<char>(c));
}

const char* StrRChr0(const char* text, int c) {
    if (!text || !static_cast<char>(c)) return nullptr;
    return std::strrchr(text, static_cast<char>(c));
}

const wchar_t* StrChrW(const wchar_t* text, int c) {
    if (!text || !static_cast<wchar_t>(c)) return nullptr;
    return std::wcschr(text, static_cast<wchar_t>(c));
}

const wchar_t* StrRChrW(const wchar_t* text, int c) {
    if (!text || !static_cast<wchar_t>(c)) return nullptr;
    return std::wcsrchr(text, static_cast<wchar_t>(c));
}

const char* StrChrNoCase(const char* text, int c) {
    // Characters without ASCII case take the exact search, which also deals with c = 0.
    if (!IsAsciiAlpha(c)) return StrChr0(text, c);
    if (!text) return nullptr;
    const int want = ToUpperAscii(c);
    for (; *text; ++text) {
        if (ToUpperAscii(*text) == want) return text;
    }
    return nullptr;
}

const wchar_t* StrChrNoCaseW(const wchar_t* text, int c) {
    if (!text || !static_cast<wchar_t>(c)) return nullptr;
    // Folds through ToLowerW, so letters beyond ASCII match as far as the hook or the fallback
    // ranges know them.
    const int want = ToLowerW(static_cast<wchar_t>(c));
    for (; *text; ++text) {
        if (ToLowerW(*text) == want) return text;
    }
    return nullptr;
}

int StrIndexOf(const char* text, int c) {
    const char* p = StrChr0(text, c);
    return p ? static_cast<int>(p - text) : -1;
}

int StrLastIndexOf(const char* text, int c) {
    const char* p = StrRChr0(text, c);
    return p ? static_cast<int>(p - text) : -1;
}

int StrIndexOfW(const wchar_t* text, int c) {
    const wchar_t* p = StrChrW(text, c);
    return p ? static_cast<int>(p - text) : -1;
}

int StrLastIndexOfW(const wchar_t* text, int c) {
    const wchar_t* p = StrRChrW(text, c);
    return p ? static_cast<int>(p - text) : -1;
}

const char* StrPBrk0(const char* text, const char* set) {
    if (!text || !set || !*text || !*set) return nullptr;
    return std::strpbrk(text, set);
}

int StrIndexOfAny(const char* text, const char* set) {
    const char* p = StrPBrk0(text, set);
    return p ? static_cast<int>(p - text) : -1;
}

bool StrHasChar(const char* text, int c) { return StrChr0(text, c) != nullptr; }

// The terminator is not a member of the set: c = 0 gives false, as does a null set.
bool IsCharInSetW(int c, const wchar_t* set) { return StrChrW(set, c) != nullptr; }

bool StrHasAnyOf(const char* text, const char* set) { return StrPBrk0(text, set) != nullptr; }

bool StrHasAnyCharW(const wchar_t* text, const wchar_t* set) {
    if (!text || !set || !*set) return false;
    return std::wcspbrk(text, set) != nullptr;
}

bool StrHasWhite(const char* text) { return StrHasAnyOf(text, kWhite); }

const char* StrFindText(const char* text, const char* needle, bool ignoreCase) {
    if (!text || !needle || !*needle) return nullptr;
    if (!ignoreCase) return std::strstr(text, needle);
    const size_t m = std::strlen(needle);
    for (; *text; ++text) {
        // Close to the end fewer than m bytes may remain. The comparison stops at the first
        // difference, at the latest where the terminator meets a needle byte, so it does not read
        // on.
        if (CompareBytesNoCase(text, needle, static_cast<int>(m)) == 0) return text;
    }
    return nullptr;
}

bool StrContains(const char* text, const char* needle) { return StrFindText(text, needle, false) != nullptr; }
bool StrContainsNoCase(const char* text, const char* needle) { return StrFindText(text, needle, true) != nullptr; }

const wchar_t* StrFindTextW(const wchar_t* text, const wchar_t* needle) {
    if (!text || !needle || !*needle) return nullptr;
    return std::wcsstr(text, needle);
}

bool StrContainsW(const wchar_t* text, const wchar_t* needle) { return StrFindTextW(text, needle) != nullptr; }

// Works on counted text that needs no terminator; INT_MAX for n or m measures that string instead.
const wchar_t* FindTextInW(const wchar_t* text, int n, const wchar_t* needle, int m,
                           bool caseSensitive) {
    if (!text || !needle) return nullptr;
    n = CountTo(text, n);
    m = CountTo(needle, m);
    if (n <= 0 || m <= 0) return nullptr;
    // The last start is n - m: with n = 5 and m = 2, i runs from 0 to 3. A needle longer than the
    // text skips the loop.
    for (int i = 0; i + m <= n; ++i) {
        int r = caseSensitive ? CompareW(text + i, needle, m) : CompareNoCaseW(text + i, needle, m);
        if (r == 0) return text + i;
    }
    return nullptr;
}

int StrLen0(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
int StrLenW(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }

// Never looks at text[n], so a full buffer without a terminator is acceptable.
int StrNLen0(const char* text, int n) {
    if (!text || n <= 0) return 0;
    int len = 0;
    while (len < n && text[len]) ++len;
    return len;
}

int StrNLenW(const wchar_t* text, int n) {
    if (!text || n <= 0) return 0;
    int len = 0;
    while (len < n && text[len]) ++len;
    return len;
}

// Gives 0 for null or empty text. A byte above 0x7F comes out negative where char is signed.
int StrLastChar(const char* text) {
    int n = StrLen0(text);
    return n ? text[n - 1] : 0;
}

int StrLastCharW(const wchar_t* text) {
    int n = StrLenW(text);
    return n ? text[n - 1] : 0;
}

bool IsEmpty(const char* text) { return !text || !*text; }
bool IsEmptyW(const wchar_t* text) { return !text || !*text; }

// Null and empty text count as blank.
bool IsBlank(const char* text) {
    if (text) {
        for (; *text; ++text) {
            if (!IsSpace(*text)) return false;
        }
    }
    return true;
}

bool IsBlankW(const wchar_t* text) {
    if (text) {
        for (; *text; ++text) {
            if (!IsSpace(*text)) return false;
        }
    }
    return true;
}

bool StartsOrEndsWithWhiteW(const wchar_t* text) {
    // Must precede the reads below; empty text gives false here although IsBlankW calls it blank.
    if (IsEmptyW(text)) return false;
    return IsSpace(text[0]) || IsSpace(StrLastCharW(text));
}

bool HasLineBreak(const char* text, int n) {
    if (!text) return false;
    n = CountTo(text, n);
    for (int i = 0; i < n; ++i) {
        if (IsLineBreak(text[i])) return true;
    }
    return false;
}

bool HasLineBreakW(const wchar_t* text, int n) {
    if (!text) return false;
    n = CountTo(text, n);
    for (int i = 0; i < n; ++i) {
        if (IsLineBreak(text[i])) return true;
    }
    return false;
}

template <class C>
static const C* NextLine(const C* text) {
    if (!text) return nullptr;
    while (*text && !IsLineBreak(*text)) ++text;
    // At the end of the text the result points to the terminator, not null, so a loop over lines
    // must test the character.
    if (!*text) return text;
    const C first = *text++;
    // Two different break characters form one line end, so CR LF is skipped whole, while LF LF is
    // two ends with an empty line between.
    if (IsLineBreak(*text) && *text != first) ++text;
    return text;
}

const char* StrNextLine(const char* text) { return NextLine(text); }
const wchar_t* StrNextLineW(const wchar_t* text) { return NextLine(text); }

int StrSkipWhite(const char*& cursor) {
    if (!cursor) return 0;
    int skipped = 0;
    // The terminator is not white space, so the loop stops there at the latest. The caller's own
    // pointer is advanced.
    while (IsSpace(*cursor)) { ++cursor; ++skipped; }
    return skipped;
}

int StrSkipWhiteW(const wchar_t*& cursor) {
    if (!cursor) return 0;
    int skipped = 0;
    while (IsSpace(*cursor)) { ++cursor; ++skipped; }
    return skipped;
}

// Takes the rest of the line behind the first occurrence of key, wherever in the text that is.
// "Name= x " with key "Name=" gives "x". When the key is not found, value stays untouched.
bool StrValueAfterKey(const char* text, const char* key, String& value, unsigned flags) {
    if (!text || !key) return false;
    const char* at = StrFindText(text, key, (flags & kValueKeyNoCase) != 0);
    if (!at) return false;
    const char* start = at + std::strlen(key);
    // Moves past the remainder of the key's line, so the value is the whole following line, or
    // empty at the end of the text.
    if (flags & kValueOnNextLine) start = StrNextLine(start);
    const char* end = start;
    while (*end && !IsLineBreak(*end)) ++end;
    // Trims both ends. A value of white space only ends up empty, and the call still returns true.
    if (!(flags & kValueKeepWhite)) {
        while (start < end && IsSpace(*start)) ++start;
        while (end > start && IsSpace(end[-1])) --end;
    }
    value.Assign(start, static_cast<int>(end - start));
    return true;
}

// Splits at the last c, which goes into neither part: "a.b.c" at '.' gives "a.b" and "c". Without
// a match both targets keep their contents.
bool StrSplitAtLast(const char* text, int c, String& before, String& after) {
    const char* at = StrRChr0(text, c);
    if (!at) return false;
    String head(text, static_cast<int>(at - text));  // text may be inside either target
    // Assigned ahead of before, because at + 1 may point into before's buffer.
    after.AssignCStr(at + 1);
    before.MoveFrom(head);
    return true;
}

// Ranges must not overlap; MoveBytes is the one for overlapping ranges. A null pointer or n <= 0
// does nothing.
void CopyBytes(void* target, const void* source, int n) {
    if (n > 0 && target && source) std::memcpy(target, source, n);
}

void MoveBytes(void* target, const void* source, int n) {
    if (n > 0 && target && source) std::memmove(target, source, n);
}

// Here n counts characters, not bytes.
void CopyChars(wchar_t* target, const wchar_t* source, int n) {
    if (n > 0 && target && source) std::memcpy(target, source, size_t(n) * sizeof(wchar_t));
}

void MoveChars(wchar_t* target, const wchar_t* source, int n) {
    if (n > 0 && target && source) std::memmove(target, source, size_t(n) * sizeof(wchar_t));
}

void CopySwappedW(wchar_t* target, const wchar_t* source, int n) {
    if (n <= 0 || !target || !source) return;
    // Handles one unit at a time, so target may equal source.
    for (int i = 0; i < n; ++i) target[i] = static_cast<wchar_t>(Swap16(source[i]));
}

void FillBytes(void* target, int n, int value) {
    if (n > 0 && target) std::memset(target, value, n);
}

void FillChars(wchar_t* target, int n, wchar_t value) {
    if (n <= 0 || !target) return;
    for (int i = 0; i < n; ++i) target[i] = value;
}

void WidenBytes(wchar_t* target, const char* source, int n) {
    if (n <= 0 || !target || !source) return;
    // The unsigned cast turns byte 0xE9 into U+00E9; a signed char would give U+FFE9.
    for (int i = 0; i < n; ++i) target[i] = static_cast<unsigned char>(source[i]);
}

void NarrowChars(char* target, const wchar_t* source, int n) {
    if (n <= 0 || !target || !source) return;
    // Keeps the low byte only: U+0141 becomes 0x41, the letter A.
    for (int i = 0; i < n; ++i) target[i] = static_cast<char>(source[i] & 0xFF);
}

// Copies at most n bytes and terminates. target needs room for n + 1.
void StrCopyN(char* target, const char* source, int n) {
    if (!target) return;
    if (!source || n <= 0) {
        target[0] = 0;
        return;
    }
    int len = StrNLen0(source, n);
    std::memcpy(target, source, len);
    target[len] = 0;
    // Written even when the source is shorter: "abc" with n = 8 sets bytes 0 to 3 and byte 8,
    // leaving 4 to 7 as they were.
    target[n] = 0;
}

void StrCopyNW(wchar_t* target, const wchar_t* source, int n) {
    // Null source leaves target as it is, whereas StrCopyN makes it empty.
    if (!target || !source) return;
    if (n <= 0) {
        target[0] = 0;
        return;
    }
    int len = StrNLenW(source, n);
    std::memcpy(target, source, size_t(len) * sizeof(wchar_t));
    target[len] = 0;
    target[n] = 0;
}

// The operands widen to int, and the cast drops what the shift pushed above 16 bits: 0x1234 gives
// 0x3412.
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

void Swap16InPlace(void* p) {
    uint16_t v;
    // Copying through a local allows p to be unaligned.
    std::memcpy(&v, p, 2);
    v = Swap16(v);
    std::memcpy(p, &v, 2);
}

void Swap32InPlace(void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = Swap32(v);
    std::memcpy(p, &v, 4);
}

// Exchanges a single byte at each address.
void SwapBytes(void* a, void* b) {
    unsigned char* pa = static_cast<unsigned char*>(a);
    unsigned char* pb = static_cast<unsigned char*>(b);
    unsigned char t = *pa;
    *pa = *pb;
    *pb = t;
}

// The offset is in bytes and nothing is range-checked. Bytes 01 02 give 0x0102 on any host.
uint16_t ReadBE16(const void* bytes, int offset) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes) + offset;
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ReadBE32(const void* bytes, int offset) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes) + offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Returns the full length without the terminator, so a result of size or more means the text was
// cut. A null target or size <= 0 only measures, and a null format gives -1.
int FormatVToBuffer(char* target, int size, const char* format, va_list args) {
    if (!format) return -1;
    if (!target || size <= 0) return vsnprintf(nullptr, 0, format, args);
    int r = vsnprintf(target, size, format, args);
    if (r < 0) target[0] = 0;
    return r;
}

// msvcrt's wide formatter: "%s" reads UTF-16 there, unlike the C99 one.
int FormatVToBufferW(wchar_t* target, int size, const wchar_t* format, va_list args) {
    if (!format) return -1;
    if (!target || size <= 0) return _vscwprintf(format, args);
    va_list again;
    // The first formatting call uses up args, so the copy for measuring must be taken before it.
    va_copy(again, args);
    int r = _vsnwprintf(target, size, format, args);
    // _vsnwprintf returns -1 when the text is cut, and exactly size when it fits without its
    // terminator; both need one written.
    if (r < 0 || r >= size) {
        // Cut (or an encoding error): terminate, then measure the whole text.
        target[size - 1] = 0;
        // With size 4, "abcdef" leaves "abc" in target and returns 6; "abcd" also leaves "abc" and
        // returns 4 without measuring again.
        if (r < 0) r = _vscwprintf(format, again);
    }
    va_end(again);
    return r;
}
