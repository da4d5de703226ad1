#include "core/Fatal.h"

#include "core/FatalHandlers.h"

#include "core/CharClass.h"
#include "core/CodePage.h"
#include "core/Process.h"

#include <atomic>
#include <cstdarg>
#include <climits>

namespace {
// Taken with one exchange, so two threads failing together cannot both report.
std::atomic<bool> g_fatalOnce{false};
FatalCallback g_callback = nullptr;
FatalCallbackW g_callbackW = nullptr;

const int kMaxHandlers = 100;

List<FatalHandler>* g_handlers = nullptr;  // null before the list is built and after it is gone

// Built right after the library's start-up object (which has priority 1000), before every
// object of default priority, and so destroyed after all of them.
struct FatalHandlerList {
    FatalHandlerList() { g_handlers = &list; }
    ~FatalHandlerList() { g_handlers = nullptr; }
    List<FatalHandler> list;
};
__attribute__((init_priority(1001))) FatalHandlerList g_fatalHandlers;

void RunFatalHandlers(const char* text) {
    List<FatalHandler>* handlers = g_handlers;
    if (!handlers) return;
    for (int i = 0; i < kMaxHandlers; ++i) {
        FatalHandler* first = handlers->First();
        if (!first) break;
        FatalHandler handler = *first;
        handlers->RemoveFirst();
        if (!handler) continue;
        try {
            handler(text);
        } catch (...) {
            // The next handler and the callback still get their turn.
        }
    }
}
}

List<FatalHandler>& FatalHandlers() { return g_fatalHandlers.list; }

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
            String ansi;
            StringToCodePage(text, INT_MAX, ansi, kAnsiCodePage, "?");
            callback(ansi.Chars());
        }
    }
    EndProcess(-1);
}

[[noreturn]] void FatalError(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    FormatVToBuffer(buffer, int(sizeof buffer), format, args);
    va_end(args);
    RaiseFatal(buffer);
}

[[noreturn]] void FatalErrorW(const wchar_t* format, ...) {
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    FormatVToBufferW(buffer, 4096, format, args);
    va_end(args);
    RaiseFatalW(buffer);
}

[[noreturn]] void InternalFatalError(const char* module, int line) {
    FatalError("Internal Fatal Error\r\nModule: %s\r\nLine: %d", module, line);
}
