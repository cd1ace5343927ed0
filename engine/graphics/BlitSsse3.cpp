// Compiled for SSSE3 as a whole; reached only after the processor was asked. As with the AVX2 rows,
// nothing here is inline code shared with other files.

#include "engine/graphics/BlitSsse3.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#include <immintrin.h>
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC target("ssse3")
#include <immintrin.h>
#endif

namespace engine {

namespace {

__m128i load4(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// r255 of unsigned 16-bit lanes up to 65025: (v + (v >> 8)) >> 8 of v = x + 128 is mulhi(v, 257).
__m128i mulhi257(__m128i v)
{
    return _mm_mulhi_epu16(v, _mm_set1_epi16(257));
}

__m128i r255u16(__m128i v)
{
    return mulhi257(_mm_add_epi16(v, _mm_set1_epi16(128)));
}

// The weights of eight pixels (see the AVX2 rows) as byte pairs in 16-bit lanes, computed there since every
// product of two bytes fits one: w00 and w10 for the top row, w01 and w11 for the bottom one.
struct PairedWeights {
    __m128i top, bottom;
};

inline PairedWeights pairWeights8(const int32_t* fraction, __m128i fy16, __m128i inverseFy16)
{
    const __m128i fx = _mm_packs_epi32(load4(fraction), load4(fraction + 4));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i w11 = r255u16(_mm_mullo_epi16(fx, fy16));
    const __m128i w01 = r255u16(_mm_mullo_epi16(_mm_sub_epi16(full, fx), fy16));
    const __m128i w10 = r255u16(_mm_mullo_epi16(fx, inverseFy16));
    const __m128i w00 = _mm_sub_epi16(_mm_sub_epi16(_mm_sub_epi16(full, w10), w01), w11);
    return {_mm_or_si128(w00, _mm_slli_epi16(w10, 8)), _mm_or_si128(w01, _mm_slli_epi16(w11, 8))};
}

// The group's loads of the top and bottom rows.
struct GroupRows {
    __m128i top, bottom;
};

// r255 of each pixel's four neighbours times their weights, by maddubs as in the AVX2 rows: the
// neighbours' byte pairs (channels less 128) picked by the group's shuffles, the weight pairs spread over
// their channels (the first two pixels' top and bottom ones, then the last two's), with what the channels'
// 128 took from the sums and the rounding's 128 given back (back, in each pixel's channel lanes), as bytes.
[[gnu::always_inline]] inline __m128i pairedSamples(const GroupRows& rows, const FilterGroup& group,
                                                    const __m128i (&weights)[4], __m128i backLow, __m128i backHigh)
{
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i pickLow = _mm_load_si128(reinterpret_cast<const __m128i*>(group.pick[0]));
    const __m128i pickHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(group.pick[1]));
    const __m128i t = _mm_xor_si128(rows.top, bias), b = _mm_xor_si128(rows.bottom, bias);
    const __m128i sumLow = _mm_add_epi16(_mm_maddubs_epi16(weights[0], _mm_shuffle_epi8(t, pickLow)),
                                         _mm_maddubs_epi16(weights[1], _mm_shuffle_epi8(b, pickLow)));
    const __m128i sumHigh = _mm_add_epi16(_mm_maddubs_epi16(weights[2], _mm_shuffle_epi8(t, pickHigh)),
                                          _mm_maddubs_epi16(weights[3], _mm_shuffle_epi8(b, pickHigh)));
    return _mm_packus_epi16(mulhi257(_mm_add_epi16(sumLow, backLow)), mulhi257(_mm_add_epi16(sumHigh, backHigh)));
}

// One planned group of four of opaque rows: its byte pairs picked by the group's shuffles, the weights
// (packed one to a 32-bit lane from the low byte: w00, w10, w01, w11) spread by byte shuffles.
[[gnu::always_inline]] inline __m128i groupSamples(const GroupRows& rows, const FilterGroup& group, __m128i packed)
{
    const __m128i weights[4] = {
        _mm_shuffle_epi8(packed, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)),
        _mm_shuffle_epi8(packed, _mm_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7)),
        _mm_shuffle_epi8(packed, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13)),
        _mm_shuffle_epi8(packed, _mm_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15))};
    // r255(s + 32640) with v = s + 32640 + 128, all within 16 bits unsigned.
    const __m128i offset = _mm_set1_epi16(static_cast<short>(0x8000));
    return pairedSamples(rows, group, weights, offset, offset);
}

