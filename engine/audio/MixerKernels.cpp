#include "engine/audio/MixerKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace os::kernels {

namespace {

std::atomic<Isa> g_limit { Isa::Avx512 };
// Multiply-add weights of +1 for a 32-bit lane's high 16-bit half and -1 for its low half.
[[maybe_unused]] constexpr int32_t kNextMinusFirst = (1 << 16) | 0xFFFF;
constexpr uint64_t kWindowStepLimit = uint64_t(2) << 32;
// The halves of a position's low word as floats, exactly: the high half in the mantissa of 128 gives
// 128 + high / 2^16, the low half in the mantissa of 1/512 gives 1/512 + low / 2^32. Taking 128 + 1/512 from
// the first is exact too, so the sum of the two is the one rounding of float(word) / 2^32.
[[maybe_unused]] constexpr uint32_t kHighHalfBits = 0x43000000;
[[maybe_unused]] constexpr uint32_t kLowHalfBits = 0x3B000000;
[[maybe_unused]] constexpr float kHalvesOffset = 128.0f + 1.0f / 512.0f;

#if defined(__x86_64__)

Isa processorIsa()
{
    static const Isa isa = [] {
        // Static initialisers may run before the runtime has looked at the processor.
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2"))
            return Isa::Sse2;
        if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw"))
            return Isa::Avx2;
        return Isa::Avx512;
    }();
    return isa;
}

// The fraction of 32-bit words as the scalar loop has it, float(word) / 2^32 rounded to nearest. Each
// 16-bit half goes into the low bits of a float's mantissa, which makes it exact (see kHighHalfBits).
__attribute__((target("avx2"))) inline __m256 toFractions(__m256i low)
{
    const __m256 high
        = _mm256_castsi256_ps(_mm256_or_si256(_mm256_srli_epi32(low, 16), _mm256_set1_epi32(kHighHalfBits)));
    const __m256 rest = _mm256_castsi256_ps(
        _mm256_or_si256(_mm256_and_si256(low, _mm256_set1_epi32(0xFFFF)), _mm256_set1_epi32(kLowHalfBits)));
    return _mm256_add_ps(_mm256_sub_ps(high, _mm256_set1_ps(kHalvesOffset)), rest);
}

__attribute__((target("avx2"))) void toFractionsAvx2(const uint32_t* words, float* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; i += 8)
        _mm256_storeu_ps(out + i, toFractions(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i))));
}

// The fractions of eight 64-bit positions, in their order.
__attribute__((target("avx2"))) inline __m256 fractions(__m256i p0, __m256i p1)
{
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i f0 = _mm256_permutevar8x32_epi32(p0, pick);
    const __m256i f1 = _mm256_permutevar8x32_epi32(p1, pick);
    return toFractions(_mm256_permute2x128_si256(f0, f1, 0x20));
}

// a + (b - a) * f rounded step by step, as the scalar loop rounds it.
__attribute__((target("avx2"))) inline __m256 lerp(__m256 a, __m256 b, __m256 f)
{
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f));
}

__attribute__((target("avx2"))) uint32_t mixMonoAvx2(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 8;
    __m256i p0 = _mm256_setr_epi64x(int64_t(position), int64_t(position + step), int64_t(position + 2 * step),
        int64_t(position + 3 * step));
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
        const __m256 a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(w, 16), 16));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_srai_epi32(w, 16));
        const __m256 v = lerp(a, b, fractions(p0, p1));
        const __m256 l = _mm256_mul_ps(v, left);
        const __m256 r = _mm256_mul_ps(v, right);
        const __m256 lo = _mm256_unpacklo_ps(l, r);
        const __m256 hi = _mm256_unpackhi_ps(l, r);
        float* o = out + 16 * g;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_permute2f128_ps(lo, hi, 0x20)));
        _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), _mm256_permute2f128_ps(lo, hi, 0x31)));
        p0 = _mm256_add_epi64(p0, advance);
        p1 = _mm256_add_epi64(p1, advance);
    }
    position += uint64_t(groups) * 8 * step;
    return groups * 8;
}

