#pragma once
// Accumulating timers on the steady clock, with the cost of one start and stop pair taken off every
// measurement; the blitters' statistics use one that also counts pixels.

#include <cstdint>

namespace engine {

class Stopwatch {
public:
    Stopwatch() { calibrate(); }

    // Measures the start/stop overhead once per process; clears this stopwatch.
    void calibrate();
    void start();
    void stop();
    // What stop would leave, in seconds; the stopwatch keeps running.
    double seconds() const;
    void clear() { m_ticks = 0; m_running = false; }

private:
    int64_t m_ticks = 0;
    int64_t m_start = 0;
    bool m_running = false;
};

class CountingStopwatch : public Stopwatch {
public:
    int64_t count = 0;

    void clear()
    {
        Stopwatch::clear();
        count = 0;
    }
};

} // namespace engine
