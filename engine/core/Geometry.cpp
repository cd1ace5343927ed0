/*
 * Does the vector and rectangle arithmetic that is not inline. Methods that alter a value do so in
 * place, and the two random ones draw from the engine's shared sequence.
 */
#include "engine/core/Geometry.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Random.h"

namespace engine {

void Vec2::rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Both results are computed before x is written, since ny still needs the old x.
    const float nx = c * x - s * y;
    const float ny = c * y + s * x;
    x = nx;
    y = ny;
}

void Vec2::normalize()
{
    const float len = length();
    // A zero vector has no direction and stays zero instead of being divided by zero.
    if (len != 0.0f) {
        x /= len;
        y /= len;
    }
}

std::string Point::toString() const
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", x, y);
    return text;
}

void Rect::setIntersection(const Rect& a, const Rect& b)
{
    left = std::max(a.left, b.left);
    top = std::max(a.top, b.top);
    right = std::min(a.right, b.right);
    bottom = std::min(a.bottom, b.bottom);
}

void RectF::moveTo(float x, float y)
{
    // The size has to be read before left and top change, because it is derived from them.
    const float w = width();
    const float h = height();
    left = x;
    top = y;
    right = x + w;
    bottom = y + h;
}

bool RectF::intersects(const RectF& o) const
{
    if (width() <= 0.0f || height() <= 0.0f || o.width() <= 0.0f || o.height() <= 0.0f)
        return false;
    return o.right > left && o.bottom > top && o.left < right && o.top < bottom;
}

void RectF::setIntersection(const RectF& a, const RectF& b)
{
    left = std::max(a.left, b.left);
    top = std::max(a.top, b.top);
    right = std::min(a.right, b.right);
    bottom = std::min(a.bottom, b.bottom);
}

// A rectangle without area counts too: uniting with 0,0,0,0 stretches this one to the origin.
void RectF::unite(const RectF& o)
{
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

void RectF::normalize()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

float FloatRange::random() const
{
    return randomFloat(min, max);
}

int32_t IntRange::random() const
{
    return randomInt(min, max);
}

} // namespace engine
