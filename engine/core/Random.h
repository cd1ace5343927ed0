#pragma once
// The engine's one pseudo-random sequence: a linear congruential generator with 15-bit results (0..32767),
// starting from a fixed seed so that every run draws the same sequence. Main thread only.

#include <cstdint>

namespace engine {

constexpr uint32_t kDefaultRandomSeed = 1;
constexpr int32_t kRandomMax = 32767;

void seedRandom(uint32_t seed);
// The next value of the sequence, 0..32767.
int32_t randomNext();
// a + r * (1/32767) * (b - a): both ends included.
float randomFloat(float a, float b);
// Every integer from the smaller to the larger bound, inclusive.
int32_t randomInt(int32_t a, int32_t b);

} // namespace engine
