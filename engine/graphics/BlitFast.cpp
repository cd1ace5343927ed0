// The fast variant routines: sampling walks rows by integer stepping into a small block of pixels on the
// stack, and each mode blends whole blocks with the AVX2 or SSSE3 rows of its level and SSE2 (four
// channels of a pixel as 16-bit lanes) for what they leave, falling back to the per-pixel operation for
// the few pixels at a row's end. Each mode's routines are built once per level (FastLevels, at the end),
// and the dispatchers take the table of the level chosen at start (BlitLevel.h).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/BlitAvx2.h"
#include "engine/graphics/BlitLevel.h"
#include "engine/graphics/BlitPixel.h"
#include "engine/graphics/BlitRoutines.h"
#include "engine/graphics/BlitSsse3.h"

namespace engine {

namespace {

constexpr int32_t kChunk = 256;

#if defined(__SSE2__)
inline __m128i loadPixels(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void storePixels(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Each 32-bit lane's low word spread over the four 16-bit lanes of its pixel, for the low or high pair.
inline __m128i spreadLow(__m128i v32)
{
    const __m128i pair = _mm_unpacklo_epi32(v32, v32);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(0, 0, 0, 0));
}

inline __m128i spreadHigh(__m128i v32)
{
    const __m128i pair = _mm_unpackhi_epi32(v32, v32);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(0, 0, 0, 0));
}

// r255 of unsigned 16-bit lanes up to 65025: (v + (v >> 8)) >> 8 of v = x + 128 is mulhi(v, 257). It
// serves 32-bit lanes up to 65025 too: their high words are zero and stay so.
inline __m128i r255u16(__m128i v)
{
    return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// r255 of signed 32-bit lanes.
inline __m128i r255s32(__m128i v)
{
    v = _mm_add_epi32(v, _mm_set1_epi32(128));
    return _mm_srai_epi32(_mm_add_epi32(v, _mm_srai_epi32(v, 8)), 8);
}

// r255 of (alpha x factor) per pixel, in 32-bit lanes; both are bytes.
inline __m128i coverage(__m128i pixels, __m128i factor32)
{
    return r255u16(_mm_mullo_epi16(_mm_srli_epi32(pixels, 24), factor32));
}

// d + r255(diff x k) for one pair of pixels, as signed 16-bit lanes: the rounded quotient is no larger
// than the difference, which the tint's limit keeps within 16-bit lanes with room for the byte added, so
// it is narrowed before the sum.
inline __m128i addScaled(__m128i d16, __m128i diff16, __m128i k16)
{
    const __m128i lo = _mm_mullo_epi16(diff16, k16), hi = _mm_mulhi_epi16(diff16, k16);
    const __m128i p0 = r255s32(_mm_unpacklo_epi16(lo, hi)), p1 = r255s32(_mm_unpackhi_epi16(lo, hi));
    return _mm_add_epi16(d16, _mm_packs_epi32(p0, p1));
}

// d + r255((t - d) k) in 16-bit lanes, exactly, for bytes d, t and k: P = d (255 - k) + t k is 255 d +
// (t - d) k, and r255 is the rounded quotient by 255 but for negative products of -128 - 255 m, which it
// rounds up; so the result is mulhi(P + 128 + [t < d], 257), the rounded quotient of P + [t < d].
inline __m128i lerpProducts(__m128i d16, __m128i t16, __m128i k16)
{
    const __m128i below = _mm_cmpgt_epi16(d16, t16);
    const __m128i p =
        _mm_add_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(k16, _mm_set1_epi16(255))), _mm_mullo_epi16(t16, k16));
    return _mm_mulhi_epu16(_mm_sub_epi16(_mm_add_epi16(p, _mm_set1_epi16(128)), below), _mm_set1_epi16(257));
}

// The target's bytes of the low or high pair of four pixels as D = 256 d + 128 for lerpPastByte.
inline __m128i wideLow(__m128i dv)
{
    return _mm_unpacklo_epi8(_mm_set1_epi8(static_cast<char>(0x80)), dv);
}

inline __m128i wideHigh(__m128i dv)
{
    return _mm_unpackhi_epi8(_mm_set1_epi8(static_cast<char>(0x80)), dv);
}

// d + r255((t - d) k) clamped to a byte, for t from -255 to 510 given as its part within a byte, t', and
// the rest, r, past 255 or (Below) under 0. With D = 256 d + 128, e = D + (t' - d) k is 256 d + 128 + x
// for x = (t' - d) k, kept to 16 bits as it wraps (the true value lies within them), and d + r255(x) is
// (e + (e >> 8) - d) >> 8, since e >> 8 is d + ((x + 128) >> 8). The rest grows or shrinks e by r k, and
// the sums saturate where the result is at least 255 or at most 0 (the last subtraction too, so a result
// under 0 stays 0). One product fewer than lerpProducts' form with the rest's.
template <bool Below>
inline __m128i lerpPastByte(__m128i d16, __m128i wide16, __m128i t16, __m128i rest16, __m128i k16)
{
    const __m128i within = _mm_add_epi16(wide16, _mm_mullo_epi16(_mm_sub_epi16(t16, d16), k16));
    const __m128i past = _mm_mullo_epi16(rest16, k16);
    const __m128i e = Below ? _mm_subs_epu16(within, past) : _mm_adds_epu16(within, past);
    return _mm_srli_epi16(_mm_subs_epu16(_mm_adds_epu16(e, _mm_srli_epi16(e, 8)), d16), 8);
}

// Whether the alpha bytes of a group of eight pixels are all 255 or all 0: one byte compare of the
// AND or the OR of its two halves, its alpha bits picked from the byte mask.
class GroupAlpha {
public:
    GroupAlpha(__m128i first, __m128i second) : m_first(first), m_second(second) {}
    bool opaque() const
    {
        const __m128i all = _mm_and_si128(m_first, m_second);
        return (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
    }
    bool transparent() const
    {
        const __m128i any = _mm_or_si128(m_first, m_second);
        return (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) & 0x8888) == 0x8888;
    }

private:
    __m128i m_first, m_second;
};

inline __m128i alphaLanes()
{
    return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
}

// The alpha lane of each pixel of 16-bit lanes (two pixels) in its four lanes.
inline __m128i alphaOfLanes(__m128i v16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

#endif

// Whether two blocks of w x h pixels share memory (a surface drawn onto itself), the rows going down or
// up in memory.
bool blocksOverlap(const LockInfo& a, const LockInfo& b, int32_t w, int32_t h)
{
    auto span = [w, h](const LockInfo& l) {
        const uintptr_t top = reinterpret_cast<uintptr_t>(l.pixels);
        const uintptr_t bottom = reinterpret_cast<uintptr_t>(l.row(h - 1));
        return std::pair<uintptr_t, uintptr_t>(std::min(top, bottom), std::max(top, bottom) + uintptr_t(w) * 4);
    };
    const auto [a0, a1] = span(a);
    const auto [b0, b1] = span(b);
    return a0 < b1 && b0 < a1;
}

// A block of w x h pixels for a mode whose SSSE3 rows take whole blocks: they go over every row at
// once, and each row's last pixels go after; row by row where they are not the rows to use, or where
// the blocks overlap, so that each row is done before the next is read.
template <typename Mode>
void rowsBy(const Mode& mode, const LockInfo& dst, const LockInfo& src, int32_t w, int32_t h)
{
    if constexpr (Mode::kLevel == BlitLevel::Sse2) {
        for (int32_t i = 0; i < h; ++i)
            mode.rest(dst.row(i), src.row(i), w, 0);
        return;
    }
    const int32_t j =
        blocksOverlap(dst, src, w, h) ? -1 : mode.ssse3Rows({dst.pixels, src.pixels, w, h, dst.pitch, src.pitch});
    for (int32_t i = 0; i < h; ++i) {
        if (j < 0)
            mode.row(dst.row(i), src.row(i), w);
        else if (j < w)
            mode.rest(dst.row(i), src.row(i), w, j);
    }
}

// The modes' operations at one level: the SSE2 rows with the level's own rows before them. Every level's
// copy calls the same SSE2 rows, which are kept inline as they were when one copy called them.
template <BlitLevel L>
struct FastOpaque {
    static constexpr BlitLevel kLevel = L;
    explicit FastOpaque(const OpaqueParams&) {}
    void operator()(uint32_t& d, uint32_t s) const { d = s; }
    void row(uint32_t* d, const uint32_t* s, int32_t n) const { std::memcpy(d, s, size_t(n) * 4); }
};

template <BlitLevel L>
struct FastAlphaTest {
    static constexpr BlitLevel kLevel = L;
    AlphaTestOp op;
    explicit FastAlphaTest(const AlphaTestParams& p) : op(p) {}
    void operator()(uint32_t& d, uint32_t s) const { op(d, s); }
    void row(uint32_t* d, const uint32_t* s, int32_t n) const
    {
        int32_t j = L == BlitLevel::Avx2 ? alphaTestRowAvx2(d, s, n, int32_t(op.threshold)) : 0;
#if defined(__SSE2__)
        const __m128i threshold = _mm_set1_epi32(static_cast<int32_t>(op.threshold));
        for (; j + 4 <= n; j += 4) {
            const __m128i sv = loadPixels(s + j), dv = loadPixels(d + j);
            const __m128i mask = _mm_cmpgt_epi32(_mm_srli_epi32(sv, 24), threshold);
            storePixels(d + j, _mm_or_si128(_mm_and_si128(mask, sv), _mm_andnot_si128(mask, dv)));
        }
#endif
        for (; j < n; ++j)
            op(d[j], s[j]);
    }
};

template <BlitLevel L>
struct FastAlphaBlend {
    static constexpr BlitLevel kLevel = L;
    AlphaBlendOp op;
    explicit FastAlphaBlend(const AlphaBlendParams& p) : op(p) {}
    void operator()(uint32_t& d, uint32_t s) const { op(d, s); }
    void row(uint32_t* d, const uint32_t* s, int32_t n) const
    {
        if (op.opacity == 0)
            return;
        int32_t j = L == BlitLevel::Avx2    ? alphaBlendRowAvx2(d, s, n, op.opacity)
                    : L == BlitLevel::Ssse3 ? alphaBlendRowSsse3(d, s, n, op.opacity)
                                            : 0;
#if defined(__SSE2__)
        j = op.opacity == 255 ? blendRow<true>(d, s, n, j, 255) : blendRow<false>(d, s, n, j, op.opacity);
#endif
        for (; j < n; ++j)
            op(d[j], s[j]);
    }

#if defined(__SSE2__)
    // At full opacity an opaque pixel's weight is 4096 instead of 4064: the product then gives the whole
    // difference, so the blend lands on the source as the pixel operation's copy does. Eight pixels a
    // step: a group of eight that is all opaque at full opacity is copied, one all transparent skipped.
    // The weights of four pixels, one to a 16-bit lane from the first, spread over their lanes.
    static __m128i blend4(__m128i dv, __m128i sv, __m128i w16)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
        const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        const __m128i tlo =
            _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(slo, dlo), 4), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i thi =
            _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(shi, dhi), 4), _mm_unpackhi_epi32(pairs, pairs));
        return _mm_packus_epi16(_mm_add_epi16(dlo, tlo), _mm_add_epi16(dhi, thi));
    }

    template <bool Full>
    [[gnu::always_inline]] static int32_t blendRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t j,
                                                   int32_t opacity)
    {
        const __m128i factor = _mm_set1_epi16(static_cast<int16_t>(opacity)), zero = _mm_setzero_si128();
        const __m128i opaque = _mm_set1_epi16(255), whole = _mm_set1_epi16(32);
        // The weights of eight alphas in 16-bit lanes.
        auto weights = [&](__m128i alpha, __m128i opaqueLanes) {
            const __m128i w = _mm_srli_epi16(_mm_mullo_epi16(alpha, factor), 4);
            return Full ? _mm_add_epi16(w, _mm_and_si128(opaqueLanes, whole)) : w;
        };
        for (; j + 8 <= n; j += 8) {
            const __m128i s0 = loadPixels(s + j), s1 = loadPixels(s + j + 4);
            const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
            const __m128i opaqueLanes = _mm_cmpeq_epi16(alpha, opaque);
            if (Full && _mm_movemask_epi8(opaqueLanes) == 0xFFFF) {
                storePixels(d + j, s0);
                storePixels(d + j + 4, s1);
                continue;
            }
            const __m128i w = weights(alpha, opaqueLanes);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(w, zero)) == 0xFFFF)
                continue;
            storePixels(d + j, blend4(loadPixels(d + j), s0, w));
            storePixels(d + j + 4, blend4(loadPixels(d + j + 4), s1, _mm_unpackhi_epi64(w, w)));
        }
        if (j + 4 <= n) {
            const __m128i sv = loadPixels(s + j);
            const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(sv, 24), zero);
            storePixels(d + j, blend4(loadPixels(d + j), sv, weights(alpha, _mm_cmpeq_epi16(alpha, opaque))));
            j += 4;
        }
        return j;
    }
