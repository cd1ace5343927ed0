#pragma once
// The sound description format: named effects made of layered oscillators, and named looping tunes made of
// voices that play step patterns. One short strict reader; every error names its line.

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class Curve { Linear, Exponential };

// A value that may glide from one end to the other over the layer or note ("440" or "440:880").
struct Glide {
    float from = 0.0f;
    float to = 0.0f;
    float at(float t, Curve curve) const;
};

struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.02f;
    // Level at time t of a note held for `held` seconds (the release follows the hold).
    float level(float t, float held) const;
};

struct Tone {
    Wave wave = Wave::Sine;
    Glide frequency { 440.0f, 440.0f };
    Curve curve = Curve::Exponential;
    Envelope envelope;
    float volume = 0.5f;
    float duty = 0.5f;
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f; // semitones
    Glide lowpass { 0.0f, 0.0f }; // Hz; 0 leaves the sound unfiltered
    float highpass = 0.0f;
    float pan = 0.0f;
    uint32_t seed = 1;
};

struct Layer {
    Tone tone;
    float start = 0.0f;
    float duration = 0.25f;
};

struct Voice {
    Tone tone;
    // One entry per step: a MIDI note number, kRest, kHold (the note before goes on), or kHit (the voice's
    // own frequency).
    std::vector<int32_t> steps;
    float transpose = 0.0f; // semitones
};

constexpr int32_t kRest = -1;
constexpr int32_t kHold = -2;
constexpr int32_t kHit = -3;

struct SoundDescription {
    std::string name;
    bool music = false;
    int32_t rate = 44100;
    int32_t channels = 1;
    float volume = 1.0f;
    float normalize = 0.0f; // peak to scale to; 0 keeps the levels
    // Effects.
    float length = 0.0f; // 0: up to the end of the last layer
    std::vector<Layer> layers;
    // Music.
    float tempo = 120.0f;
    int32_t stepsPerBeat = 4;
    int32_t repeats = 1;
    std::vector<Voice> voices;
};

// Throws std::runtime_error with "line N: ..." on anything it does not understand.
std::vector<SoundDescription> parseDescriptions(const std::string& text);

} // namespace soundgen