__attribute__((target("avx2"))) uint32_t mixStereoAvx2(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 4;
    __m256i p = _mm256_setr_epi64x(int64_t(position), int64_t(position + step), int64_t(position + 2 * step),
        int64_t(position + 3 * step));
    const __m256i advance = _mm256_set1_epi64x(int64_t(4 * step));
    const __m256 gains = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    const __m256i pickFirst = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i pickSecond = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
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

// A group's source frames relative to its first one, each twice: the high words of the low word plus each
// lane's step.
__attribute__((target("avx2"))) inline __m256i windowOffsets(uint64_t pos, __m256i lanes)
{
    const __m256i q = _mm256_add_epi64(_mm256_set1_epi64x(int64_t(uint32_t(pos))), lanes);
    return _mm256_shuffle_epi32(q, _MM_SHUFFLE(3, 3, 1, 1));
}

// The multiply-add weights of the stereo window loops, made once per call.
struct StereoWindowTables {
    __m256i ones;
    __m256i difference;
};

__attribute__((target("avx2"))) inline StereoWindowTables stereoWindowTables()
{
    return { _mm256_set1_epi32(1), _mm256_set1_epi32(kNextMinusFirst) };
}

// One stereo voice in the window loops. The low words of the next eight positions are kept in the order
// 0, 1, 4, 5 | 2, 3, 6, 7, so that the in-lane unpacks of their fractions give each group of four frames
// its fractions twice over, once for each channel.
struct StereoWindowVoice {
    const int16_t* s;
    uint64_t pos;
    uint64_t step;
    __m256 gains;
    __m256i low;
    __m256i lowStep;
};

__attribute__((target("avx2"))) inline StereoWindowVoice stereoWindowVoice(
    const int16_t* s, uint64_t pos, uint64_t step, float gl, float gr)
{
    auto word = [&](uint64_t k) { return int32_t(uint32_t(pos + k * step)); };
    return { s, pos, step, _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr),
        _mm256_setr_epi32(word(0), word(1), word(4), word(5), word(2), word(3), word(6), word(7)),
        _mm256_set1_epi32(int32_t(uint32_t(8 * step))) };
}

// Byte shuffles of a window of four stereo frames that put each sample of its first frame, and of the frame
// 0, 1 or 2 frames after it, beside the same channel's next sample: left, next left, right, next right.
// Row 3 * low + high is for both halves of a register, the second frame of the low one lying low frames
// after its first and that of the high one high frames.
struct BesideNextTable {
    alignas(32) int8_t rows[9][32];
};

constexpr BesideNextTable besideNextTable()
{
    constexpr int8_t frame[8] = { 0, 1, 4, 5, 2, 3, 6, 7 };
    BesideNextTable table {};
    for (int row = 0; row < 9; ++row) {
        for (int b = 0; b < 32; ++b) {
            const int gap = b < 16 ? row / 3 : row % 3;
            table.rows[row][b] = static_cast<int8_t>(frame[b % 8] + (b % 16 >= 8 ? 4 * gap : 0));
        }
    }
    return table;
}

constexpr BesideNextTable kBesideNext = besideNextTable();

// Four stereo frames from the position at, with their fractions f, scaled by the gains. Each half of the
// register takes two frames from its own window of four, read from the first one's frame: at steps below
// two, the second lies 0, 1 or 2 frames further and the frame after it still inside. The distance, worked
// out on the general registers, picks the byte shuffle, so the vector side only loads and shuffles.
__attribute__((target("avx2"))) inline __m256 stereoWindowGroup(
    const StereoWindowTables& t, const StereoWindowVoice& v, uint64_t at, __m256 f)
{
    const uint64_t later = at + 2 * v.step;
    const uint64_t lowGap = ((at & 0xFFFFFFFFu) + v.step) >> 32;
    const uint64_t highGap = ((later & 0xFFFFFFFFu) + v.step) >> 32;
    const __m256i window = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(v.s + 2 * (later >> 32)),
        reinterpret_cast<const __m128i*>(v.s + 2 * (at >> 32)));
    const __m256i shuffle
        = _mm256_load_si256(reinterpret_cast<const __m256i*>(kBesideNext.rows[3 * lowGap + highGap]));
    const __m256i pairs = _mm256_shuffle_epi8(window, shuffle);
    const __m256 a = _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, t.ones));
    const __m256 d = _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, t.difference));
    return _mm256_mul_ps(_mm256_add_ps(a, _mm256_mul_ps(d, f)), v.gains);
}