#endif
};

template <BlitLevel L>
struct FastAdditive {
    static constexpr BlitLevel kLevel = L;
    AdditiveOp op;
    bool vector, untinted, byteTint, belowTint;
    explicit FastAdditive(const TintParams& p) : op(p)
    {
        vector = std::abs(p.red) <= 16000 && std::abs(p.green) <= 16000 && std::abs(p.blue) <= 16000;
        untinted = p.red == 0 && p.green == 0 && p.blue == 0;
        auto inByte = [](int32_t v) { return v >= 0 && v <= 255; };
        byteTint = inByte(p.red) && inByte(p.green) && inByte(p.blue);
        belowTint = inByte(-p.red) && inByte(-p.green) && inByte(-p.blue);
    }
    void operator()(uint32_t& d, uint32_t s) const { op(d, s); }
    bool plain() const { return untinted && op.alpha == 255; }
    // The SSSE3 rows' part of each row of a block when they are the best rows this processor has for
    // the tint, and how many pixels of a row they did; -1 when they are not.
    int32_t ssse3Rows(const BlendRows& rows) const
    {
        if (L != BlitLevel::Ssse3 || !vector || !(plain() || byteTint || belowTint))
            return -1;
        return plain() ? untintedAdditiveRowSsse3(rows) : tintedAdditiveRowSsse3(rows, op.tint, op.alpha);
    }
    // A row from pixel j on, by the SSE2 rows and then pixel by pixel.
    void rest(uint32_t* d, const uint32_t* s, int32_t n, int32_t j) const
    {
#if defined(__SSE2__)
        if (vector && plain())
            j = untintedAdditiveRow(d, s, n, j);
        else if (vector)
            j = tintedAdditiveRow(d, s, n, j);
#endif
        for (; j < n; ++j)
            op(d[j], s[j]);
    }
    void row(uint32_t* d, const uint32_t* s, int32_t n) const
    {
        const int32_t j =
            L == BlitLevel::Avx2 && vector ? additiveRowAvx2(d, s, n, op.tint, op.alpha) : ssse3Rows({d, s, n});
        rest(d, s, n, std::max(j, 0));
    }
    void rows(const LockInfo& dst, const LockInfo& src, int32_t w, int32_t h) const
    {
        rowsBy(*this, dst, src, w, h);
    }

#if defined(__SSE2__)
    // Without a tint the blend moves the target towards the source, and at full strength the coverage is
    // the source's alpha itself (r255(255 a) is a): no coverage product, and whole groups of transparent
    // or opaque pixels leave the target or take the source. The alpha lane blends too: its result lies
    // between the two alphas, so the larger of it and both alphas is the larger alpha.
    static int32_t untintedAdditiveRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t j)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaByte = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
        auto blend4 = [&](uint32_t* to, __m128i sv) {
            const __m128i dv = loadPixels(to);
            const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
            const __m128i colour = _mm_packus_epi16(
                lerpProducts(_mm_unpacklo_epi8(dv, zero), slo, alphaOfLanes(slo)),
                lerpProducts(_mm_unpackhi_epi8(dv, zero), shi, alphaOfLanes(shi)));
            storePixels(to, _mm_max_epu8(colour, _mm_and_si128(_mm_max_epu8(dv, sv), alphaByte)));
        };
        for (; j + 8 <= n; j += 8) {
            const __m128i s0 = loadPixels(s + j), s1 = loadPixels(s + j + 4);
            const GroupAlpha group(s0, s1);
            if (group.opaque()) {
                storePixels(d + j, s0);
                storePixels(d + j + 4, s1);
                continue;
            }
            if (group.transparent())
                continue;
            blend4(d + j, s0);
            blend4(d + j + 4, s1);
        }
        if (j + 4 <= n) {
            blend4(d + j, loadPixels(s + j));
            j += 4;
        }
        return j;
    }

    // A tint whose channels are all bytes, or (Below) all the negatives of bytes, given by their sizes in
    // the colour bytes: the tinted source within a byte as saturated bytes, and what lies past it.
    template <bool Below>
    struct ByteTint {
        __m128i size, room;
        explicit ByteTint(int32_t packedSize) : size(_mm_set1_epi32(packedSize)), room(_mm_set1_epi32(~packedSize))
        {
        }
        __m128i within(__m128i sv) const { return Below ? _mm_subs_epu8(sv, size) : _mm_adds_epu8(sv, size); }
        __m128i past(__m128i sv) const { return Below ? _mm_subs_epu8(size, sv) : _mm_subs_epu8(sv, room); }
    };

    // Eight pixels a step with a tint of bytes or of their negatives: their coverages in one vector of
    // 16-bit lanes, spread to the colour lanes of each pixel (its alpha lane left 0, so the blend keeps
    // the target's alpha, and the larger of it and the coverage is taken after).
    template <bool Below>
    int32_t byteTintRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t j, int32_t packedSize) const
    {
        const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi16(static_cast<int16_t>(op.alpha));
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        const __m128i alphaByte = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
        const ByteTint<Below> tint(packedSize);
        auto blend4 = [&](uint32_t* to, __m128i sv, __m128i k16) {
            const __m128i dv = loadPixels(to);
            const __m128i within = tint.within(sv), past = tint.past(sv);
            const __m128i pairs = _mm_unpacklo_epi16(k16, k16);
            const __m128i klo = _mm_and_si128(_mm_unpacklo_epi32(pairs, pairs), colourLanes);
            const __m128i khi = _mm_and_si128(_mm_unpackhi_epi32(pairs, pairs), colourLanes);
            const __m128i colour = _mm_packus_epi16(
                lerpPastByte<Below>(_mm_unpacklo_epi8(dv, zero), wideLow(dv), _mm_unpacklo_epi8(within, zero),
                                    _mm_unpacklo_epi8(past, zero), klo),
                lerpPastByte<Below>(_mm_unpackhi_epi8(dv, zero), wideHigh(dv), _mm_unpackhi_epi8(within, zero),
                                    _mm_unpackhi_epi8(past, zero), khi));
            storePixels(to, _mm_max_epu8(colour, _mm_slli_epi32(_mm_unpacklo_epi16(k16, zero), 24)));
        };
        auto coverage8 = [&](__m128i first, __m128i second) {
            return r255u16(_mm_mullo_epi16(_mm_packs_epi32(_mm_srli_epi32(first, 24), _mm_srli_epi32(second, 24)),
                                           factor));
        };
        for (; j + 8 <= n; j += 8) {
            const __m128i s0 = loadPixels(s + j), s1 = loadPixels(s + j + 4);
            const __m128i k = coverage8(s0, s1);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(k, zero)) == 0xFFFF)
                continue;
            // With full coverage the blend is the tinted source.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(k, _mm_set1_epi16(255))) == 0xFFFF) {
                storePixels(d + j, _mm_or_si128(tint.within(s0), alphaByte));
                storePixels(d + j + 4, _mm_or_si128(tint.within(s1), alphaByte));
                continue;
            }
            blend4(d + j, s0, k);
            blend4(d + j + 4, s1, _mm_unpackhi_epi64(k, k));
        }
        if (j + 4 <= n) {
            const __m128i sv = loadPixels(s + j);
            blend4(d + j, sv, coverage8(sv, zero));
            j += 4;
        }
        return j;
    }

    // Tints of bytes or of their negatives go eight pixels a step; any other tint within the vector
    // limits four a step, in 32-bit sums.
    int32_t tintedAdditiveRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t j) const
    {
        if (byteTint)
            return byteTintRow<false>(d, s, n, j, op.tint[0] | (op.tint[1] << 8) | (op.tint[2] << 16));
        if (belowTint)
            return byteTintRow<true>(d, s, n, j, -op.tint[0] | (-op.tint[1] << 8) | (-op.tint[2] << 16));
        const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi32(op.alpha);
        const __m128i tint = _mm_set_epi16(0, int16_t(op.tint[2]), int16_t(op.tint[1]), int16_t(op.tint[0]), 0,
                                           int16_t(op.tint[2]), int16_t(op.tint[1]), int16_t(op.tint[0]));
        const __m128i alphaMask = alphaLanes();
        for (; j + 4 <= n; j += 4) {
            const __m128i sv = loadPixels(s + j);
            const __m128i k = coverage(sv, factor);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(k, zero)) == 0xFFFF)
                continue;
            const __m128i dv = loadPixels(d + j);
            const __m128i klo = spreadLow(k), khi = spreadHigh(k);
            const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
            const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
            __m128i rlo = addScaled(dlo, _mm_add_epi16(_mm_sub_epi16(slo, dlo), tint), klo);
            __m128i rhi = addScaled(dhi, _mm_add_epi16(_mm_sub_epi16(shi, dhi), tint), khi);
            rlo = _mm_or_si128(_mm_andnot_si128(alphaMask, rlo), _mm_and_si128(alphaMask, _mm_max_epi16(dlo, klo)));
            rhi = _mm_or_si128(_mm_andnot_si128(alphaMask, rhi), _mm_and_si128(alphaMask, _mm_max_epi16(dhi, khi)));
            storePixels(d + j, _mm_packus_epi16(rlo, rhi));
        }
        return j;
    }