// The weights of pixels 0-3, or 4-7 where high, packed one to a 32-bit lane from the low byte: w00, w10,
// w01, w11.
inline __m128i packedWeights(const PairedWeights& paired, bool high)
{
    return high ? _mm_unpackhi_epi16(paired.top, paired.bottom) : _mm_unpacklo_epi16(paired.top, paired.bottom);
}

// One planned group of four of rows that are not opaque throughout: each neighbour's share is r255 of its
// weight and its alpha, eight to a multiply; a share is no more than its weight, so the shares pair as
// the weights do, and 128 times each pixel's sum of shares is given back.
[[gnu::always_inline]] inline __m128i translucentGroup(const GroupRows& rows, const FilterGroup& group,
                                                       const PairedWeights& paired, bool high)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i pickAlpha = _mm_load_si128(reinterpret_cast<const __m128i*>(group.pick[2]));
    const __m128i topWeights = high ? _mm_unpackhi_epi8(paired.top, zero) : _mm_unpacklo_epi8(paired.top, zero);
    const __m128i bottomWeights = high ? _mm_unpackhi_epi8(paired.bottom, zero) : _mm_unpacklo_epi8(paired.bottom, zero);
    const __m128i topShares = r255u16(_mm_mullo_epi16(topWeights, _mm_shuffle_epi8(rows.top, pickAlpha)));
    const __m128i bottomShares = r255u16(_mm_mullo_epi16(bottomWeights, _mm_shuffle_epi8(rows.bottom, pickAlpha)));
    // Top pairs of pixels 0-3, then bottom pairs.
    const __m128i shares = _mm_packus_epi16(topShares, bottomShares);
    const __m128i back = _mm_add_epi32(_mm_madd_epi16(_mm_add_epi16(topShares, bottomShares), _mm_set1_epi16(128)),
                                       _mm_set1_epi32(128));
    const __m128i weights[4] = {
        _mm_shuffle_epi8(shares, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3)),
        _mm_shuffle_epi8(shares, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11)),
        _mm_shuffle_epi8(shares, _mm_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7)),
        _mm_shuffle_epi8(shares, _mm_setr_epi8(12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15))};
    const __m128i backLow = _mm_shuffle_epi8(back, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    const __m128i backHigh = _mm_shuffle_epi8(back, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    return pairedSamples(rows, group, weights, backLow, backHigh);
}

// One planned group of four, or two side by side (the second with the weights of pixels 4-7), for one
// target row or two that read the same source rows, each with its own weights; all are sampled before
// any is stored, so the rows' loads and shuffles serve both. Of rows that are not opaque throughout,
// loads that are opaque throughout take the opaque samples and ones that are transparent throughout give
// zero.
template <bool Opaque, int32_t Count, int32_t Rows>
[[gnu::always_inline]] inline void plannedGroups(uint32_t* const* to, int32_t at, const uint32_t* row0,
                                                 const uint32_t* row1, const FilterGroup* groups,
                                                 const PairedWeights* paired)
{
    GroupRows rows[Count];
    __m128i all = _mm_set1_epi32(-1), any = _mm_setzero_si128();
    for (int32_t g = 0; g < Count; ++g) {
        rows[g] = {load4(row0 + groups[g].base), load4(row1 + groups[g].base)};
        all = _mm_and_si128(all, _mm_and_si128(rows[g].top, rows[g].bottom));
        any = _mm_or_si128(any, _mm_or_si128(rows[g].top, rows[g].bottom));
    }
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm_setzero_si128();
    __m128i samples[Rows][Count];
    if (Opaque || _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphas), alphas)) == 0xFFFF) {
        for (int32_t r = 0; r < Rows; ++r)
            for (int32_t g = 0; g < Count; ++g)
                samples[r][g] = groupSamples(rows[g], groups[g], packedWeights(paired[r], g == 1));
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alphas), zero)) == 0xFFFF) {
        for (int32_t r = 0; r < Rows; ++r)
            for (int32_t g = 0; g < Count; ++g)
                samples[r][g] = zero;
    } else {
        for (int32_t r = 0; r < Rows; ++r)
            for (int32_t g = 0; g < Count; ++g)
                samples[r][g] = translucentGroup(rows[g], groups[g], paired[r], g == 1);
    }
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t g = 0; g < Count; ++g)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to[r] + at + 4 * g), samples[r][g]);
}

