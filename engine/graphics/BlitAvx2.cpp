// Compiled for AVX2 as a whole; reached only after the processor was asked. Nothing here is inline code
// shared with other files (no library templates, no common headers of inline functions), so no AVX2
// instruction can leak into code that runs on other processors.

#include "engine/graphics/BlitAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#include <immintrin.h>
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#include <immintrin.h>
#endif

namespace engine {

namespace {

__m256i load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

void store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Each 32-bit lane's low word over the four 16-bit lanes of its pixel, for the low or high pair of each
// half: one byte shuffle.
__m256i spreadLow(__m256i v32)
{
    const __m256i pick = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                          4, 5, 4, 5, 4, 5);
    return _mm256_shuffle_epi8(v32, pick);
}

__m256i spreadHigh(__m256i v32)
{
    const __m256i pick = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8,
                                          9, 12, 13, 12, 13, 12, 13, 12, 13);
    return _mm256_shuffle_epi8(v32, pick);
}

// r255 of x + 128 = v in unsigned 16-bit lanes, for x up to 65025: (v + (v >> 8)) >> 8 is mulhi(v, 257).
__m256i mulhi257(__m256i v)
{
    return _mm256_mulhi_epu16(v, _mm256_set1_epi16(257));
}

// r255 of unsigned 16-bit lanes up to 65025. It serves 32-bit lanes up to 65025 too: their high words
// are zero and stay so.
__m256i r255u16(__m256i v)
{
    return mulhi257(_mm256_add_epi16(v, _mm256_set1_epi16(128)));
}

__m256i r255s32(__m256i v)
{
    v = _mm256_add_epi32(v, _mm256_set1_epi32(128));
    return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_srai_epi32(v, 8)), 8);
}

__m256i coverage(__m256i pixels, __m256i factor32)
{
    return r255u16(_mm256_mullo_epi16(_mm256_srli_epi32(pixels, 24), factor32));
}

// d + r255(diff x k) in 16-bit lanes: the rounded quotient is no larger than the difference, which the
// tint's limit keeps within 16-bit lanes with room for the byte added, so it is narrowed before the sum.
__m256i addScaled(__m256i d16, __m256i diff16, __m256i k16)
{
    const __m256i lo = _mm256_mullo_epi16(diff16, k16), hi = _mm256_mulhi_epi16(diff16, k16);
    const __m256i r0 = r255s32(_mm256_unpacklo_epi16(lo, hi)), r1 = r255s32(_mm256_unpackhi_epi16(lo, hi));
    return _mm256_add_epi16(d16, _mm256_packs_epi32(r0, r1));
}

// d + r255((t - d) k) for channels d and t and a weight k, all bytes in 16-bit lanes, exactly: with
// Q = d (255 - k) + t k + 128 it is (Q + ((Q + d) >> 8)) >> 8, and none of the sums leaves 16 bits.
__m256i lerpLanes(__m256i d16, __m256i t16, __m256i k16)
{
    const __m256i keep = _mm256_mullo_epi16(d16, _mm256_xor_si256(k16, _mm256_set1_epi16(255)));
    const __m256i q = _mm256_add_epi16(_mm256_add_epi16(keep, _mm256_mullo_epi16(t16, k16)), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(q, _mm256_srli_epi16(_mm256_add_epi16(q, d16), 8)), 8);
}

// d + r255((t - d) k) clamped to a byte, for t from -255 to 510 given as its part within a byte, t', and
// the rest, e, past 255 or (Below) under 0: Q of lerpLanes grows or shrinks by e k, and the sums saturate
// where the result is at least 255 or at most 0.
template <bool Below>
__m256i lerpPastLanes(__m256i d16, __m256i t16, __m256i e16, __m256i k16)
{
    const __m256i keep = _mm256_mullo_epi16(d16, _mm256_xor_si256(k16, _mm256_set1_epi16(255)));
    const __m256i within = _mm256_add_epi16(_mm256_add_epi16(keep, _mm256_mullo_epi16(t16, k16)), _mm256_set1_epi16(128));
    const __m256i past = _mm256_mullo_epi16(e16, k16);
    const __m256i q = Below ? _mm256_subs_epu16(within, past) : _mm256_adds_epu16(within, past);
    return _mm256_srli_epi16(_mm256_adds_epu16(q, _mm256_srli_epi16(_mm256_adds_epu16(q, d16), 8)), 8);
}

