#pragma once
// A 3x3 row-major float matrix for the rotated blits. Each operation applies after those set before it;
// with y pointing down the screen a positive angle turns clockwise.

#include <cmath>

#include "engine/core/Geometry.h"

namespace engine {

struct AffineTransform {
    float m[3][3];

    AffineTransform() { setIdentity(); }

    void setIdentity()
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = i == j ? 1.0f : 0.0f;
    }
    void translate(float tx, float ty)
    {
        for (int j = 0; j < 3; ++j) {
            m[0][j] += tx * m[2][j];
            m[1][j] += ty * m[2][j];
        }
    }
    void scale(float sx, float sy)
    {
        for (int j = 0; j < 3; ++j) {
            m[0][j] *= sx;
            m[1][j] *= sy;
        }
    }
    void rotate(float angle)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        for (int j = 0; j < 3; ++j) {
            const float a = m[0][j], b = m[1][j];
            m[0][j] = a * c - b * s;
            m[1][j] = a * s + b * c;
        }
    }
    Vec2 transformPoint(float x, float y) const
    {
        return {m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]};
    }
};

} // namespace engine