template <bool Opaque, int32_t Rows>
int32_t filteredRows(uint32_t* const* out, const uint32_t* row0, const uint32_t* row1, const FilterGroup* groups,
                     const int32_t* fraction, int32_t n, const int32_t* fy)
{
    __m128i fy16[Rows], inverseFy16[Rows];
    for (int32_t r = 0; r < Rows; ++r) {
        fy16[r] = _mm_set1_epi16(static_cast<short>(fy[r]));
        inverseFy16[r] = _mm_set1_epi16(static_cast<short>(255 - fy[r]));
    }
    PairedWeights weights[Rows];
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const FilterGroup* pair = groups + k / 4;
        if (pair[0].base < 0)
            return k;
        for (int32_t r = 0; r < Rows; ++r)
            weights[r] = pairWeights8(fraction + k, fy16[r], inverseFy16[r]);
        if (pair[1].base < 0) {
            plannedGroups<Opaque, 1, Rows>(out, k, row0, row1, pair, weights);
            return k + 4;
        }
        plannedGroups<Opaque, 2, Rows>(out, k, row0, row1, pair, weights);
    }
    if (k + 4 <= n && groups[k / 4].base >= 0) {
        const int32_t tail[8] = {fraction[k], fraction[k + 1], fraction[k + 2], fraction[k + 3], 0, 0, 0, 0};
        for (int32_t r = 0; r < Rows; ++r)
            weights[r] = pairWeights8(tail, fy16[r], inverseFy16[r]);
        plannedGroups<Opaque, 1, Rows>(out, k, row0, row1, groups + k / 4, weights);
        k += 4;
    }
    return k;
}

} // namespace

void planFilterGroups(FilterGroup* groups, const int32_t* first, int32_t count, int32_t width)
{
    static constexpr uint8_t pairs[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    for (int32_t g = 0; g < count / 4; ++g) {
        const int32_t* columns = first + 4 * g;
        FilterGroup& group = groups[g];
        // The loads start where the columns do, or end at the row's last pixel; a group whose columns
        // fall, or whose right neighbours leave the row or the load, is left unplanned.
        group.base = -1;
        const bool rising = columns[0] >= 0 && columns[0] <= columns[1] && columns[1] <= columns[2] &&
                            columns[2] <= columns[3] && columns[3] + 1 < width;
        const int32_t base = columns[0] < width - 4 ? columns[0] : width - 4;
        if (width < 4 || !rising || columns[3] + 1 - base > 3)
            continue;
        group.base = base;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t left = 4 * (columns[k] - group.base);
            for (int32_t b = 0; b < 8; ++b)
                group.pick[k / 2][(k & 1) * 8 + b] = static_cast<uint8_t>(left + pairs[b]);
            const uint8_t alphas[4] = {uint8_t(left + 3), 0x80, uint8_t(left + 7), 0x80};
            std::memcpy(group.pick[2] + 4 * k, alphas, 4);
        }
    }
}

int32_t filteredRowSsse3(uint32_t* out, const uint32_t* row0, const uint32_t* row1, const FilterGroup* groups,
                         const int32_t* fraction, int32_t n, int32_t fy, bool opaque)
{
    uint32_t* const outs[1] = {out};
    return opaque ? filteredRows<true, 1>(outs, row0, row1, groups, fraction, n, &fy)
                  : filteredRows<false, 1>(outs, row0, row1, groups, fraction, n, &fy);
}

int32_t filteredRowPairSsse3(uint32_t* out, uint32_t* nextOut, const uint32_t* row0, const uint32_t* row1,
                             const FilterGroup* groups, const int32_t* fraction, int32_t n, int32_t fy, int32_t nextFy,
                             bool opaque)
{
    uint32_t* const outs[2] = {out, nextOut};
    const int32_t fractions[2] = {fy, nextFy};
    return opaque ? filteredRows<true, 2>(outs, row0, row1, groups, fraction, n, fractions)
                  : filteredRows<false, 2>(outs, row0, row1, groups, fraction, n, fractions);
}

namespace {

// The weights of four pixels, one to a 16-bit lane from lane First, in the four 16-bit lanes of each
// pixel: the first two pixels and the last two.
template <int First>
inline __m128i weightsLow(__m128i w)
{
    constexpr char a = 2 * First, b = 2 * First + 2;
    return _mm_shuffle_epi8(w, _mm_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1));
}

