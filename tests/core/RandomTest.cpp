/*
 * Pins the generator's state handling, one known output and the result ranges; seeding hands back
 * the previous state, which the seeding tests use to restore the shared generator.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

TEST(Random, SmallRangesDoNotStepTheGenerator) {
    uint64_t before = RandomState();
    EXPECT_EQ(0, Random(0));
    EXPECT_EQ(0, Random(1));
    EXPECT_EQ(before, RandomState());
}

TEST(Random, SeedOneGivesThePublishedStep) {
    uint64_t saved = SeedRandom(1);
    EXPECT_EQ(0x47E4CE4B896CDD1DULL, RandomNext64());
    SeedRandom(saved);
}

TEST(Random, SeedZeroSelectsTheFixedState) {
    uint64_t saved = SeedRandom(0);
    EXPECT_EQ((uint64_t(0x87A7B29Eu) << 32) | 0xC1F3504Du, RandomState());
    // Restoring the saved state also returns the one being replaced, so the fixed state is checked
    // a second time.
    EXPECT_EQ((uint64_t(0x87A7B29Eu) << 32) | 0xC1F3504Du, SeedRandom(saved));
}

TEST(Random, ValuesStayInRange) {
    for (int n : {2, 3, 7, 1000, 0x7FFFFFFF}) {
        for (int i = 0; i < 200; ++i) {
            int r = Random(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
        }
    }
    for (int i = 0; i < 200; ++i) ASSERT_GE(Random31(), 0);
}
