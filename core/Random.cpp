#include "core/Random.h"

namespace {
uint64_t g_state = (uint64_t(0x48E73A85u) << 32) | 0x0129BD2Fu;
}

uint64_t RandomNext64() {
    uint64_t x = g_state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    g_state = x;
    return x * 0x2545F4914F6CDD1DULL;
}

int Random31() { return int(RandomNext64() & 0x7FFFFFFF); }

int Random(int n) { return n < 2 ? 0 : Random31() % n; }

uint64_t SeedRandom(uint64_t seed) {
    uint64_t previous = g_state;
    // xorshift never leaves the zero state, so zero picks a fixed seed instead.
    g_state = seed ? seed : (uint64_t(0x87A7B29Eu) << 32) | 0xC1F3504Du;
    return previous;
}

uint64_t RandomState() { return g_state; }
