#pragma once
// A pixel filter that turns the hue and shifts the saturation and value of every pixel, for colour
// variants of a picture; alpha passes unchanged.

#include "engine/core/Object.h"
#include "engine/graphics/Bitmap.h"

namespace engine {

class HsvShiftFilter : public Object, public PixelFilter {
public:
    HsvShiftFilter() = default;

    void setShift(float hueDegrees, float saturation, float value);
    void filterPixel(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
        uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue, uint8_t& outAlpha) override;

    // Hue in degrees (-1 for black), saturation and value 0..1.
    static void rgbToHsv(
        uint8_t red, uint8_t green, uint8_t blue, float& hue, float& saturation, float& value);
    static void hsvToRgb(
        float hue, float saturation, float value, uint8_t& red, uint8_t& green, uint8_t& blue);

    float hueShift = 0.0f;
    float saturationShift = 0.0f;
    float valueShift = 0.0f;
};

} // namespace engine
