/*
 * Converts byte texts to UTF-16 and back, with UTF-16 as the common middle form. CodePageToString
 * and StringToCodePage do the work; the other conversions choose their arguments or chain them.
 * Where the system converts, a first call measures, a second fills a separate String, and that
 * result is then moved into the target. Failures in either direction end in Fail, so no partial
 * result is left behind.
 */
#include "core/CodePage.h"

#include <cstring>
#include <cwchar>

#include "core/detail/WinApi.h"

namespace {

// Exchanges the two bytes of every whole unit (a trailing odd byte stays).
void SwapUnitBytes(char* bytes, int n) {
    // With n = 5 this swaps bytes 0 and 1, then 2 and 3, and leaves byte 4.
    for (int i = 0; i + 1 < n; i += 2) {
        char t = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = t;
    }
}

bool Fail(String& target) {
    target.Clear();
    return false;
}

UINT SystemCodePage(int codePage) {
    return codePage == kAnsiCodePage ? CP_ACP : static_cast<UINT>(codePage);
}

}  // namespace

bool CodePageToString(const void* bytes, int n, String& target, int codePage) {
    const char* source = static_cast<const char*>(bytes);
    // A null source becomes length 0 here and so ends as an empty success.
    if (n == INT_MAX) n = source ? static_cast<int>(std::strlen(source)) : 0;
    if (!source || n <= 0) {
        target.Clear();
        return true;
    }
    if (codePage == kUtf16LECodePage || codePage == kUtf16BECodePage) {
        target.Assign(source, n);
        if (codePage == kUtf16BECodePage) SwapUnitBytes(target.Buffer(), target.Length());
        return true;
    }
    // This substitution applies to reading alone; StringToCodePage passes 20127 on to the system.
    if (codePage == kUsAsciiCodePage) codePage = 1252;
    const UINT system = SystemCodePage(codePage);
    // The system rejects MB_PRECOMPOSED for UTF-7 and UTF-8 with ERROR_INVALID_FLAGS.
    DWORD flags = (codePage == kUtf7CodePage || codePage == kUtf8CodePage) ? 0 : MB_PRECOMPOSED;
    // A null buffer of size 0 makes the call return the needed number of units. As n is explicit,
    // no terminator is counted: the UTF-8 bytes C3 A9 give 1.
    int needed = ::MultiByteToWideChar(system, flags, source, n, nullptr, 0);
    if (needed <= 0 && flags && ::GetLastError() == ERROR_INVALID_FLAGS) {
        // Some code pages take no conversion flags at all.
        flags = 0;
        needed = ::MultiByteToWideChar(system, flags, source, n, nullptr, 0);
    }
    if (needed < 1) return Fail(target);
    // The source may lie in the target's own buffer, so the target must stay untouched until the
    // second call has read it.
    String converted;
    wchar_t* out = converted.SetLengthExactW(needed);
    if (::MultiByteToWideChar(system, flags, source, n, out, needed) != needed) return Fail(target);
    target.MoveFrom(converted);
    return true;
}

bool CodePageStringToWide(const String& source, String& target, int codePage) {
    return CodePageToString(source.Buffer(), source.Length(), target, codePage);
}

// The same String is source and target, which relies on the separate result String in
// CodePageToString.
bool CodePageStringToWideInPlace(String& text, int codePage) {
    return CodePageToString(text.Buffer(), text.Length(), text, codePage);
}

bool StringToCodePage(const wchar_t* text, int n, String& target, int codePage,
                      const char* defaultChar, int flags) {
    if (n == INT_MAX) n = text ? static_cast<int>(std::wcslen(text)) : 0;
    if (!text || n <= 0) {
        target.Clear();
        return true;
    }
    if (codePage == kUtf16LECodePage) {
        // The target's length is an int count of bytes, so n * 2 must fit.
        if (n > INT_MAX / 2) return Fail(target);
        target.Assign(text, n * 2);
        return true;
    }
    if (codePage == kUtf16BECodePage) {
        if (!target.AssignByteSwappedW(text, n)) return Fail(target);
        return true;
    }
    // WC_COMPOSITECHECK lets a base letter and its combining mark become one character, such as e
    // with U+0301 as the single 1252 byte E9.
    DWORD systemFlags = WC_COMPOSITECHECK | ((flags & kNoBestFit) ? WC_NO_BEST_FIT_CHARS : 0);
    if (codePage == kUtf7CodePage || codePage == kUtf8CodePage) {
        systemFlags = 0;
        // The system fails the call for these two code pages when a default character is given, so
        // the one from BytesToUtf8 is dropped here.
        defaultChar = nullptr;
    }
    const UINT system = SystemCodePage(codePage);
    int needed = ::WideCharToMultiByte(system, systemFlags, text, n, nullptr, 0, defaultChar, nullptr);
    if (needed <= 0 && systemFlags && ::GetLastError() == ERROR_INVALID_FLAGS) {
        // The retry has no flags at all, so kNoBestFit has no effect on it.
        systemFlags = 0;
        needed = ::WideCharToMultiByte(system, systemFlags, text, n, nullptr, 0, defaultChar, nullptr);
    }
    if (needed < 1) return Fail(target);
    String converted;
    char* out = converted.SetLengthExact(needed);
    if (::WideCharToMultiByte(system, systemFlags, text, n, out, needed, defaultChar, nullptr) !=
        needed) {
        return Fail(target);
    }
    target.MoveFrom(converted);
    return true;
}

bool WideStringToCodePage(const String& source, String& target, int codePage,
                          const char* defaultChar, int flags) {
    return StringToCodePage(source.BufferW(), source.LengthW(), target, codePage, defaultChar, flags);
}

bool WideStringToCodePageInPlace(String& text, int codePage, const char* defaultChar, int flags) {
    return StringToCodePage(text.BufferW(), text.LengthW(), text, codePage, defaultChar, flags);
}

bool DecodeText(const void* bytes, int n, String& target, int codePage) {
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    // The length is settled before a mark is skipped, because INT_MAX - 2 would no longer be
    // recognised as the special count.
    if (n == INT_MAX) n = b ? static_cast<int>(std::strlen(static_cast<const char*>(bytes))) : 0;
    if (b && n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return CodePageToString(b + 2, n - 2, target, kUtf16LECodePage);
    if (b && n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return CodePageToString(b + 2, n - 2, target, kUtf16BECodePage);
    // The bytes EF BB BF 41 pass on just 41, read as UTF-8 whatever codePage says. A text that is
    // only a mark gives an empty target and true.
    if (b && n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return CodePageToString(b + 3, n - 3, target, kUtf8CodePage);
    return CodePageToString(bytes, n, target, codePage);
}

bool DecodeTextString(const String& source, String& target, int codePage) {
    return DecodeText(source.Buffer(), source.Length(), target, codePage);
}

bool BytesToUtf8(const void* bytes, int n, String& target, int codePage) {
    // The middle text has its own String, so source bytes inside the target are fully read before
    // the target changes.
    String wide;
    if (!CodePageToString(bytes, n, wide, codePage)) return Fail(target);
    return WideStringToCodePage(wide, target, kUtf8CodePage, "?", 0);
}

bool ConvertToUtf8(const String& source, String& target, int codePage) {
    return BytesToUtf8(source.Buffer(), source.Length(), target, codePage);
}

int AnsiCodePage() { return static_cast<int>(::GetACP()); }