template <int First>
inline __m128i weightsHigh(__m128i w)
{
    constexpr char a = 2 * First + 4, b = 2 * First + 6;
    return _mm_shuffle_epi8(w, _mm_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1));
}

// The blend of the SSE2 rows, with the target and source bytes paired in 16-bit lanes: one maddubs
// gives sixteen times their difference, a mask the target's byte.
template <int First>
inline __m128i blend4(__m128i dv, __m128i sv, __m128i w)
{
    const __m128i sixteenths = _mm_set1_epi16(static_cast<short>(0x10F0)), low = _mm_set1_epi16(0xFF);
    const __m128i lo = _mm_unpacklo_epi8(dv, sv), hi = _mm_unpackhi_epi8(dv, sv);
    const __m128i tlo = _mm_mulhi_epi16(_mm_maddubs_epi16(lo, sixteenths), weightsLow<First>(w));
    const __m128i thi = _mm_mulhi_epi16(_mm_maddubs_epi16(hi, sixteenths), weightsHigh<First>(w));
    return _mm_packus_epi16(_mm_add_epi16(_mm_and_si128(lo, low), tlo), _mm_add_epi16(_mm_and_si128(hi, low), thi));
}

// Eight pixels a step, their weights in one vector of 16-bit lanes: a group of eight that is all opaque
// at full opacity is copied, one that is all transparent is skipped.
template <bool Full>
int32_t blendRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t opacity)
{
    const __m128i factor = _mm_set1_epi16(static_cast<short>(opacity)), zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi16(255), whole = _mm_set1_epi16(32);
    auto weights = [&](__m128i alpha, __m128i opaqueLanes) {
        const __m128i w = _mm_srli_epi16(_mm_mullo_epi16(alpha, factor), 4);
        return Full ? _mm_add_epi16(w, _mm_and_si128(opaqueLanes, whole)) : w;
    };
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m128i s0 = load4(s + j), s1 = load4(s + j + 4);
        const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
        const __m128i opaqueLanes = _mm_cmpeq_epi16(alpha, opaque);
        if (Full && _mm_movemask_epi8(opaqueLanes) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), s0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4), s1);
            continue;
        }
        const __m128i w = weights(alpha, opaqueLanes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(w, zero)) == 0xFFFF)
            continue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), blend4<0>(load4(d + j), s0, w));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4), blend4<4>(load4(d + j + 4), s1, w));
    }
    if (j + 4 <= n) {
        const __m128i sv = load4(s + j);
        const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(sv, 24), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                         blend4<0>(load4(d + j), sv, weights(alpha, _mm_cmpeq_epi16(alpha, opaque))));
        j += 4;
    }
    return j;
}

inline __m128i alphaBytes()
{
    return _mm_set1_epi32(static_cast<int>(0xFF000000u));
}

// d + r255((t - d) k) for bytes d and t, exactly, over four pixels, with the weight pairs (255 - k, k) of
// each channel in w. With P = d (255 - k) + t k, the result is the rounded quotient P / 255, except that
// r255 rounds a negative (t - d) k of -128 - 255 m up: it is mulhi(P + 128 + b, 257) with b one where
// t < d. One maddubs of the weights and the bytes less 128 gives M = P - 32640 with no overflow, and
// P + 128 + b is M + 32768 + b, b paired with the byte 0x80 as a 16-bit lane.
inline __m128i lerpBytes(__m128i dv, __m128i tv, __m128i wLow, __m128i wHigh)
{
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i db = _mm_xor_si128(dv, bias), tb = _mm_xor_si128(tv, bias);
    const __m128i mLow = _mm_maddubs_epi16(wLow, _mm_unpacklo_epi8(db, tb));
    const __m128i mHigh = _mm_maddubs_epi16(wHigh, _mm_unpackhi_epi8(db, tb));
    const __m128i below = _mm_min_epu8(_mm_subs_epu8(dv, tv), _mm_set1_epi8(1));
    return _mm_packus_epi16(mulhi257(_mm_add_epi16(mLow, _mm_unpacklo_epi8(below, bias))),
                            mulhi257(_mm_add_epi16(mHigh, _mm_unpackhi_epi8(below, bias))));
}

