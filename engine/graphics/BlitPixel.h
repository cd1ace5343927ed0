#pragma once
// The five pixel operations of the blitters, one pixel at a time, and the rounded quotient by 255. These
// are the reference that the vectorised rows must match byte for byte.

#include <cstdint>

#include "engine/graphics/Blitters.h"

namespace engine {

inline int32_t r255(int32_t v)
{
    v += 128;
    return (v + (v >> 8)) >> 8;
}

inline int32_t clampByte(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline int32_t channel(uint32_t pixel, int32_t index)
{
    return static_cast<int32_t>((pixel >> (index * 8)) & 0xFF);
}

inline uint32_t packPixel(int32_t b, int32_t g, int32_t r, int32_t a)
{
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}

struct OpaqueOp {
    explicit OpaqueOp(const OpaqueParams&) {}
    void operator()(uint32_t& d, uint32_t s) const { d = s; }
};

struct AlphaTestOp {
    uint32_t threshold;
    explicit AlphaTestOp(const AlphaTestParams& p) : threshold(p.threshold) {}
    void operator()(uint32_t& d, uint32_t s) const
    {
        if ((s >> 24) > threshold)
            d = s;
    }
};

// Blends as 16-bit lanes do: the high half of the signed product of the difference (times 16) and the
// weight, added with saturation, then clamped to a byte.
inline uint32_t blendPixel(uint32_t d, uint32_t s, int32_t opacity)
{
    const int32_t a = static_cast<int32_t>(s >> 24);
    if (a == 255 && opacity == 255)
        return s;
    if (a <= 0 || opacity <= 0)
        return d;
    const int32_t w = (a * opacity) >> 4;
    int32_t out[4];
    for (int32_t c = 0; c < 4; ++c) {
        const int32_t dc = channel(d, c);
        const int16_t diff = static_cast<int16_t>((channel(s, c) - dc) * 16);
        const int32_t t = (static_cast<int32_t>(diff) * static_cast<int16_t>(w)) >> 16;
        out[c] = clampByte(dc + t);
    }
    return packPixel(out[0], out[1], out[2], out[3]);
}

struct AlphaBlendOp {
    int32_t opacity;
    explicit AlphaBlendOp(const AlphaBlendParams& p) : opacity(p.opacity & 0xFF) {}
    void operator()(uint32_t& d, uint32_t s) const { d = blendPixel(d, s, opacity); }
};

struct AdditiveOp {
    int32_t tint[3];
    int32_t alpha;
    explicit AdditiveOp(const TintParams& p) : tint{p.blue, p.green, p.red}, alpha(p.alpha) {}
    void operator()(uint32_t& d, uint32_t s) const
    {
        const int32_t k = r255(static_cast<int32_t>(s >> 24) * alpha);
        int32_t out[4];
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t dc = channel(d, c);
            out[c] = clampByte(dc + r255((channel(s, c) - dc + tint[c]) * k));
        }
        const int32_t da = channel(d, 3);
        out[3] = da > k ? da : k;
        d = packPixel(out[0], out[1], out[2], out[3]);
    }
};

struct MultiplyOp {
    int32_t tint[3];
    int32_t alpha;
    explicit MultiplyOp(const TintParams& p) : tint{p.blue, p.green, p.red}, alpha(p.alpha) {}
    void operator()(uint32_t& d, uint32_t s) const
    {
        const int32_t k = r255(static_cast<int32_t>(s >> 24) * alpha);
        int32_t out[3];
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t dc = channel(d, c);
            const int32_t m = r255(channel(s, c) * tint[c]);
            out[c] = (dc + r255((m - dc) * k)) & 0xFF;
        }
        d = packPixel(out[0], out[1], out[2], k);
    }
};

} // namespace engine
