/*
 * Packs float colours into 32-bit pixels and stores a surface's pivot and alpha settings.
 */
#include "engine/graphics/Surface.h"

namespace engine {

namespace {

uint32_t channelByte(float value)
{
    // The cast drops the fraction: 0.5 gives 127.5, stored as 127, and 1.0 gives 255.
    return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu;
}

} // namespace

uint32_t colorToPixel(const Color& color)
{
    return (channelByte(color.a) << 24) | (channelByte(color.r) << 16) | (channelByte(color.g) << 8) |
           channelByte(color.b);
}

void Surface::setPivotMode(int32_t mode)
{
    if (mode == 1)
        m_pivot.set(getWidth() / 2, getHeight() / 2);
    else
        m_pivot.set(0, 0);
}

void Surface::setAlphaType(int32_t type, uint8_t threshold)
{
    m_alphaType = type;
    m_alphaThreshold = threshold;
}

} // namespace engine
