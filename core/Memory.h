// Heap growth of the library's containers and texts, and the out-of-memory report.
// Every reallocation of library storage goes through ReallocRetry or ReallocTry, which retry
// while registered memory releasers can give memory back.
#pragma once
#include <cstddef>

// Both keep the block unchanged when they fail, and treat a size of 0 as 1 (a block comes back).
// Container storage: never fails softly. After each failed try the new-handler is asked (the
// library's asks the releasers); exhaustion ends in the out-of-memory report.
void* ReallocRetry(void* block, size_t size);
// Text storage: asks the releasers after each failed try and stops when nothing was freed;
// null after up to 100 tries (the caller decides what a failure means).
void* ReallocTry(void* block, size_t size);

// The library's new-handler: 1 when memory was released (retry), else it ends the program with
// the out-of-memory report. Object creation (operator new) calls it with the requested size.
int OutOfMemoryHandler(size_t size);
using NewHandler = int (*)(size_t size);
NewHandler SetNewHandler(NewHandler handler);  // returns the previous handler
NewHandler CurrentNewHandler();

// Start-up step: installs OutOfMemoryHandler as the new-handler and sets the default advice.
void InstallOutOfMemoryHandling();

void SetOutOfMemoryAdvice(const char* text);   // not copied: must stay valid
bool OutOfMemoryOccurred();
void SetOutOfMemoryOccurred(bool value);

// Last step of a failed allocation: empties the release registry, calls the new-handler,
// then throws std::bad_alloc. Does not return.
[[noreturn]] void AllocationFailed(size_t size);

// Seam for tests: the system reallocation that both routines call.
using SystemRealloc = void* (*)(void* block, size_t size);
SystemRealloc SetSystemRealloc(SystemRealloc realloc_fn);  // returns the previous one
