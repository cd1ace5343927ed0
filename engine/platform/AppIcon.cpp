/*
 * Draws the game's icon in code, pixel by pixel, so no picture file is read. loadIcon picks it by
 * resource id at a fixed size, while drawGameIcon scales the same measures to any size.
 */
#include "engine/platform/AppIcon.h"

#include <cstddef>

namespace engine {

namespace {

constexpr int32_t kGameIcon = 204;
constexpr int32_t kIconSize = 32;

uint32_t argb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8
        | static_cast<uint32_t>(b);
}

} // namespace

// A round green creature with two eyes, shaded from the top left; the measures are those of 32 pixels.
std::vector<uint32_t> drawGameIcon(int32_t size)
{
    if (size <= 0)
        return {};
    // Every pixel starts at 0, fully transparent, and those outside the rim stay so.
    std::vector<uint32_t> pixels(size_t(size) * size_t(size), 0);
    const float unit = size / 32.0f;
    // Pixel centres run from 0 to size - 1, so for 32 the middle is 15.5 and the radius is 16 -
    // 1.5 = 14.5.
    const float centre = (size - 1) / 2.0f;
    const float radius = size / 2.0f - 1.5f * unit;
    auto inside = [](float dx, float dy, float r) { return dx * dx + dy * dy <= r * r; };
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float dx = x - centre;
            const float dy = y - centre;
            if (!inside(dx, dy, radius + unit))
                continue;
            uint32_t colour;
            if (!inside(dx, dy, radius)) {
                colour = argb(255, 20, 60, 20);
            } else {
                // The light is 0.65 at the centre, about 0.90 at the top left edge and 0.40 at the
                // bottom right, so each channel stays within a byte.
                const float light = 1.0f - ((dx + dy) / (2.0f * radius) + 1.0f) * 0.35f;
                colour = argb(255, static_cast<int>(70 * light), static_cast<int>(210 * light),
                    static_cast<int>(90 * light));
            }
            for (const float eyeX : {-5.5f * unit, 5.5f * unit}) {
                if (inside(dx - eyeX, dy + 3.0f * unit, 4.0f * unit))
                    colour = argb(255, 250, 250, 250);
                // Tested after the white so that the pupil covers it.
                if (inside(dx - eyeX - unit, dy + 2.5f * unit, 2.0f * unit))
                    colour = argb(255, 20, 20, 30);
            }
            pixels[size_t(y) * size_t(size) + size_t(x)] = colour;
        }
    }
    return pixels;
}

std::vector<uint32_t> loadIcon(int32_t id, int32_t& size)
{
    // Only the low word counts: 0x100CC also selects 204.
    if ((id & 0xFFFF) != kGameIcon) {
        size = 0;
        return {};
    }
    size = kIconSize;
    return drawGameIcon(kIconSize);
}

} // namespace engine
