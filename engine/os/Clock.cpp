/*
 * Implements Clock on SDL's timers; a zero from the performance counter or its frequency is
 * reported as a failure, and systemClock hands out one shared instance.
 */
#include "engine/os/Clock.h"

#include <SDL.h>

namespace os {

namespace {

class SdlClock : public Clock {
public:
    bool counter(uint64_t& ticks) override
    {
        ticks = SDL_GetPerformanceCounter();
        return ticks != 0;
    }
    bool frequency(uint64_t& ticksPerSecond) override
    {
        ticksPerSecond = SDL_GetPerformanceFrequency();
        return ticksPerSecond != 0;
    }
    uint32_t milliseconds() override { return SDL_GetTicks(); }
};

} // namespace

Clock& systemClock()
{
    static SdlClock clock;
    return clock;
}

} // namespace os