// Additive with a tint whose channels are all bytes, or (Below) all the negatives of bytes, given by their
// sizes in the colour bytes: the tinted source within a byte as saturated bytes and what lies past it are
// blended with the coverage in the colour lanes (the alpha lanes keep the target's alpha, and the larger
// of it and the coverage is taken after).
template <bool Below>
int32_t byteTintRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t packedSize, int32_t alpha)
{
    const __m256i zero = _mm256_setzero_si256(), factor = _mm256_set1_epi32(alpha), opaque = _mm256_set1_epi32(255);
    const __m256i size = _mm256_set1_epi32(packedSize), room = _mm256_set1_epi32(~packedSize);
    const __m256i colourLanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    const __m256i alphaByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i sv = load8(s + j);
        const __m256i k = coverage(sv, factor);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(k, zero)) == -1)
            continue;
        const __m256i within = Below ? _mm256_subs_epu8(sv, size) : _mm256_adds_epu8(sv, size);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(k, opaque)) == -1) {
            store8(d + j, _mm256_or_si256(within, alphaByte));
            continue;
        }
        const __m256i past = Below ? _mm256_subs_epu8(size, sv) : _mm256_subs_epu8(sv, room);
        const __m256i dv = load8(d + j);
        const __m256i klo = _mm256_and_si256(spreadLow(k), colourLanes);
        const __m256i khi = _mm256_and_si256(spreadHigh(k), colourLanes);
        const __m256i colour = _mm256_packus_epi16(
            lerpPastLanes<Below>(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(within, zero),
                                 _mm256_unpacklo_epi8(past, zero), klo),
            lerpPastLanes<Below>(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(within, zero),
                                 _mm256_unpackhi_epi8(past, zero), khi));
        store8(d + j, _mm256_max_epu8(colour, _mm256_slli_epi32(k, 24)));
    }
    return j;
}

// Each pixel's alpha byte in the four 16-bit lanes of that pixel, for the low or high pair of each half.
__m256i alphaSpreadLow(__m256i pixels)
{
    const __m256i pick = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3, -1,
                                          3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    return _mm256_shuffle_epi8(pixels, pick);
}

__m256i alphaSpreadHigh(__m256i pixels)
{
    const __m256i pick = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                                          -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    return _mm256_shuffle_epi8(pixels, pick);
}

__m256i alphaLanes()
{
    return _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
}

__m256i tintLanes(const int32_t* t)
{
    const short b = static_cast<short>(t[0]), g = static_cast<short>(t[1]), r = static_cast<short>(t[2]);
    return _mm256_set_epi16(0, r, g, b, 0, r, g, b, 0, r, g, b, 0, r, g, b);
}

__m256i gather8(const uint32_t* row, const int32_t* columns)
{
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), index, 4);
}

// The four weights of eight pixels from their column fractions and the row fraction, in 32-bit lanes.
struct Weights {
    __m256i w00, w10, w01, w11;

    Weights(__m256i fx, __m256i fyv, __m256i inverseFy)
    {
        const __m256i full = _mm256_set1_epi32(255);
        w11 = r255u16(_mm256_mullo_epi16(fx, fyv));
        w01 = r255u16(_mm256_mullo_epi16(_mm256_sub_epi32(full, fx), fyv));
        w10 = r255u16(_mm256_mullo_epi16(inverseFy, fx));
        w00 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_sub_epi32(full, w10), w01), w11);
    }

    // From the packed bytes of packWeights.
    explicit Weights(__m256i packed)
    {
        const __m256i low = _mm256_set1_epi32(255);
        w00 = _mm256_and_si256(packed, low);
        w10 = _mm256_and_si256(_mm256_srli_epi32(packed, 8), low);
        w01 = _mm256_and_si256(_mm256_srli_epi32(packed, 16), low);
        w11 = _mm256_srli_epi32(packed, 24);
    }
};

// The weights of a pixel packed in its 32-bit lane, from the low byte: w00, w10, w01, w11. Every weight
// is a byte and w00 + w10 and w01 + w11 are at most 255 for every pair of fractions.
void packWeights8(uint32_t* to, const int32_t* fraction, __m256i fyv, __m256i inverseFy)
{
    const Weights w(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fraction)), fyv, inverseFy);
    const __m256i top = _mm256_or_si256(w.w00, _mm256_slli_epi32(w.w10, 8));
    const __m256i bottom = _mm256_or_si256(_mm256_slli_epi32(w.w01, 16), _mm256_slli_epi32(w.w11, 24));
    store8(to, _mm256_or_si256(top, bottom));
}

