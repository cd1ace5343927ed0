/*
 * Caches the best vector level of the processor on first use and caps it with an atomic limit,
 * which activeBlitLevel reads afresh, so the level in use can change at run time.
 */
#include "engine/graphics/BlitLevel.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

BlitLevel processorLevel()
{
#if defined(__x86_64__) || defined(__i386__)
    // Static initialisers may run before the runtime has looked at the processor.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("ssse3"))
        return BlitLevel::Sse2;
    return __builtin_cpu_supports("avx2") ? BlitLevel::Avx2 : BlitLevel::Ssse3;
#else
    return BlitLevel::Sse2;
#endif
}

std::atomic<BlitLevel> g_limit{BlitLevel::Avx2};

} // namespace

BlitLevel supportedBlitLevel()
{
    static const BlitLevel level = processorLevel();
    return level;
}

BlitLevel activeBlitLevel()
{
    // The enum's ascending order makes the minimum the lower level, so a limit can't raise it past
    // the processor's.
    return std::min(supportedBlitLevel(), g_limit.load(std::memory_order_relaxed));
}

void setBlitLevelLimit(BlitLevel limit)
{
    g_limit.store(limit, std::memory_order_relaxed);
}

} // namespace engine
