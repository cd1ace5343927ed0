/*
 * Turns a parsed description into samples by adding tones into one buffer. renderEffect and
 * renderMusic size the buffer, work out when each layer or note starts and how long it is held,
 * and hand it to renderTone, which runs oscillator, filters, envelope and pan frame by frame.
 * Since tones are summed, overlapping ones mix and may pass 1; render brings the finished buffer
 * to its level and clamps it.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr float kTwoPi = 6.28318530718f;

float midiToHz(float note)
{
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// Where a rendered tone goes: a span of the output, which wraps round when it loops.
struct Target {
    std::vector<float>& samples;
    int32_t channels;
    int32_t rate;
    size_t frames;
    bool wrap;
};

class Noise {
public:
    explicit Noise(uint32_t seed)
        : m_state(seed * 2654435761u + 1)
    {
    }
    float next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The upper 24 bits, which a float holds exactly, give values from -1 to just below 1.
        return static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

// Plays one tone held for `held` seconds from frame `start`; frequency glides over the hold.
void renderTone(const Tone& tone, Glide frequency, float held, size_t start, Target& target)
{
    const float total = held + std::max(0.0f, tone.envelope.release);
    const auto frames = static_cast<size_t>(total * static_cast<float>(target.rate));
    const float dt = 1.0f / static_cast<float>(target.rate);
    // Pan lowers the far side only: 0.5 gives left 0.5 and right 1. Mono output ignores it.
    const float left = std::min(1.0f, 1.0f - tone.pan);
    const float right = std::min(1.0f, 1.0f + tone.pan);
    Noise noise(tone.seed);
    float noiseValue = noise.next();
    float phase = 0.0f;
    float low = 0.0f;
    float highState = 0.0f;
    for (size_t n = 0; n < frames; ++n) {
        size_t index = start + n;
        if (index >= target.frames) {
            if (!target.wrap)
                break;
            // A remainder, as a release longer than the tune wraps more than once.
            index %= target.frames;
        }
        const float t = static_cast<float>(n) * dt;
        // Goes past 1 during the release, where Glide::at clamps it, so the tail keeps the end
        // pitch and cutoff.
        const float progress = held > 0.0f ? t / held : 1.0f;
        float f = frequency.at(progress, tone.curve);
        if (tone.vibratoDepth != 0.0f)
            f *= std::pow(2.0f, tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t) / 12.0f);
        // Adding up the phase keeps the wave continuous while the frequency glides; taking it as f
        // * t would make it jump.
        phase += f * dt;
        const bool wrapped = phase >= 1.0f;
        phase -= std::floor(phase);
        float v = 0.0f;
        switch (tone.wave) {
        case Wave::Sine:
            v = std::sin(kTwoPi * phase);
            break;
        case Wave::Square:
            v = phase < tone.duty ? 1.0f : -1.0f;
            break;
        case Wave::Triangle:
            v = 1.0f - 4.0f * std::fabs(phase - 0.5f);
            break;
        case Wave::Saw:
            v = 2.0f * phase - 1.0f;
            break;
        case Wave::Noise:
            // Noise takes a new value once per cycle, so its frequency sets how coarse it is: at
            // 441 Hz and a rate of 44100 each value lasts about 100 frames.
            if (wrapped)
                noiseValue = noise.next();
            v = noiseValue;
            break;
        }
        const float cutoff = tone.lowpass.at(progress, Curve::Linear);
        if (cutoff > 0.0f) {
            const float a = 1.0f - std::exp(-kTwoPi * cutoff * dt);
            low += a * (v - low);
            v = low;
        }
        if (tone.highpass > 0.0f) {
            const float a = 1.0f - std::exp(-kTwoPi * tone.highpass * dt);
            highState += a * (v - highState);
            v -= highState;
        }
        v *= tone.envelope.level(t, held) * tone.volume;
        if (target.channels == 1) {
            target.samples[index] += v;
        } else {
            target.samples[2 * index] += v * left;
            target.samples[2 * index + 1] += v * right;
        }
    }
}

std::vector<float> renderEffect(const SoundDescription& sound)
{
    float length = sound.length;
    if (length <= 0.0f) {
        for (const Layer& layer : sound.layers)
            length = std::max(
                length, layer.start + layer.duration + std::max(0.0f, layer.tone.envelope.release));
    }
    const auto frames = static_cast<size_t>(length * static_cast<float>(sound.rate));
    std::vector<float> samples(frames * sound.channels, 0.0f);
    Target target { samples, sound.channels, sound.rate, frames, false };
    for (const Layer& layer : sound.layers) {
        const auto start = static_cast<size_t>(layer.start * static_cast<float>(sound.rate));
        renderTone(layer.tone, layer.tone.frequency, layer.duration, start, target);
    }
    return samples;
}

std::vector<float> renderMusic(const SoundDescription& sound)
{
    size_t steps = 0;
    for (const Voice& voice : sound.voices)
        steps = std::max(steps, voice.steps.size());
    steps *= static_cast<size_t>(sound.repeats);
    const float step = stepSeconds(sound);
    const auto stepFrames = static_cast<double>(step) * sound.rate;
    const auto frames = static_cast<size_t>(std::llround(stepFrames * static_cast<double>(steps)));
    std::vector<float> samples(frames * sound.channels, 0.0f);
    Target target { samples, sound.channels, sound.rate, frames, true };
    for (const Voice& voice : sound.voices) {
        const size_t count = voice.steps.size();
        for (size_t i = 0; i < steps; ++i) {
            // Shorter patterns start over until the longest is done. A hold met here is either
            // already counted in the note before it or has no note to extend, so it is skipped
            // like a rest.
            const int32_t value = voice.steps[i % count];
            if (value == kRest || value == kHold)
                continue;
            size_t held = 1;
            // Stops at the end of the tune, so a hold that opens the pattern does not lengthen the
            // last note across the loop. C4 - - . holds for 3 steps.
            while (i + held < steps && voice.steps[(i + held) % count] == kHold)
                ++held;
            Glide frequency = voice.tone.frequency;
            if (value != kHit) {
                const float hz = midiToHz(static_cast<float>(value) + voice.transpose);
                // The voice's own glide is carried over as a ratio: freq=200:100 makes A4 fall
                // from 440 to 220 Hz.
                const float ratio = frequency.from > 0.0f ? frequency.to / frequency.from : 1.0f;
                frequency = Glide { hz, hz * ratio };
            }
            // Rounded from the step's number rather than added up, so errors do not pile up: at
            // 5512.5 frames a step, step 3 starts at 16538.
            const auto start = static_cast<size_t>(std::llround(stepFrames * static_cast<double>(i)));
            renderTone(voice.tone, frequency, step * static_cast<float>(held), start, target);
        }
    }
    return samples;
}

} // namespace

float stepSeconds(const SoundDescription& sound)
{
    return 60.0f / sound.tempo / static_cast<float>(sound.stepsPerBeat);
}

std::vector<float> render(const SoundDescription& sound)
{
    std::vector<float> samples = sound.music ? renderMusic(sound) : renderEffect(sound);
    float scale = sound.volume;
    // normalize replaces volume: a peak of 0.5 with normalize 0.9 gives a scale of 1.8. Silence
    // has no peak to divide by and keeps volume.
    if (sound.normalize > 0.0f) {
        float peak = 0.0f;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        if (peak > 0.0f)
            scale = sound.normalize / peak;
    }
    for (float& v : samples)
        v = std::clamp(v * scale, -1.0f, 1.0f);
    return samples;
}

} // namespace soundgen