// The weight pairs of lerpBytes from one byte of each of four pixels, at First + Step p for pixel p (the
// alpha bytes, the low bytes of 32-bit lanes or of 16-bit ones), for the first two pixels and the last
// two; alpha lanes get (255, 0), keeping the target's alpha, or with TakeAlpha (0, 255), taking t's.
template <int First, int Step, bool TakeAlpha>
struct LerpWeights {
    __m128i low, high;
    explicit LerpWeights(__m128i v)
    {
        constexpr char a = First, b = First + Step, c = First + 2 * Step, e = First + 3 * Step;
        const __m128i flip = TakeAlpha ? _mm_setr_epi16(0xFF, 0xFF, 0xFF, short(0xFF00), 0xFF, 0xFF, 0xFF, short(0xFF00))
                                       : _mm_set1_epi16(0xFF);
        low = _mm_xor_si128(_mm_shuffle_epi8(v, _mm_setr_epi8(a, a, a, a, a, a, -1, -1, b, b, b, b, b, b, -1, -1)), flip);
        high = _mm_xor_si128(_mm_shuffle_epi8(v, _mm_setr_epi8(c, c, c, c, c, c, -1, -1, e, e, e, e, e, e, -1, -1)), flip);
    }
};

// Untinted additive at full strength over four pixels: the colour moves towards the source by its alpha,
// the alpha is the larger of the two.
inline __m128i untinted4(__m128i dv, __m128i sv)
{
    const LerpWeights<3, 4, false> w(sv);
    return _mm_max_epu8(lerpBytes(dv, sv, w.low, w.high), _mm_and_si128(sv, alphaBytes()));
}

// r255 of (alpha x factor) per pixel, in 32-bit lanes; both are bytes.
inline __m128i coverage(__m128i pixels, __m128i factor32)
{
    return r255u16(_mm_mullo_epi16(_mm_srli_epi32(pixels, 24), factor32));
}

// Multiply over four pixels: the source's colour through the tint (left as it is when white), moved
// towards by the coverage (the source's alpha at full strength), which becomes the alpha. The tint's
// alpha lane is the strength, so the tinted source's alpha is the coverage and the alpha lanes take it;
// a white tint below full strength puts the coverage in after.
template <bool White, bool Full>
inline __m128i multiply4(__m128i dv, __m128i sv, __m128i tint, __m128i factor)
{
    __m128i tv = sv;
    if constexpr (!White) {
        const __m128i zero = _mm_setzero_si128();
        tv = _mm_packus_epi16(r255u16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), tint)),
                              r255u16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), tint)));
    }
    if constexpr (Full) {
        const LerpWeights<3, 4, true> w(sv);
        return lerpBytes(dv, tv, w.low, w.high);
    } else if constexpr (!White) {
        const LerpWeights<0, 4, true> w(coverage(sv, factor));
        return lerpBytes(dv, tv, w.low, w.high);
    } else {
        const __m128i k = coverage(sv, factor);
        const LerpWeights<0, 4, false> w(k);
        return _mm_or_si128(_mm_andnot_si128(alphaBytes(), lerpBytes(dv, tv, w.low, w.high)), _mm_slli_epi32(k, 24));
    }
}

// d + r255((t - d) k) clamped to a byte, for t from -255 to 510 given as its part within a byte, t', and
// the rest, e, past 255 or (Below) under 0: P + 128 + b of lerpBytes grows or shrinks by e k, saturating
// where the result is at least 255 or at most 0. b is [t' < d] here: past 255, t' is 255 and t is not
// below d; under 0, t' is 0, so t is below d unless d is 0, where the result is 0 either way.
template <bool Below>
inline __m128i lerpPastBytes(__m128i dv, __m128i tv, __m128i ev, __m128i wLow, __m128i wHigh)
{
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
    const __m128i db = _mm_xor_si128(dv, bias), tb = _mm_xor_si128(tv, bias);
    const __m128i below = _mm_min_epu8(_mm_subs_epu8(dv, tv), _mm_set1_epi8(1));
    auto half = [](__m128i pairs, __m128i w, __m128i rounding, __m128i e16) {
        const __m128i p = _mm_add_epi16(_mm_maddubs_epi16(w, pairs), rounding);
        const __m128i past = _mm_mullo_epi16(e16, _mm_srli_epi16(w, 8));
        return mulhi257(Below ? _mm_subs_epu16(p, past) : _mm_adds_epu16(p, past));
    };
    return _mm_packus_epi16(
        half(_mm_unpacklo_epi8(db, tb), wLow, _mm_unpacklo_epi8(below, bias), _mm_unpacklo_epi8(ev, zero)),
        half(_mm_unpackhi_epi8(db, tb), wHigh, _mm_unpackhi_epi8(below, bias), _mm_unpackhi_epi8(ev, zero)));
}

