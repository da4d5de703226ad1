/*
 * Checks tick arithmetic and sleeping, the recorded id of the main thread, and process exit codes
 * against the running system, so the timing bounds are loose.
 */
#include "core/Process.h"

#include "core/detail/WinApi.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Ticks, DifferenceIsTheElapsedSpanAcrossTheWrap) {
    struct Row {
        uint32_t a, b;
        int expected;
        const char* why;
    } rows[] = {
        {100, 250, 150, "plain forward span"},
        {250, 100, 150, "readings given in the other order"},
        {777, 777, 0, "same reading"},
        {0xFFFFFFF0u, 5, 21, "start 16 ms before the wrap, now 5"},
        {5, 0xFFFFFFF0u, 21, "the same span across the wrap, reversed"},
        {0xFFFFFFFFu, 0, 1, "one tick across the wrap"},
        {0, 0x7FFFFFFFu, 0x7FFFFFFF, "the longest span that is told apart"},
    };
    // From 0xFFFFFFF0 it is 16 ticks to zero and 5 more, hence 21; exchanging the two readings
    // must not change that.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, TickDifference(row.a, row.b));
    }
}

TEST(Ticks, SleepingShowsInTicksSince) {
    uint32_t start = TickCount();
    SleepMs(80);
    int elapsed = TicksSince(start);
    // The counter moves in steps of about 16 ms under some systems.
    EXPECT_GE(elapsed, 60);
    EXPECT_LT(elapsed, 5000);
}

TEST(MainThread, IsTheThreadThatStartedTheProcess) {
    // Tests run on the thread that started the process; the id was recorded before main.
    EXPECT_EQ(::GetCurrentThreadId(), MainThreadId());
    // Written by the worker and read after join, so the two accesses cannot race.
    uint32_t seenByWorker = 0;
    std::thread worker([&] { seenByWorker = ::GetCurrentThreadId(); });
    worker.join();
    EXPECT_NE(seenByWorker, MainThreadId());
}

// Each statement ends a child process that gtest starts, which leaves the test run alive.
TEST(EndProcessDeathTest, EndsWithTheGivenCode) {
    EXPECT_EXIT(EndProcess(7), ::testing::ExitedWithCode(7), "");
    EXPECT_EXIT(EndProcess(-1), ::testing::ExitedWithCode(-1), "");
}
