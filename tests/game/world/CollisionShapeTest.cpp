/*
 * Checks overlap between circles and boxes, the position rules of a box, collisions between grid
 * objects and the debug outlines. A table of shape pairs is built from small setups and tested in
 * both directions. The outline test draws into a context that records each call along with the
 * translation, colour and alpha in force, so that placement and restored state can be compared
 * afterwards.
 */
#include "game/world/CollisionShape.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/graphics/RenderContext.h"
#include "game/world/GridObject.h"

namespace {

using engine::Ref;
using engine::Vec2;
using game::BoxShape;
using game::CircleShape;
using game::CollisionShape;

// Describes one shape of a pair. With placed false, setPosition is never called, which matters for
// a box: it then spans from the origin to its side length instead of being centred on its
// position.
struct ShapeSetup {
    bool box;
    float size; // side of a box, radius of a circle
    Vec2 position;
    bool placed = true;
};

Ref<CollisionShape> makeShape(const ShapeSetup& setup)
{
    Ref<CollisionShape> shape;
    if (setup.box)
        shape = new BoxShape(setup.size);
    else
        shape = new CircleShape(setup.size);
    if (setup.placed)
        shape->setPosition(setup.position);
    return shape;
}

ShapeSetup circle(float radius, float x, float y)
{
    return { false, radius, Vec2(x, y) };
}

ShapeSetup box(float side, float x, float y)
{
    return { true, side, Vec2(x, y) };
}

ShapeSetup unplacedBox(float side)
{
    return { true, side, Vec2(0, 0), false };
}

TEST(CollisionShape, EveryPairOfShapes)
{
    // Shapes that merely touch do not collide. The diagonal circles are about 9.9 apart with radii
    // adding up to 10, so they do. Near the box corner at (5,5), a centre at 6.4 is about 1.98
    // away and within radius 2, while one at 6.5 is about 2.12 away. A zero circle has no reach,
    // so it misses even inside a box. An unplaced box of side 10 covers 0 to 10, hence it overlaps
    // a box centred at 12, which starts at 7, and just touches one centred at 15.
    struct Case {
        const char* what;
        ShapeSetup a, b;
        bool collides;
    } cases[] = {
        { "circles 20 apart, radii 10", circle(10, 0, 0), circle(10, 20, 0), false },
        { "circles 19.9 apart", circle(10, 0, 0), circle(10, 19.9f, 0), true },
        { "circles on a diagonal", circle(5, 0, 0), circle(5, 7, 7), true },
        { "concentric circles", circle(3, 4, 4), circle(1, 4, 4), true },
        { "zero circles at one point", circle(0, 4, 4), circle(0, 4, 4), false },
        { "boxes of side 15 at x 0 and 15", box(15, 0, 0), box(15, 15, 0), false },
        { "boxes of side 15 at x 0 and 14.9", box(15, 0, 0), box(15, 14.9f, 0), true },
        { "boxes touching below", box(10, 0, 0), box(10, 0, 10), false },
        { "box inside a box", box(30, 0, 0), box(2, 3, 3), true },
        { "circle centre inside a box", box(10, 0, 0), circle(1, 2, 2), true },
        { "zero circle centre inside a box", box(10, 0, 0), circle(0, 2, 2), false },
        { "circle reaching a box side", box(10, 0, 0), circle(2, 6.9f, 0), true },
        { "circle touching a box side", box(10, 0, 0), circle(2, 7, 0), false },
        { "circle near a box corner", box(10, 0, 0), circle(2, 6.4f, 6.4f), true },
        { "circle outside a box corner", box(10, 0, 0), circle(2, 6.5f, 6.5f), false },
        { "unplaced box against a circle at its centre", unplacedBox(10), circle(1, 5, 5), true },
        { "unplaced box against a circle at its corner", unplacedBox(10), circle(1, 0, 0), true },
        { "unplaced box against a circle left of it", unplacedBox(10), circle(1, -1, 5), false },
        { "unplaced box against a placed box", unplacedBox(10), box(10, 12, 12), true },
        { "unplaced box touching a placed box", unplacedBox(10), box(10, 15, 15), false },
        { "unplaced boxes", unplacedBox(10), unplacedBox(4), true },
    };
    for (const Case& c : cases) {
        Ref<CollisionShape> a = makeShape(c.a);
        Ref<CollisionShape> b = makeShape(c.b);
        EXPECT_EQ(a->collides(*b), c.collides) << c.what;
        // The two shapes may be of different types, so the swapped call can take another path and
        // must give the same answer.
        EXPECT_EQ(b->collides(*a), c.collides) << c.what << " (swapped)";
    }
}

TEST(CollisionShape, BoxRectFollowsThePosition)
{
    Ref<BoxShape> shape = new BoxShape(15);
    // Before placement the rectangle starts at the origin although the position reads (0,0). Once
    // placed, the position is the centre: 100 with half a side of 7.5 gives 92.5 to 107.5.
    EXPECT_EQ(shape->getRect(), engine::RectF(0, 0, 15, 15));
    EXPECT_EQ(shape->getPosition(), Vec2(0, 0));
    shape->setPosition(Vec2(100, 50));
    EXPECT_EQ(shape->getRect(), engine::RectF(92.5f, 42.5f, 107.5f, 57.5f));
    EXPECT_EQ(shape->getPosition(), Vec2(100, 50));
}

TEST(CollisionShape, GridObjectsCollideOnlyWithShapes)
{
    // Deriving from the grid object gives the test access to m_shape, so a shape can be set
    // without a real game object.
    class Shaped : public game::GridObject {
    public:
        explicit Shaped(CollisionShape* shape) { m_shape = shape; }
    };
    Ref<game::GridObject> plain = new game::GridObject();
    Ref<game::GridObject> a = new Shaped(new CircleShape(5));
    Ref<game::GridObject> b = new Shaped(new CircleShape(5));
    // Both circles are still unplaced and so share one spot.
    EXPECT_TRUE(a->collidesWith(*b));
    // An object without a shape collides with nothing, whichever side asks.
    EXPECT_FALSE(a->collidesWith(*plain));
    EXPECT_FALSE(plain->collidesWith(*a));
    // Ten apart with radii of 5 each is a mere touch.
    b->getShape()->setPosition(Vec2(10, 0));
    EXPECT_FALSE(a->collidesWith(*b));
}

// Records the outline calls with the state they were drawn in.
class RecordingContext : public engine::RenderContext {
public:
    struct Call {
        std::string what;
        Vec2 at;
        float a, b;
        Vec2 translation;
        engine::Color color;
        float alpha;
    };

