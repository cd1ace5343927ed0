/*
 * Turns the text of a sound description into SoundDescription values, and evaluates the glides and
 * envelopes they carry. The parser goes through the text once, line by line: a comment is cut off,
 * the rest is split into words, and the first word decides what the line means. A sound or music
 * line appends an entry, the lines after it fill that entry, and end checks it as a whole. Values
 * pass through small converters that throw through fail, so one refused line means no result at
 * all.
 */
#include "tools/soundgen/Description.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace soundgen {

// An exponential glide moves by equal ratios: 440:880 at t = 0.5 gives about 622, where the linear
// one gives 660. A zero or negative end has no usable ratio and falls back to the linear form.
float Glide::at(float t, Curve curve) const
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    if (curve == Curve::Exponential && from > 0.0f && to > 0.0f)
        return from * std::pow(to / from, t);
    return from + (to - from) * t;
}

float Envelope::level(float t, float held) const
{
    if (t < 0.0f)
        return 0.0f;
    auto sustained = [this](float time) {
        if (time < attack)
            return attack > 0.0f ? time / attack : 1.0f;
        time -= attack;
        if (time < decay)
            return 1.0f - (1.0f - sustain) * (time / decay);
        return sustain;
    };
    if (t <= held)
        return sustained(t);
    // The fade starts from the level reached at the end of the hold, not from sustain, so a note
    // let go during its attack does not jump. With attack 0.1, held 0.05 and release 0.2,
    // atRelease is 0.5 and the level at t = 0.15 is 0.25.
    const float atRelease = sustained(held);
    const float after = t - held;
    if (release <= 0.0f || after >= release)
        return 0.0f;
    return atRelease * (1.0f - after / release);
}

namespace {

constexpr double kMaxSeconds = 600.0;

[[noreturn]] void fail(int32_t line, const std::string& message)
{
    throw std::runtime_error("line " + std::to_string(line) + ": " + message);
}

// Words split at blanks; a double-quoted word may hold blanks.
std::vector<std::string> splitWords(const std::string& text, int32_t line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::string word;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
            // Quotes are dropped and may open in the middle of a word, so notes="C4 . E4" comes
            // out as the single word notes=C4 . E4. An empty pair still yields an empty word.
            if (text[i] == '"') {
                const size_t close = text.find('"', i + 1);
                if (close == std::string::npos)
                    fail(line, "unclosed quote");
                word += text.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                word += text[i++];
            }
        }
        words.push_back(word);
    }
    return words;
}

// The whole text has to be one finite number. Empty text needs its own test because strtof then
// stops at the terminating zero, as if all had been read; isfinite turns away inf, nan and
// overflow such as 1e99.
float number(const std::string& text, int32_t line)
{
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v))
        fail(line, "not a number: " + text);
    return v;
}

// One number gives a constant glide. The split is at the first colon, so 1:2:3 fails in number()
// on the rest, 2:3, as does an empty side.
Glide glide(const std::string& text, int32_t line)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        const float v = number(text, line);
        return Glide { v, v };
    }
    return Glide { number(text.substr(0, colon), line), number(text.substr(colon + 1), line) };
}

Wave wave(const std::string& text, int32_t line)
{
    if (text == "sine")
        return Wave::Sine;
    if (text == "square")
        return Wave::Square;
    if (text == "triangle")
        return Wave::Triangle;
    if (text == "saw")
        return Wave::Saw;
    if (text == "noise")
        return Wave::Noise;
    fail(line, "unknown wave: " + text);
}

