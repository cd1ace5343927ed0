#include "engine/graphics/Stopwatch.h"

#include <chrono>

namespace engine {

namespace {

int64_t g_frequency = 0;
int64_t g_overhead = 0;

int64_t now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void Stopwatch::calibrate()
{
    if (g_frequency == 0) {
        g_frequency = 1000000000;
        g_overhead = 0;
        m_ticks = 0;
        start();
        stop();
        g_overhead = m_ticks;
    }
    clear();
}

void Stopwatch::start()
{
    m_start = now();
    m_running = true;
}

void Stopwatch::stop()
{
    if (!m_running)
        return;
    const int64_t ticks = m_ticks + (now() - m_start) - g_overhead;
    m_ticks = ticks > 0 ? ticks : 0;
    m_running = false;
}

double Stopwatch::seconds() const
{
    int64_t ticks = m_ticks;
    if (m_running) {
        ticks += now() - m_start - g_overhead;
        if (ticks < 0)
            ticks = 0;
    }
    return static_cast<double>(ticks) / static_cast<double>(g_frequency);
}

} // namespace engine
