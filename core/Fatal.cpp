#include "core/Fatal.h"

#include "core/Process.h"
#include "core/detail/WinApi.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {
// Taken with one exchange, so two threads failing together cannot both report.
std::atomic<bool> g_fatalOnce{false};
FatalCallback g_callback = nullptr;
FatalCallbackW g_callbackW = nullptr;

// The ANSI code page form of a UTF-16 text, "?" for what the code page cannot hold. Uses the
// stack buffer when the text fits, else the heap; when the heap fails too, the start of the text
// that surely fits the stack buffer (at most 4 bytes per UTF-16 unit).
class AnsiText {
public:
    explicit AnsiText(const wchar_t* text) {
        stack_[0] = 0;
        if (!text) return;
        int needed = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, "?", nullptr);
        if (needed > int(sizeof stack_)) {
            heap_ = static_cast<char*>(std::malloc(size_t(needed)));
            if (heap_ && ::WideCharToMultiByte(CP_ACP, 0, text, -1, heap_, needed, "?", nullptr)) {
                text_ = heap_;
                return;
            }
        }
        int units = int(wcslen(text));
        if (needed > int(sizeof stack_)) units = (int(sizeof stack_) - 1) / 4;
        int written = ::WideCharToMultiByte(CP_ACP, 0, text, units, stack_, int(sizeof stack_) - 1,
                                            "?", nullptr);
        stack_[written > 0 ? written : 0] = 0;
    }
    ~AnsiText() { std::free(heap_); }
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;
    const char* Get() const { return text_; }

private:
    char stack_[8192];
    char* heap_ = nullptr;
    const char* text_ = stack_;
};

void RunFatalHandlers(const char* text) {
    (void)text;
}
}

void SetFatalCallback(FatalCallback callback) { g_callback = callback; }
void SetFatalCallbackW(FatalCallbackW callback) { g_callbackW = callback; }

[[noreturn]] void RaiseFatal(const char* text) {
    if (!g_fatalOnce.exchange(true)) {
        RunFatalHandlers(text);
        if (FatalCallback callback = g_callback) callback(text);
    }
    EndProcess(-1);
}

[[noreturn]] void RaiseFatalW(const wchar_t* text) {
    if (!g_fatalOnce.exchange(true)) {
        if (FatalCallbackW callbackW = g_callbackW) {
            callbackW(text);
        } else if (FatalCallback callback = g_callback) {
            AnsiText ansi(text);
            callback(ansi.Get());
        }
    }
    EndProcess(-1);
}

[[noreturn]] void FatalError(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    _vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    buffer[sizeof buffer - 1] = 0;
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
