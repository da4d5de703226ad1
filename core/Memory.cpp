#include "core/Memory.h"

#include <cstdlib>
#include <new>

namespace {
SystemRealloc g_realloc = std::realloc;
NewHandler g_newHandler = nullptr;
const char kDefaultAdvice[] = "Make sure the hard drive is not full.";
const char* g_advice = kDefaultAdvice;
bool g_outOfMemory = false;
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
    for (int tries = 0; tries < 100; ++tries) {
        if (void* p = g_realloc(block, size)) return p;
    }
    return nullptr;
}

void* ReallocRetry(void* block, size_t size) {
    for (int tries = 0; tries < 100; ++tries) {
        if (void* p = g_realloc(block, size)) return p;
        if (!g_newHandler || !g_newHandler(size)) break;
    }
    AllocationFailed(size);
}

int OutOfMemoryHandler(size_t) { return 0; }

[[noreturn]] void AllocationFailed(size_t size) {
    if (g_newHandler) g_newHandler(size);
    throw std::bad_alloc();
}