#endif
};

template <BlitLevel L>
struct FastMultiply {
    static constexpr BlitLevel kLevel = L;
    MultiplyOp op;
    bool vector, white;
    explicit FastMultiply(const TintParams& p) : op(p)
    {
        auto inByte = [](int32_t v) { return v >= 0 && v <= 255; };
        vector = inByte(p.red) && inByte(p.green) && inByte(p.blue);
        white = p.red == 255 && p.green == 255 && p.blue == 255;
    }
    void operator()(uint32_t& d, uint32_t s) const { op(d, s); }
    int32_t ssse3Rows(const BlendRows& rows) const
    {
        return L == BlitLevel::Ssse3 && vector ? multiplyRowSsse3(rows, op.tint, op.alpha) : -1;
    }
    void rest(uint32_t* d, const uint32_t* s, int32_t n, int32_t j) const
    {
#if defined(__SSE2__)
        if (vector)
            j = white ? (op.alpha == 255 ? multiplyRow<true, true>(d, s, n, j) : multiplyRow<true, false>(d, s, n, j))
                      : (op.alpha == 255 ? multiplyRow<false, true>(d, s, n, j) : multiplyRow<false, false>(d, s, n, j));
#endif
        for (; j < n; ++j)
            op(d[j], s[j]);
    }
    void row(uint32_t* d, const uint32_t* s, int32_t n) const
    {
        const int32_t j =
            L == BlitLevel::Avx2 && vector ? multiplyRowAvx2(d, s, n, op.tint, op.alpha) : ssse3Rows({d, s, n});
        rest(d, s, n, std::max(j, 0));
    }
    void rows(const LockInfo& dst, const LockInfo& src, int32_t w, int32_t h) const
    {
        rowsBy(*this, dst, src, w, h);
    }

#if defined(__SSE2__)
    // A white tint leaves the source as it is (r255(255 v) is v for every byte); full strength leaves the
    // source's alpha as the coverage. The tint's alpha lane is the strength, so the tinted source's alpha
    // is the coverage, and the alpha lanes blend to it with a weight of 255; a white tint below full
    // strength keeps the target's alpha instead, replaced by the coverage after. Eight coverages are taken
    // at once.
    template <bool White, bool Full>
    int32_t multiplyRow(uint32_t* d, const uint32_t* s, int32_t n, int32_t j) const
    {
        const __m128i zero = _mm_setzero_si128(), factor = _mm_set1_epi16(static_cast<int16_t>(op.alpha));
        constexpr bool takesAlpha = Full || !White;
        const auto strength = static_cast<int16_t>(op.alpha);
        const __m128i tint = _mm_set_epi16(strength, int16_t(op.tint[2]), int16_t(op.tint[1]), int16_t(op.tint[0]),
                                           strength, int16_t(op.tint[2]), int16_t(op.tint[1]), int16_t(op.tint[0]));
        const __m128i takeAlpha = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        const __m128i alphaByte = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
        auto coverage8 = [&](__m128i alpha16) { return Full ? alpha16 : r255u16(_mm_mullo_epi16(alpha16, factor)); };
        auto blend4 = [&](uint32_t* to, __m128i sv, __m128i k16) {
            const __m128i dv = loadPixels(to);
            const __m128i pairs = _mm_unpacklo_epi16(k16, k16);
            __m128i klo = _mm_unpacklo_epi32(pairs, pairs), khi = _mm_unpackhi_epi32(pairs, pairs);
            if constexpr (takesAlpha) {
                klo = _mm_or_si128(klo, takeAlpha), khi = _mm_or_si128(khi, takeAlpha);
            } else {
                klo = _mm_and_si128(klo, colourLanes), khi = _mm_and_si128(khi, colourLanes);
            }
            __m128i mlo = _mm_unpacklo_epi8(sv, zero), mhi = _mm_unpackhi_epi8(sv, zero);
            if constexpr (!White) {
                mlo = r255u16(_mm_mullo_epi16(mlo, tint));
                mhi = r255u16(_mm_mullo_epi16(mhi, tint));
            }
            const __m128i colour =
                _mm_packus_epi16(lerpProducts(_mm_unpacklo_epi8(dv, zero), mlo, klo),
                                 lerpProducts(_mm_unpackhi_epi8(dv, zero), mhi, khi));
            if constexpr (takesAlpha)
                storePixels(to, colour);
            else
                storePixels(to, _mm_or_si128(_mm_andnot_si128(alphaByte, colour),
                                             _mm_slli_epi32(_mm_unpacklo_epi16(k16, zero), 24)));
        };
        for (; j + 8 <= n; j += 8) {
            const __m128i s0 = loadPixels(s + j), s1 = loadPixels(s + j + 4);
            const __m128i k = coverage8(_mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24)));
            // An opaque group at full strength and white takes the source.
            if (White && Full && _mm_movemask_epi8(_mm_cmpeq_epi16(k, _mm_set1_epi16(255))) == 0xFFFF) {
                storePixels(d + j, s0);
                storePixels(d + j + 4, s1);
                continue;
            }
            blend4(d + j, s0, k);
            blend4(d + j + 4, s1, _mm_unpackhi_epi64(k, k));
        }
        if (j + 4 <= n) {
            const __m128i sv = loadPixels(s + j);
            const __m128i alpha = _mm_srli_epi32(sv, 24);
            blend4(d + j, sv, coverage8(_mm_packs_epi32(alpha, alpha)));
            j += 4;
        }
        return j;
    }
#endif
};

template <typename Op>
void unscaled(const LockInfo& dst, const LockInfo& src, const Op& op)
{
    const int32_t w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
    if (w <= 0 || h <= 0)
        return;
    if constexpr (requires { op.rows(dst, src, w, h); }) {
        op.rows(dst, src, w, h);
    } else {
        for (int32_t i = 0; i < h; ++i)
            op.row(dst.row(i), src.row(i), w);
    }
}

// Short rows are copied inline: a library call per row of a sprite costs as much as its copy. Blocks
// that overlap (a surface drawn onto itself) keep the row-by-row memmove they always had.
constexpr int32_t kShortRow = 256;

