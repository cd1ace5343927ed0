#pragma once
// A distortion that the blitters apply while drawing: type 1 shifts every source row sideways along a sine.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class WaveEffect : public Object {
public:
    static constexpr int32_t kRowWave = 1;

    WaveEffect() = default;
    WaveEffect(int32_t type, float phase, float amplitude, float frequency)
        : m_type(type), m_phase(phase), m_amplitude(amplitude), m_frequency(frequency)
    {
    }

    int32_t getType() const { return m_type; }
    float getPhase() const { return m_phase; }
    float getAmplitude() const { return m_amplitude; }
    float getFrequency() const { return m_frequency; }

    void setType(int32_t type) { m_type = type; }
    void setFrequency(float frequency) { m_frequency = frequency; }

private:
    int32_t m_type = 0;
    float m_phase = 0.0f;
    float m_amplitude = 0.0f;
    float m_frequency = 0.0f;
};

} // namespace engine
