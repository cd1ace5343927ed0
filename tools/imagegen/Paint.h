#pragma once
// The drawing helpers of the picture generator: anti-aliased shapes given by signed distance, painted in the
// game's cartoon look (dark outline, light from the top left, bevel, gloss, soft drop shadow, raised solids
// with a top face and a front face), value-noise textures, gradients and checker fills. Everything is
// composited with straight alpha into an engine MemoryBitmap.

#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/graphics/MemoryBitmap.h"

namespace imagegen {

// Periodic fractal value noise, 0..1; the lattice is drawn from the engine's random sequence, so the caller
// seeds that sequence first. The period is the picture size, so tiles made with it join without a seam.
class Noise {
public:
    Noise(int32_t periodX, int32_t periodY, float scale, int32_t octaves);
    float at(float x, float y) const;

private:
    struct Octave {
        int32_t cellsX = 1;
        int32_t cellsY = 1;
        std::vector<float> values;
    };
    int32_t m_periodX;
    int32_t m_periodY;
    std::vector<Octave> m_octaves;
};

class Shape {
public:
    virtual ~Shape() = default;
    // Negative inside, in pixels.
    virtual float distance(const engine::Vec2& p) const = 0;
    virtual engine::RectF bounds() const = 0;
};

class RoundRectShape : public Shape {
public:
    RoundRectShape(const engine::RectF& rect, float radius);
    float distance(const engine::Vec2& p) const override;
    engine::RectF bounds() const override { return m_rect; }

private:
    engine::RectF m_rect;
    float m_radius;
};

class EllipseShape : public Shape {
public:
    EllipseShape(const engine::Vec2& centre, const engine::Vec2& radii);
    float distance(const engine::Vec2& p) const override;
    engine::RectF bounds() const override;

private:
    engine::Vec2 m_centre;
    engine::Vec2 m_radii;
};

class PolygonShape : public Shape {
public:
    explicit PolygonShape(std::vector<engine::Vec2> points);
    float distance(const engine::Vec2& p) const override;
    engine::RectF bounds() const override { return m_bounds; }

private:
    std::vector<engine::Vec2> m_points;
    engine::RectF m_bounds;
};

// A thick line with round ends.
class CapsuleShape : public Shape {
public:
    CapsuleShape(const engine::Vec2& from, const engine::Vec2& to, float radius);
    float distance(const engine::Vec2& p) const override;
    engine::RectF bounds() const override;

private:
    engine::Vec2 m_from;
    engine::Vec2 m_to;
    float m_radius;
};

struct Style {
    engine::Color fill{1.0f, 1.0f, 1.0f, 1.0f};
    // The front face of a raised solid.
    engine::Color side{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Color outline{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;
    // How much lighter the top-left and darker the bottom-right of the face are.
    float light = 0.15f;
    float bevel = 0.0f;
    float gloss = 0.0f;
    // Edge blur in pixels; 0 is a crisp anti-aliased edge.
    float soft = 0.0f;
    float alpha = 1.0f;
    // A raised solid: the top face is the shape moved up by this many pixels, the front face fills the sweep.
    float height = 0.0f;
    float texture = 0.0f;
    float textureScale = 4.0f;
    bool shadow = false;
    engine::Vec2 shadowOffset{2.0f, 2.0f};
    float shadowBlur = 2.0f;
    float shadowAlpha = 0.35f;
};

engine::Color mix(const engine::Color& a, const engine::Color& b, float t);
// v limited to lo..hi; NaN, which hostile numbers in a description can produce, gives lo.
float bounded(float v, float lo, float hi);
engine::Color lighten(const engine::Color& c, float amount);

class Canvas {
public:
    explicit Canvas(engine::MemoryBitmap& bitmap);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    engine::Color get(int32_t x, int32_t y) const;
    void set(int32_t x, int32_t y, const engine::Color& c);
    // Straight-alpha "over" with the colour's alpha times coverage.
    void blend(int32_t x, int32_t y, const engine::Color& c, float coverage);

    // `texture` modulates the face when the style asks for it.
    void drawShape(const Shape& shape, const Style& style, const Noise* texture);
    void gradient(const engine::Color& top, const engine::Color& bottom, float diagonal);
    void checker(float cell, const engine::Vec2& offset, const engine::Color& a, const engine::Color& b);
    // Brightness modulation of the existing pixels: amount 0.1 is plus or minus 10 percent.
    void noise(const Noise& noise, float amount);
    // Darkens towards the edges of the picture.
    void vignette(float amount, float reach);

private:
    uint32_t* pixel(int32_t x, int32_t y) const { return m_pixels + static_cast<size_t>(y) * m_width + x; }

    uint32_t* m_pixels;
    int32_t m_width;
    int32_t m_height;
};

} // namespace imagegen