// Runs a row's steps over each row of a block; the constants the steps need are set up once for all.
template <typename Steps>
[[gnu::always_inline]] inline void forEachRow(const BlendRows& rows, Steps steps)
{
    uint32_t* d = rows.d;
    const uint32_t* s = rows.s;
    for (int32_t r = 0; r < rows.count; ++r, d += rows.dPitch, s += rows.sPitch)
        steps(d, s, rows.n);
}

// A tint whose channels are all bytes, or (Below) all the negatives of bytes, given by their sizes in the
// colour bytes: the tinted source within a byte as saturated bytes, and what lies past it.
template <bool Below>
struct ByteTint {
    __m128i size, room;
    explicit ByteTint(int32_t packedSize) : size(_mm_set1_epi32(packedSize)), room(_mm_set1_epi32(~packedSize)) {}
    __m128i within(__m128i sv) const { return Below ? _mm_subs_epu8(sv, size) : _mm_adds_epu8(sv, size); }
    __m128i past(__m128i sv) const { return Below ? _mm_subs_epu8(size, sv) : _mm_subs_epu8(sv, room); }
};

// Only full strength gives a coverage of 255 (r255(254 a) is at most 254), so only then is a group of
// full coverage looked for.
template <bool Below, bool Full>
int32_t tintedAdditiveRow(const BlendRows& rows, int32_t packedSize, int32_t alpha)
{
    const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi16(static_cast<short>(alpha));
    const ByteTint<Below> tint(packedSize);
    auto blendFour = [&](uint32_t* to, __m128i sv, const auto& w, __m128i coverageAlpha) {
        const __m128i colour = lerpPastBytes<Below>(load4(to), tint.within(sv), tint.past(sv), w.low, w.high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_max_epu8(colour, coverageAlpha));
    };
    int32_t j = 0;
    forEachRow(rows, [&](uint32_t* d, const uint32_t* s, int32_t n) {
        j = 0;
        for (; j + 8 <= n; j += 8) {
            const __m128i s0 = load4(s + j), s1 = load4(s + j + 4);
            // The coverage of the eight pixels in 16-bit lanes.
            const __m128i k = r255u16(_mm_mullo_epi16(_mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24)), factor));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(k, zero)) == 0xFFFF)
                continue;
            // With full coverage the blend is the tinted source.
            if (Full && _mm_movemask_epi8(_mm_cmpeq_epi16(k, _mm_set1_epi16(255))) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_or_si128(tint.within(s0), alphaBytes()));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4), _mm_or_si128(tint.within(s1), alphaBytes()));
                continue;
            }
            blendFour(d + j, s0, LerpWeights<0, 2, false>(k),
                      _mm_shuffle_epi8(k, _mm_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 2, -1, -1, -1, 4, -1, -1, -1, 6)));
            blendFour(d + j + 4, s1, LerpWeights<8, 2, false>(k),
                      _mm_shuffle_epi8(k, _mm_setr_epi8(-1, -1, -1, 8, -1, -1, -1, 10, -1, -1, -1, 12, -1, -1, -1, 14)));
        }
        if (j + 4 <= n) {
            const __m128i sv = load4(s + j);
            const __m128i k = r255u16(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), factor));
            blendFour(d + j, sv, LerpWeights<0, 4, false>(k), _mm_slli_epi32(k, 24));
            j += 4;
        }
    });
    return j;
}

template <bool White, bool Full>
int32_t multiplyRow(const BlendRows& rows, const int32_t* tint, int32_t alpha)
{
    const auto strength = static_cast<int16_t>(alpha);
    const __m128i tints = _mm_setr_epi16(int16_t(tint[0]), int16_t(tint[1]), int16_t(tint[2]), strength,
                                         int16_t(tint[0]), int16_t(tint[1]), int16_t(tint[2]), strength);
    const __m128i factor = _mm_set1_epi32(alpha);
    int32_t j = 0;
    forEachRow(rows, [&](uint32_t* d, const uint32_t* s, int32_t n) {
        j = 0;
        for (; j + 8 <= n; j += 8) {
            const __m128i s0 = load4(s + j), s1 = load4(s + j + 4);
            // An opaque group at full strength and white takes the source.
            if (White && Full &&
                (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(s0, s1), _mm_set1_epi8(-1))) & 0x8888) == 0x8888) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), s0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4), s1);
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), multiply4<White, Full>(load4(d + j), s0, tints, factor));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4),
                             multiply4<White, Full>(load4(d + j + 4), s1, tints, factor));
        }
        if (j + 4 <= n) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                             multiply4<White, Full>(load4(d + j), load4(s + j), tints, factor));
            j += 4;
        }
    });
    return j;
}

} // namespace