#if defined(__SSE2__)
// A head up to the target's first 16-byte boundary as it falls, then four vectors a step at the
// boundaries, and what is left as the last sixteen pixels as they fall (rows of four to fifteen: vectors
// of four and the last four as they fall); a row's pointers step on instead of being worked out again.
// With AVX2 the rows go by 32-byte vectors instead (copyRowsAvx2): half the stores for the same lines.
// The overlapping ends rewrite pixels with the same values, which needs blocks that do not overlap.
[[gnu::always_inline]] inline void copyRowsSse2(uint32_t* d, intptr_t dPitch, const uint32_t* s, intptr_t sPitch,
                                                int32_t w, int32_t h)
{
    auto store = [](uint32_t* at, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(at), v); };
    auto copy16 = [](uint32_t* to, const uint32_t* from) {
        const __m128i a = loadPixels(from), b = loadPixels(from + 4);
        const __m128i c = loadPixels(from + 8), e = loadPixels(from + 12);
        storePixels(to, a), storePixels(to + 4, b), storePixels(to + 8, c), storePixels(to + 12, e);
    };
    for (int32_t i = 0; i < h; ++i, d += dPitch, s += sPitch) {
        if (w < 4) {
            for (int32_t j = 0; j < w; ++j)
                d[j] = s[j];
            continue;
        }
        int32_t j = static_cast<int32_t>((4u - ((reinterpret_cast<uintptr_t>(d) >> 2) & 3u)) & 3u);
        if (j != 0)
            storePixels(d, loadPixels(s));
        if (w >= 16) {
            for (; j + 16 <= w; j += 16) {
                const __m128i a = loadPixels(s + j), b = loadPixels(s + j + 4);
                const __m128i c = loadPixels(s + j + 8), e = loadPixels(s + j + 12);
                store(d + j, a), store(d + j + 4, b), store(d + j + 8, c), store(d + j + 12, e);
            }
            if (j < w)
                copy16(d + w - 16, s + w - 16);
            continue;
        }
        for (; j + 4 <= w; j += 4)
            store(d + j, loadPixels(s + j));
        if (j < w)
            storePixels(d + w - 4, loadPixels(s + w - 4));
    }
}
#endif

template <BlitLevel L>
void opaqueUnscaled(const LockInfo& dst, const LockInfo& src)
{
    const int32_t w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
    if (w <= 0 || h <= 0)
        return;
    if (dst.pitch == w && src.pitch == w) {
        std::memmove(dst.pixels, src.pixels, size_t(w) * size_t(h) * 4);
        return;
    }
    if (w <= kShortRow && dst.pitch > 0 && src.pitch > 0 && !blocksOverlap(dst, src, w, h)) {
        if (L == BlitLevel::Avx2 && w >= 8) {
            copyRowsAvx2(dst.pixels, dst.pitch, src.pixels, src.pitch, w, h);
            return;
        }
#if defined(__SSE2__)
        copyRowsSse2(dst.pixels, dst.pitch, src.pixels, src.pitch, w, h);
        return;
#endif
    }
    for (int32_t i = 0; i < h; ++i)
        std::memmove(dst.row(i), src.row(i), size_t(w) * 4);
}

// One pixel of the sub-pixel splat, from the four source pixels that reach it (0 where none does).
struct SubPixelWeights {
    uint32_t wdr, wd, wr;

    uint32_t sample(uint32_t self, uint32_t left, uint32_t up, uint32_t upLeft) const
    {
        uint32_t out = 0;
        for (int32_t c = 0; c < 32; c += 8) {
            const uint32_t v = (self >> c) & 0xFF;
            uint32_t main = v - std::min(v, (v * wdr) >> 8);
            main -= std::min(main, (v * wd) >> 8);
            main -= std::min(main, (v * wr) >> 8);
            const uint32_t sum = main + ((((left >> c) & 0xFF) * wr) >> 8) + ((((up >> c) & 0xFF) * wd) >> 8) +
                                 ((((upLeft >> c) & 0xFF) * wdr) >> 8);
            out |= std::min(sum, 255u) << c;
        }
        return out;
    }
};

template <typename Op>
void subPixel(const LockInfo& dst, const LockInfo& src, int32_t fx, int32_t fy, const Op& op)
{
    const int32_t w = std::min(dst.width, src.width + 1), h = std::min(dst.height, src.height + 1);
    if (w <= 0 || h <= 0)
        return;
    const SubPixelWeights weights{uint32_t(r255(fx * fy)), uint32_t(r255((255 - fx) * fy)),
                                  uint32_t(r255((255 - fy) * fx))};
    const int32_t rows = h - 1, cols = w - 1;
    uint32_t block[kChunk];
    for (int32_t i = 0; i < h; ++i) {
        const uint32_t* here = i < rows ? src.row(i) : nullptr;
        const uint32_t* above = i > 0 ? src.row(i - 1) : nullptr;
        for (int32_t start = 0; start < w; start += kChunk) {
            const int32_t n = std::min(kChunk, w - start);
            auto at = [&](const uint32_t* row, int32_t col) { return row && col >= 0 && col < cols ? row[col] : 0u; };
            auto scalarUpTo = [&](int32_t& k, int32_t end) {
                for (; k < end; ++k) {
                    const int32_t j = start + k;
                    block[k] = weights.sample(at(here, j), at(here, j - 1), at(above, j), at(above, j - 1));
                }
            };
            int32_t k = 0;
#if defined(__SSE2__)
            if (here && above) {
                scalarUpTo(k, std::min(n, 1 - start));
                const __m128i zero = _mm_setzero_si128();
                const __m128i wdr = _mm_set1_epi16(int16_t(weights.wdr)), wd = _mm_set1_epi16(int16_t(weights.wd)),
                              wr = _mm_set1_epi16(int16_t(weights.wr));
                auto part = [](__m128i v, __m128i weight) { return _mm_srli_epi16(_mm_mullo_epi16(v, weight), 8); };
                for (; k + 4 <= n && start + k + 3 < cols; k += 4) {
                    const int32_t j = start + k;
                    __m128i result[2];
                    const __m128i self = loadPixels(here + j), left = loadPixels(here + j - 1);
                    const __m128i up = loadPixels(above + j), upLeft = loadPixels(above + j - 1);
                    for (int32_t half = 0; half < 2; ++half) {
                        const __m128i s = half ? _mm_unpackhi_epi8(self, zero) : _mm_unpacklo_epi8(self, zero);
                        const __m128i l = half ? _mm_unpackhi_epi8(left, zero) : _mm_unpacklo_epi8(left, zero);
                        const __m128i u = half ? _mm_unpackhi_epi8(up, zero) : _mm_unpacklo_epi8(up, zero);
                        const __m128i ul = half ? _mm_unpackhi_epi8(upLeft, zero) : _mm_unpacklo_epi8(upLeft, zero);
                        __m128i main = _mm_subs_epu16(s, part(s, wdr));
                        main = _mm_subs_epu16(main, part(s, wd));
                        main = _mm_subs_epu16(main, part(s, wr));
                        result[half] = _mm_adds_epu16(_mm_adds_epu16(main, part(l, wr)),
                                                      _mm_adds_epu16(part(u, wd), part(ul, wdr)));
                    }
                    storePixels(block + k, _mm_packus_epi16(result[0], result[1]));
                }
            }
#endif
            scalarUpTo(k, n);
            op.row(dst.row(i) + start, block, n);
        }
    }
}

template <typename Op>
void wave(const LockInfo& dst, const LockInfo& src, const Op& op, const WaveEffect& effect, int32_t firstRow)
{
    const int32_t h = std::min(dst.height, src.height);
    if (src.width <= 0 || dst.width <= 0)
        return;
    const int32_t last = src.width - 1;
    uint32_t block[kChunk];
    for (int32_t i = 0; i < h; ++i) {
        const WaveRow row = waveRow(effect, firstRow + i, src.width);
        const uint32_t weight = uint32_t(row.weight);
        const uint32_t* source = src.row(i);
        int32_t pos = row.start;
        uint32_t prevPart = 0;
        for (int32_t c = 0; c < 32; c += 8)
            prevPart |= ((((source[pos] >> c) & 0xFF) * weight) >> 8) << c;
        for (int32_t start = 0; start < dst.width; start += kChunk) {
            const int32_t n = std::min(kChunk, dst.width - start);
            for (int32_t k = 0; k < n; ++k) {
                const uint32_t s = source[pos];
                uint32_t out = 0, part = 0;
                for (int32_t c = 0; c < 32; c += 8) {
                    const uint32_t v = (s >> c) & 0xFF, p = (v * weight) >> 8;
                    part |= p << c;
                    out |= std::min(255u, v - std::min(v, p) + ((prevPart >> c) & 0xFF)) << c;
                }
                block[k] = out;
                prevPart = part;
                if (pos < last)
                    ++pos;
            }
            op.row(dst.row(i) + start, block, n);
        }
    }
}

// Walks floor(k * length / count) steps for k = 0, 1, ... by integer error accumulation.
struct Stepper {
    int32_t whole, fraction, count, error = 0, position = 0;

    Stepper(int32_t length, int32_t count_) : whole(length / count_), fraction(length % count_), count(count_) {}
    void next()
    {
        position += whole;
        error += fraction;
        if (error >= count) {
            error -= count;
            ++position;
        }
    }
};

