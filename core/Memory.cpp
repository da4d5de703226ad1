#include "core/Memory.h"

#include "core/Fatal.h"
#include "core/MemoryReleaser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
const char kDefaultAdvice[] = "Make sure the hard drive is not full.";
const int kMaxTries = 100;
const int kStackWords = 80;

SystemRealloc g_realloc = std::realloc;
NewHandler g_newHandler = nullptr;
const char* g_advice = kDefaultAdvice;
bool g_outOfMemory = false;

// The system's realloc frees the block for a size of 0 and answers null, which would read as a
// failure and be retried on the freed block: always ask for at least one byte.
void* SystemReallocOf(void* block, size_t size) { return g_realloc(block, size ? size : 1); }

// Appends the stack dump of the out-of-memory report: kStackWords words read upward from two
// marker words at the top of the stack, a CR before every eighth word (the first included) and a
// space before the others. Kept out of line so that the markers lie in a frame of their own.
__attribute__((noinline)) void AppendStackWords(char* out, size_t room) {
    volatile uint32_t markers[2] = {0x11223344u, 0x55667788u};
    uintptr_t at = reinterpret_cast<uintptr_t>(&markers[0]);
    size_t used = 0;
    for (int i = 0; i < kStackWords && used + 10 <= room; ++i) {
        uint32_t word = *reinterpret_cast<const volatile uint32_t*>(at + 4u * unsigned(i));
        int n = _snprintf(out + used, room - used, "%c%08X", i % 8 == 0 ? '\r' : ' ', unsigned(word));
        if (n <= 0) break;
        used += size_t(n);
    }
    out[used < room ? used : room - 1] = 0;
}
}

SystemRealloc SetSystemRealloc(SystemRealloc realloc_fn) {
    SystemRealloc previous = g_realloc;
    g_realloc = realloc_fn ? realloc_fn : std::realloc;
    return previous;
}

NewHandler SetNewHandler(NewHandler handler) {
    NewHandler previous = g_newHandler;
    g_newHandler = handler;
    return previous;
}
NewHandler CurrentNewHandler() { return g_newHandler; }

void InstallOutOfMemoryHandling() {
    SetNewHandler(OutOfMemoryHandler);
    SetOutOfMemoryAdvice(kDefaultAdvice);
}

void SetOutOfMemoryAdvice(const char* text) { g_advice = text; }
bool OutOfMemoryOccurred() { return g_outOfMemory; }
void SetOutOfMemoryOccurred(bool value) { g_outOfMemory = value; }

void* ReallocTry(void* block, size_t size) {
    for (int tries = 0; tries < kMaxTries; ++tries) {
        if (void* p = SystemReallocOf(block, size)) return p;
        if (!MemoryReleaseRegistry::ReleaseAll()) break;
    }
    return nullptr;
}

void* ReallocRetry(void* block, size_t size) {
    for (int tries = 1;; ++tries) {
        if (void* p = SystemReallocOf(block, size)) return p;
        // The last try: nothing registered is asked again, so the handler reaches its report.
        if (tries == kMaxTries) MemoryReleaseRegistry::Clear();
        NewHandler handler = g_newHandler;
        if (!handler || !handler(size) || tries >= kMaxTries) break;
    }
    AllocationFailed(size);
}

int OutOfMemoryHandler(size_t size) {
    if (MemoryReleaseRegistry::ReleaseAll()) return 1;
    // Built on the stack: the heap has nothing to give.
    char report[2048];
    const size_t dumpRoom = kStackWords * 9 + 1;
    const size_t headRoom = sizeof report - dumpRoom;
    const char* advice = g_advice ? g_advice : "";
    // The advice is cut so that the size lines and the whole dump always fit.
    int adviceRoom = int(headRoom) - 100;
    int n = _snprintf(report, headRoom, "%s.\r\nAdvice: %.*s\r\nRequested size = %u (0x%08X)\r\n\r\nStack contents:",
                      "Out Of Memory", adviceRoom, advice, unsigned(size), unsigned(size));
    size_t used = n > 0 && size_t(n) < headRoom ? size_t(n) : headRoom - 1;
    report[used] = 0;
    AppendStackWords(report + used, sizeof report - used);
    RaiseFatal(report);
}

[[noreturn]] void AllocationFailed(size_t size) {
    MemoryReleaseRegistry::Clear();
    if (NewHandler handler = g_newHandler) handler(size);
    throw std::bad_alloc();
}

// The runtime's operator new knows only a handler without arguments: these pass the requested
// size to the library's handler, which retries, reports or ends the program.
void* operator new(size_t size) {
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        NewHandler handler = g_newHandler;
        if (!handler || !handler(size)) throw std::bad_alloc();
    }
}

void* operator new[](size_t size) { return ::operator new(size); }

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