// Sixteen pixels' weights at once in 16-bit lanes: every product of two bytes fits one.
void packWeights16(uint32_t* to, const int32_t* fraction, __m256i fy16, __m256i inverseFy16)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fraction));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fraction + 8));
    const __m256i fx = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i w11 = r255u16(_mm256_mullo_epi16(fx, fy16));
    const __m256i w01 = r255u16(_mm256_mullo_epi16(_mm256_sub_epi16(full, fx), fy16));
    const __m256i w10 = r255u16(_mm256_mullo_epi16(fx, inverseFy16));
    const __m256i w00 = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_sub_epi16(full, w10), w01), w11);
    const __m256i top = _mm256_or_si256(w00, _mm256_slli_epi16(w10, 8));
    const __m256i bottom = _mm256_or_si256(w01, _mm256_slli_epi16(w11, 8));
    // Pixels 0-3 and 8-11, then 4-7 and 12-15.
    const __m256i low = _mm256_unpacklo_epi16(top, bottom), high = _mm256_unpackhi_epi16(top, bottom);
    store8(to, _mm256_permute2x128_si256(low, high, 0x20));
    store8(to + 8, _mm256_permute2x128_si256(low, high, 0x31));
}

// An opaque neighbourhood: every neighbour's share is its weight alone, since r255(255 w) is w for every
// byte, and the sum of the four products is at most 255 * 255. The products go through maddubs, which
// multiplies unsigned bytes (the weights) by signed ones: the channels are taken less 128, so each pair's
// sum stays within 128 (w00 + w10) <= 32640 of either sign, and 128 times the four weights (255 in all)
// comes back as one constant with the rounding's 128.
// The sums from the byte pairs of each pixel's top neighbours (left, right; channels less 128) and of its
// bottom ones, for pixels 0, 1 and 2, 3 of each half.
struct PairSums {
    __m256i low, high;
};

[[gnu::always_inline]] inline PairSums pairSums(__m256i topPairsLow, __m256i topPairsHigh, __m256i bottomPairsLow,
                                                __m256i bottomPairsHigh, __m256i packed)
{
    const __m256i topLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                            4, 5, 4, 5, 4, 5);
    const __m256i topHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9,
                                             8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i bottomLow = _mm256_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7, 2, 3, 2, 3, 2, 3, 2, 3,
                                               6, 7, 6, 7, 6, 7, 6, 7);
    const __m256i bottomHigh = _mm256_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15, 10, 11,
                                                10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i sumLow = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(packed, topLow), topPairsLow),
                                            _mm256_maddubs_epi16(_mm256_shuffle_epi8(packed, bottomLow), bottomPairsLow));
    const __m256i sumHigh = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(packed, topHigh), topPairsHigh),
                                             _mm256_maddubs_epi16(_mm256_shuffle_epi8(packed, bottomHigh), bottomPairsHigh));
    return {sumLow, sumHigh};
}

// r255 of the sums with what the channels' 128 took from them and the rounding's 128 given back, as bytes.
[[gnu::always_inline]] inline __m256i roundedSums(const PairSums& sums, __m256i backLow, __m256i backHigh)
{
    return _mm256_packus_epi16(mulhi257(_mm256_add_epi16(sums.low, backLow)),
                               mulhi257(_mm256_add_epi16(sums.high, backHigh)));
}

[[gnu::always_inline]] inline __m256i opaquePairs(__m256i topPairsLow, __m256i topPairsHigh, __m256i bottomPairsLow,
                                                  __m256i bottomPairsHigh, __m256i packed)
{
    // r255(s + 32640) with v = s + 32640 + 128, all within 16 bits unsigned.
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(0x8000));
    return roundedSums(pairSums(topPairsLow, topPairsHigh, bottomPairsLow, bottomPairsHigh, packed), offset, offset);
}

// The byte pairs of four neighbours, channels less 128.
[[gnu::always_inline]] inline PairSums neighbourSums(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i packed)
{
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    p00 = _mm256_xor_si256(p00, bias), p10 = _mm256_xor_si256(p10, bias);
    p01 = _mm256_xor_si256(p01, bias), p11 = _mm256_xor_si256(p11, bias);
    return pairSums(_mm256_unpacklo_epi8(p00, p10), _mm256_unpackhi_epi8(p00, p10), _mm256_unpacklo_epi8(p01, p11),
                    _mm256_unpackhi_epi8(p01, p11), packed);
}

