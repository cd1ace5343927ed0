#include "engine/graphics/Stopwatch.h"

#include <atomic>
#include <chrono>

namespace engine {

int64_t Stopwatch::s_overhead = 0;

namespace {

int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#if defined(ENGINE_STOPWATCH_TSC)
// The rate is measured over the interval from the first stopwatch to the first question about seconds,
// at least this long (the first question waits out the rest), so it costs nothing at start-up.
constexpr int64_t kCalibrationNanoseconds = 2000000;

struct Anchor {
    int64_t ticks;
    int64_t nanoseconds;
};

const Anchor& anchor()
{
    static const Anchor first{static_cast<int64_t>(__rdtsc()), steadyNanoseconds()};
    return first;
}

std::atomic<double> g_rate{0.0};
#endif

} // namespace

int64_t Stopwatch::steadyTicks()
{
    return steadyNanoseconds();
}

double Stopwatch::ticksPerSecond()
{
#if defined(ENGINE_STOPWATCH_TSC)
    double rate = g_rate.load(std::memory_order_relaxed);
    if (rate > 0.0)
        return rate;
    const Anchor& from = anchor();
    int64_t nanoseconds = steadyNanoseconds() - from.nanoseconds;
    while (nanoseconds < kCalibrationNanoseconds)
        nanoseconds = steadyNanoseconds() - from.nanoseconds;
    const int64_t ticks = ticksNow() - from.ticks;
    rate = ticks > 0 ? static_cast<double>(ticks) * 1e9 / static_cast<double>(nanoseconds) : 1e9;
    g_rate.store(rate, std::memory_order_relaxed);
    return rate;
#else
    return 1e9;
#endif
}

void Stopwatch::calibrate()
{
    static const int64_t overhead = [] {
#if defined(ENGINE_STOPWATCH_TSC)
        anchor();
#endif
        // The cheapest of a few start/stop pairs: an interrupted pair would overstate it.
        int64_t best = -1;
        for (int32_t i = 0; i < 16; ++i) {
            const int64_t begin = ticksNow();
            const int64_t end = ticksNow();
            if (best < 0 || end - begin < best)
                best = end - begin;
        }
        return best > 0 ? best : 0;
    }();
    s_overhead = overhead;
    clear();
}

double Stopwatch::seconds() const
{
    int64_t ticks = m_ticks;
    if (m_running) {
        ticks += ticksNow() - m_start - s_overhead;
        if (ticks < 0)
            ticks = 0;
    }
    return ticks == 0 ? 0.0 : static_cast<double>(ticks) / ticksPerSecond();
}

} // namespace engine
