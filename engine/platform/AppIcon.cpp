#include "engine/platform/AppIcon.h"

namespace engine {

namespace {

constexpr int32_t kGameIcon = 204;
constexpr int32_t kIconSize = 32;

uint32_t argb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8
        | static_cast<uint32_t>(b);
}

// A round green creature with two eyes, shaded from the top left.
std::vector<uint32_t> drawGameIcon()
{
    std::vector<uint32_t> pixels(kIconSize * kIconSize, 0);
    const float centre = (kIconSize - 1) / 2.0f;
    const float radius = kIconSize / 2.0f - 1.5f;
    auto inside = [](float dx, float dy, float r) { return dx * dx + dy * dy <= r * r; };
    for (int32_t y = 0; y < kIconSize; ++y) {
        for (int32_t x = 0; x < kIconSize; ++x) {
            const float dx = x - centre;
            const float dy = y - centre;
            if (!inside(dx, dy, radius + 1.0f))
                continue;
            uint32_t colour;
            if (!inside(dx, dy, radius)) {
                colour = argb(255, 20, 60, 20);
            } else {
                const float light = 1.0f - ((dx + dy) / (2.0f * radius) + 1.0f) * 0.35f;
                colour = argb(255, static_cast<int>(70 * light), static_cast<int>(210 * light),
                    static_cast<int>(90 * light));
            }
            for (const float eyeX : {-5.5f, 5.5f}) {
                if (inside(dx - eyeX, dy + 3.0f, 4.0f))
                    colour = argb(255, 250, 250, 250);
                if (inside(dx - eyeX - 1.0f, dy + 2.5f, 2.0f))
                    colour = argb(255, 20, 20, 30);
            }
            pixels[y * kIconSize + x] = colour;
        }
    }
    return pixels;
}

} // namespace

std::vector<uint32_t> loadIcon(int32_t id, int32_t& size)
{
    if ((id & 0xFFFF) != kGameIcon) {
        size = 0;
        return {};
    }
    size = kIconSize;
    return drawGameIcon();
}

} // namespace engine
