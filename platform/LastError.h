// The thread's last-error convention and the readable texts of error codes.
//
// Library operations answer bool or a sentinel and leave the reason in the thread's last
// error; callers show SystemErrorText of it.
#pragma once
#include <cstdint>

#include "core/String.h"

int SetLastErrorValue(uint32_t code);  // sets it and answers 0
void ClearLastError();
void SetInvalidParameterError();       // ERROR_INVALID_PARAMETER (87)

// The system's text of a Windows error code, trailing white space removed; "" for 0,
// "Incorrect password." for 86, and "Error 0x%08X" when the system has no text.
String SystemErrorText(uint32_t code);   // UTF-16
String SystemErrorTextA(uint32_t code);  // ANSI code page, "?" for what it lacks
String LastErrorText();
String LastErrorTextA();

// The text of a Win32 code or an HRESULT; an HRESULT that wraps a Win32 error (0x8007xxxx)
// reads as that error, and a text without system wording names the full value given.
String ResultText(uint32_t code);
String ResultTextA(uint32_t code);
