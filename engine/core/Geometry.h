/*
 * Provides the vectors, rectangles, colours and ranges that the engine computes with. They are
 * plain values with public fields, and their setters accept what they are given: a rectangle may
 * have reversed edges until normalize is called or isEmpty is asked. Comparison is exact, field by
 * field, with no tolerance for rounding.
 */
#pragma once
// Small value types passed by value everywhere. Right and bottom edges are exclusive; y grows downwards;
// a positive rotation turns clockwise on the screen.

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

// Vec2 and Point convert into each other, so one has to be declared ahead; the Vec2 constructor
// that reads a Point is defined once Point is complete.
struct Point;

struct Vec2 {
    float x, y;

    // Leaves x and y unset in a plain "Vec2 v;", unlike Color and the ranges, whose fields have
    // defaults. Point, Rect and RectF behave the same way.
    Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    explicit Vec2(const Point& p);

    void set(float x_, float y_) { x = x_, y = y_; }
    void setZero() { x = y = 0.0f; }

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2& operator+=(const Vec2& o) { x += o.x, y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x, y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s, y *= s; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    void scale(float factor) { *this *= factor; }
    void translate(float dx, float dy) { x += dx, y += dy; }
    void rotate(float angle);
    // Enough for comparing distances, as it spares the square root.
    float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    void normalize();
};

struct Point {
    int32_t x, y;

    Point() = default;
    constexpr Point(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    // Each component is truncated toward zero.
    explicit Point(const Vec2& v) : x(static_cast<int32_t>(v.x)), y(static_cast<int32_t>(v.y)) {}

    void set(int32_t x_, int32_t y_) { x = x_, y = y_; }
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point& operator-=(const Point& o) { x -= o.x, y -= o.y; return *this; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }

    std::string toString() const;
};

// A float holds whole numbers exactly only up to 16777216, so larger coordinates are rounded.
inline Vec2::Vec2(const Point& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}

struct Rect {
    int32_t left, top, right, bottom;

    Rect() = default;
    constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // No + 1 is needed because right is exclusive: left 2 and right 5 cover 2, 3 and 4, a width of
    // 3. Reversed edges give a negative width.
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    void set(int32_t l, int32_t t, int32_t r, int32_t b) { left = l, top = t, right = r, bottom = b; }
    void clear() { set(0, 0, 0, 0); }
    void offset(int32_t dx, int32_t dy) { left += dx, right += dx, top += dy, bottom += dy; }
    // Reversed edges count as empty, which is how a failed intersection shows: 0..10 with 20..30
    // gives left 20 and right 10.
    bool isEmpty() const { return !(left < right && top < bottom); }
    // The result may be empty and is not normalised.
    void setIntersection(const Rect& a, const Rect& b);
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct RectF {
    float left, top, right, bottom;

    RectF() = default;
    constexpr RectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    void set(float l, float t, float r, float b) { left = l, top = t, right = r, bottom = b; }
    // The left edge stays put and the right one moves; setHeight likewise keeps the top.
    void setWidth(float w) { right = left + w; }
    void setHeight(float h) { bottom = top + h; }
    void moveTo(float x, float y);
    void offset(float dx, float dy) { left += dx, right += dx, top += dy, bottom += dy; }
    // Scales about the origin, so the position changes along with the size: 10..20 times 2 becomes
    // 20..40. A negative factor reverses the edges, and normalize puts them back in order.
    void scale(float sx, float sy) { left *= sx, right *= sx, top *= sy, bottom *= sy; }
    bool isEmpty() const { return left >= right || top >= bottom; }
    // With right and bottom exclusive, a point on the edge shared by two adjoining rectangles
    // belongs to just one of them.
    bool containsPoint(float x, float y) const { return left <= x && x < right && top <= y && y < bottom; }
    // Edges may coincide, so a rectangle contains itself.
    bool containsRect(const RectF& o) const
    {
        return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom;
    }
    // Rectangles that only touch do not intersect; a rectangle without area intersects nothing.
    bool intersects(const RectF& o) const;
    void setIntersection(const RectF& a, const RectF& b);
    void unite(const RectF& o);
    void normalize();
    bool operator==(const RectF& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct Color {
    // The default is opaque white; the constructor without alpha keeps it at 1, and setRGB leaves
    // the current alpha alone.
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    void setRGB(float r_, float g_, float b_) { r = r_, g = g_, b = b_; }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

struct FloatRange {
    float min = 0.0f, max = 0.0f;

    constexpr FloatRange() = default;
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float random() const;
    bool operator==(const FloatRange& o) const { return min == o.min && max == o.max; }
};

struct IntRange {
    int32_t min = 0, max = 0;

    constexpr IntRange() = default;
    constexpr IntRange(int32_t lo, int32_t hi) : min(lo), max(hi) {}
    int32_t random() const;
    bool operator==(const IntRange& o) const { return min == o.min && max == o.max; }
};

} // namespace engine