// "C4", "F#3", "Bb5" as MIDI numbers (A4 = 69).
int32_t noteNumber(const std::string& text, int32_t line)
{
    static const int32_t base[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G')
        fail(line, "not a note: " + text);
    // C4 gives 0 + 12 * 5 = 60 and Bb5 gives 11 - 1 + 12 * 6 = 82. The lowest result, Cb0, is 11,
    // so no note can collide with the negative kRest, kHold and kHit.
    int32_t note = base[text[0] - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        ++note;
        ++i;
    } else if (text[i] == 'b') {
        --note;
        ++i;
    }
    if (i >= text.size())
        fail(line, "not a note: " + text);
    const float octave = number(text.substr(i), line);
    if (octave < 0 || octave > 9 || octave != std::floor(octave))
        fail(line, "octave out of range: " + text);
    return note + 12 * (static_cast<int32_t>(octave) + 1);
}

std::vector<int32_t> pattern(const std::string& text, int32_t line)
{
    std::vector<int32_t> steps;
    for (const std::string& word : splitWords(text, line)) {
        if (word == ".")
            steps.push_back(kRest);
        else if (word == "-")
            steps.push_back(kHold);
        else if (word == "x")
            steps.push_back(kHit);
        else
            steps.push_back(noteNumber(word, line));
    }
    if (steps.empty())
        fail(line, "empty pattern");
    return steps;
}

// Takes the options that layers and voices share, and is the last stop for a key: one that belongs
// to the other kind, such as notes in a sound, ends here as unknown.
void toneOption(Tone& tone, const std::string& key, const std::string& value, int32_t line)
{
    if (key == "freq")
        tone.frequency = glide(value, line);
    else if (key == "curve") {
        if (value != "lin" && value != "exp")
            fail(line, "curve is lin or exp");
        tone.curve = value == "lin" ? Curve::Linear : Curve::Exponential;
    } else if (key == "attack")
        tone.envelope.attack = number(value, line);
    else if (key == "decay")
        tone.envelope.decay = number(value, line);
    else if (key == "sustain")
        tone.envelope.sustain = number(value, line);
    else if (key == "release")
        tone.envelope.release = number(value, line);
    else if (key == "vol")
        tone.volume = number(value, line);
    else if (key == "duty")
        tone.duty = number(value, line);
    else if (key == "vibrato") {
        // The rate:depth pair borrows the glide syntax: 6:0.5 is 6 Hz and half a semitone, while a
        // lone 6 sets both to 6.
        const Glide v = glide(value, line);
        tone.vibratoRate = v.from;
        tone.vibratoDepth = v.to;
    } else if (key == "lowpass")
        tone.lowpass = glide(value, line);
    else if (key == "highpass")
        tone.highpass = number(value, line);
    else if (key == "pan")
        tone.pan = number(value, line);
    else if (key == "seed")
        tone.seed = static_cast<uint32_t>(number(value, line));
    else
        fail(line, "unknown option: " + key);
}

} // namespace