// The voice's next eight frames as two groups of four; the voice moves on by eight frames.
struct StereoWindowPass {
    __m256 first;
    __m256 second;
};

__attribute__((target("avx2"))) inline StereoWindowPass stereoWindowPass(
    const StereoWindowTables& t, StereoWindowVoice& v)
{
    const __m256 f = toFractions(v.low);
    v.low = _mm256_add_epi32(v.low, v.lowStep);
    const uint64_t at = v.pos;
    v.pos += 8 * v.step;
    return { stereoWindowGroup(t, v, at, _mm256_unpacklo_ps(f, f)),
        stereoWindowGroup(t, v, at + 4 * v.step, _mm256_unpackhi_ps(f, f)) };
}

__attribute__((target("avx2"))) uint32_t mixStereoWindow(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 8;
    const StereoWindowTables t = stereoWindowTables();
    StereoWindowVoice v = stereoWindowVoice(s, position, step, gl, gr);
    for (uint32_t g = 0; g < groups; ++g) {
        float* o = out + 16 * g;
        const StereoWindowPass p = stereoWindowPass(t, v);
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), p.first));
        _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), p.second));
    }
    position = v.pos;
    return groups * 8;
}

// Two voices in one pass over the sums: each sum is loaded and stored once, and the first voice's value
// is added before the second's, as two passes would add them.
__attribute__((target("avx2"))) uint32_t mixStereoWindowPair(
    PairedVoice& first, PairedVoice& second, float* out, uint32_t frames)
{
    const uint32_t groups = frames / 8;
    const StereoWindowTables t = stereoWindowTables();
    StereoWindowVoice a = stereoWindowVoice(first.samples, first.position, first.step, first.gainLeft,
        first.gainRight);
    StereoWindowVoice b = stereoWindowVoice(second.samples, second.position, second.step, second.gainLeft,
        second.gainRight);
    for (uint32_t g = 0; g < groups; ++g) {
        float* o = out + 16 * g;
        const StereoWindowPass pa = stereoWindowPass(t, a);
        const StereoWindowPass pb = stereoWindowPass(t, b);
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(o), pa.first), pb.first));
        _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(o + 8), pa.second), pb.second));
    }
    first.position = a.pos;
    second.position = b.pos;
    return groups * 8;
}

__attribute__((target("avx2"))) uint32_t mixMonoWindow(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 4;
    uint64_t pos = position;
    const __m256i lanes = _mm256_setr_epi64x(0, int64_t(step), int64_t(2 * step), int64_t(3 * step));
    const __m256 gains = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i lowStep = _mm256_set1_epi32(int32_t(uint32_t(4 * step)));
    __m256i low = lowWords(pos, step, _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6));
    for (uint32_t g = 0; g < groups; ++g, pos += 4 * step) {
        const uint64_t first = pos >> 32;
        const __m256i window
            = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + first)));
        const __m256i r = windowOffsets(pos, lanes);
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

// AVX-512: the window of 32 samples is one register, and one word permute brings every sample at and
// after the positions of a group. The float arithmetic goes through the explicitly rounded forms, which
// the compiler never fuses into multiply-adds (AVX-512 has them).
#define OS_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12 takes the intrinsics' placeholder for unused result lanes for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

OS_AVX512 inline __m512 add512(__m512 a, __m512 b)
{
    return _mm512_add_round_ps(a, b, _MM_FROUND_CUR_DIRECTION);
}

OS_AVX512 inline __m512 mul512(__m512 a, __m512 b)
{
    return _mm512_mul_round_ps(a, b, _MM_FROUND_CUR_DIRECTION);
}

