#pragma once
// How the rest of the program handles a picture: size, pivot, alpha type, fill and pixel visitor. The
// renderer reaches the Surface behind a Bitmap to lock its pixels.

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace engine {

// Alpha types of a picture.
constexpr int32_t kAlphaNone = 0;
constexpr int32_t kAlphaTest = 1;
constexpr int32_t kAlphaBlend = 2;

class PixelFilter {
public:
    virtual void filterPixel(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                             uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue, uint8_t& outAlpha) = 0;

protected:
    virtual ~PixelFilter() = default;
};

class Bitmap : public virtual Interface {
public:
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual void reserved(int32_t a, int32_t b, int32_t c) = 0;
    // Mode 1 puts the pivot at the centre, anything else at the top left.
    virtual void setPivotMode(int32_t mode) = 0;
    virtual void setPivot(int32_t x, int32_t y) = 0;
    virtual Point getPivot() = 0;
    virtual void setAlphaType(int32_t type, uint8_t threshold) = 0;
    virtual int32_t getAlphaType() = 0;
    virtual void fill(const Color& color) = 0;
    virtual void forEachPixel(PixelFilter& filter) = 0;
};

} // namespace engine
