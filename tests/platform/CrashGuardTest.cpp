/*
 * Runs work that ends normally, crashes or throws through the guard and checks the yes-or-no
 * answer together with the reported code. A table covers single calls. A second test nests one
 * guarded call in another and then crashes a hundred times in a row, to show that the guard still
 * works after a crash.
 */
#include "platform/CrashGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Win.h"

namespace {

// The volatile target keeps the compiler from dropping the faulting accesses whose results go
// unused.
volatile int* g_null = nullptr;
volatile int g_zero = 0;

struct GuardCase {
    const char* what;
    void (*work)(void*);
    bool completes;
    uint32_t code;
};

const GuardCase kCases[] = {
    {"work that ends normally", [](void*) {}, true, 0},
    {"a write through a null pointer", [](void*) { *g_null = 1; }, false, 0xC0000005},
    {"a read through a null pointer", [](void*) { (void)*g_null; }, false, 0xC0000005},
    {"an integer division by zero", [](void*) { volatile int x = 10 / g_zero; (void)x; }, false, 0xC0000094},
    {"a C++ exception", [](void*) { throw std::runtime_error("x"); }, false, kCppExceptionCode},
    // The system handles this fault inside the call; the guard must not see it.
    {"a fault that the system call handles itself",
     [](void*) { EXPECT_TRUE(::IsBadReadPtr(reinterpret_cast<void*>(16), 4)); }, true, 0},
};

TEST(CrashGuard, ReportsCrashesAndLetsHandledFaultsPass) {
    for (const GuardCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Neither 0 nor a code from the table, so a run that leaves the code unwritten fails, also
        // after work that completes.
        uint32_t code = 0x12345678;
        EXPECT_EQ(c.completes, RunGuarded(c.work, nullptr, &code));
        EXPECT_EQ(c.code, code);
    }
}

TEST(CrashGuard, TheProgramGoesOnAfterACrashAndGuardsNest) {
    int steps = 0;
    auto inner = [&steps] {
        ++steps;
        *g_null = 2;
    };
    auto outer = [&steps, &inner] {
        uint32_t code = 0;
        EXPECT_FALSE(RunGuardedCall(inner, &code));
        EXPECT_EQ(0xC0000005u, code);
        ++steps;  // the outer work goes on after the inner crash
    };
    uint32_t code = 1;
    EXPECT_TRUE(RunGuardedCall(outer, &code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(2, steps);
    // Repeated crashes leave the frame chain intact.
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(RunGuarded([](void*) { *g_null = 3; }, nullptr));
    EXPECT_TRUE(RunGuarded([](void*) {}, nullptr));
}

}  // namespace