[[gnu::always_inline]] inline __m256i opaqueFiltered(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i packed)
{
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(0x8000));
    return roundedSums(neighbourSums(p00, p10, p01, p11, packed), offset, offset);
}

__m256i both(const void* high, const void* low)
{
    return _mm256_loadu2_m128i(static_cast<const __m128i*>(high), static_cast<const __m128i*>(low));
}

// Two planned groups of four of opaque rows, one in each half: their loads of four per row and group, the
// byte pairs picked by the groups' shuffles.
[[gnu::always_inline]] inline __m256i opaqueGroups(__m256i top, __m256i bottom, const FilterGroup* pair, __m256i packed)
{
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i pickLow = both(pair[1].pick[0], pair[0].pick[0]), pickHigh = both(pair[1].pick[1], pair[0].pick[1]);
    top = _mm256_xor_si256(top, bias), bottom = _mm256_xor_si256(bottom, bias);
    return opaquePairs(_mm256_shuffle_epi8(top, pickLow), _mm256_shuffle_epi8(top, pickHigh),
                       _mm256_shuffle_epi8(bottom, pickLow), _mm256_shuffle_epi8(bottom, pickHigh), packed);
}

[[gnu::always_inline]] inline __m256i plannedGroups(const uint32_t* row0, const uint32_t* row1, const FilterGroup* pair,
                                                    __m256i packed)
{
    return opaqueGroups(both(row0 + pair[1].base, row0 + pair[0].base), both(row1 + pair[1].base, row1 + pair[0].base),
                        pair, packed);
}

// Two planned groups of four of any rows, for one target row or two that read the same source rows,
// each with its own packed weights. Loads that are opaque throughout take the opaque samples and ones
// that are transparent throughout give zero. Otherwise each neighbour's share is r255 of its weight and
// its alpha, a row's eight neighbours of a group to a multiply in 16-bit lanes, and the shares are packed
// and paired as the weights are, with 128 times each pixel's sum of shares given back.
template <int32_t Rows>
[[gnu::always_inline]] inline void translucentGroups(__m256i* samples, const uint32_t* row0, const uint32_t* row1,
                                                     const FilterGroup* pair, const __m256i* packed)
{
    const __m256i top = both(row0 + pair[1].base, row0 + pair[0].base);
    const __m256i bottom = both(row1 + pair[1].base, row1 + pair[0].base);
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm256_testc_si256(_mm256_and_si256(top, bottom), alphas)) {
        for (int32_t r = 0; r < Rows; ++r)
            samples[r] = opaqueGroups(top, bottom, pair, packed[r]);
        return;
    }
    if (_mm256_testz_si256(_mm256_or_si256(top, bottom), alphas)) {
        for (int32_t r = 0; r < Rows; ++r)
            samples[r] = _mm256_setzero_si256();
        return;
    }
    // Each pixel's left and right weights (or alphas) in the 16-bit lanes of its 32-bit pair.
    const __m256i pickTop = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1, 4,
                                             -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    const __m256i pickBottom = _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1, 2, -1, 3, -1,
                                                6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1);
    const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                                10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i pickAlpha = both(pair[1].pick[2], pair[0].pick[2]);
    const __m256i topAlphas = _mm256_shuffle_epi8(top, pickAlpha), bottomAlphas = _mm256_shuffle_epi8(bottom, pickAlpha);
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i pickLow = both(pair[1].pick[0], pair[0].pick[0]), pickHigh = both(pair[1].pick[1], pair[0].pick[1]);
    const __m256i t = _mm256_xor_si256(top, bias), b = _mm256_xor_si256(bottom, bias);
    const __m256i topLow = _mm256_shuffle_epi8(t, pickLow), topHigh = _mm256_shuffle_epi8(t, pickHigh);
    const __m256i bottomLow = _mm256_shuffle_epi8(b, pickLow), bottomHigh = _mm256_shuffle_epi8(b, pickHigh);
    for (int32_t r = 0; r < Rows; ++r) {
        const __m256i topShares = r255u16(_mm256_mullo_epi16(_mm256_shuffle_epi8(packed[r], pickTop), topAlphas));
        const __m256i bottomShares =
            r255u16(_mm256_mullo_epi16(_mm256_shuffle_epi8(packed[r], pickBottom), bottomAlphas));
        const __m256i shares = _mm256_shuffle_epi8(_mm256_packus_epi16(topShares, bottomShares), interleave);
        const __m256i totals = _mm256_madd_epi16(_mm256_add_epi16(topShares, bottomShares), _mm256_set1_epi16(128));
        const __m256i back = _mm256_add_epi32(totals, _mm256_set1_epi32(128));
        samples[r] = roundedSums(pairSums(topLow, topHigh, bottomLow, bottomHigh, shares), spreadLow(back),
                                 spreadHigh(back));
    }
}

