/*
 * Checks how XML text becomes a particle system definition, and how a stream finds its numbered
 * images. Each text is written to a temporary file, parsed through a ParticleDefHandler, and the
 * definition is fetched once parsing is done. Most tests look at a single stream, wrapped in the
 * elements it needs by a helper. They pin down the defaults, the exact spelling of keywords and
 * the two notations for numbers, on which existing definition files depend.
 */
#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/ui/ParticleSystemDef.h"

using engine::FloatRange;
using engine::ParticleDefHandler;
using engine::ParticleStreamDef;
using engine::ParticleSystemDef;
using engine::Ref;
using engine::Vec2;

namespace {

class ParticleDefTest : public ::testing::Test {
protected:
    // The handler lives only for this call; the returned reference keeps the definition alive
    // after it. The result is null if the text held no particleSystem. Each call overwrites the
    // same file.
    Ref<ParticleSystemDef> read(const std::string& xml)
    {
        const std::string path = test::writeTempFile("particles.xml", xml);
        ParticleDefHandler handler;
        app.parseXmlFile(path, &handler);
        return handler.getDefinition();
    }

    // The first stream of a system holding one stream with the given children.
    Ref<ParticleStreamDef> stream(const std::string& children)
    {
        Ref<ParticleSystemDef> def
            = read("<particleSystem><particleStream>" + children + "</particleStream></particleSystem>");
        // A failed EXPECT does not stop the test, so the checked at() below still matters: with no
        // stream it throws instead of reading past the end.
        EXPECT_EQ(def->streams.size(), 1u);
        return def->streams.at(0);
    }

    test::FxTestApp app;
};

// The first stream sets its attributes and the second sets none, so the second shows the defaults,
// such as a rate of 5 and -1 for the times not given.
TEST_F(ParticleDefTest, SystemAndStreamAttributes)
{
    Ref<ParticleSystemDef> def = read("<particleSystem autoStop='2' warmup='0.5'>"
                                      "<particleStream emitRate='20' maxParticles='40' sequence='anim' "
                                      "animRate='12' offsetType='groupRelative'"
                                      " parent='hero' autoStop='1.5' startDelay='0.25' offset='3 , 4'/>"
                                      "<particleStream/></particleSystem>");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->autoStopTime, 2.0f);
    EXPECT_EQ(def->warmUpTime, 0.5f);
    ASSERT_EQ(def->streams.size(), 2u);
    const ParticleStreamDef& s = *def->streams[0];
    EXPECT_EQ(s.emissionRate, 20.0f);
    EXPECT_EQ(s.maxParticles, 40);
    EXPECT_TRUE(s.animated);
    EXPECT_EQ(s.animationRate, 12.0f);
    EXPECT_TRUE(s.groupRelative);
    EXPECT_EQ(s.parentName, "hero");
    EXPECT_EQ(s.autoStopTime, 1.5f);
    EXPECT_EQ(s.startDelay, 0.25f);
    EXPECT_EQ(s.offset, Vec2(3, 4));
    const ParticleStreamDef& d = *def->streams[1];
    EXPECT_EQ(d.emissionRate, 5.0f);
    EXPECT_EQ(d.maxParticles, 0);
    EXPECT_FALSE(d.animated);
    EXPECT_EQ(d.animationRate, 15.0f);
    EXPECT_FALSE(d.groupRelative);
    EXPECT_EQ(d.autoStopTime, -1.0f);
    EXPECT_EQ(d.startDelay, -1.0f);
}

// An absent element leaves the stream's initial values, while one present without attributes
// brings in the parser's own defaults: velocity is 0 to 0 in the first case and 0 to 10 in the
// second. Adding an empty element to a file therefore changes the effect.
TEST_F(ParticleDefTest, AnAbsentElementAndAnEmptyOneGiveDifferentDefaults)
{
    Ref<ParticleStreamDef> absent = stream("");
    EXPECT_EQ(absent->velocityX, FloatRange(0, 0));
    EXPECT_EQ(absent->lifetime, FloatRange(1, 1));
    EXPECT_EQ(absent->jitterXPeriod, FloatRange(1, 1));
    EXPECT_TRUE(absent->constantOpacity);
    EXPECT_FALSE(absent->attractorOn);
    Ref<ParticleStreamDef> empty
        = stream("<velocity/><particleLife/><opacity/><jitter axis='X'/><blackHole/>");
    EXPECT_EQ(empty->velocityX, FloatRange(0, 10));
    EXPECT_EQ(empty->velocityY, FloatRange(0, 10));
    EXPECT_EQ(empty->lifetime, FloatRange(1, 2));
    // The empty jitter names the X axis, so just that period drops to 0; Y keeps its initial 1.
    EXPECT_EQ(empty->jitterXPeriod, FloatRange(0, 0));
    EXPECT_EQ(empty->jitterYPeriod, FloatRange(1, 1));
    EXPECT_FALSE(empty->constantOpacity);
    EXPECT_TRUE(empty->attractorOn);
}

