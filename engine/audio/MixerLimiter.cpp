#include "engine/audio/MixerLimiter.h"

#include <algorithm>
#include <cmath>

namespace os {

namespace {

// The gain falls from 1 to 0 over this time ahead of a peak (less for a shallower dip), and rises back
// from 0 to 1 over the release time.
constexpr float kAttackSeconds = 0.002f;
constexpr float kReleaseSeconds = 0.15f;

bool beyondFullScale(float sum)
{
    return sum >= MixerLimiter::kAboveHeld || sum < MixerLimiter::kLowestHeld;
}

bool anyBeyondFullScale(const float* frames, uint32_t count)
{
    return std::any_of(frames, frames + count * 2, beyondFullScale);
}

// The gain that brings a frame's sums beyond full scale to the ceiling; 1 when a sample holds both.
float need(float left, float right)
{
    float gain = 1.0f;
    for (const float sum : { left, right }) {
        if (beyondFullScale(sum))
            gain = std::min(gain, MixerLimiter::kCeiling / std::fabs(sum));
    }
    return gain;
}

} // namespace

MixerLimiter::MixerLimiter(uint32_t rate)
    : m_attackStep(1.0f / (kAttackSeconds * float(std::max(rate, 1u))))
    , m_releaseStep(1.0f / (kReleaseSeconds * float(std::max(rate, 1u))))
{
}

void MixerLimiter::process(float* frames, uint32_t count)
{
    if (count == 0 || (m_gain == 1.0f && !anyBeyondFullScale(frames, count)))
        return;
    m_gains.resize(count);
    // Backwards: each frame's gain is at most what brings its own peak to the ceiling, and at most a ramp
    // up from every later frame's gain, so the gain reaches a peak's need gradually. Past the block's end
    // nothing is known yet.
    float allowed = 1.0f;
    for (uint32_t i = count; i-- > 0;) {
        allowed = std::min(need(frames[2 * i], frames[2 * i + 1]), allowed + m_attackStep);
        m_gains[i] = allowed;
    }
    float gain = m_gain;
    for (uint32_t i = 0; i < count; ++i) {
        gain = std::min({ gain + m_releaseStep, m_gains[i], 1.0f });
        if (gain < 1.0f) {
            frames[2 * i] *= gain;
            frames[2 * i + 1] *= gain;
        }
    }
    m_gain = gain;
}

} // namespace os