// A neighbour's share: r255 of its weight and its alpha.
__m256i share(__m256i pixels, __m256i weight)
{
    return r255u16(_mm256_mullo_epi16(weight, _mm256_srli_epi32(pixels, 24)));
}

// Any neighbourhood: each neighbour's share is r255 of its weight and its alpha, no more than the weight,
// so the shares pack and pair as the weights do in an opaque one; 128 times their sum, which varies from
// pixel to pixel, is given back per pixel.
[[gnu::noinline]] __m256i translucentFiltered(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i packed)
{
    const Weights w(packed);
    const __m256i s00 = share(p00, w.w00), s10 = share(p10, w.w10), s01 = share(p01, w.w01), s11 = share(p11, w.w11);
    const __m256i shares = _mm256_or_si256(_mm256_or_si256(s00, _mm256_slli_epi32(s10, 8)),
                                           _mm256_or_si256(_mm256_slli_epi32(s01, 16), _mm256_slli_epi32(s11, 24)));
    const __m256i total = _mm256_add_epi32(_mm256_add_epi32(s00, s10), _mm256_add_epi32(s01, s11));
    const __m256i back = _mm256_add_epi32(_mm256_slli_epi32(total, 7), _mm256_set1_epi32(128));
    return roundedSums(neighbourSums(p00, p10, p01, p11, shares), spreadLow(back), spreadHigh(back));
}

[[gnu::always_inline]] inline __m256i filtered(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i packed)
{
    const __m256i all = _mm256_and_si256(_mm256_and_si256(p00, p10), _mm256_and_si256(p01, p11));
    if (_mm256_testc_si256(all, _mm256_set1_epi32(static_cast<int>(0xFF000000u))))
        return opaqueFiltered(p00, p10, p01, p11, packed);
    return translucentFiltered(p00, p10, p01, p11, packed);
}

// Eight samples from their packed weights. Eight pixels of an upscale read at most nine neighbouring
// columns, in the order of the pixels: loads of eight, permuted, stand in for the gathers. The loads start
// where the columns do, or end at the row's last pixel.
[[gnu::always_inline]] inline __m256i sampleGroup(const uint32_t* row0, const uint32_t* row1, const int32_t* first,
                                                  const int32_t* second, __m256i packed, int32_t width, bool ascending)
{
    const int32_t c0 = first[0], c7 = first[7];
    if (ascending && c7 - c0 <= 6 && width >= 8) {
        const int32_t base = c0 < width - 8 ? c0 : width - 8;
        const __m256i index = _mm256_sub_epi32(load8(reinterpret_cast<const uint32_t*>(first)), _mm256_set1_epi32(base));
        const __m256i next = _mm256_add_epi32(index, _mm256_set1_epi32(1));
        const __m256i top = load8(row0 + base), bottom = load8(row1 + base);
        return filtered(_mm256_permutevar8x32_epi32(top, index), _mm256_permutevar8x32_epi32(top, next),
                        _mm256_permutevar8x32_epi32(bottom, index), _mm256_permutevar8x32_epi32(bottom, next), packed);
    }
    if (ascending && c7 - c0 <= 7 && width >= 9) {
        const int32_t base = c0 < width - 9 ? c0 : width - 9;
        const __m256i index = _mm256_sub_epi32(load8(reinterpret_cast<const uint32_t*>(first)), _mm256_set1_epi32(base));
        return filtered(_mm256_permutevar8x32_epi32(load8(row0 + base), index),
                        _mm256_permutevar8x32_epi32(load8(row0 + base + 1), index),
                        _mm256_permutevar8x32_epi32(load8(row1 + base), index),
                        _mm256_permutevar8x32_epi32(load8(row1 + base + 1), index), packed);
    }
    return filtered(gather8(row0, first), gather8(row0, second), gather8(row1, first), gather8(row1, second), packed);
}

constexpr int32_t kWeightBlock = 64;

} // namespace