// a + (b - a) * f for 32-bit lanes holding a sample in the low half and the next one, b, in the high
// half. One multiply-add of the halves gives a, another b - a, exactly the difference of their floats.
OS_AVX512 inline __m512 lerp512(__m512i pairs, __m512 f)
{
    const __m512 a = _mm512_cvtepi32_ps(_mm512_madd_epi16(pairs, _mm512_set1_epi32(1)));
    const __m512 d = _mm512_cvtepi32_ps(_mm512_madd_epi16(pairs, _mm512_set1_epi32(kNextMinusFirst)));
    return add512(a, mul512(d, f));
}

// float(low word) / 2^32, exactly as the scalar loop converts it.
OS_AVX512 inline __m512 fractions512(__m512i low)
{
    return mul512(_mm512_cvtepu32_ps(low), _mm512_set1_ps(1.0f / 4294967296.0f));
}

OS_AVX512 void toFractionsAvx512(const uint32_t* words, float* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; i += 16)
        _mm512_storeu_ps(out + i, fractions512(_mm512_loadu_si512(words + i)));
}

// Eight consecutive positions relative to the whole frame of the first: the first's fraction plus each
// lane's steps. Their high words (at most 14 for steps below two) count frames from the window's start.
OS_AVX512 inline __m512i relative(uint64_t pos, __m512i lanes)
{
    return _mm512_add_epi64(_mm512_set1_epi64(int64_t(uint32_t(pos))), lanes);
}

// A permute index of 32 words, word w being Word(w), made once.
struct WordTable {
    alignas(64) int16_t words[32];
};

template <typename Word>
constexpr WordTable wordTable(Word word)
{
    WordTable table {};
    for (int w = 0; w < 32; ++w)
        table.words[w] = static_cast<int16_t>(word(w));
    return table;
}

OS_AVX512 inline __m512i load512(const WordTable& table)
{
    return _mm512_load_si512(table.words);
}

constexpr WordTable kStereoSpread = wordTable([](int w) { return 4 * (w / 4) + 2; });
constexpr WordTable kStereoChannel = wordTable([](int w) { return w / 2 % 2 + 2 * (w % 2); });
constexpr WordTable kMonoSpread = wordTable([](int w) { return (w < 16 ? 0 : 32) + 4 * (w / 2 % 8) + 2; });
constexpr WordTable kMonoNext = wordTable([](int w) { return w % 2; });

OS_AVX512 uint32_t mixStereoWindow512(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 8;
    uint64_t pos = position;
    const auto st = int64_t(step);
    const __m512i lanes = _mm512_setr_epi64(0, st, 2 * st, 3 * st, 4 * st, 5 * st, 6 * st, 7 * st);
    // Word 2j of the word permute's index is for output lane j (frame j / 2, channel j % 2), word 2j + 1
    // for the same channel one frame further: twice the frame's high word (word 4k + 2 of the relative
    // positions) plus the channel, plus two for the next frame. Each 32-bit lane then holds its sample in
    // the low half and the next one in the high half, which shifts alone widen.
    const __m512i spreadIndex = load512(kStereoSpread);
    const __m512i channelOffset = load512(kStereoChannel);
    const __m512 gains = _mm512_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr, gl, gr, gl, gr, gl, gr, gl, gr);
    for (uint32_t g = 0; g < groups; ++g, pos += 8 * step) {
        const __m512i q = relative(pos, lanes);
        const __m512i index
            = _mm512_add_epi16(_mm512_slli_epi16(_mm512_permutexvar_epi16(spreadIndex, q), 1), channelOffset);
        const __m512i w = _mm512_permutexvar_epi16(index, _mm512_loadu_si512(s + 2 * (pos >> 32)));
        // Each position's low word twice, for its two channels.
        const __m512 f = fractions512(_mm512_shuffle_epi32(q, _MM_PERM_CCAA));
        float* o = out + 16 * g;
        _mm512_storeu_ps(o, add512(_mm512_loadu_ps(o), mul512(lerp512(w, f), gains)));
    }
    position = pos;
    return groups * 8;
}

