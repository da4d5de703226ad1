// Test doubles for the memory path: a system reallocation that fails on demand (installed
// through the SetSystemRealloc seam) and a releaser that counts how often it is asked.
#pragma once
#include "core/Memory.h"
#include "core/MemoryReleaser.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Fails the next `failures` calls (-1: every call), then passes on to the real realloc.
struct FailingRealloc {
    static int failures;
    static int calls;
    static void* Realloc(void* block, size_t size) {
        ++calls;
        if (failures != 0) {
            if (failures > 0) --failures;
            return nullptr;
        }
        return std::realloc(block, size);
    }
};

// Answers true for the first `frees` questions (-1: always), false after that.
class CountingReleaser : public MemoryReleaser {
public:
    explicit CountingReleaser(int frees = 0) : frees_(frees) {}
    bool ReleaseMemory() override {
        ++asks;
        if (frees_ == 0) return false;
        if (frees_ > 0) --frees_;
        return true;
    }
    int asks = 0;

private:
    int frees_;
};

// Installs the failing reallocation for one test and puts the real one back afterwards.
class FailingReallocTest : public ::testing::Test {
protected:
    void SetUp() override {
        FailingRealloc::failures = 0;
        FailingRealloc::calls = 0;
        saved_ = SetSystemRealloc(FailingRealloc::Realloc);
    }
    void TearDown() override { SetSystemRealloc(saved_); }
    // Fails the next n system reallocations and counts the calls from here on. Build releasers
    // before: registering may allocate the registry's buckets.
    static void FailNext(int n) {
        FailingRealloc::failures = n;
        FailingRealloc::calls = 0;
    }

private:
    SystemRealloc saved_ = nullptr;
};