namespace {

// Filtered samples of one target row, or of two that read the same source rows with their own row
// fractions: for each group of eight the rows' loads serve both before either is stored.
template <int32_t Rows>
int32_t filteredRows(uint32_t* const* out, const uint32_t* row0, const uint32_t* row1, const int32_t* first,
                     const int32_t* second, const int32_t* fraction, int32_t n, const int32_t* fy, int32_t width,
                     bool ascending, const FilterGroup* groups, bool opaque)
{
    __m256i fyv[Rows], inverseFy[Rows], fy16[Rows], inverseFy16[Rows];
    for (int32_t r = 0; r < Rows; ++r) {
        fyv[r] = _mm256_set1_epi32(fy[r]), inverseFy[r] = _mm256_set1_epi32(255 - fy[r]);
        fy16[r] = _mm256_set1_epi16(static_cast<short>(fy[r]));
        inverseFy16[r] = _mm256_set1_epi16(static_cast<short>(255 - fy[r]));
    }
    alignas(32) uint32_t weights[Rows][kWeightBlock];
    int32_t k = 0;
    for (int32_t block = 0; block + 8 <= n; block += kWeightBlock) {
        const int32_t end = n - block < kWeightBlock ? (n - block) & ~7 : kWeightBlock;
        for (int32_t r = 0; r < Rows; ++r) {
            int32_t m = 0;
            for (; m + 16 <= end; m += 16)
                packWeights16(weights[r] + m, fraction + block + m, fy16[r], inverseFy16[r]);
            if (m < end)
                packWeights8(weights[r] + m, fraction + block + m, fyv[r], inverseFy[r]);
        }
        for (int32_t m = 0; m < end; m += 8) {
            const int32_t j = block + m;
            __m256i packed[Rows], samples[Rows];
            for (int32_t r = 0; r < Rows; ++r)
                packed[r] = _mm256_load_si256(reinterpret_cast<const __m256i*>(weights[r] + m));
            if (groups && groups[j / 4].base >= 0 && groups[j / 4 + 1].base >= 0) {
                if (opaque) {
                    for (int32_t r = 0; r < Rows; ++r)
                        samples[r] = plannedGroups(row0, row1, groups + j / 4, packed[r]);
                } else {
                    translucentGroups<Rows>(samples, row0, row1, groups + j / 4, packed);
                }
            } else {
                for (int32_t r = 0; r < Rows; ++r)
                    samples[r] = sampleGroup(row0, row1, first + j, second + j, packed[r], width, ascending);
            }
            for (int32_t r = 0; r < Rows; ++r)
                store8(out[r] + j, samples[r]);
        }
        k = block + end;
    }
    return k;
}

} // namespace

int32_t filteredRowAvx2(uint32_t* out, const uint32_t* row0, const uint32_t* row1, const int32_t* first,
                        const int32_t* second, const int32_t* fraction, int32_t n, int32_t fy, int32_t width,
                        bool ascending, const FilterGroup* groups, bool opaque)
{
    uint32_t* const outs[1] = {out};
    return filteredRows<1>(outs, row0, row1, first, second, fraction, n, &fy, width, ascending, groups, opaque);
}

int32_t filteredRowPairAvx2(uint32_t* out, uint32_t* nextOut, const uint32_t* row0, const uint32_t* row1,
                            const int32_t* first, const int32_t* second, const int32_t* fraction, int32_t n, int32_t fy,
                            int32_t nextFy, int32_t width, bool ascending, const FilterGroup* groups, bool opaque)
{
    uint32_t* const outs[2] = {out, nextOut};
    const int32_t fractions[2] = {fy, nextFy};
    return filteredRows<2>(outs, row0, row1, first, second, fraction, n, fractions, width, ascending, groups, opaque);
}

void copyRowsAvx2(uint32_t* d, intptr_t dPitch, const uint32_t* s, intptr_t sPitch, int32_t w, int32_t h)
{
    for (int32_t i = 0; i < h; ++i, d += dPitch, s += sPitch) {
        // A head up to the target's first 32-byte boundary as it falls, then two vectors a step at the
        // boundaries, one more where eight pixels are left, and the last eight as they fall.
        int32_t j = static_cast<int32_t>((8u - ((reinterpret_cast<uintptr_t>(d) >> 2) & 7u)) & 7u);
        const __m256i head = load8(s), last = load8(s + w - 8);
        store8(d, head);
        for (; j + 16 <= w; j += 16) {
            const __m256i a = load8(s + j), b = load8(s + j + 8);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + j), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + j + 8), b);
        }
        if (j + 8 <= w)
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + j), load8(s + j));
        store8(d + w - 8, last);
    }
}

