// A step that crashes writes "CRASHED!" to the log and its line to the failure text, and the
// run goes on with the next step.
#include "installer/StepGuard.h"

#include <gtest/gtest.h>

#include "installer/InstallLog.h"

namespace {

volatile int* g_nowhere = nullptr;
int g_stepsRun = 0;

TEST(StepGuard, ACrashingStepIsLoggedAndTheRunGoesOn) {
    ASSERT_TRUE(OpenLog());
    String before = InstallErrorsCopy();
    g_stepsRun = 0;
    EXPECT_FALSE(GuardStep([] { *g_nowhere = 1; }, L"Crashed while installing associations.\r\n"));
    EXPECT_TRUE(GuardStep([] { ++g_stepsRun; }, L"never written\r\n"));
    EXPECT_EQ(1, g_stepsRun);
    String log = RunningLogContent();
    EXPECT_EQ("CRASHED!\r\n", std::string(log.Chars(), size_t(log.Length())));
    String errors = InstallErrorsCopy();
    String added = errors.MidW(before.LengthW(), INT_MAX);
    EXPECT_TRUE(added.IsEqualWStr(L"Crashed while installing associations.\r\n"));
    CloseLog();
}

}  // namespace
