// Process-wide 64-bit xorshift* generator for random elements, temporary names and query ids.
// Not cryptographic; no lock (every caller of the library shares one state).
#pragma once
#include <cstdint>

uint64_t RandomNext64();
int Random31();                 // low 31 bits of the next value: never negative
int Random(int n);              // 0 for n < 2 (without stepping), else 0..n-1
uint64_t SeedRandom(uint64_t seed);  // returns the previous state; 0 selects a fixed non-zero state
uint64_t RandomState();
