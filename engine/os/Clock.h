#pragma once
// The clock behind App::getTicks: a high-resolution counter with its frequency and a millisecond clock
// for when the counter fails. Runs on SDL's performance counter here; tests inject their own.

#include <cstdint>

namespace os {

class Clock {
public:
    virtual ~Clock() = default;
    // False when the counter is not available.
    virtual bool counter(uint64_t& ticks) = 0;
    virtual bool frequency(uint64_t& ticksPerSecond) = 0;
    virtual uint32_t milliseconds() = 0;
};

Clock& systemClock();

} // namespace os
