/*
 * Mixes 16-bit samples into an interleaved stereo float buffer with linear interpolation, and
 * converts finished floats back to samples. Positions and steps are 32.32 fixed point: the high
 * word names the source frame, the low word is the fraction towards the next one. mixMono and
 * mixStereo choose a kernel by processor and step; it handles whole groups of frames, moves the
 * position past them and returns how many it did, so the remaining frames are still to be mixed
 * from that position. The arithmetic rounds as a scalar loop would, so both can share one buffer
 * without a seam.
 */
#include "engine/os/MixerKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace os::kernels {

namespace {

std::atomic<bool> g_enabled { true };
// Two source frames per output frame, in 32.32 fixed point. Below it the fourth frame of a group
// lies less than 1 + 3 * 2 = 7 frames after the first one's whole position, so its offset is at
// most 6 and its neighbour at most 7, which fits a window of eight.
constexpr uint64_t kWindowStepLimit = uint64_t(2) << 32;

#if defined(__x86_64__)

bool haveAvx2()
{
    // The processor is asked once; later calls read the stored answer.
    static const bool have = [] {
        // Static initialisers may run before the runtime has looked at the processor.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }();
    return have;
}

// The fraction of 32-bit words as the scalar loop has it, float(word) / 2^32 rounded to nearest: both
// 16-bit halves convert exactly and their scaled sum is rounded once.
__attribute__((target("avx2"))) inline __m256 toFractions(__m256i low)
{
    // AVX2 converts signed words only, so a word of 0x80000000 or more cannot be converted whole.
    // Split, 0x80000000 gives 32768 / 65536 = 0.5 here and 0 from the low half.
    const __m256 high = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(low, 16)), _mm256_set1_ps(1.0f / 65536.0f));
    const __m256 rest = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(low, _mm256_set1_epi32(0xFFFF))),
        _mm256_set1_ps(1.0f / 4294967296.0f));
    return _mm256_add_ps(high, rest);
}

// The fractions of eight 64-bit positions, in their order.
__attribute__((target("avx2"))) inline __m256 fractions(__m256i p0, __m256i p1)
{
    // The even 32-bit lanes are the low words of the four positions, that is their fractions.
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i f0 = _mm256_permutevar8x32_epi32(p0, pick);
    const __m256i f1 = _mm256_permutevar8x32_epi32(p1, pick);
    return toFractions(_mm256_permute2x128_si256(f0, f1, 0x20));
}

// a + (b - a) * f rounded step by step, as the scalar loop rounds it.
__attribute__((target("avx2"))) inline __m256 lerp(__m256 a, __m256 b, __m256 f)
{
    // Kept as separate operations: a fused multiply-add would round once instead of twice and
    // differ from the scalar result in the last bit.
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f));
}

// Mono for any step, eight output frames at a time, each source pair gathered on its own. The
// sample after the last position read must be readable too, since every load brings two.
__attribute__((target("avx2"))) uint32_t mixMonoAvx2(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 8;
    __m256i p0 = _mm256_setr_epi64x(int64_t(position), int64_t(position + step), int64_t(position + 2 * step),
        int64_t(position + 3 * step));
    // p0 holds the positions of output frames 0 to 3 and p1 those of 4 to 7; both then move on by
    // eight steps.
    __m256i p1 = _mm256_add_epi64(p0, _mm256_set1_epi64x(int64_t(4 * step)));
    const __m256i advance = _mm256_set1_epi64x(int64_t(8 * step));
    const __m256 left = _mm256_set1_ps(gl);
    const __m256 right = _mm256_set1_ps(gr);
    const auto* base = reinterpret_cast<const int*>(s);
    for (uint32_t g = 0; g < groups; ++g) {
        // One 32-bit load at each source position brings the sample there and the one after it.
        const __m128i w0 = _mm256_i64gather_epi32(base, _mm256_srli_epi64(p0, 32), 2);
        const __m128i w1 = _mm256_i64gather_epi32(base, _mm256_srli_epi64(p1, 32), 2);
        const __m256i w = _mm256_set_m128i(w1, w0);
        // The earlier sample sits in the low half: shifting it up and arithmetically down again
        // extends its sign. The later one is in the high half and needs only the shift down.
        const __m256 a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(w, 16), 16));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_srai_epi32(w, 16));
        const __m256 v = lerp(a, b, fractions(p0, p1));
        const __m256 l = _mm256_mul_ps(v, left);
        const __m256 r = _mm256_mul_ps(v, right);
        // Unpacking works within 128-bit halves: lo holds frames 0, 1, 4, 5 and hi holds 2, 3, 6,
        // 7 as left-right pairs. The two permutes below put them back as 0 to 3 and 4 to 7.
        const __m256 lo = _mm256_unpacklo_ps(l, r);
        const __m256 hi = _mm256_unpackhi_ps(l, r);
        float* o = out + 16 * g;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_permute2f128_ps(lo, hi, 0x20)));
        _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), _mm256_permute2f128_ps(lo, hi, 0x31)));
        p0 = _mm256_add_epi64(p0, advance);
        p1 = _mm256_add_epi64(p1, advance);
    }
    // Moves past the finished groups alone. With 21 frames there are two groups: the position
    // advances by 16 steps, 16 is returned and five frames are left over.
    position += uint64_t(groups) * 8 * step;
    return groups * 8;
}

