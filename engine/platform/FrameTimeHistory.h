#pragma once
// A ring of the last N frame times in ticks with their running sum, for the frame-rate readout.

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

template <size_t N>
class FrameTimeHistory {
public:
    void push(uint64_t ticks)
    {
        m_sum = m_sum - static_cast<int64_t>(m_samples[m_cursor]) + static_cast<int64_t>(ticks);
        m_samples[m_cursor] = ticks;
        m_cursor = m_cursor + 1 == N ? 0 : m_cursor + 1;
    }

    // Divided by N, not by the samples pushed so far: the first frames are diluted by the initial zeros.
    int64_t average() const { return m_sum / static_cast<int64_t>(N); }

private:
    std::array<uint64_t, N> m_samples{};
    size_t m_cursor = 0;
    int64_t m_sum = 0;
};

} // namespace engine