std::vector<SoundDescription> parseDescriptions(const std::string& text)
{
    std::vector<SoundDescription> sounds;
    std::istringstream in(text);
    std::string raw;
    int32_t line = 0;
    bool open = false;
    while (std::getline(in, raw)) {
        ++line;
        bool quoted = false;
        // A # starts a comment only outside quotes, so sharps need a quoted pattern: notes=F#3
        // would be cut to notes=F and refused as a note.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"')
                quoted = !quoted;
            else if (raw[i] == '#' && !quoted) {
                raw.erase(i);
                break;
            }
        }
        const std::vector<std::string> words = splitWords(raw, line);
        if (words.empty())
            continue;
        const std::string& head = words[0];
        if (head == "sound" || head == "music") {
            if (open)
                fail(line, "missing end before " + head);
            if (words.size() != 2)
                fail(line, head + " takes one name");
            SoundDescription d;
            d.name = words[1];
            d.music = head == "music";
            // The name becomes part of the output path, so .. and a leading slash, which could
            // lead out of the output folder, are refused. A slash inside is allowed and makes a
            // subfolder.
            if (d.name.empty() || d.name.find("..") != std::string::npos || d.name[0] == '/')
                fail(line, "bad name: " + d.name);
            sounds.push_back(d);
            open = true;
            continue;
        }
        if (!open)
            fail(line, "expected sound or music");
        // Taken anew for each line, as push_back may move the entries.
        SoundDescription& d = sounds.back();
        if (head == "end") {
            if (d.music ? d.voices.empty() : d.layers.empty())
                fail(line, d.name + " has nothing to play");
            size_t steps = 0;
            for (const Voice& voice : d.voices)
                steps = std::max(steps, voice.steps.size());
            // Checked at end because tempo, steps-per-beat and repeat may follow the voices. 16
            // steps with repeat 4 at tempo 120 and 4 steps per beat last 16 * 4 * 60 / 120 / 4 = 8
            // seconds. A sound has no voices and gives 0.
            if (double(steps) * d.repeats * 60.0 / d.tempo / d.stepsPerBeat > kMaxSeconds)
                fail(line, d.name + " would play longer than ten minutes");
            open = false;
        } else if (head == "layer" || head == "voice") {
            if ((head == "layer") == d.music)
                fail(line, head + (d.music ? " in music" : " in a sound"));
            if (words.size() < 2)
                fail(line, head + " needs a wave");
            Tone tone;
            tone.wave = wave(words[1], line);
            // Set before the options are read so that seed= can replace it. The first sound's
            // layers get 7920, 7921 and so on; adding a sound ahead of others changes their
            // default seeds, and with them their noise.
            tone.seed = static_cast<uint32_t>(sounds.size() * 7919 + d.layers.size() + d.voices.size() + 1);
            Layer layer;
            Voice voice;
            for (size_t i = 2; i < words.size(); ++i) {
                const size_t eq = words[i].find('=');
                if (eq == std::string::npos)
                    fail(line, "expected key=value: " + words[i]);
                const std::string key = words[i].substr(0, eq);
                const std::string value = words[i].substr(eq + 1);
                if (key == "start" && !d.music)
                    layer.start = number(value, line);
                else if (key == "dur" && !d.music)
                    layer.duration = number(value, line);
                else if (key == "notes" && d.music)
                    voice.steps = pattern(value, line);
                else if (key == "transpose" && d.music)
                    voice.transpose = number(value, line);
                else
                    toneOption(tone, key, value, line);
            }
            if (d.music) {
                if (voice.steps.empty())
                    fail(line, "voice needs notes=\"...\"");
                voice.tone = tone;
                d.voices.push_back(voice);
            } else {
                if (layer.start < 0 || layer.duration <= 0 || layer.start + layer.duration > 60)
                    fail(line, "layer times out of range");
                layer.tone = tone;
                d.layers.push_back(layer);
            }
        } else if (words.size() == 2) {
            const float v = number(words[1], line);
            // A known setting with a value out of range falls through the chain to the same error
            // as an unknown one. Whole-number settings drop a fraction, so rate 22050.5 becomes
            // 22050, but channels must be exactly 1 or 2.
            if (head == "rate" && v >= 8000 && v <= 48000)
                d.rate = static_cast<int32_t>(v);
            else if (head == "channels" && (v == 1 || v == 2))
                d.channels = static_cast<int32_t>(v);
            else if (head == "volume")
                d.volume = v;
            else if (head == "normalize" && v > 0 && v <= 1)
                d.normalize = v;
            else if (head == "length" && !d.music && v > 0 && v <= 60)
                d.length = v;
            else if (head == "tempo" && d.music && v >= 20 && v <= 400)
                d.tempo = v;
            else if (head == "steps-per-beat" && d.music && v >= 1 && v <= 16)
                d.stepsPerBeat = static_cast<int32_t>(v);
            else if (head == "repeat" && d.music && v >= 1 && v <= 64)
                d.repeats = static_cast<int32_t>(v);
            else
                fail(line, "bad setting: " + raw);
        } else {
            fail(line, "not understood: " + raw);
        }
    }
    if (open)
        fail(line, "missing end");
    return sounds;
}

} // namespace soundgen