// Stereo for any step, four output frames at a time. A source frame is two 16-bit samples, hence
// the gather scale of 4 bytes.
__attribute__((target("avx2"))) uint32_t mixStereoAvx2(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 4;
    __m256i p = _mm256_setr_epi64x(int64_t(position), int64_t(position + step), int64_t(position + 2 * step),
        int64_t(position + 3 * step));
    const __m256i advance = _mm256_set1_epi64x(int64_t(4 * step));
    const __m256 gains = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    // In each 64-bit load the low 32 bits are the frame at the position and the high 32 bits the
    // one after it; these two masks collect them separately.
    const __m256i pickFirst = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i pickSecond = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
    // Each fraction is taken twice, because left and right of one frame share it.
    const __m256i pairFractions = _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6);
    const auto* base = reinterpret_cast<const long long*>(s);
    for (uint32_t g = 0; g < groups; ++g) {
        // One 64-bit load at each source frame brings both channels there and at the frame after it.
        const __m256i w = _mm256_i64gather_epi64(base, _mm256_srli_epi64(p, 32), 4);
        const __m128i first = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(w, pickFirst));
        const __m128i second = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(w, pickSecond));
        const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(first));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(second));
        const __m256 frac = toFractions(_mm256_permutevar8x32_epi32(p, pairFractions));
        const __m256 v = _mm256_mul_ps(lerp(a, b, frac), gains);
        float* o = out + 8 * g;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), v));
        p = _mm256_add_epi64(p, advance);
    }
    position += uint64_t(groups) * 4 * step;
    return groups * 4;
}

// For steps below two frames, four consecutive output frames read from eight consecutive source frames:
// one unaligned load and two permutes replace the gathers. The buffer keeps eight frames of padding
// after its end, so the window may reach past the last frame.
// The fractions of four consecutive positions, in the lanes that pick names: the low 32 bits of a
// position depend on the low bits alone, so they advance in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i lowWords(uint64_t pos, uint64_t step, __m256i pick)
{
    const __m256i p = _mm256_setr_epi64x(
        int64_t(pos), int64_t(pos + step), int64_t(pos + 2 * step), int64_t(pos + 3 * step));
    return _mm256_permutevar8x32_epi32(p, pick);
}

// A group's source frames relative to its first one: the high words of the low word plus each lane's step.
__attribute__((target("avx2"))) inline __m256i windowOffsets(uint64_t pos, __m256i lanes, __m256i pick)
{
    // Dropping the whole part of pos first makes the offsets relative to the loaded window. At
    // position 10.75 with step 1.5 the sums are 0.75, 2.25, 3.75 and 5.25, so the high words give
    // 0, 2, 3 and 5.
    const __m256i q = _mm256_add_epi64(_mm256_set1_epi64x(int64_t(uint32_t(pos))), lanes);
    return _mm256_permutevar8x32_epi32(q, pick);
}

// The step must be below kWindowStepLimit; with a larger one the permute indices could pass 7 and
// wrap round to wrong frames.
__attribute__((target("avx2"))) uint32_t mixStereoWindow(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 4;
    uint64_t pos = position;
    const __m256i lanes = _mm256_setr_epi64x(0, int64_t(step), int64_t(2 * step), int64_t(3 * step));
    const __m256 gains = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    const __m256i highWords = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
    const __m256i one = _mm256_set1_epi32(1);
    // The sum may wrap at 32 bits: that drops whole frames and leaves the fraction. With step
    // 1.0625 four steps are 4.25 frames, and 0.25 is added each round.
    const __m256i lowStep = _mm256_set1_epi32(int32_t(uint32_t(4 * step)));
    __m256i low = lowWords(pos, step, _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6));
    for (uint32_t g = 0; g < groups; ++g, pos += 4 * step) {
        const uint64_t first = pos >> 32;
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2 * first));
        const __m256i r = windowOffsets(pos, lanes, highWords);
        // One 32-bit lane of the window is a whole stereo frame, so the offsets serve as permute
        // indices directly. The lower four lanes of the result hold the group; the upper four
        // repeat them and are cast away.
        const __m128i at = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(window, r));
        const __m128i next
            = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(window, _mm256_add_epi32(r, one)));
        const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(at));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(next));
        const __m256 v = _mm256_mul_ps(lerp(a, b, toFractions(low)), gains);
        low = _mm256_add_epi32(low, lowStep);
        float* o = out + 8 * g;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), v));
    }
    position = pos;
    return groups * 4;
}