constexpr int32_t kColumnTable = 2048;

template <typename Op>
void scaled(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const Op& op)
{
    const int32_t W = dst.width, H = dst.height, w = src.width, h = src.height;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return;
    constexpr bool copies = std::is_same_v<Op, FastOpaque<Op::kLevel>>;
    const bool flipX = mirror & kMirrorX;
    // The source column of every destination column, walked once for the whole picture.
    int32_t columns[kColumnTable];
    const bool table = W <= kColumnTable;
    if (table) {
        Stepper cols(w, W);
        for (int32_t j = 0; j < W; ++j, cols.next())
            columns[j] = flipX ? w - 1 - cols.position : cols.position;
    }
    uint32_t block[kChunk];
    Stepper rows(h, H);
    int32_t previous = -1;
    for (int32_t i = 0; i < H; ++i, rows.next()) {
        const int32_t sourceRow = (mirror & kMirrorY) ? h - 1 - rows.position : rows.position;
        uint32_t* target = dst.row(i);
        if (copies && sourceRow == previous) {
            std::memcpy(target, dst.row(i - 1), size_t(W) * 4);
            continue;
        }
        previous = sourceRow;
        const uint32_t* source = src.row(sourceRow);
        if (copies && table) {
            for (int32_t j = 0; j < W; ++j)
                target[j] = source[columns[j]];
            continue;
        }
        Stepper cols(w, W);
        for (int32_t start = 0; start < W; start += kChunk) {
            const int32_t n = std::min(kChunk, W - start);
            if (table) {
                for (int32_t k = 0; k < n; ++k)
                    block[k] = source[columns[start + k]];
            } else {
                for (int32_t k = 0; k < n; ++k, cols.next())
                    block[k] = source[flipX ? w - 1 - cols.position : cols.position];
            }
            op.row(target + start, block, n);
        }
    }
}

#if defined(__SSE2__)
// The neighbours of two output pixels in one row, each pixel's pair of columns starting at columns[k]:
// both pixels' lower neighbours, then both upper ones.
inline __m128i neighbourPairs(const uint32_t* row, const int32_t* columns)
{
    return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[0])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[1])));
}

// The four weights of pixels from their fractions fx and the row fraction, in 16-bit lanes.
struct LaneWeights {
    __m128i w00, w10, w01, w11;

    LaneWeights(__m128i fx, __m128i fy, __m128i inverseFy)
    {
        const __m128i full = _mm_set1_epi16(255);
        w11 = r255u16(_mm_mullo_epi16(fx, fy));
        w01 = r255u16(_mm_mullo_epi16(_mm_sub_epi16(full, fx), fy));
        w10 = r255u16(_mm_mullo_epi16(fx, inverseFy));
        w00 = _mm_sub_epi16(_mm_sub_epi16(_mm_sub_epi16(full, w10), w01), w11);
    }
};

// The sums of two pixels side by side, r255'd: their top and bottom neighbour pairs (neighbourPairs) as
// 16-bit lanes, each pixel's four lanes, times the shares spread over the same lanes. Every sum is at
// most 255 * 255, so 16-bit products wrap to it exactly.
inline __m128i pairSums(__m128i top, __m128i bottom, __m128i topLower, __m128i topUpper, __m128i bottomLower,
                        __m128i bottomUpper)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sumTop = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), topLower),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), topUpper));
    const __m128i sumBottom = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), bottomLower),
                                            _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), bottomUpper));
    return r255u16(_mm_add_epi16(sumTop, sumBottom));
}

// Two filtered pixels of opaque rows, whose shares are their weights (r255(255 w) is w), with their
// fractions spread over their channel lanes, so the weights come in those lanes.
template <bool FlipX>
inline __m128i opaque2(const uint32_t* row0, const uint32_t* row1, const int32_t* lower, __m128i fx, __m128i fy,
                       __m128i inverseFy)
{
    const LaneWeights w(fx, fy, inverseFy);
    // Mirrored, the second column is the lower one of each pair.
    return pairSums(neighbourPairs(row0, lower), neighbourPairs(row1, lower), FlipX ? w.w10 : w.w00,
                    FlipX ? w.w00 : w.w10, FlipX ? w.w11 : w.w01, FlipX ? w.w01 : w.w11);
}

template <bool FlipX>
[[gnu::always_inline]] inline __m128i opaque4(const uint32_t* row0, const uint32_t* row1, const int32_t* lower,
                                              const int16_t* fx, __m128i fy, __m128i inverseFy)
{
    const __m128i* spread = reinterpret_cast<const __m128i*>(fx);
    return _mm_packus_epi16(opaque2<FlipX>(row0, row1, lower, _mm_loadu_si128(spread), fy, inverseFy),
                            opaque2<FlipX>(row0, row1, lower + 2, _mm_loadu_si128(spread + 1), fy, inverseFy));
}

// Four filtered pixels of any rows: each neighbour's share, r255 of its weight and its alpha, computed
// once in a 16-bit lane, eight to a multiply, then spread over its channel lanes. fx holds the fractions
// in the lanes of the shares: pixels 0 and 1 at their lower columns, at their upper ones, then 2 and 3.
template <bool FlipX>
inline __m128i translucent4(const uint32_t* row0, const uint32_t* row1, const int32_t* lower, const int16_t* fx,
                            __m128i fy, __m128i inverseFy)
{
    const LaneWeights w(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fx)), fy, inverseFy);
    const __m128i upper = _mm_setr_epi16(0, 0, -1, -1, 0, 0, -1, -1);
    auto select = [upper](__m128i lowerLanes, __m128i upperLanes) {
        return _mm_or_si128(_mm_andnot_si128(upper, lowerLanes), _mm_and_si128(upper, upperLanes));
    };
    const __m128i topWeights = FlipX ? select(w.w10, w.w00) : select(w.w00, w.w10);
    const __m128i bottomWeights = FlipX ? select(w.w11, w.w01) : select(w.w01, w.w11);
    const __m128i top01 = neighbourPairs(row0, lower), top23 = neighbourPairs(row0, lower + 2);
    const __m128i bottom01 = neighbourPairs(row1, lower), bottom23 = neighbourPairs(row1, lower + 2);
    auto alphas = [](__m128i a, __m128i b) { return _mm_packs_epi32(_mm_srli_epi32(a, 24), _mm_srli_epi32(b, 24)); };
    const __m128i topShares = r255u16(_mm_mullo_epi16(topWeights, alphas(top01, top23)));
    const __m128i bottomShares = r255u16(_mm_mullo_epi16(bottomWeights, alphas(bottom01, bottom23)));
    // Each share doubled, then each doubled pair twice: a pixel's four lanes.
    auto sums = [](__m128i top, __m128i bottom, __m128i topPairs, __m128i bottomPairs) {
        return pairSums(top, bottom, _mm_unpacklo_epi32(topPairs, topPairs), _mm_unpackhi_epi32(topPairs, topPairs),
                        _mm_unpacklo_epi32(bottomPairs, bottomPairs), _mm_unpackhi_epi32(bottomPairs, bottomPairs));
    };
    return _mm_packus_epi16(sums(top01, bottom01, _mm_unpacklo_epi16(topShares, topShares),
                                 _mm_unpacklo_epi16(bottomShares, bottomShares)),
                            sums(top23, bottom23, _mm_unpackhi_epi16(topShares, topShares),
                                 _mm_unpackhi_epi16(bottomShares, bottomShares)));
}

// The neighbours of eight target pixels in one source row, as planes: each channel (blue, green, red,
// alpha) of every pixel's lower and upper neighbour in 16-bit lanes, one lane a pixel. The pixel pairs
// are loaded eight bytes at a time and their bytes interleaved in three rounds (bytes, words, double
// words), so each channel of each neighbour comes out as eight bytes in a row.
struct NeighbourPlanes {
    __m128i lower[4], upper[4];

    NeighbourPlanes(const uint32_t* row, const int32_t* columns)
    {
        auto pair = [&](int32_t k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[k])); };
        const __m128i x01 = _mm_unpacklo_epi8(pair(0), pair(1)), x23 = _mm_unpacklo_epi8(pair(2), pair(3));
        const __m128i x45 = _mm_unpacklo_epi8(pair(4), pair(5)), x67 = _mm_unpacklo_epi8(pair(6), pair(7));
        const __m128i lower03 = _mm_unpacklo_epi16(x01, x23), upper03 = _mm_unpackhi_epi16(x01, x23);
        const __m128i lower47 = _mm_unpacklo_epi16(x45, x67), upper47 = _mm_unpackhi_epi16(x45, x67);
        const __m128i zero = _mm_setzero_si128();
        auto widen = [&zero](__m128i (&to)[4], __m128i first, __m128i last) {
            const __m128i blueGreen = _mm_unpacklo_epi32(first, last), redAlpha = _mm_unpackhi_epi32(first, last);
            to[0] = _mm_unpacklo_epi8(blueGreen, zero);
            to[1] = _mm_unpackhi_epi8(blueGreen, zero);
            to[2] = _mm_unpacklo_epi8(redAlpha, zero);
            to[3] = _mm_unpackhi_epi8(redAlpha, zero);
        };
        widen(lower, lower03, lower47);
        widen(upper, upper03, upper47);
    }
};