// Constant scale needs exactly 'true', and the filter is switched on by 'X', 'Y' or 'XY' but not
// by 'x' or 'YX'. A word that doesn't match raises no error and leaves the option off.
TEST_F(ParticleDefTest, KeywordsAreCaseSensitive)
{
    struct Case {
        const char* children;
        bool constantScale, filtered;
    } cases[] = {
        { "<scale constant='true'/><resource path='p' filter='X'/>", true, true },
        { "<scale constant='TRUE'/><resource path='p' filter='Y'/>", false, true },
        { "<scale/><resource path='p' filter='XY'/>", false, true },
        { "<resource path='p' filter='x'/>", false, false },
        { "<resource path='p' filter='YX'/>", false, false },
    };
    for (const Case& c : cases) {
        Ref<ParticleStreamDef> s = stream(c.children);
        EXPECT_EQ(s->constantScale, c.constantScale) << c.children;
        EXPECT_EQ(s->filtered, c.filtered) << c.children;
    }
    EXPECT_FALSE(
        read("<particleSystem><particleStream sequence='Anim'/></particleSystem>")->streams[0]->animated);
    // A resource without a path gets this marker text instead of an empty string.
    EXPECT_EQ(stream("<resource/>")->resourcePath, "INVALID_RES_PATH");
}

// A range is written in parentheses, and a bare number stands for both of its ends, so startY='7'
// gives 7 to 7. Points and forces are written as a pair without parentheses.
TEST_F(ParticleDefTest, ValuesOfTheChildElements)
{
    Ref<ParticleStreamDef> s
        = stream("<velocity startX='( -30 , 30 )' startY='( -80 , -40 )'/><acceleration rate='( 1 , 2 )'/>"
                 "<extForce force='0 , 60'/><position startX='( -5 , 5 )' startY='7'/><rotation degrees='( 0 "
                 ", 1.5 )'/>"
                 "<scale startScale='( 0.5 , 1 )' endScale='2'/><particleLife lifeTime='( 0.5 , 1 )'/>"
                 "<opacity startOp='1' endOp='0'/><jitter axis='Y' period='( 1 , 2 )' amplitude='3'/>"
                 "<blackHole pos='10 , 20' accel='50'/>");
    EXPECT_EQ(s->velocityX, FloatRange(-30, 30));
    EXPECT_EQ(s->velocityY, FloatRange(-80, -40));
    EXPECT_EQ(s->acceleration, FloatRange(1, 2));
    EXPECT_EQ(s->externalForce, Vec2(0, 60));
    EXPECT_EQ(s->positionX, FloatRange(-5, 5));
    EXPECT_EQ(s->positionY, FloatRange(7, 7));
    // The values are stored as written, with no conversion between units.
    EXPECT_EQ(s->direction, FloatRange(0, 1.5f));
    EXPECT_EQ(s->startScale, FloatRange(0.5f, 1));
    EXPECT_EQ(s->endScale, FloatRange(2, 2));
    EXPECT_EQ(s->lifetime, FloatRange(0.5f, 1));
    EXPECT_EQ(s->endOpacity, FloatRange(0, 0));
    EXPECT_EQ(s->jitterYPeriod, FloatRange(1, 2));
    EXPECT_EQ(s->jitterYAmplitude, FloatRange(3, 3));
    EXPECT_EQ(s->jitterXAmplitude, FloatRange(0, 0));
    EXPECT_EQ(s->attractorPoint, Vec2(10, 20));
    EXPECT_EQ(s->attractorAcceleration, 50.0f);
    // A force in the range notation is not understood and comes out as (0, 0), not as (0, 98).
    EXPECT_EQ(stream("<extForce force='( 0 , 98 )'/>")->externalForce, Vec2(0, 0));
}

TEST_F(ParticleDefTest, ElementsOutsideTheirParentsAreIgnored)
{
    // A stream outside a particleSystem creates nothing, so the definition stays null.
    EXPECT_FALSE(read("<root><particleStream emitRate='3'/></root>"));
    // A velocity directly under the system has no stream to apply to and is skipped. The nested
    // system replaces the one begun before it: the first stream is lost, and what remains is the
    // inner warm-up of 1 and the one stream with rate 9.
    Ref<ParticleSystemDef> def
        = read("<particleSystem><velocity/><particleStream/><velocity/>"
               "<particleSystem warmup='1'><particleStream emitRate='9'/></particleSystem>"
               "</particleSystem>");
    ASSERT_EQ(def->streams.size(), 1u);
    EXPECT_EQ(def->warmUpTime, 1.0f);
    EXPECT_EQ(def->streams[0]->emissionRate, 9.0f);
}

// Numbers are tried upwards from 0. Here 0 and 1 are found as png, the latter ahead of its jpg,
// and 2 as jpg; 3 is missing, so the search ends with three frames and 4 is never reached.
TEST_F(ParticleDefTest, ImageSequencesStopAtTheFirstGapAndPreferPng)
{
    app.files = { "fx/spark_2x2_0.png", "fx/spark_2x2_1.png", "fx/spark_2x2_1.jpg", "fx/spark_2x2_2.jpg",
        "fx/spark_2x2_4.png" };
    Ref<ParticleStreamDef> s = new ParticleStreamDef;
    s->resourcePath = "fx/spark_2x2_";
    EXPECT_TRUE(s->loadImages());
    ASSERT_EQ(s->frames.size(), 3u);
    // Comparing pointers works because the app hands out the same image object for the same name.
    EXPECT_EQ(s->frames[1].get(), app.getImage("fx/spark_2x2_1.png"));
    // The pivot is put at the middle of the 2 by 2 picture.
    EXPECT_EQ(s->frames[0]->getPivot(), engine::Point(1, 1));
    s->resourcePath = "INVALID_RES_PATH";
    // Loading again starts from an empty list, so a path that matches no file leaves no frames and
    // the earlier three are gone.
    s->loadImages();
    EXPECT_TRUE(s->frames.empty());
}

} // namespace
