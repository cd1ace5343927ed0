/*
 * Advances one global state, which wraps at 32 bits, and returns bits 16 to 30; each ranged call
 * uses one draw.
 */
#include "engine/core/Random.h"

#include <cstdlib>

namespace engine {

namespace {
uint32_t g_state = kDefaultRandomSeed;
}

void seedRandom(uint32_t seed)
{
    g_state = seed;
}

int32_t randomNext()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int32_t>((g_state >> 16) & 0x7FFFu);
}

float randomFloat(float a, float b)
{
    constexpr float kScale = 1.0f / 32767.0f;
    const float r = static_cast<float>(randomNext());
    return a + r * kScale * (b - a);
}

int32_t randomInt(int32_t a, int32_t b)
{
    const int64_t lo = a < b ? a : b;
    // 64-bit, so that far-apart bounds cannot overflow. Bounds 5 and 2 give lo 2 and span 4; a
    // draw of 7 yields 2 + 3 = 5.
    const int64_t span = std::llabs(static_cast<int64_t>(b) - a) + 1;
    return static_cast<int32_t>(lo + randomNext() % span);
}

} // namespace engine