// Eight filtered pixels of any rows for one target row or two that read the same source rows (each with
// its row fraction), worked on as planes: the weights and each neighbour's share (r255 of its weight and
// its alpha) come one to a lane, as the channels do, so nothing is spread, and the neighbours' loads and
// planes serve both rows. Mirrored, the second column is the lower one of each pair.
template <bool FlipX, int32_t Rows>
inline void translucent8(uint32_t* const* to, const uint32_t* row0, const uint32_t* row1, const int32_t* lower,
                         const int32_t* fraction, const __m128i* fy, const __m128i* inverseFy)
{
    const NeighbourPlanes top(row0, lower), bottom(row1, lower);
    const __m128i fx = _mm_packs_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(fraction)),
                                       _mm_load_si128(reinterpret_cast<const __m128i*>(fraction + 4)));
    // Each row's shares of the four neighbours, then channel by channel for both rows, so that each
    // channel's planes serve the rows while they are at hand.
    __m128i shares[Rows][4];
    for (int32_t r = 0; r < Rows; ++r) {
        const LaneWeights w(fx, fy[r], inverseFy[r]);
        shares[r][0] = r255u16(_mm_mullo_epi16(FlipX ? w.w10 : w.w00, top.lower[3]));
        shares[r][1] = r255u16(_mm_mullo_epi16(FlipX ? w.w00 : w.w10, top.upper[3]));
        shares[r][2] = r255u16(_mm_mullo_epi16(FlipX ? w.w11 : w.w01, bottom.lower[3]));
        shares[r][3] = r255u16(_mm_mullo_epi16(FlipX ? w.w01 : w.w11, bottom.upper[3]));
    }
    // Blue and green, red and alpha, as the low and high bytes of 16-bit lanes.
    __m128i blueGreen[Rows], redAlpha[Rows];
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < Rows; ++r) {
            const __m128i sum = _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(top.lower[c], shares[r][0]), _mm_mullo_epi16(top.upper[c], shares[r][1])),
                _mm_add_epi16(_mm_mullo_epi16(bottom.lower[c], shares[r][2]),
                              _mm_mullo_epi16(bottom.upper[c], shares[r][3])));
            const __m128i channel = r255u16(sum);
            __m128i& pair = c < 2 ? blueGreen[r] : redAlpha[r];
            pair = c % 2 == 0 ? channel : _mm_or_si128(pair, _mm_slli_epi16(channel, 8));
        }
    for (int32_t r = 0; r < Rows; ++r) {
        storePixels(to[r], _mm_unpacklo_epi16(blueGreen[r], redAlpha[r]));
        storePixels(to[r] + 4, _mm_unpackhi_epi16(blueGreen[r], redAlpha[r]));
    }
}

// Whether every pixel of a row is opaque.
inline bool opaquePixels(const uint32_t* row, int32_t n)
{
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    __m128i all = alphaByte;
    int32_t j = 0;
    for (; j + 4 <= n; j += 4)
        all = _mm_and_si128(all, loadPixels(row + j));
    uint32_t rest = 0xFF000000u;
    for (; j < n; ++j)
        rest &= row[j];
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphaByte), alphaByte)) == 0xFFFF &&
           (rest & 0xFF000000u) == 0xFF000000u;
}

// Filtered scaling four pixels at a time, with the source columns and their fractions walked once.
template <typename Op>
void filteredByTable(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const Op& op, int32_t stepX,
                     int32_t stepY)
{
    const int32_t W = dst.width, H = dst.height, w = src.width, h = src.height;
    const bool flipX = mirror & kMirrorX, flipY = mirror & kMirrorY;
    alignas(16) int32_t first[kColumnTable + 4], second[kColumnTable + 4], fraction[kColumnTable + 4];
    // The SSE2 rows take each pixel's fraction in the four 16-bit lanes of its channels for opaque rows,
    // and in the lanes of its neighbours' shares (translucent4) for others.
    alignas(16) int16_t spread[kColumnTable + 4][4], shared[kColumnTable / 4 + 1][8];
    for (int32_t j = 0, pos = 0; j < W + 4; ++j, pos += stepX) {
        const int32_t p = j < W ? pos : 0;
        first[j] = flipX ? w - 1 - (p >> 8) : p >> 8;
        second[j] = flipX ? first[j] - 1 : first[j] + 1;
        fraction[j] = p & 255;
        for (int16_t& lane : spread[j])
            lane = static_cast<int16_t>(p & 255);
    }
    for (int32_t g = 0; 4 * g < W; ++g) {
        const int32_t* f = fraction + 4 * g;
        const int16_t lanes[8] = {int16_t(f[0]), int16_t(f[1]), int16_t(f[0]), int16_t(f[1]),
                                  int16_t(f[2]), int16_t(f[3]), int16_t(f[2]), int16_t(f[3])};
        std::memcpy(shared[g], lanes, sizeof lanes);
    }
    const int32_t* lower = flipX ? second : first;
    alignas(16) uint32_t block[kChunk + 4], nextBlock[kChunk + 4];
    constexpr bool avx2 = Op::kLevel == BlitLevel::Avx2;
    const bool planned = !flipX && Op::kLevel != BlitLevel::Sse2;
    // The groups of four that read at most four columns are planned once for the picture
    // (AVX2 implies SSSE3); without AVX2 they go to the SSSE3 rows.
    FilterGroup groups[kColumnTable / 4];
    if (planned)
        planFilterGroups(groups, first, W, w);
    int32_t opaqueRow = -1;
    bool opaquePair = false;
    // An opaque copy writes its whole groups of four straight into the target, unless the target is
    // the source itself; the last few pixels of a chunk go through the block.
    auto span = [](const LockInfo& l, int32_t width, int32_t height) {
        const uintptr_t first = reinterpret_cast<uintptr_t>(l.pixels);
        return std::pair<uintptr_t, uintptr_t>(first, reinterpret_cast<uintptr_t>(l.row(height - 1) + width));
    };
    const auto [d0, d1] = span(dst, W, H);
    const auto [s0, s1] = span(src, w, h);
    const bool direct = std::is_same_v<Op, FastOpaque<Op::kLevel>> && dst.pitch > 0 && src.pitch > 0 && (d1 <= s0 || s1 <= d0);
    auto sourceRow = [&](int32_t i) { return flipY ? h - 1 - ((i * stepY) >> 8) : (i * stepY) >> 8; };
    for (int32_t i = 0; i < H; ++i) {
        const int32_t fy = (i * stepY) & 255, r0 = sourceRow(i);
        const int32_t nextFy = ((i + 1) * stepY) & 255;
        const __m128i nextFyv = _mm_set1_epi16(static_cast<short>(nextFy));
        const __m128i nextInverseFy = _mm_set1_epi16(static_cast<short>(255 - nextFy));
        const uint32_t* row0 = src.row(r0);
        const uint32_t* row1 = src.row(flipY ? r0 - 1 : r0 + 1);
        const __m128i fyv = _mm_set1_epi16(static_cast<short>(fy));
        const __m128i inverseFy = _mm_set1_epi16(static_cast<short>(255 - fy));
        if (r0 != opaqueRow) {
            opaqueRow = r0;
            opaquePair = opaquePixels(row0, w) && opaquePixels(row1, w);
        }
        // The next target row shares the loads of this one where it reads the same source rows, opaque
        // ones or ones the SSSE3 or AVX2 rows take (the SSE2 rows' registers would not hold two rows'
        // shares).
        const bool paired = (opaquePair || planned || !avx2) && i + 1 < H && sourceRow(i + 1) == r0;
        for (int32_t start = 0; start < W; start += kChunk) {
            const int32_t n = std::min(kChunk, W - start);
            uint32_t* const out = direct ? dst.row(i) + start : block;
            uint32_t* const nextOut = direct && paired ? dst.row(i + 1) + start : nextBlock;
            const int32_t whole = direct ? n & ~3 : n;
            const FilterGroup* const plan = planned ? groups + start / 4 : nullptr;
            int32_t k = !avx2    ? 0
                        : paired ? filteredRowPairAvx2(out, nextOut, row0, row1, first + start, second + start,
                                                       fraction + start, whole, fy, nextFy, w, !flipX, plan, opaquePair)
                                 : filteredRowAvx2(out, row0, row1, first + start, second + start, fraction + start,
                                                   whole, fy, w, !flipX, plan, opaquePair);
            // A loop of its own for each kind of row pair and direction keeps its constants in registers.
            auto fours = [&](auto opaque, auto flip) {
                if constexpr (!decltype(opaque)::value) {
                    if (!planned && !avx2) {
                        const __m128i fys[1] = {fyv}, inverseFys[1] = {inverseFy};
                        for (; k + 8 <= whole; k += 8) {
                            uint32_t* const to[1] = {out + k};
                            translucent8<decltype(flip)::value, 1>(to, row0, row1, lower + start + k,
                                                                   fraction + start + k, fys, inverseFys);
                        }
                    }
                }
                for (; k < n; k += 4) {
                    uint32_t* const to = k < whole ? out + k : block + k;
                    const int32_t j = start + k;
                    // The SSSE3 rows take the planned groups from here on; where they stop, one group goes
                    // the general way.
                    if (planned && !avx2 && k + 4 <= whole && groups[j / 4].base >= 0) {
                        const int32_t done =
                            filteredRowSsse3(to, row0, row1, groups + j / 4, fraction + j, whole - k, fy, opaquePair);
                        if (done > 0) {
                            k += done - 4;
                            continue;
                        }
                    }
                    constexpr bool flipped = decltype(flip)::value;
                    if constexpr (decltype(opaque)::value)
                        storePixels(to, opaque4<flipped>(row0, row1, lower + j, spread[j], fyv, inverseFy));
                    else
                        storePixels(to, translucent4<flipped>(row0, row1, lower + j, shared[j / 4], fyv, inverseFy));
                }
            };
            auto twice = [&](auto opaque, auto flip) {
                constexpr bool flipped = decltype(flip)::value;
                if constexpr (!decltype(opaque)::value) {
                    if (!planned && !avx2) {
                        const __m128i fys[2] = {fyv, nextFyv}, inverseFys[2] = {inverseFy, nextInverseFy};
                        for (; k + 8 <= whole; k += 8) {
                            uint32_t* const to[2] = {out + k, nextOut + k};
                            translucent8<flipped, 2>(to, row0, row1, lower + start + k, fraction + start + k, fys,
                                                     inverseFys);
                        }
                    }
                }
                for (; k < n; k += 4) {
                    const int32_t j = start + k;
                    if (planned && k + 4 <= whole && groups[j / 4].base >= 0) {
                        const int32_t done = filteredRowPairSsse3(out + k, nextOut + k, row0, row1, groups + j / 4,
                                                                  fraction + j, whole - k, fy, nextFy, opaquePair);
                        if (done > 0) {
                            k += done - 4;
                            continue;
                        }
                    }
                    __m128i a, b;
                    if constexpr (decltype(opaque)::value) {
                        a = opaque4<flipped>(row0, row1, lower + j, spread[j], fyv, inverseFy);
                        b = opaque4<flipped>(row0, row1, lower + j, spread[j], nextFyv, nextInverseFy);
                    } else {
                        a = translucent4<flipped>(row0, row1, lower + j, shared[j / 4], fyv, inverseFy);
                        b = translucent4<flipped>(row0, row1, lower + j, shared[j / 4], nextFyv, nextInverseFy);
                    }
                    storePixels(k < whole ? out + k : block + k, a);
                    storePixels(k < whole ? nextOut + k : nextBlock + k, b);
                }
            };
            if (paired && opaquePair)
                flipX ? twice(std::true_type{}, std::true_type{}) : twice(std::true_type{}, std::false_type{});
            else if (paired)
                flipX ? twice(std::false_type{}, std::true_type{}) : twice(std::false_type{}, std::false_type{});
            else if (opaquePair)
                flipX ? fours(std::true_type{}, std::true_type{}) : fours(std::true_type{}, std::false_type{});
            else
                flipX ? fours(std::false_type{}, std::true_type{}) : fours(std::false_type{}, std::false_type{});
            for (int32_t r = 0; r <= int32_t(paired); ++r) {
                uint32_t* const rowOut = r ? nextOut : out;
                uint32_t* const rowBlock = r ? nextBlock : block;
                if (!direct)
                    op.row(dst.row(i + r) + start, rowBlock, n);
                else if (whole < n)
                    op.row(rowOut + whole, rowBlock + whole, n - whole);
            }
        }
        i += int32_t(paired);
    }
}
#endif