int32_t alphaTestRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, int32_t threshold)
{
    const __m256i limit = _mm256_set1_epi32(threshold);
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i sv = load8(s + j);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_srli_epi32(sv, 24), limit);
        store8(d + j, _mm256_blendv_epi8(load8(d + j), sv, mask));
    }
    return j;
}

int32_t alphaBlendRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, int32_t opacity)
{
    const __m256i factor = _mm256_set1_epi32(opacity), zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(255);
    const bool full = opacity == 255;
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i sv = load8(s + j);
        const __m256i alpha = _mm256_srli_epi32(sv, 24);
        const int opaqueMask = _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaque));
        if (full && opaqueMask == -1) {
            store8(d + j, sv);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1)
            continue;
        const __m256i dv = load8(d + j);
        const __m256i w = _mm256_srli_epi32(_mm256_mullo_epi16(alpha, factor), 4);
        const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
        const __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        const __m256i tlo = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(slo, dlo), 4), spreadLow(w));
        const __m256i thi = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(shi, dhi), 4), spreadHigh(w));
        __m256i result = _mm256_packus_epi16(_mm256_adds_epi16(dlo, tlo), _mm256_adds_epi16(dhi, thi));
        if (full)
            result = _mm256_blendv_epi8(result, sv, _mm256_cmpeq_epi32(alpha, opaque));
        store8(d + j, result);
    }
    return j;
}

int32_t additiveRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, const int32_t* tint, int32_t alpha)
{
    const __m256i zero = _mm256_setzero_si256(), factor = _mm256_set1_epi32(alpha), tints = tintLanes(tint);
    const __m256i alphaMask = alphaLanes();
    // With full coverage the blend is the source plus the tint; with none the target stays.
    const bool byteTint = tint[0] >= 0 && tint[0] <= 255 && tint[1] >= 0 && tint[1] <= 255 && tint[2] >= 0 &&
                          tint[2] <= 255;
    const __m256i tintBytes = _mm256_set1_epi32(tint[0] | (tint[1] << 8) | (tint[2] << 16));
    const __m256i opaque = _mm256_set1_epi32(255), alphaByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t j = 0;
    // Without a tint the blend moves the target towards the source, and every product fits 16-bit lanes;
    // at full strength the coverage is the source's alpha itself (r255(255 a) is a).
    if (tint[0] == 0 && tint[1] == 0 && tint[2] == 0 && alpha == 255) {
        for (; j + 8 <= n; j += 8) {
            const __m256i sv = load8(s + j);
            if (_mm256_testz_si256(sv, alphaByte))
                continue;
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, alphaByte), alphaByte)) == -1) {
                store8(d + j, sv);
                continue;
            }
            const __m256i dv = load8(d + j);
            const __m256i colour =
                _mm256_packus_epi16(lerpLanes(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero),
                                              alphaSpreadLow(sv)),
                                    lerpLanes(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero),
                                              alphaSpreadHigh(sv)));
            const __m256i a = _mm256_and_si256(_mm256_max_epu8(dv, sv), alphaByte);
            store8(d + j, _mm256_or_si256(_mm256_andnot_si256(alphaByte, colour), a));
        }
        return j;
    }
    const bool untinted = tint[0] == 0 && tint[1] == 0 && tint[2] == 0;
    const bool belowTint = tint[0] >= -255 && tint[0] <= 0 && tint[1] >= -255 && tint[1] <= 0 && tint[2] >= -255 &&
                           tint[2] <= 0;
    if (byteTint && !untinted)
        return byteTintRow<false>(d, s, n, tint[0] | (tint[1] << 8) | (tint[2] << 16), alpha);
    if (belowTint && !untinted)
        return byteTintRow<true>(d, s, n, -tint[0] | (-tint[1] << 8) | (-tint[2] << 16), alpha);
    for (; j + 8 <= n; j += 8) {
        const __m256i sv = load8(s + j);
        const __m256i k = coverage(sv, factor);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(k, zero)) == -1)
            continue;
        if (byteTint && _mm256_movemask_epi8(_mm256_cmpeq_epi32(k, opaque)) == -1) {
            store8(d + j, _mm256_or_si256(_mm256_adds_epu8(sv, tintBytes), alphaByte));
            continue;
        }
        const __m256i dv = load8(d + j);
        if (untinted) {
            const __m256i colour = _mm256_packus_epi16(lerpLanes(_mm256_unpacklo_epi8(dv, zero),
                                                                 _mm256_unpacklo_epi8(sv, zero), spreadLow(k)),
                                                       lerpLanes(_mm256_unpackhi_epi8(dv, zero),
                                                                 _mm256_unpackhi_epi8(sv, zero), spreadHigh(k)));
            const __m256i a = _mm256_max_epi32(_mm256_srli_epi32(dv, 24), k);
            store8(d + j, _mm256_or_si256(_mm256_andnot_si256(alphaByte, colour), _mm256_slli_epi32(a, 24)));
            continue;
        }
        const __m256i klo = spreadLow(k), khi = spreadHigh(k);
        const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
        const __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        __m256i rlo = addScaled(dlo, _mm256_add_epi16(_mm256_sub_epi16(slo, dlo), tints), klo);
        __m256i rhi = addScaled(dhi, _mm256_add_epi16(_mm256_sub_epi16(shi, dhi), tints), khi);
        rlo = _mm256_blendv_epi8(rlo, _mm256_max_epi16(dlo, klo), alphaMask);
        rhi = _mm256_blendv_epi8(rhi, _mm256_max_epi16(dhi, khi), alphaMask);
        store8(d + j, _mm256_packus_epi16(rlo, rhi));
    }
    return j;
}

