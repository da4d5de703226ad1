/*
 * Thin wrappers over Windows calls, plus the thread id that CaptureMainThread stores for
 * MainThreadId.
 */
#include "core/Process.h"

#include "core/CriticalSection.h"
#include "core/detail/WinApi.h"

namespace {
uint32_t g_mainThreadId = 0;
}

void CaptureMainThread() {
    g_mainThreadId = ::GetCurrentThreadId();
    BindTryEnterCriticalSection();
}

uint32_t MainThreadId() { return g_mainThreadId; }

uint32_t TickCount() { return ::GetTickCount(); }

int TickDifference(uint32_t a, uint32_t b) {
    uint32_t forward = b - a;
    // Unsigned subtraction absorbs the wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
    return int32_t(forward) < 0 ? int(a - b) : int(forward);
}

int TicksSince(uint32_t start) { return TickDifference(start, TickCount()); }

void SleepMs(uint32_t ms) { ::Sleep(ms); }

[[noreturn]] void EndProcess(int exitCode) {
    ::ExitProcess(UINT(exitCode));
}