OS_AVX512 uint32_t mixMonoWindow512(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 16;
    uint64_t pos = position;
    const auto st = int64_t(step);
    const __m512i lanes = _mm512_setr_epi64(0, st, 2 * st, 3 * st, 4 * st, 5 * st, 6 * st, 7 * st);
    const __m512i eight = _mm512_set1_epi64(8 * st);
    // Word 2j picks the high word of position j from the two halves' relative positions (words 32 and up
    // are the second half's); word 2j + 1 reads one sample further.
    const __m512i spreadIndex = load512(kMonoSpread);
    const __m512i nextOffset = load512(kMonoNext);
    const __m512i lowWords = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i firstHalf = _mm512_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
    const __m512i secondHalf = _mm512_setr_epi32(8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
    const __m512 left = _mm512_set1_ps(gl);
    const __m512 right = _mm512_set1_ps(gr);
    for (uint32_t g = 0; g < groups; ++g, pos += 16 * step) {
        const __m512i q0 = relative(pos, lanes);
        const __m512i q1 = _mm512_add_epi64(q0, eight);
        const __m512i index = _mm512_add_epi16(_mm512_permutex2var_epi16(q0, spreadIndex, q1), nextOffset);
        const __m512i w = _mm512_permutexvar_epi16(index, _mm512_loadu_si512(s + (pos >> 32)));
        const __m512 v = lerp512(w, fractions512(_mm512_permutex2var_epi32(q0, lowWords, q1)));
        const __m512 l = mul512(v, left);
        const __m512 r = mul512(v, right);
        // Frames 0-1, 4-5, 8-9, 12-13 and 2-3, 6-7, ... as left-right pairs, put back in order.
        const __m512 lo = _mm512_unpacklo_ps(l, r);
        const __m512 hi = _mm512_unpackhi_ps(l, r);
        float* o = out + 32 * g;
        _mm512_storeu_ps(o, add512(_mm512_loadu_ps(o), _mm512_permutex2var_ps(lo, firstHalf, hi)));
        _mm512_storeu_ps(o + 16, add512(_mm512_loadu_ps(o + 16), _mm512_permutex2var_ps(lo, secondHalf, hi)));
    }
    position = pos;
    return groups * 16;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

#if defined(__SSE2__)

// SSE2, for any step: each frame's samples and the next frame's come with one scalar-addressed load.
// The fractions convert as in the AVX2 loops, and every product is rounded alone.
inline __m128 fractions128(__m128i low)
{
    const __m128 high
        = _mm_castsi128_ps(_mm_or_si128(_mm_srli_epi32(low, 16), _mm_set1_epi32(kHighHalfBits)));
    const __m128 rest = _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(low, _mm_set1_epi32(0xFFFF)), _mm_set1_epi32(kLowHalfBits)));
    return _mm_add_ps(_mm_sub_ps(high, _mm_set1_ps(kHalvesOffset)), rest);
}

void toFractionsSse2(const uint32_t* words, float* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; i += 4)
        _mm_storeu_ps(out + i, fractions128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i))));
}

// As lerp512.
inline __m128 lerp128(__m128i pairs, __m128 f)
{
    const __m128 a = _mm_cvtepi32_ps(_mm_madd_epi16(pairs, _mm_set1_epi32(1)));
    const __m128 d = _mm_cvtepi32_ps(_mm_madd_epi16(pairs, _mm_set1_epi32(kNextMinusFirst)));
    return _mm_add_ps(a, _mm_mul_ps(d, f));
}

inline __m128i lowWords128(uint64_t pos, uint64_t step)
{
    return _mm_setr_epi32(int32_t(uint32_t(pos)), int32_t(uint32_t(pos + step)), int32_t(uint32_t(pos + 2 * step)),
        int32_t(uint32_t(pos + 3 * step)));
}

inline __m128i load32(const int16_t* at)
{
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return _mm_cvtsi32_si128(v);
}

