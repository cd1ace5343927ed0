#pragma once
// Accumulating timers, with the cost of one start and stop pair taken off every measurement; the
// blitters' statistics use one that also counts pixels. On x86 they read the processor's time-stamp
// counter (a few nanoseconds a read, where the system clock of a virtual machine takes tens), whose rate
// is measured once per process against the steady clock; elsewhere they read the steady clock.

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define ENGINE_STOPWATCH_TSC 1
#endif

namespace engine {

class Stopwatch {
public:
    Stopwatch() { calibrate(); }

    // Measures the start/stop overhead once per process; clears this stopwatch.
    void calibrate();
    void start()
    {
        m_start = ticksNow();
        m_running = true;
    }
    void stop()
    {
        if (!m_running)
            return;
        const int64_t ticks = m_ticks + (ticksNow() - m_start) - s_overhead;
        m_ticks = ticks > 0 ? ticks : 0;
        m_running = false;
    }
    // What stop would leave, in seconds; the stopwatch keeps running.
    double seconds() const;
    void clear() { m_ticks = 0; m_running = false; }

    // The counter the stopwatches read, and its ticks per second. The read is inline: every blit starts
    // and stops a stopwatch, and a call each way would cost as much as the read.
    static int64_t ticksNow()
    {
#if defined(ENGINE_STOPWATCH_TSC)
        return static_cast<int64_t>(__rdtsc());
#else
        return steadyTicks();
#endif
    }
    static double ticksPerSecond();

private:
    static int64_t steadyTicks();
    static int64_t s_overhead;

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
