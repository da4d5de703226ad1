/*
 * Sets the thread's last error and turns error codes into readable text. The wide SystemErrorText
 * does the lookup; the other text functions call it, directly or through one another, and the
 * 8-bit ones narrow its result.
 */
#include "platform/LastError.h"

#include <cstring>

#include "core/CodePage.h"
#include "platform/Win.h"

int SetLastErrorValue(uint32_t code) {
    ::SetLastError(code);
    return 0;
}

void ClearLastError() { ::SetLastError(0); }

void SetInvalidParameterError() { ::SetLastError(ERROR_INVALID_PARAMETER); }

namespace {
bool IsTrailingWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

String Narrow(const String& wide) {
    String text;
    WideStringToCodePage(wide, text, kAnsiCodePage, "?");
    return text;
}
}  // namespace

String SystemErrorText(uint32_t code) {
    String text;
    if (code == 0) return text;
    if (code == ERROR_INVALID_PASSWORD) return String(L"Incorrect password.");
    wchar_t* message = nullptr;
    // The system allocates the buffer, which is why a pointer to the pointer is passed and
    // LocalFree follows the copy. Inserts are ignored because no arguments are supplied for them.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                   FORMAT_MESSAGE_ALLOCATE_BUFFER,
                               nullptr, code, LANG_USER_DEFAULT,
                               reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (message) {
        while (n > 0 && IsTrailingWhite(message[n - 1])) --n;
        text.AssignW(message, int(n));
        ::LocalFree(message);
    }
    if (text.IsEmpty()) text.AssignFormatW(L"Error 0x%08X", code);
    return text;
}

String SystemErrorTextA(uint32_t code) { return Narrow(SystemErrorText(code)); }

String LastErrorText() { return SystemErrorText(::GetLastError()); }

String LastErrorTextA() { return SystemErrorTextA(::GetLastError()); }

String ResultText(uint32_t code) {
    uint32_t lookup = (code & 0xFFFF0000u) == 0x80070000u ? (code & 0xFFFF) : code;
    String text = SystemErrorText(lookup);
    // Compares 16 bytes, the 8 UTF-16 units of the fallback prefix. Without a system text,
    // 0x8007FFFF is looked up as 0xFFFF, and its fallback is rewritten here with the full value.
    if (text.LengthW() >= 8 && memcmp(text.CharsW(), L"Error 0x", 16) == 0)
        text.AssignFormatW(L"Error 0x%08X", code);
    return text;
}

String ResultTextA(uint32_t code) { return Narrow(ResultText(code)); }