inline __m128i load64(const int16_t* at)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
}

inline void accumulate(float* at, __m128 v)
{
    _mm_storeu_ps(at, _mm_add_ps(_mm_loadu_ps(at), v));
}

uint32_t mixMonoSse2(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 4;
    uint64_t pos = position;
    __m128i low = lowWords128(pos, step);
    const __m128i lowStep = _mm_set1_epi32(int32_t(uint32_t(4 * step)));
    const __m128 left = _mm_set1_ps(gl);
    const __m128 right = _mm_set1_ps(gr);
    for (uint32_t g = 0; g < groups; ++g) {
        const __m128i w0 = load32(s + (pos >> 32));
        const __m128i w1 = load32(s + ((pos + step) >> 32));
        const __m128i w2 = load32(s + ((pos + 2 * step) >> 32));
        const __m128i w3 = load32(s + ((pos + 3 * step) >> 32));
        pos += 4 * step;
        const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi32(w0, w1), _mm_unpacklo_epi32(w2, w3));
        const __m128 v = lerp128(pairs, fractions128(low));
        low = _mm_add_epi32(low, lowStep);
        const __m128 l = _mm_mul_ps(v, left);
        const __m128 r = _mm_mul_ps(v, right);
        accumulate(out + 8 * g, _mm_unpacklo_ps(l, r));
        accumulate(out + 8 * g + 4, _mm_unpackhi_ps(l, r));
    }
    position = pos;
    return groups * 4;
}

// One stereo voice in the SSE2 loops.
struct StereoVoice128 {
    const int16_t* s;
    uint64_t pos;
    uint64_t step;
    __m128 gains;
    __m128i low;
    __m128i lowStep;
};

inline StereoVoice128 stereoVoice128(const int16_t* s, uint64_t pos, uint64_t step, float gl, float gr)
{
    return { s, pos, step, _mm_setr_ps(gl, gr, gl, gr), lowWords128(pos, step),
        _mm_set1_epi32(int32_t(uint32_t(4 * step))) };
}

// Left, right, next left, next right of two frames to each channel beside its next sample.
inline __m128i pairUp128(__m128i w0, __m128i w1)
{
    const __m128i both = _mm_unpacklo_epi64(w0, w1);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(both, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
}

// The voice's next four frames, scaled by the gains, as two pairs of frames; the voice moves on by four.
struct StereoPass128 {
    __m128 first;
    __m128 second;
};

inline StereoPass128 stereoPass128(StereoVoice128& v)
{
    const uint64_t pos = v.pos, step = v.step;
    const __m128i w0 = load64(v.s + 2 * (pos >> 32));
    const __m128i w1 = load64(v.s + 2 * ((pos + step) >> 32));
    const __m128i w2 = load64(v.s + 2 * ((pos + 2 * step) >> 32));
    const __m128i w3 = load64(v.s + 2 * ((pos + 3 * step) >> 32));
    v.pos = pos + 4 * step;
    const __m128 f = fractions128(v.low);
    v.low = _mm_add_epi32(v.low, v.lowStep);
    return { _mm_mul_ps(lerp128(pairUp128(w0, w1), _mm_unpacklo_ps(f, f)), v.gains),
        _mm_mul_ps(lerp128(pairUp128(w2, w3), _mm_unpackhi_ps(f, f)), v.gains) };
}

uint32_t mixStereoSse2(
    const int16_t* s, float* out, uint32_t frames, uint64_t& position, uint64_t step, float gl, float gr)
{
    const uint32_t groups = frames / 4;
    StereoVoice128 v = stereoVoice128(s, position, step, gl, gr);
    for (uint32_t g = 0; g < groups; ++g) {
        const StereoPass128 p = stereoPass128(v);
        accumulate(out + 8 * g, p.first);
        accumulate(out + 8 * g + 4, p.second);
    }
    position = v.pos;
    return groups * 4;
}

// A stereo voice whose samples are read as floats: one 64-bit load brings both channels of a frame. The
// value of the frame after less the frame's is exact in floats, as the integer difference is.
struct StereoFloatVoice128 {
    const float* s;
    uint64_t pos;
    uint64_t step;
    __m128 gains;
    __m128i low;
    __m128i lowStep;
};

inline StereoFloatVoice128 stereoFloatVoice128(const PairedVoice& v)
{
    const StereoVoice128 common = stereoVoice128(v.samples, v.position, v.step, v.gainLeft, v.gainRight);
    return { v.floats, v.position, v.step, common.gains, common.low, common.lowStep };
}

// Frame first's two channels, then frame second's.
inline __m128 loadFramePair(const float* first, const float* second)
{
    const __m128 low = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(first)));
    return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(second));
}

