#pragma once
// Vector forms of the mixer's resampling inner loop: SSE2 for any step, and AVX2 or AVX-512 where the
// processor has them (chosen at run time). Each mixes whole groups of frames whose every source position
// and the sample after it lie in the buffer, and says how many frames it mixed; the caller finishes the
// rest. Every form gives the scalar loop's floats to the last bit. The samples must be followed by
// kPaddingSamples samples that may be read (and are never heard).

#include <cstdint>

namespace os::kernels {

constexpr uint32_t kPaddingSamples = 32;

// The instruction sets the loops come in, in order.
enum class Isa : uint8_t { Scalar, Sse2, Avx2, Avx512 };

// The best this processor runs.
Isa supportedIsa();
// The best the loops use: the processor's, or less where a limit is set.
Isa activeIsa();
// Tests limit the loops to compare each form with the scalar loop.
void setIsaLimit(Isa limit);

// Each value clamped to the 16-bit range and rounded to the nearest sample, ties to even (as lrintf
// rounds in the default mode); NaN gives 0, as lrintf's out-of-range result does once narrowed.
int16_t toSample(float value);
// toSample for count values, four at a time with SSE2 where there is SSE2.
void toSamples(const float* in, int16_t* out, uint32_t count);

// float(word) / 2^32 for count position fractions, converted as the active instruction set's loops
// convert them.
void toFractions(const uint32_t* words, float* out, uint32_t count);

uint32_t mixMono(const int16_t* samples, float* out, uint32_t frames, uint64_t& position, uint64_t step,
    float gainLeft, float gainRight);
uint32_t mixStereo(const int16_t* samples, float* out, uint32_t frames, uint64_t& position, uint64_t step,
    float gainLeft, float gainRight);

// A stereo voice for mixStereoPair; its position moves on by the frames mixed.
struct PairedVoice {
    const int16_t* samples;
    uint64_t position;
    uint64_t step;
    float gainLeft;
    float gainRight;
    // The same samples as floats where the buffer keeps them (see keepsFloatSamples), or null.
    const float* floats = nullptr;
};

// Whether the active instruction set's two-voice loop reads a buffer's samples as floats, and so buffers
// keep a float copy of their samples beside the 16-bit ones.
bool keepsFloatSamples();

// Whether the active instruction set has a loop for two voices at once. Where one voice's loop is wide
// enough to keep the processor busy, it has none.
bool mixesPairs();
// Two stereo voices in one pass over out, each sum getting the first voice's value and then the second's,
// as two calls of mixStereo would add them. For whole groups of frames (eight with AVX2, at steps below two
// frames; four with SSE2); says how many frames it mixed (none where mixesPairs is false or a step is
// longer than the loop takes).
uint32_t mixStereoPair(PairedVoice& first, PairedVoice& second, float* out, uint32_t frames);

} // namespace os::kernels
