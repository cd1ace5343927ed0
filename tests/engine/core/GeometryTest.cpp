/*
 * Pins down the edge rules of the engine's rectangles, vectors, points and colours, and the exact
 * sequence of its random numbers. The generator keeps one shared state, so a test that expects
 * certain values has to seed it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/Geometry.h"
#include "engine/core/Random.h"

namespace {

using engine::Point;
using engine::RectF;
using engine::Vec2;

TEST(RectF, HalfOpenContainment)
{
    const RectF r(0, 0, 10, 10);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {9.99f, 5, true}, {10, 5, false}, {5, 10, false}, {-0.01f, 5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(r.containsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
    // A rectangle contains one equal to itself, although its right and bottom edges are outside
    // for points.
    EXPECT_TRUE(r.containsRect(RectF(0, 0, 10, 10)));
    EXPECT_FALSE(r.containsRect(RectF(0, 0, 10.5f, 10)));
}

TEST(RectF, StrictIntersection)
{
    const RectF r(0, 0, 10, 10);
    struct Case {
        RectF other;
        bool hit;
    } cases[] = {{RectF(10, 0, 20, 10), false}, {RectF(9.5f, 0, 20, 10), true}, {RectF(0, 10, 10, 20), false},
                 {RectF(-5, -5, 0.1f, 0.1f), true}, {RectF(3, 3, 3, 8), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(r.intersects(c.other), c.hit);
        EXPECT_EQ(c.other.intersects(r), c.hit);
    }
    // A rectangle without width meets nothing, not even itself, just as the flat one inside r
    // above is no hit.
    const RectF flat(2, 2, 2, 5);
    EXPECT_FALSE(flat.intersects(flat));
}

TEST(RectF, NormalizeUniteMoveScale)
{
    RectF r(10, 10, 0, 0);
    r.normalize();
    EXPECT_EQ(r, RectF(0, 0, 10, 10));
    r.unite(RectF(-5, 2, 3, 20));
    EXPECT_EQ(r, RectF(-5, 0, 10, 20));
    // Moving keeps the size of 15 by 20. Scaling multiplies all four coordinates, so the corner
    // moves too, from (1, 1) to (2, 0.5).
    r.moveTo(1, 1);
    EXPECT_EQ(r, RectF(1, 1, 16, 21));
    r.scale(2, 0.5f);
    EXPECT_EQ(r, RectF(2, 0.5f, 32, 10.5f));
    RectF i;
    // The larger left is 6 and the smaller right is 5, so the width is -1, and isEmpty has to
    // count negative sizes as empty.
    i.setIntersection(RectF(0, 0, 5, 5), RectF(6, 6, 9, 9));
    EXPECT_TRUE(i.isEmpty());
    EXPECT_EQ(i, RectF(6, 6, 5, 5)); // not normalised
}

TEST(Rect, EmptinessAndIntersection)
{
    engine::Rect r(0, 0, 4, 3);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 3);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(engine::Rect(2, 0, 2, 5).isEmpty());
    r.offset(1, -1);
    EXPECT_EQ(r, engine::Rect(1, -1, 5, 2));
    engine::Rect i;
    i.setIntersection(engine::Rect(0, 0, 10, 10), engine::Rect(5, -5, 15, 5));
    EXPECT_EQ(i, engine::Rect(5, 0, 10, 5));
}

TEST(Vec2, RotateClockwiseOnScreenAndNormalize)
{
    Vec2 v(1, 0);
    // With y pointing down, a quarter turn from (1, 0) to (0, 1) looks clockwise.
    v.rotate(std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    Vec2 zero(0, 0);
    // The zero vector has no direction and must stay zero; dividing by its length would give NaN.
    zero.normalize();
    EXPECT_EQ(zero, Vec2(0, 0));
    Vec2 w(3, 4);
    EXPECT_FLOAT_EQ(w.length(), 5.0f);
    w.normalize();
    EXPECT_FLOAT_EQ(w.x, 0.6f);
}

TEST(Point, TruncatesTowardZeroAndPrints)
{
    // Rounding down would give -2 for -1.7.
    EXPECT_EQ(Point(Vec2(-1.7f, 2.7f)), Point(-1, 2));
    EXPECT_EQ(Point(3, -4).toString(), "(3,-4)");
    EXPECT_EQ(Vec2(Point(2, -3)), Vec2(2, -3));
}

TEST(Color, DefaultsOpaqueWhiteAndKeepsAlpha)
{
    engine::Color c;
    EXPECT_EQ(c, engine::Color(1, 1, 1, 1));
    engine::Color d(0.5f, 0.25f, 0.0f, 0.3f);
    d.setRGB(1, 0, 0);
    EXPECT_EQ(d, engine::Color(1, 0, 0, 0.3f));
    EXPECT_EQ(engine::Color(0.1f, 0.2f, 0.3f).a, 1.0f);
}

TEST(Random, SequenceIsFixedFromTheSeed)
{
    engine::seedRandom(1);
    // x = x * 214013 + 2531011 from 1, value (x >> 16) & 0x7FFF.
    EXPECT_EQ(engine::randomNext(), 41);
    EXPECT_EQ(engine::randomNext(), 18467);
    EXPECT_EQ(engine::randomNext(), 6334);
    engine::seedRandom(1);
    EXPECT_EQ(engine::randomNext(), 41);
}

TEST(Random, IntBoundsInclusiveEitherOrder)
{
    bool seen[4] = {};
    for (int i = 0; i < 2000; ++i) {
        const int a = engine::randomInt(5, 2);
        const int b = engine::randomInt(2, 5);
        ASSERT_GE(a, 2);
        ASSERT_LE(a, 5);
        ASSERT_GE(b, 2);
        ASSERT_LE(b, 5);
        // The range checks above leave the test on failure, so the index stays within 0 to 3.
        seen[a - 2] = true;
        EXPECT_EQ(engine::randomInt(3, 3), 3);
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_EQ(engine::IntRange(7, 7).random(), 7);
}

TEST(Random, FloatReachesBothEnds)
{
    // Walk the sequence until it has drawn both 0 and 32767.
    bool sawMax = false, sawMin = false;
    // A fixed seed makes every run walk the same numbers. The loop's limit allows about 61 draws
    // for each of the 32768 values.
    engine::seedRandom(12345);
    for (int i = 0; i < 2000000 && !(sawMax && sawMin); ++i) {
        const float f = engine::randomFloat(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        sawMax |= f == 1.0f;
        sawMin |= f == 0.0f;
    }
    EXPECT_TRUE(sawMax);
    EXPECT_TRUE(sawMin);
    for (int i = 0; i < 100; ++i) {
        const float f = engine::FloatRange(3.0f, 1.0f).random();
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 3.0f);
    }
}

} // namespace