inline StereoPass128 stereoFloatPass128(StereoFloatVoice128& v)
{
    const uint64_t pos = v.pos, step = v.step;
    const float* p0 = v.s + 2 * (pos >> 32);
    const float* p1 = v.s + 2 * ((pos + step) >> 32);
    const float* p2 = v.s + 2 * ((pos + 2 * step) >> 32);
    const float* p3 = v.s + 2 * ((pos + 3 * step) >> 32);
    v.pos = pos + 4 * step;
    const __m128 f = fractions128(v.low);
    v.low = _mm_add_epi32(v.low, v.lowStep);
    const __m128 a01 = loadFramePair(p0, p1);
    const __m128 a23 = loadFramePair(p2, p3);
    const __m128 d01 = _mm_sub_ps(loadFramePair(p0 + 2, p1 + 2), a01);
    const __m128 d23 = _mm_sub_ps(loadFramePair(p2 + 2, p3 + 2), a23);
    return { _mm_mul_ps(_mm_add_ps(a01, _mm_mul_ps(d01, _mm_unpacklo_ps(f, f))), v.gains),
        _mm_mul_ps(_mm_add_ps(a23, _mm_mul_ps(d23, _mm_unpackhi_ps(f, f))), v.gains) };
}

// Two voices in one pass over the sums, as mixStereoWindowPair, with either kind of voice.
template <typename Voice, StereoPass128 (*pass)(Voice&)>
uint32_t mixPair128(Voice a, Voice b, PairedVoice& first, PairedVoice& second, float* out, uint32_t frames)
{
    const uint32_t groups = frames / 4;
    for (uint32_t g = 0; g < groups; ++g) {
        float* o = out + 8 * g;
        const StereoPass128 pa = pass(a);
        const StereoPass128 pb = pass(b);
        _mm_storeu_ps(o, _mm_add_ps(_mm_add_ps(_mm_loadu_ps(o), pa.first), pb.first));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_add_ps(_mm_loadu_ps(o + 4), pa.second), pb.second));
    }
    first.position = a.pos;
    second.position = b.pos;
    return groups * 4;
}

uint32_t mixStereoPairSse2(PairedVoice& first, PairedVoice& second, float* out, uint32_t frames)
{
    if (first.floats && second.floats)
        return mixPair128<StereoFloatVoice128, stereoFloatPass128>(
            stereoFloatVoice128(first), stereoFloatVoice128(second), first, second, out, frames);
    return mixPair128<StereoVoice128, stereoPass128>(
        stereoVoice128(first.samples, first.position, first.step, first.gainLeft, first.gainRight),
        stereoVoice128(second.samples, second.position, second.step, second.gainLeft, second.gainRight), first,
        second, out, frames);
}

#endif

} // namespace

int16_t toSample(float value)
{
    if (std::isnan(value))
        return 0;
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
        const __m128 clamped = _mm_and_ps(_mm_min_ps(_mm_max_ps(v, low), high), _mm_cmpord_ps(v, v));
        return _mm_cvtps_epi32(clamped);
    };
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(convert(in + i), convert(in + i + 4)));
#endif
    for (; i < count; ++i)
        out[i] = toSample(in[i]);
}

Isa supportedIsa()
{
#if defined(__x86_64__)
    return processorIsa();
#elif defined(__SSE2__)
    return Isa::Sse2;
#else
    return Isa::Scalar;
#endif
}