int32_t multiplyRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, const int32_t* tint, int32_t alpha)
{
    const __m256i zero = _mm256_setzero_si256(), factor = _mm256_set1_epi32(alpha), tints = tintLanes(tint);
    const __m256i alphaByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // A white tint leaves the source as it is: r255(255 v) is v for every byte; so does full strength
    // leave the source's alpha as the coverage.
    const bool white = tint[0] == 255 && tint[1] == 255 && tint[2] == 255;
    const bool full = alpha == 255;
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i sv = load8(s + j), dv = load8(d + j);
        __m256i mlo = _mm256_unpacklo_epi8(sv, zero), mhi = _mm256_unpackhi_epi8(sv, zero);
        if (!white) {
            mlo = r255u16(_mm256_mullo_epi16(mlo, tints));
            mhi = r255u16(_mm256_mullo_epi16(mhi, tints));
        }
        if (full) {
            const __m256i colour =
                _mm256_packus_epi16(lerpLanes(_mm256_unpacklo_epi8(dv, zero), mlo, alphaSpreadLow(sv)),
                                    lerpLanes(_mm256_unpackhi_epi8(dv, zero), mhi, alphaSpreadHigh(sv)));
            store8(d + j, _mm256_blendv_epi8(colour, sv, alphaByte));
            continue;
        }
        const __m256i k = coverage(sv, factor);
        const __m256i colour =
            _mm256_packus_epi16(lerpLanes(_mm256_unpacklo_epi8(dv, zero), mlo, spreadLow(k)),
                                lerpLanes(_mm256_unpackhi_epi8(dv, zero), mhi, spreadHigh(k)));
        store8(d + j, _mm256_or_si256(_mm256_andnot_si256(alphaByte, colour), _mm256_slli_epi32(k, 24)));
    }
    return j;
}

} // namespace engine

#if defined(__clang__)
#pragma clang attribute pop
#endif

#else

namespace engine {

void copyRowsAvx2(uint32_t*, intptr_t, const uint32_t*, intptr_t, int32_t, int32_t) {}
int32_t alphaTestRowAvx2(uint32_t*, const uint32_t*, int32_t, int32_t)
{
    return 0;
}
int32_t alphaBlendRowAvx2(uint32_t*, const uint32_t*, int32_t, int32_t)
{
    return 0;
}
int32_t additiveRowAvx2(uint32_t*, const uint32_t*, int32_t, const int32_t*, int32_t)
{
    return 0;
}
int32_t multiplyRowAvx2(uint32_t*, const uint32_t*, int32_t, const int32_t*, int32_t)
{
    return 0;
}
int32_t filteredRowAvx2(uint32_t*, const uint32_t*, const uint32_t*, const int32_t*, const int32_t*, const int32_t*,
                        int32_t, int32_t, int32_t, bool, const FilterGroup*, bool)
{
    return 0;
}
int32_t filteredRowPairAvx2(uint32_t*, uint32_t*, const uint32_t*, const uint32_t*, const int32_t*, const int32_t*,
                            const int32_t*, int32_t, int32_t, int32_t, int32_t, bool, const FilterGroup*, bool)
{
    return 0;
}

} // namespace engine

#endif