int32_t alphaBlendRowSsse3(uint32_t* d, const uint32_t* s, int32_t n, int32_t opacity)
{
    return opacity == 255 ? blendRow<true>(d, s, n, 255) : blendRow<false>(d, s, n, opacity);
}

int32_t untintedAdditiveRowSsse3(const BlendRows& rows)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t j = 0;
    forEachRow(rows, [&](uint32_t* d, const uint32_t* s, int32_t n) {
        j = 0;
        for (; j + 8 <= n; j += 8) {
            const __m128i s0 = load4(s + j), s1 = load4(s + j + 4);
            // The alpha bits of byte compares of the halves' AND and OR tell an opaque or a transparent group.
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(s0, s1), _mm_set1_epi8(-1))) & 0x8888) == 0x8888) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), s0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4), s1);
                continue;
            }
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(s0, s1), zero)) & 0x8888) == 0x8888)
                continue;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), untinted4(load4(d + j), s0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + 4), untinted4(load4(d + j + 4), s1));
        }
        if (j + 4 <= n) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), untinted4(load4(d + j), load4(s + j)));
            j += 4;
        }
    });
    return j;
}

int32_t tintedAdditiveRowSsse3(const BlendRows& rows, const int32_t* tint, int32_t alpha)
{
    auto all = [tint](int32_t low, int32_t high) {
        return tint[0] >= low && tint[0] <= high && tint[1] >= low && tint[1] <= high && tint[2] >= low &&
               tint[2] <= high;
    };
    const bool full = alpha == 255;
    if (all(0, 255)) {
        const int32_t size = tint[0] | (tint[1] << 8) | (tint[2] << 16);
        return full ? tintedAdditiveRow<false, true>(rows, size, alpha)
                    : tintedAdditiveRow<false, false>(rows, size, alpha);
    }
    if (all(-255, 0)) {
        const int32_t size = -tint[0] | (-tint[1] << 8) | (-tint[2] << 16);
        return full ? tintedAdditiveRow<true, true>(rows, size, alpha)
                    : tintedAdditiveRow<true, false>(rows, size, alpha);
    }
    return 0;
}

int32_t multiplyRowSsse3(const BlendRows& rows, const int32_t* tint, int32_t alpha)
{
    const bool white = tint[0] == 255 && tint[1] == 255 && tint[2] == 255, full = alpha == 255;
    if (white)
        return full ? multiplyRow<true, true>(rows, tint, alpha) : multiplyRow<true, false>(rows, tint, alpha);
    return full ? multiplyRow<false, true>(rows, tint, alpha) : multiplyRow<false, false>(rows, tint, alpha);
}

} // namespace engine

#if defined(__clang__)
#pragma clang attribute pop
#endif

#else

namespace engine {

void planFilterGroups(FilterGroup* groups, const int32_t*, int32_t count, int32_t)
{
    for (int32_t g = 0; g < count / 4; ++g)
        groups[g].base = -1;
}
int32_t filteredRowSsse3(uint32_t*, const uint32_t*, const uint32_t*, const FilterGroup*, const int32_t*, int32_t,
                         int32_t, bool)
{
    return 0;
}
int32_t filteredRowPairSsse3(uint32_t*, uint32_t*, const uint32_t*, const uint32_t*, const FilterGroup*, const int32_t*,
                             int32_t, int32_t, int32_t, bool)
{
    return 0;
}
int32_t alphaBlendRowSsse3(uint32_t*, const uint32_t*, int32_t, int32_t)
{
    return 0;
}
int32_t untintedAdditiveRowSsse3(const BlendRows&)
{
    return 0;
}
int32_t tintedAdditiveRowSsse3(const BlendRows&, const int32_t*, int32_t)
{
    return 0;
}
int32_t multiplyRowSsse3(const BlendRows&, const int32_t*, int32_t)
{
    return 0;
}

} // namespace engine

#endif