Isa activeIsa()
{
    return std::min(supportedIsa(), g_limit.load(std::memory_order_relaxed));
}

void setIsaLimit(Isa limit)
{
    g_limit.store(limit, std::memory_order_relaxed);
}

void toFractions(const uint32_t* words, float* out, uint32_t count)
{
    uint32_t i = 0;
    const uint32_t whole = count / 16 * 16;
#if defined(__x86_64__)
    const Isa isa = activeIsa();
    if (isa >= Isa::Avx512)
        toFractionsAvx512(words, out, whole), i = whole;
    else if (isa >= Isa::Avx2)
        toFractionsAvx2(words, out, whole), i = whole;
#endif
#if defined(__SSE2__)
    if (i == 0 && activeIsa() >= Isa::Sse2)
        toFractionsSse2(words, out, whole), i = whole;
#endif
    for (; i < count; ++i)
        out[i] = static_cast<float>(words[i]) * (1.0f / 4294967296.0f);
}

uint32_t mixMono(const int16_t* samples, float* out, uint32_t frames, uint64_t& position, uint64_t step,
    float gainLeft, float gainRight)
{
    uint32_t done = 0;
#if defined(__x86_64__)
    const Isa isa = activeIsa();
    if (isa >= Isa::Avx512 && step < kWindowStepLimit)
        done = mixMonoWindow512(samples, out, frames, position, step, gainLeft, gainRight);
    if (isa >= Isa::Avx2) {
        out += 2 * done;
        if (step < kWindowStepLimit)
            return done + mixMonoWindow(samples, out, frames - done, position, step, gainLeft, gainRight);
        return done + mixMonoAvx2(samples, out, frames - done, position, step, gainLeft, gainRight);
    }
#endif
#if defined(__SSE2__)
    if (activeIsa() >= Isa::Sse2)
        return mixMonoSse2(samples, out, frames, position, step, gainLeft, gainRight);
#endif
    (void)samples, (void)out, (void)frames, (void)position, (void)step, (void)gainLeft, (void)gainRight;
    return done;
}

uint32_t mixStereo(const int16_t* samples, float* out, uint32_t frames, uint64_t& position, uint64_t step,
    float gainLeft, float gainRight)
{
    uint32_t done = 0;
#if defined(__x86_64__)
    const Isa isa = activeIsa();
    if (isa >= Isa::Avx512 && step < kWindowStepLimit)
        done = mixStereoWindow512(samples, out, frames, position, step, gainLeft, gainRight);
    if (isa >= Isa::Avx2) {
        out += 2 * done;
        if (step < kWindowStepLimit)
            return done + mixStereoWindow(samples, out, frames - done, position, step, gainLeft, gainRight);
        return done + mixStereoAvx2(samples, out, frames - done, position, step, gainLeft, gainRight);
    }
#endif
#if defined(__SSE2__)
    if (activeIsa() >= Isa::Sse2)
        return mixStereoSse2(samples, out, frames, position, step, gainLeft, gainRight);
#endif
    (void)samples, (void)out, (void)frames, (void)position, (void)step, (void)gainLeft, (void)gainRight;
    return done;
}

bool keepsFloatSamples()
{
    return activeIsa() == Isa::Sse2;
}

bool mixesPairs()
{
    const Isa isa = activeIsa();
    return isa == Isa::Avx2 || isa == Isa::Sse2;
}

uint32_t mixStereoPair(PairedVoice& first, PairedVoice& second, float* out, uint32_t frames)
{
    const Isa isa = activeIsa();
#if defined(__x86_64__)
    if (isa == Isa::Avx2)
        return first.step < kWindowStepLimit && second.step < kWindowStepLimit
            ? mixStereoWindowPair(first, second, out, frames)
            : 0;
#endif
#if defined(__SSE2__)
    if (isa == Isa::Sse2)
        return mixStereoPairSse2(first, second, out, frames);
#endif
    (void)isa, (void)first, (void)second, (void)out, (void)frames;
    return 0;
}

} // namespace os::kernels