// The mono counterpart of mixStereoWindow, under the same limit on the step. It writes four output
// frames per round, against eight in the gathering kernel.
__attribute__((target("avx2"))) uint32_t mixMonoWindow(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 4;
    uint64_t pos = position;
    const __m256i lanes = _mm256_setr_epi64x(0, int64_t(step), int64_t(2 * step), int64_t(3 * step));
    const __m256 gains = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    // Each offset appears twice, so one source sample fills both the left and the right lane and
    // the result is interleaved without unpacking.
    const __m256i pairedHighWords = _mm256_setr_epi32(1, 1, 3, 3, 5, 5, 7, 7);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i lowStep = _mm256_set1_epi32(int32_t(uint32_t(4 * step)));
    __m256i low = lowWords(pos, step, _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6));
    for (uint32_t g = 0; g < groups; ++g, pos += 4 * step) {
        const uint64_t first = pos >> 32;
        // Widened to 32 bits before picking, because the permute moves 32-bit lanes and could not
        // select single 16-bit samples.
        const __m256i window
            = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + first)));
        const __m256i r = windowOffsets(pos, lanes, pairedHighWords);
        const __m256 a = _mm256_cvtepi32_ps(_mm256_permutevar8x32_epi32(window, r));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_permutevar8x32_epi32(window, _mm256_add_epi32(r, one)));
        const __m256 v = _mm256_mul_ps(lerp(a, b, toFractions(low)), gains);
        low = _mm256_add_epi32(low, lowStep);
        float* o = out + 8 * g;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), v));
    }
    position = pos;
    return groups * 4;
}

#endif

} // namespace

int16_t toSample(float value)
{
    // Clamping would let a NaN through, and converting it to an integer has no defined result, so
    // it becomes silence.
    if (std::isnan(value))
        return 0;
    // lrintf follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
    // 2 and 3.5 gives 4, while 40000 is held at 32767.
    return static_cast<int16_t>(std::lrintf(std::clamp(value, -32768.0f, 32767.0f)));
}

void toSamples(const float* in, int16_t* out, uint32_t count)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    // Clamped before the conversion, so the saturating pack never saturates: it only narrows.
    auto convert = [&](const float* at) {
        const __m128 v = _mm_loadu_ps(at);
        // For a NaN the maximum returns its second operand, which would end as -32768. The ordered
        // compare is all zero bits there, so the mask turns it into 0 as toSample does.
        const __m128 clamped = _mm_and_ps(_mm_min_ps(_mm_max_ps(v, low), high), _mm_cmpord_ps(v, v));
        return _mm_cvtps_epi32(clamped);
    };
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(convert(in + i), convert(in + i + 4)));
#endif
    // Takes the last samples after the groups of eight, or all of them without SSE2.
    for (; i < count; ++i)
        out[i] = toSample(in[i]);
}

bool vectorAvailable()
{
#if defined(__x86_64__)
    return haveAvx2() && g_enabled.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void setVectorEnabled(bool enabled)
{
    // Relaxed order is enough, as the flag guards no other data; mixing calls look at it on entry,
    // so one already running finishes with its kernel.
    g_enabled.store(enabled, std::memory_order_relaxed);
}

// The output is added to, not overwritten, so voices can be summed in one buffer. The caller must
// mix the frames beyond the returned count itself.
uint32_t mixMono(const int16_t* samples, float* out, uint32_t frames, uint64_t& position, uint64_t step,
    float gainLeft, float gainRight)
{
#if defined(__x86_64__)
    if (vectorAvailable()) {
        if (step < kWindowStepLimit)
            return mixMonoWindow(samples, out, frames, position, step, gainLeft, gainRight);
        return mixMonoAvx2(samples, out, frames, position, step, gainLeft, gainRight);
    }
#endif
    (void)samples, (void)out, (void)frames, (void)position, (void)step, (void)gainLeft, (void)gainRight;
    // Zero means that nothing was mixed and the position was not moved, so the whole block is left
    // to the caller.
    return 0;
}

// Same contract as mixMono, with samples holding interleaved left-right pairs and the position
// counting frames, not single samples.
uint32_t mixStereo(const int16_t* samples, float* out, uint32_t frames, uint64_t& position, uint64_t step,
    float gainLeft, float gainRight)
{
#if defined(__x86_64__)
    if (vectorAvailable()) {
        if (step < kWindowStepLimit)
            return mixStereoWindow(samples, out, frames, position, step, gainLeft, gainRight);
        return mixStereoAvx2(samples, out, frames, position, step, gainLeft, gainRight);
    }
#endif
    (void)samples, (void)out, (void)frames, (void)position, (void)step, (void)gainLeft, (void)gainRight;
    return 0;
}

} // namespace os::kernels
