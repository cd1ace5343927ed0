/*
 * Draws one bitmap, or a part of it, and works out its bounds from the bitmap's size and pivot;
 * without a bitmap it draws nothing and its bounds are empty.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/graphics/RenderContext.h"

namespace engine {

Image::Image(Bitmap* bitmap)
    : m_bitmap(bitmap)
{
    addFlags(BoundsDirty);
    setOwnFlags(Visible);
}

Image::~Image() = default;

void Image::draw(RenderContext& context)
{
    if (!isVisible() || !m_bitmap)
        return;
    if (m_useSourceRect)
        context.drawImage(m_bitmap.get(), m_sourceRect, 0.0f, 0.0f);
    else
        context.drawImageAtOrigin(m_bitmap.get());
}

void Image::recalcBounds()
{
    if (m_bitmap) {
        const Point pivot = m_bitmap->getPivot();
        const float w = static_cast<float>(m_bitmap->getWidth()),
                    h = static_cast<float>(m_bitmap->getHeight());
        const float px = static_cast<float>(pivot.x), py = static_cast<float>(pivot.y);
        // Absolute scales keep the left edge from passing the right one on a mirrored image. A
        // bitmap 100 wide with pivot 50, scale 2 and position 200 spans 100 to 300.
        const float sx = std::fabs(m_scale.x), sy = std::fabs(m_scale.y);
        m_bounds.set(m_position.x + sx * -px, m_position.y + sy * -py, m_position.x + sx * (w - px),
            m_position.y + sy * (h - py));
    } else {
        m_bounds.set(0.0f, 0.0f, 0.0f, 0.0f);
    }
    removeFlags(BoundsDirty);
}

} // namespace engine
