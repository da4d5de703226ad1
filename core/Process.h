// Process services under the library: the main thread's id, millisecond ticks, sleeping and the
// one routine that ends the process.
#pragma once
#include <cstdint>

// Records the calling thread as the main thread and binds the optional lock function. The
// library's start-up object runs it on the thread that starts the process, before any other
// static object of the program is built.
void CaptureMainThread();
uint32_t MainThreadId();  // 0 before CaptureMainThread

// The system's millisecond tick count (a 32-bit counter that wraps after about 49.7 days).
uint32_t TickCount();
// Elapsed milliseconds between two tick readings in either order, also across a wrap of the
// counter, for spans under 2^31 ms.
int TickDifference(uint32_t a, uint32_t b);
int TicksSince(uint32_t start);  // TickDifference of start and now

void SleepMs(uint32_t ms);
[[noreturn]] void EndProcess(int exitCode);
