#pragma once
// The limiter on the mixer's bus. Sums that round to a 16-bit sample pass untouched, to the bit; louder
// ones are brought down by one gain for both channels that falls ahead of a peak within the block it is
// given (a short look-ahead, without delaying the sound), holds every sample below full scale, and rises
// back slowly once the peaks are gone, so a loud moment is quieter instead of clipped. Scalar, so every
// vector level of the mixing loops gives the same samples out.

#include <cstdint>
#include <vector>

namespace os {

class MixerLimiter {
public:
    // The sums that round to a 16-bit sample, as the conversion rounds them (to nearest, a tie to the even
    // sample): from kLowestHeld, which rounds to -32768, up to below kAboveHeld, which rounds to 32768.
    static constexpr float kLowestHeld = -32768.5f;
    static constexpr float kAboveHeld = 32767.5f;
    // Where a limited peak lands: just below full scale, so that no sample of a loud moment sits at it.
    static constexpr float kCeiling = 32767.0f * 0.97f;

    explicit MixerLimiter(uint32_t rate);

    // Interleaved stereo sums in sample units, changed in place.
    void process(float* frames, uint32_t count);
    // The gain after the last frame processed: 1 while nothing is limited.
    float gain() const { return m_gain; }

private:
    float m_attackStep;
    float m_releaseStep;
    float m_gain = 1.0f;
    std::vector<float> m_gains;
};

} // namespace os
