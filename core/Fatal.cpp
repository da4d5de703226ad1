#include "core/Fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
bool g_fatalOnce = false;
FatalCallback g_callback = nullptr;
FatalCallbackW g_callbackW = nullptr;
}

void SetFatalCallback(FatalCallback callback) { g_callback = callback; }
void SetFatalCallbackW(FatalCallbackW callback) { g_callbackW = callback; }

[[noreturn]] void RaiseFatal(const char* text) {
    if (!g_fatalOnce) {
        g_fatalOnce = true;
        if (g_callback) g_callback(text);
    }
    std::_Exit(-1);
}

[[noreturn]] void RaiseFatalW(const wchar_t* text) {
    if (!g_fatalOnce) {
        g_fatalOnce = true;
        if (g_callbackW) g_callbackW(text);
    }
    std::_Exit(-1);
}

[[noreturn]] void FatalError(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    RaiseFatal(buffer);
}

[[noreturn]] void FatalErrorW(const wchar_t* format, ...) {
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    _vsnwprintf(buffer, 4095, format, args);
    va_end(args);
    buffer[4095] = 0;
    RaiseFatalW(buffer);
}

[[noreturn]] void InternalFatalError(const char* module, int line) {
    FatalError("Internal Fatal Error\r\nModule: %s\r\nLine: %d", module, line);
}
