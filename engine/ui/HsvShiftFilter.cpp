/*
 * Shifts the colour of single pixels in HSV space. filterPixel converts the bytes to a hue in
 * degrees and a saturation and value from 0 to 1, adds the shifts, wraps the hue, clamps the other
 * two and converts back; alpha passes through unchanged.
 */
#include "engine/ui/HsvShiftFilter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

uint8_t toByte(float channel)
{
    const float scaled = channel * 255.0f;
    // The negated test also sends NaN to 0, which must not reach the cast. Fractions are cut off:
    // 0.5 becomes 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// A few subtractions bring any usual hue into 0..360; a hue far out (or a huge shift) is folded with
// fmod instead, since repeated subtraction would never move it.
float wrapHue(float hue)
{
    if (!std::isfinite(hue))
        return 0.0f;
    for (int i = 0; i < 8 && hue >= 360.0f; ++i)
        hue -= 360.0f;
    for (int i = 0; i < 8 && hue < 0.0f; ++i)
        hue += 360.0f;
    // Also catches a tiny negative hue that rounded to exactly 360 when 360 was added; it ends as
    // 0.
    if (hue >= 360.0f || hue < 0.0f) {
        hue = std::fmod(hue, 360.0f);
        if (hue < 0.0f)
            hue += 360.0f;
        if (hue >= 360.0f)
            hue = 0.0f;
    }
    return hue;
}

} // namespace

void HsvShiftFilter::setShift(float hueDegrees, float saturation, float value)
{
    hueShift = hueDegrees;
    saturationShift = saturation;
    valueShift = value;
}

void HsvShiftFilter::rgbToHsv(
    uint8_t red, uint8_t green, uint8_t blue, float& hue, float& saturation, float& value)
{
    constexpr float kScale = 1.0f / 255.0f;
    const float r = red * kScale, g = green * kScale, b = blue * kScale;
    const float mx = std::max({ r, g, b });
    const float mn = std::min({ r, g, b });
    value = mx;
    // Black would divide by zero below. Its hue of -1 is a marker only here: filterPixel adds the
    // shift and wraps it, so with no shift it becomes 359.
    if (mx == 0.0f) {
        saturation = 0.0f;
        hue = -1.0f;
        return;
    }
    const float delta = mx - mn;
    saturation = delta / mx;
    if (delta == 0.0f) {
        hue = 0.0f;
        return;
    }
    // The largest channel picks the base angle and the other two the offset from it. Pure blue
    // gives 4, so 240 degrees; red and blue at full give -1, so -60, wrapped to 300.
    if (mx == r)
        hue = (g - b) / delta;
    else if (mx == g)
        hue = (b - r) / delta + 2.0f;
    else
        hue = (r - g) / delta + 4.0f;
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
}

void HsvShiftFilter::hsvToRgb(
    float hue, float saturation, float value, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    if (saturation == 0.0f) {
        red = green = blue = toByte(value);
        return;
    }
    const float hh = hue * 0.016666668f;
    const float fl = std::floor(hh);
    // The bound keeps the cast to int defined for a NaN or huge hue, which lands in the last
    // sector.
    const int i = std::isfinite(fl) && std::fabs(fl) < 16.0f ? static_cast<int>(fl) : 5;
    const float f = hh - static_cast<float>(i);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    float r, g, b;
    // Hue 90 at full saturation and value is sector 1 with f 0.5: q is 0.5 and p 0, giving 127,
    // 255, 0.
    switch (i) {
    case 0:
        r = value, g = t, b = p;
        break;
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    default:
        r = value, g = p, b = q;
        break;
    }
    red = toByte(r);
    green = toByte(g);
    blue = toByte(b);
}

void HsvShiftFilter::filterPixel(int32_t, int32_t, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
    uint8_t& outRed, uint8_t& outGreen, uint8_t& outBlue, uint8_t& outAlpha)
{
    float hue, saturation, value;
    rgbToHsv(red, green, blue, hue, saturation, value);
    hue = wrapHue(hue + hueShift);
    saturation = std::clamp(saturation + saturationShift, 0.0f, 1.0f);
    value = std::clamp(value + valueShift, 0.0f, 1.0f);
    hsvToRgb(hue, saturation, value, outRed, outGreen, outBlue);
    outAlpha = alpha;
}

} // namespace engine
