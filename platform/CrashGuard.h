// Runs a piece of work so that a crash inside it (an access violation or another processor
// fault, or a C++ exception) comes back to the caller as a result instead of ending the
// program. The guard is a structured-exception frame of its own: faults that code further in
// handles itself never reach it.
#pragma once
#include <cstdint>

using GuardedWork = void (*)(void* context);

// True when the work ran to its end. False after a crash; `code` then holds the exception
// code (0xE06D7363 stands for a C++ exception).
bool RunGuarded(GuardedWork work, void* context, uint32_t* code = nullptr);

template <class F>
bool RunGuardedCall(F& work, uint32_t* code = nullptr) {
    return RunGuarded([](void* c) { (*static_cast<F*>(c))(); }, &work, code);
}

constexpr uint32_t kCppExceptionCode = 0xE06D7363;