    // The overrides with empty bodies record nothing, so an outline drawn through them would be
    // missing from the expected two calls.
    void drawImage(engine::Bitmap*, const engine::Rect&, float, float) override { }
    void drawImageAt(engine::Bitmap*, float, float) override { }
    void drawImageAtOrigin(engine::Bitmap*) override { }
    void drawRect(const engine::Rect&) override { }
    // This call carries no position. The rectangle's place is known from the translation alone,
    // which is why record stores it.
    void drawRectSize(float w, float h) override { record("rect", Vec2(0, 0), w, h); }
    void fillRect(const engine::Rect&) override { }
    void fillRectSize(float, float) override { }
    void drawLine(const Vec2&, const Vec2&) override { }
    void drawCircle(const Vec2& centre, float radius) override { record("circle", centre, radius, radius); }

    std::vector<Call> calls;

private:
    // Copies the context state at the moment of the call, since the caller may restore it right
    // afterwards.
    void record(const char* what, const Vec2& at, float a, float b)
    {
        calls.push_back({ what, at, a, b, getTranslation(), getColor(), getAlpha() });
    }
};

TEST(CollisionShape, DebugOutlinesInWhite)
{
    RecordingContext context;
    // Translation, colour and alpha are set to unusual values, so an outline that inherits the
    // colour or alpha, or fails to restore the state, is noticed.
    context.translate(3, 4);
    context.setColorRGB(0.2f, 0.3f, 0.4f);
    context.setAlpha(0.5f);
    const size_t depth = context.stateDepth();

    Ref<CircleShape> circle = new CircleShape(6);
    circle->setPosition(Vec2(40, 50));
    circle->drawDebug(context);
    Ref<BoxShape> box = new BoxShape(10);
    box->setPosition(Vec2(20, 30));
    box->drawDebug(context);

    ASSERT_EQ(context.calls.size(), 2u);
    const RecordingContext::Call& c = context.calls[0];
    EXPECT_EQ(c.what, "circle");
    EXPECT_EQ(c.at, Vec2(40, 50));
    EXPECT_EQ(c.a, 6.0f);
    EXPECT_EQ(c.translation, Vec2(3, 4));
    const RecordingContext::Call& b = context.calls[1];
    EXPECT_EQ(b.what, "rect");
    EXPECT_EQ(b.a, 10.0f);
    EXPECT_EQ(b.b, 10.0f);
    // The box moves the context to its top left corner: centre (20,30) less half a side gives
    // (15,25), and the outer translation (3,4) makes it (18,29). The circle passes its centre
    // instead and leaves the translation as it was.
    EXPECT_EQ(b.translation, Vec2(18, 29));
    for (const RecordingContext::Call& call : context.calls) {
        EXPECT_EQ(call.color.r, 1.0f);
        EXPECT_EQ(call.color.g, 1.0f);
        EXPECT_EQ(call.color.b, 1.0f);
        EXPECT_EQ(call.alpha, 1.0f);
    }
    // Drawing must leave the state stack as deep as before and the outer values in force.
    EXPECT_EQ(context.stateDepth(), depth);
    EXPECT_EQ(context.getTranslation(), Vec2(3, 4));
    EXPECT_EQ(context.getAlpha(), 0.5f);
}

} // namespace
