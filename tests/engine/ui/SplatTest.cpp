/*
 * Checks the life of splats made by a SplatFactory: creation from a named definition, movement and
 * fading per update, and removal with a death callback and signal. A new splat is first held as
 * pending, and the next factory update makes it a child and starts its life. Tests therefore fill
 * a SplatDef, call create, advance with step and read the splat. Death notices are collected in
 * one global list, so their order can be compared. The last tests cover the order of random draws
 * and the reading of definitions from XML.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "FxTestSupport.h"
#include "UiTestSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/ui/SplatFactory.h"
#include "engine/ui/TextItem.h"

using engine::FloatRange;
using engine::Object;
using engine::Ref;
using engine::Splat;
using engine::SplatDef;
using engine::SplatFactory;
using engine::Vec2;

namespace {

// Global because the death callback is a plain function without access to the fixture; the
// fixture's constructor empties it for each test.
std::vector<std::string> g_events;

// User data that reports its own destruction through a flag. The flag must outlive the object, so
// tests declare it before handing the object over.
struct Tag : Object {
    explicit Tag(bool* gone)
        : m_gone(gone)
    {
    }
    ~Tag() override { *m_gone = true; }
    bool* m_gone;
};

void onDeath(Object* data)
{
    g_events.push_back(data ? "callback with data" : "callback");
}

struct DeathListener : engine::SignalReceiver {
    void onDeath(void*) { g_events.emplace_back("signal"); }
};

class SplatTest : public ::testing::Test {
protected:
    SplatTest()
    {
        g_events.clear();
        // Reseeding gives each test the same random sequence, whatever ran before it.
        engine::seedRandom(engine::kDefaultRandomSeed);
    }

    // Registers the definition under one fixed name, so a second call replaces the first
    // definition. The returned pointer holds no reference; a test that reads the splat after its
    // death must keep a Ref.
    Splat* create(const SplatDef& def, float x = 320, float y = 200)
    {
        factory->addDefinition("test", def);
        return factory->createSplat("test", x, y, &onDeath, nullptr);
    }

    void step(float dt)
    {
        engine::FrameEvent event = test::frame(dt);
        factory->update(event);
    }

    test::FxTestApp app;
    Ref<SplatFactory> factory = new SplatFactory;
};

TEST_F(SplatTest, FadesOverItsLifeAndTellsTheCallbackBeforeTheSignal)
{
    SplatDef def;
    def.endOpacity = 0;
    Ref<Splat> splat = create(def);
    DeathListener listener;
    splat->deathSignal.connect(&listener, &DeathListener::onDeath);
    EXPECT_EQ(factory->getChildCount(), 0u);
    // With the default life of 1 s, each 0.25 s step takes a quarter of the opacity. Alpha stays
    // at 0 in the fifth step, where the remaining life is already negative.
    const float alphas[] = { 0.75f, 0.5f, 0.25f, 0.0f, 0.0f };
    for (float alpha : alphas) {
        step(0.25f);
        ASSERT_EQ(factory->getChildCount(), 1u);
        EXPECT_FLOAT_EQ(splat->getAlpha(), alpha);
    }
    // The splat is still a child at -0.25 s; the following update removes it and sends the
    // notices.
    EXPECT_FLOAT_EQ(splat->getRemainingLife(), -0.25f);
    EXPECT_TRUE(g_events.empty());
    step(0.25f);
    EXPECT_EQ(factory->getChildCount(), 0u);
    EXPECT_EQ(g_events, (std::vector<std::string> { "callback", "signal" }));
}

TEST_F(SplatTest, TheScaleMovesInsideItsWindow)
{
    // The window is given in fractions of the life. From 0.5 to 1.0 the scale is still 1 at half
    // life, 1.5 at three quarters and 2 at the end. A window of zero length must jump to the end
    // scale, without dividing zero by zero.
    struct Case {
        float start, end;
        std::vector<float> scales;
    } cases[] = {
        { 0.5f, 1.0f, { 1.0f, 1.0f, 1.5f, 2.0f } },
        { 0.5f, 0.5f, { 1.0f, 2.0f, 2.0f, 2.0f } },
        { 0.0f, 0.0f, { 2.0f, 2.0f, 2.0f, 2.0f } },
    };
    for (const Case& c : cases) {
        SplatDef def;
        def.endScale = FloatRange(2, 2);
        def.scaleWindowStart = c.start;
        def.scaleWindowEnd = c.end;
        Ref<Splat> splat = create(def);
        for (float scale : c.scales) {
            step(0.25f);
            EXPECT_TRUE(std::isfinite(splat->getScale().x));
            EXPECT_FLOAT_EQ(splat->getScale().x, scale) << c.start << " " << c.end;
        }
        // Two more steps after the four above take the splat past its end, so it is gone before
        // the next case.
        step(0.25f);
        step(0.25f);
    }
}

TEST_F(SplatTest, ABrakingSplatStopsInsteadOfFallingBack)
{
    SplatDef def;
    def.velocityY = FloatRange(-100, -100);
    def.acceleration = FloatRange(-200, -200);
    def.lifetime = FloatRange(2, 2);
    Ref<Splat> splat = create(def, 320, 200);
    std::vector<float> ys;
    for (int i = 0; i < 10; ++i) {
        step(0.1f);
        ys.push_back(splat->getY());
    }
    // The speed drops by 20 per step before the move, giving 80, 60, 40, 20 and 0. The splat thus
    // rises 20 in all, to 180, and must then rest there instead of turning back.
    EXPECT_NEAR(ys[4], 200 - (80 + 60 + 40 + 20 + 0) * 0.1f, 1e-3f);
    EXPECT_EQ(splat->getVelocity(), Vec2(0, 0));
    EXPECT_EQ(ys[9], ys[4]);
}

TEST_F(SplatTest, ADestinationNeedsBothCoordinates)
{
    SplatDef def;
    def.velocityX = FloatRange(40, 40);
    // A zero coordinate counts as not set, so this splat flies by its velocity: 320 + 40 * 0.5 =
    // 340.
    def.destination = Vec2(100, 0);
    Ref<Splat> flying = create(def, 320, 200);
    step(0.5f);
    EXPECT_FLOAT_EQ(flying->getX(), 340);
    // With both coordinates set, the splat covers the way in its 1 s life and ignores the
    // velocity. At half time it is midway between (300, 200) and (100, 50).
    def.destination = Vec2(100, 50);
    Ref<Splat> travelling = create(def, 300, 200);
    step(0.5f);
    EXPECT_FLOAT_EQ(travelling->getX(), 200);
    EXPECT_FLOAT_EQ(travelling->getY(), 125);
    step(0.5f);
    EXPECT_EQ(travelling->getPosition(), Vec2(100, 50));
}

TEST_F(SplatTest, SplatsAreKeptOnTheScreen)
{
    SplatDef def;
    def.imagePath = "pop_60x20.png";
    def.pivotCentred = true;
    struct Case {
        // The picture is 60 wide with a centred pivot, so the position stays 30 away from the
        // edges at 0 and 640.
        float x, placed;
    } cases[] = { { 10, 30 }, { 630, 610 }, { 300, 300 } };
    for (const Case& c : cases)
        EXPECT_EQ(create(def, c.x, 5)->getX(), c.placed) << c.x;
}

TEST_F(SplatTest, TextReplacesThePictureAndAnEmptyTextChangesNothing)
{
    SplatDef def;
    def.imagePath = "pop_60x20.png";
    Splat* splat = create(def);
    ASSERT_EQ(splat->getChildCount(), 1u);
    splat->setText("");
    EXPECT_EQ(splat->getChild(0)->getTypeName(), "Image");
    // The image path is still set here; the text takes its place, leaving one child instead of
    // two.
    def.fontPath = "font.xml";
    def.text = "+100";
    def.textColor = engine::Color(1, 0, 0, 1);
    Splat* text = create(def);
    ASSERT_EQ(text->getChildCount(), 1u);
    auto* item = dynamic_cast<engine::TextItem*>(text->getChild(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getText(), "+100");
    EXPECT_EQ(item->getColorMode(), engine::ColorMode::Multiply);
}

TEST_F(SplatTest, AMissingPictureIsLoggedAndShowsNothing)
{
    SplatDef def;
    def.imagePath = "nothing.png";
    Splat* splat = create(def);
    // A missing picture still yields a splat, while an unknown definition name yields null, so
    // callers must check the result.
    ASSERT_TRUE(splat);
    EXPECT_EQ(splat->getChildCount(), 0u);
    EXPECT_TRUE(app.logContains("nothing.png"));
    EXPECT_FALSE(factory->createSplat("unknown", 0, 0, nullptr, nullptr));
}

TEST_F(SplatTest, TheFactoryOwnsPendingSplatsAndTheirUserData)
{
    bool gone = false;
    factory->addDefinition("test", SplatDef());
    EXPECT_TRUE(factory->createSplat("test", 1, 1, &onDeath, new Tag(&gone)));
    EXPECT_EQ(factory->getPendingCount(), 1u);
    // Dropping the factory's last reference destroys the pending splat and its data without
    // running the callback.
    factory = nullptr;
    EXPECT_TRUE(gone);
    EXPECT_TRUE(g_events.empty());
    bool unused = false;
    Ref<SplatFactory> other = new SplatFactory;
    // The factory takes over the user data even when it creates nothing, so the caller must not
    // delete it after a failure.
    EXPECT_FALSE(other->createSplat("none", 1, 1, &onDeath, new Tag(&unused)));
    EXPECT_TRUE(unused);
}

TEST_F(SplatTest, TheCallbackGetsItsDataAndTheDataIsReleasedWithTheSplat)
{
    bool gone = false;
    factory->addDefinition("test", SplatDef());
    factory->createSplat("test", 1, 1, &onDeath, new Tag(&gone));
    // The life goes from 1 to 0.25 and then to -0.5, and the third update removes the splat. No
    // listener is connected, so the callback is the one entry.
    for (int i = 0; i < 3; ++i)
        step(0.75f);
    EXPECT_EQ(g_events, (std::vector<std::string> { "callback with data" }));
    EXPECT_TRUE(gone);
}

TEST_F(SplatTest, SplatsOfOneFrameAreAddedInCreationOrder)
{
    SplatDef def;
    Splat* first = create(def);
    Splat* second = create(def);
    step(0.1f);
    ASSERT_EQ(factory->getChildCount(), 2u);
    EXPECT_EQ(factory->getChild(0), first);
    EXPECT_EQ(factory->getChild(1), second);
    // The factory's own bounds stay empty although it has children.
    EXPECT_EQ(factory->getBounds(), engine::RectF(0, 0, 0, 0));
}

TEST_F(SplatTest, TheDrawsComeInTheFixedOrder)
{
    SplatDef def;
    def.acceleration = FloatRange(1, 2);
    def.velocityX = FloatRange(0, 0);
    def.velocityY = FloatRange(-50, -50);
    // A quarter turn takes the velocity (0, -50) to about (50, 0) on creation, before any update.
    def.direction = FloatRange(1.5707964f, 1.5707964f);
    def.startScale = FloatRange(1, 2);
    def.endScale = FloatRange(3, 4);
    def.jitterXPeriod = FloatRange(1, 2);
    def.jitterXAmplitude = FloatRange(3, 4);
    def.lifetime = FloatRange(5, 6);
    engine::seedRandom(42);
    Splat* splat = create(def);
    // Replays the sequence from the same seed: four draws precede the start scale and five more
    // lie between it and the lifetime. Adding, dropping or moving a draw in the creation code
    // would shift the values after it.
    engine::seedRandom(42);
    for (int i = 0; i < 4; ++i)
        engine::randomNext();
    const float startScale = engine::randomFloat(1, 2);
    for (int i = 0; i < 5; ++i)
        engine::randomNext();
    const float life = engine::randomFloat(5, 6);
    EXPECT_EQ(splat->getScale().x, startScale);
    EXPECT_EQ(splat->getLifetime(), life);
    EXPECT_NEAR(splat->getVelocity().x, 50, 1e-3f);
}

TEST_F(SplatTest, DefinitionsAreReadWithTheirDefaults)
{
    // An element without attributes gets other defaults than a missing one: the empty velocity
    // gives a range of 0 to 10, while the splat without it keeps 0 to 0. The stray velocity after
    // the last splat must do no harm.
    const std::string path = test::writeTempFile("splats.xml",
        "<splats><splat name='scoreSplat' lifeTime='( 1 , 2 )'><velocity/><scale/>"
        "<rotation degrees='0.5'/><opacity endOp='0'/><resource type='image'/>"
        "<resource type='text' text='hi' textStyle='bigshadowy' color='1 , 0 , 0'/>"
        "<jitter axis='Y'/><destination pos='5 , 6'/></splat>"
        "<splat name='plain'><resource type='sound' path='x'/></splat><velocity/></splats>");
    ASSERT_TRUE(factory->loadDefinitions(path));
    const SplatDef* d = factory->findDefinition("scoreSplat");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lifetime, FloatRange(1, 2));
    EXPECT_EQ(d->velocityX, FloatRange(0, 10));
    EXPECT_EQ(d->scaleWindowEnd, 1.0f);
    // The value of the degrees attribute is taken over as it stands, without conversion.
    EXPECT_EQ(d->direction, FloatRange(0.5f, 0.5f));
    EXPECT_EQ(d->endOpacity, 0.0f);
    EXPECT_EQ(d->imagePath, "INVALID_RES_PATH");
    EXPECT_TRUE(d->pivotCentred);
    EXPECT_EQ(d->text, "hi");
    EXPECT_EQ(d->fontPath, "INVALID_FONT_PATH");
    // No shadow attribute is given; the shadow comes from the style name.
    EXPECT_TRUE(d->textShadow);
    EXPECT_EQ(d->shadowOffset, Vec2(1, 1));
    EXPECT_EQ(d->shadowOpacity, 1.0f);
    EXPECT_EQ(d->textColor, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(d->jitterYPeriod, FloatRange(1, 1));
    EXPECT_EQ(d->jitterXPeriod, FloatRange(0, 0));
    EXPECT_EQ(d->destination, Vec2(5, 6));
    const SplatDef* plain = factory->findDefinition("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->lifetime, FloatRange(1, 1));
    EXPECT_EQ(plain->velocityX, FloatRange(0, 0));
    // A resource of type sound leaves the image path untouched.
    EXPECT_TRUE(plain->imagePath.empty());
    EXPECT_FALSE(factory->loadDefinitions(test::writeTempFile("bad.xml", "<a><splat name='late'></a>")));
}

} // namespace