template <typename Op>
void scaledFiltered(const LockInfo& dst, const LockInfo& src, uint32_t mirror, const Op& op)
{
    const int32_t W = dst.width, H = dst.height, w = src.width, h = src.height;
    if (W < 1 || H < 1)
        return;
    if (w < 2 || h < 2) {
        scaled(dst, src, mirror, op);
        return;
    }
    const int32_t stepX = ((w << 8) - 256) / W, stepY = ((h << 8) - 256) / H;
    const bool flipX = mirror & kMirrorX, flipY = mirror & kMirrorY;
    uint32_t block[kChunk];
#if defined(__SSE2__)
    if (W <= kColumnTable) {
        filteredByTable(dst, src, mirror, op, stepX, stepY);
        return;
    }
#endif
    for (int32_t i = 0; i < H; ++i) {
        const int32_t posY = i * stepY, fy = posY & 255;
        const int32_t r0 = flipY ? h - 1 - (posY >> 8) : posY >> 8;
        const uint32_t* row0 = src.row(r0);
        const uint32_t* row1 = src.row(flipY ? r0 - 1 : r0 + 1);
        const int32_t dirX = flipX ? -1 : 1;
        int32_t posX = 0;
        for (int32_t start = 0; start < W; start += kChunk) {
            const int32_t n = std::min(kChunk, W - start);
            for (int32_t k = 0; k < n; ++k, posX += stepX) {
                const int32_t fx = posX & 255;
                const int32_t c0 = flipX ? w - 1 - (posX >> 8) : posX >> 8, c1 = c0 + dirX;
                const int32_t w11 = r255(fx * fy), w01 = r255((255 - fx) * fy), w10 = r255((255 - fy) * fx);
                const int32_t w00 = 255 - w10 - w01 - w11;
#if defined(__SSE2__)
                const __m128i zero = _mm_setzero_si128();
                const __m128i top = _mm_unpacklo_epi8(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row0[c0])), _mm_cvtsi32_si128(int32_t(row0[c1]))), zero);
                const __m128i bottom = _mm_unpacklo_epi8(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row1[c0])), _mm_cvtsi32_si128(int32_t(row1[c1]))), zero);
                const __m128i wTop = _mm_set_epi16(int16_t(w10), int16_t(w10), int16_t(w10), int16_t(w10), int16_t(w00),
                                                   int16_t(w00), int16_t(w00), int16_t(w00));
                const __m128i wBottom = _mm_set_epi16(int16_t(w11), int16_t(w11), int16_t(w11), int16_t(w11),
                                                      int16_t(w01), int16_t(w01), int16_t(w01), int16_t(w01));
                const __m128i aTop = r255u16(_mm_mullo_epi16(wTop, alphaOfLanes(top)));
                const __m128i aBottom = r255u16(_mm_mullo_epi16(wBottom, alphaOfLanes(bottom)));
                const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, aTop), _mm_mullo_epi16(bottom, aBottom));
                const __m128i total = r255u16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)));
                block[k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(total, zero)));
#else
                const uint32_t p[4] = {row0[c0], row0[c1], row1[c0], row1[c1]};
                const int32_t weight[4] = {w00, w10, w01, w11};
                int32_t sum[4] = {0, 0, 0, 0};
                for (int32_t m = 0; m < 4; ++m) {
                    const int32_t wa = r255(weight[m] * channel(p[m], 3));
                    for (int32_t c = 0; c < 4; ++c)
                        sum[c] += channel(p[m], c) * wa;
                }
                block[k] = packPixel(r255(sum[0]), r255(sum[1]), r255(sum[2]), r255(sum[3]));
#endif
            }
            op.row(dst.row(i) + start, block, n);
        }
    }
}

int64_t floorDiv(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int64_t ceilDiv(int64_t n, int64_t d)
{
    return -floorDiv(-n, d);
}

// floor((n + k step) / d) for k = 0, 1, ..., by integer stepping; d > 0.
struct FloorStepper {
    int64_t quotient, remainder, wholeStep, fractionStep, divisor;

    FloorStepper(int64_t n, int64_t step, int64_t d) : divisor(d)
    {
        quotient = floorDiv(n, d);
        remainder = n - quotient * d;
        wholeStep = floorDiv(step, d);
        fractionStep = step - wholeStep * d;
    }
    void next()
    {
        quotient += wholeStep;
        remainder += fractionStep;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++quotient;
        }
    }
};

// Narrows the columns [first, last] to those where at + column * step >= least.
void keepInside(int64_t& first, int64_t& last, int64_t at, int64_t step, int64_t least)
{
    if (step > 0)
        first = std::max(first, ceilDiv(least - at, step));
    else if (step < 0)
        last = std::min(last, floorDiv(at - least, -step));
    else if (at < least)
        first = 1, last = 0;
}

// The pixels of one scanline's span, their source pixels walked in both coordinates. Both coordinates are
// monotonic along the span, so once its end pixels sample inside the source lock every pixel does, and a
// pointer walks it; an end pixel that the points' 1/16 pixel carries just past the lock samples its edge.
template <typename Op>
void quadSpan(uint32_t* target, const LockInfo& src, int32_t first, int32_t last, FloorStepper& sx, FloorStepper& sy,
              int32_t x0, int32_t y0, const Op& op)
{
    auto inside = [&](int64_t u, int64_t v) { return u >= 0 && u < src.width && v >= 0 && v < src.height; };
    auto edgePixel = [&](int64_t u, int64_t v) {
        return src.row(static_cast<int32_t>(std::clamp<int64_t>(v, 0, src.height - 1)))[std::clamp<int64_t>(
            u, 0, src.width - 1)];
    };
    for (; first <= last && !inside(x0 + sx.quotient, y0 + sy.quotient); ++first) {
        op(target[first], edgePixel(x0 + sx.quotient, y0 + sy.quotient));
        sx.next(), sy.next();
    }
    const int64_t d = sx.divisor;
    auto at = [&](const FloorStepper& f, int32_t k, int32_t origin) {
        return origin + floorDiv(f.quotient * d + f.remainder + int64_t(k - first) * (f.wholeStep * d + f.fractionStep), d);
    };
    for (; first <= last; --last) {
        const int64_t u = at(sx, last, x0), v = at(sy, last, y0);
        if (inside(u, v))
            break;
        op(target[last], edgePixel(u, v));
    }
    if (first > last)
        return;
    const intptr_t pitch = src.pitch;
    const uint32_t* p = src.row(y0 + static_cast<int32_t>(sy.quotient)) + x0 + sx.quotient;
    const intptr_t whole = static_cast<intptr_t>(sx.wholeStep + sy.wholeStep * pitch);
    int64_t rx = sx.remainder, ry = sy.remainder;
    const int64_t fx = sx.fractionStep, fy = sy.fractionStep;
    auto sample = [&] {
        const uint32_t value = *p;
        p += whole;
        rx += fx, ry += fy;
        if (rx >= d)
            rx -= d, ++p;
        if (ry >= d)
            ry -= d, p += pitch;
        return value;
    };
    if constexpr (std::is_same_v<Op, FastOpaque<Op::kLevel>>) {
        for (int32_t k = first; k <= last; ++k)
            target[k] = sample();
        return;
    }
    uint32_t block[kChunk];
    for (int32_t k = first; k <= last;) {
        const int32_t count = std::min(kChunk, last - k + 1);
        for (int32_t m = 0; m < count; ++m)
            block[m] = sample();
        op.row(target + k, block, count);
        k += count;
    }
}

