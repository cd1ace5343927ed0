#pragma once
// A 32-bit picture that can be drawn and drawn into: pixels 0xAARRGGBB (bytes blue, green, red, alpha in
// memory), straight alpha, rows top to bottom, pitch counted in pixels.

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/graphics/Bitmap.h"

namespace engine {

struct LockInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t* pixels = nullptr;

    uint32_t* row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * pitch; }
};

// The largest picture the decoders accept (8192 x 8192 pixels).
constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;

// Each channel times 255, truncated, packed as 0xAARRGGBB. Channels are expected within 0..1.
uint32_t colorToPixel(const Color& color);

class Surface : public Object, public Bitmap {
public:
    Surface() = default;

    void reserved(int32_t, int32_t, int32_t) override {}
    void setPivotMode(int32_t mode) override;
    void setPivot(int32_t x, int32_t y) override { m_pivot.set(x, y); }
    Point getPivot() override { return m_pivot; }
    void setAlphaType(int32_t type, uint8_t threshold) override;
    int32_t getAlphaType() override { return m_alphaType; }
    void fill(const Color&) override {}
    void forEachPixel(PixelFilter&) override {}

    // The rectangle must lie within the surface. A failed lock has no pixels.
    virtual LockInfo lockRect(const Rect& rect) = 0;
    virtual LockInfo lock() = 0;
    virtual void unlock() = 0;
    virtual uint8_t getAlphaThreshold() { return m_alphaThreshold; }

protected:
    int32_t m_alphaType = kAlphaNone;
    uint8_t m_alphaThreshold = 0;
    Point m_pivot{0, 0};
    LockInfo m_lock;
};

} // namespace engine
