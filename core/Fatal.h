// The fatal-error path: any impossible state ends the program here. Handlers and the
// application's callback run once per process; the process then exits with code -1.
#pragma once

using FatalCallback = void (*)(const char* message);
using FatalCallbackW = void (*)(const wchar_t* message);

[[noreturn]] void FatalError(const char* format, ...);      // cut at 4095 bytes
[[noreturn]] void FatalErrorW(const wchar_t* format, ...);  // cut at 4095 UTF-16 units
// "Internal Fatal Error\r\nModule: %s\r\nLine: %d"; module and line are fixed per call site.
[[noreturn]] void InternalFatalError(const char* module, int line);
[[noreturn]] void RaiseFatal(const char* text);
[[noreturn]] void RaiseFatalW(const wchar_t* text);

void SetFatalCallback(FatalCallback callback);
void SetFatalCallbackW(FatalCallbackW callback);