// Scanline by scanline: the side of each edge a centre lies on is linear in its column, so each edge bounds
// the span by one division; the source position steps along it. Each level has its own copy of the
// walk, whose span loop runs a sixth slower in a copy that starts off a 64-byte line: all start on one.
template <typename Op>
[[gnu::aligned(64)]] void drawQuad(const LockInfo& dst, const LockInfo& src, const Vec2* points,
                                   const Point* sourcePoints, int32_t count, const Op& op)
{
    if (count != 4 || !dst.pixels || !src.pixels || src.width <= 0 || src.height <= 0 || dst.width <= 0 ||
        dst.height <= 0 || dst.width > kQuadLimit || dst.height > kQuadLimit)
        return;
    int64_t px[4], py[4];
    for (int32_t v = 0; v < 4; ++v) {
        const float x = points[v].x, y = points[v].y;
        if (!(x >= -kQuadLimit && x <= kQuadLimit && y >= -kQuadLimit && y <= kQuadLimit))
            return;
        if (sourcePoints[v].x < -kQuadLimit || sourcePoints[v].x > kQuadLimit || sourcePoints[v].y < -kQuadLimit ||
            sourcePoints[v].y > kQuadLimit)
            return;
        px[v] = std::llround(x * 16.0f), py[v] = std::llround(y * 16.0f);
    }
    const int64_t e1x = px[1] - px[0], e1y = py[1] - py[0], e3x = px[3] - px[0], e3y = py[3] - py[0];
    int64_t area = e1x * e3y - e1y * e3x;
    if (area == 0)
        return;
    const int64_t turn = area < 0 ? -1 : 1;
    area *= turn;
    // Each edge, clockwise on the screen: the side of centre (X, Y) is at + X step; a centre on a top or
    // left edge is inside, on the others outside.
    struct Side {
        int64_t dx, dy, fromX, fromY, least;
    } sides[4];
    const int32_t order[4] = {0, turn > 0 ? 1 : 3, 2, turn > 0 ? 3 : 1};
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t from = order[k], to = order[(k + 1) & 3];
        const int64_t dx = px[to] - px[from], dy = py[to] - py[from];
        sides[k] = {dx, dy, px[from], py[from], (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1};
    }
    // The place of centre (X, Y) along the first and the fourth edges times the area: a00 + X aX + Y aY,
    // and likewise b.
    const int64_t aX = turn * 16 * e3y, aY = -turn * 16 * e3x, bX = -turn * 16 * e1y, bY = turn * 16 * e1x;
    const int64_t a00 = turn * ((8 - px[0]) * e3y - (8 - py[0]) * e3x);
    const int64_t b00 = turn * (e1x * (8 - py[0]) - e1y * (8 - px[0]));
    const int64_t ux = sourcePoints[1].x - sourcePoints[0].x, uy = sourcePoints[1].y - sourcePoints[0].y;
    const int64_t vx = sourcePoints[3].x - sourcePoints[0].x, vy = sourcePoints[3].y - sourcePoints[0].y;
    const int64_t stepX = ux * aX + vx * bX, stepY = uy * aX + vy * bX;
    const int64_t top = std::min({py[0], py[1], py[2], py[3]}), bottom = std::max({py[0], py[1], py[2], py[3]});
    const int32_t firstRow = static_cast<int32_t>(std::max<int64_t>(0, (top >> 4) - 1));
    const int32_t lastRow = static_cast<int32_t>(std::min<int64_t>(dst.height - 1, (bottom >> 4) + 1));
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        int64_t first = 0, last = dst.width - 1;
        const int64_t cy = 16 * int64_t(y) + 8;
        for (const Side& e : sides)
            keepInside(first, last, e.dx * (cy - e.fromY) - e.dy * (8 - e.fromX), -16 * e.dy, e.least);
        if (first > last)
            continue;
        const int64_t a = a00 + y * aY + first * aX, b = b00 + y * bY + first * bX;
        FloorStepper sx(ux * a + vx * b, stepX, area), sy(uy * a + vy * b, stepY, area);
        quadSpan(dst.row(y), src, static_cast<int32_t>(first), static_cast<int32_t>(last), sx, sy, sourcePoints[0].x,
                 sourcePoints[0].y, op);
    }
}

template <typename Op>
void rotated(const LockInfo& dst, const LockInfo& src, const AffineTransform& transform, const Op& op)
{
    if (src.width <= 0 || src.height <= 0)
        return;
    const Quad quad = transformedQuad(src.width, src.height, transform);
    drawQuad(dst, src, quad.p, quad.s, 4, op);
}

// The routines of each mode at each level, and each level's quads, in the order of the levels.
template <template <BlitLevel> class Op, BlitLevel L, typename Params>
struct FastTable {
    using Mode = Op<L>;
    static void unscaledOf(const LockInfo& d, const LockInfo& s, const Params& p)
    {
        if constexpr (std::is_same_v<Mode, FastOpaque<L>>)
            opaqueUnscaled<L>(d, s);
        else
            unscaled(d, s, Mode(p));
    }
    static void subPixelOf(const LockInfo& d, const LockInfo& s, int32_t fx, int32_t fy, const Params& p)
    {
        subPixel(d, s, fx, fy, Mode(p));
    }
    static void waveOf(const LockInfo& d, const LockInfo& s, const Params& p, const WaveEffect& e, int32_t row)
    {
        wave(d, s, Mode(p), e, row);
    }
    static void scaledOf(const LockInfo& d, const LockInfo& s, uint32_t m, const Params& p) { scaled(d, s, m, Mode(p)); }
    static void filteredOf(const LockInfo& d, const LockInfo& s, int32_t, int32_t, uint32_t m, const Params& p)
    {
        scaledFiltered(d, s, m, Mode(p));
    }
    static void rotatedOf(const LockInfo& d, const LockInfo& s, const AffineTransform& t, const Params& p)
    {
        rotated(d, s, t, Mode(p));
    }
    static void quadOf(const LockInfo& d, const LockInfo& s, const Vec2* points, const Point* sourcePoints,
                       int32_t count, const Params& p)
    {
        drawQuad(d, s, points, sourcePoints, count, Mode(p));
    }
    static constexpr FastBlitRoutines<Params> table{
        {unscaledOf, subPixelOf, waveOf, scaledOf, filteredOf, rotatedOf}, L};
};

template <typename Params>
using QuadRoutine = void (*)(const LockInfo&, const LockInfo&, const Vec2*, const Point*, int32_t, const Params&);

template <template <BlitLevel> class Op, typename Params>
struct FastLevels {
    static constexpr const FastBlitRoutines<Params>* routines[] = {&FastTable<Op, BlitLevel::Sse2, Params>::table,
                                                                   &FastTable<Op, BlitLevel::Ssse3, Params>::table,
                                                                   &FastTable<Op, BlitLevel::Avx2, Params>::table};
    static constexpr QuadRoutine<Params> quads[] = {FastTable<Op, BlitLevel::Sse2, Params>::quadOf,
                                                    FastTable<Op, BlitLevel::Ssse3, Params>::quadOf,
                                                    FastTable<Op, BlitLevel::Avx2, Params>::quadOf};
};

} // namespace

#define ENGINE_BLIT_ROUTINES(Mode, Params)                                                                          \
    const FastBlitRoutines<Params>& fast##Mode##Routines()                                                          \
    {                                                                                                               \
        return *FastLevels<Fast##Mode, Params>::routines[size_t(activeBlitLevel())];                                \
    }                                                                                                               \
    void drawQuad##Mode(const LockInfo& d, const LockInfo& s, const Vec2* points, const Point* sourcePoints,       \
                        int32_t count, const Params& p)                                                             \
    {                                                                                                               \
        FastLevels<Fast##Mode, Params>::quads[size_t(activeBlitLevel())](d, s, points, sourcePoints, count, p);    \
    }

ENGINE_BLIT_ROUTINES(Opaque, OpaqueParams)
ENGINE_BLIT_ROUTINES(AlphaTest, AlphaTestParams)
ENGINE_BLIT_ROUTINES(AlphaBlend, AlphaBlendParams)
ENGINE_BLIT_ROUTINES(Additive, TintParams)
ENGINE_BLIT_ROUTINES(Multiply, TintParams)

#undef ENGINE_BLIT_ROUTINES

} // namespace engine
