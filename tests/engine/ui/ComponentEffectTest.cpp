/*
 * Checks effects that move, scale or recolour, mostly by comparing them with values worked out by
 * hand. The wobble and pulse effects are attached to a small box and driven by updating the box
 * with frame events, usually a quarter period long, where a sine is 0 or at a peak. The slide
 * fader is given its target and level directly, and the colour filter is called one pixel at a
 * time.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/ui/HsvShiftFilter.h"
#include "engine/ui/SineWobble.h"
#include "engine/ui/SlideFader.h"

using engine::HsvShiftFilter;
using engine::Ref;
using engine::SinePulse;
using engine::SineWobble;
using engine::SlideFader;
using engine::Vec2;

namespace {

TEST(SineWobbleTest, SwaysAboutTheStartAndEndsWhereItBeganAfterAPeriod)
{
    Ref<test::Box> box = new test::Box(1, 1);
    box->setPositionXY(10, 10);
    // The arguments are the x and y periods, then the x and y amplitudes. Half a second is a
    // quarter of the x period, so the offset runs through 3, 0, -3 and 0.
    box->addEffect(new SineWobble(2, 1, 3, 0, 0));
    const float xs[] = { 13, 10, 7, 10 };
    for (float x : xs) {
        engine::FrameEvent event = test::frame(0.5f);
        box->update(event);
        EXPECT_NEAR(box->getX(), x, 1e-4f);
        EXPECT_NEAR(box->getY(), 10, 1e-4f);
    }
}

TEST(SineWobbleTest, AddsToOtherMotion)
{
    Ref<test::Box> box = new test::Box(1, 1);
    box->addEffect(new SineWobble(2, 1, 3, 0, 0));
    for (int i = 0; i < 4; ++i) {
        // The box is moved between updates, so the effect must add only the change in its offset.
        // Writing a remembered start position back would lose these moves; after a full period the
        // four steps of 5 remain, giving 20.
        box->setPositionXY(box->getX() + 5, box->getY());
        engine::FrameEvent event = test::frame(0.5f);
        box->update(event);
    }
    EXPECT_NEAR(box->getX(), 20, 1e-4f);
}

TEST(SineWobbleTest, AZeroPeriodIsOneSecondAlsoWhenSetLater)
{
    Ref<test::Box> box = new test::Box(1, 1);
    // Zero periods would mean a division by zero, so they count as one second: 0.25 seconds is a
    // quarter turn and gives the full amplitude of 2.
    Ref<SineWobble> wobble = new SineWobble(0, 0, 2, 2, 0);
    box->addEffect(wobble.get());
    engine::FrameEvent event = test::frame(0.25f);
    box->update(event);
    EXPECT_NEAR(box->getX(), 2, 1e-4f);
    // The setters must apply the same rule and keep the elapsed time: the second 0.25 seconds ends
    // at half a period, where the offset is 0.
    wobble->setX(0, 2);
    wobble->setY(0, 2);
    box->update(event);
    EXPECT_TRUE(std::isfinite(box->getX()));
    EXPECT_TRUE(std::isfinite(box->getY()));
    EXPECT_NEAR(box->getX(), 0, 1e-4f);
}

TEST(SinePulseTest, StartsInTheMiddleAndPeaksAQuarterPeriodLater)
{
    Ref<test::Box> box = new test::Box(1, 1);
    box->addEffect(new SinePulse(2, 0.5f, 1.5f, 2, 0.5f, 1.5f, 0));
    // A frame of zero length shows the starting scale, the middle of 0.5 to 1.5. Half a second
    // later, a quarter of the period, it is at the upper end.
    engine::FrameEvent still = test::frame(0);
    box->update(still);
    EXPECT_NEAR(box->getScale().x, 1.0f, 1e-5f);
    engine::FrameEvent quarter = test::frame(0.5f);
    box->update(quarter);
    EXPECT_NEAR(box->getScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(box->getScale().y, 1.5f, 1e-5f);
}

TEST(SinePulseTest, AZeroPeriodGivesAFiniteScale)
{
    Ref<test::Box> box = new test::Box(1, 1);
    Ref<SinePulse> pulse = new SinePulse(0, 0.5f, 1.5f, 0, 0.5f, 1.5f, 0);
    // The new y range goes from 1 to 2, so at the peak y reaches 2 while x reaches its own upper
    // end, 1.5.
    pulse->setYRange(0, 1, 2);
    box->addEffect(pulse.get());
    engine::FrameEvent event = test::frame(0.25f);
    box->update(event);
    EXPECT_NEAR(box->getScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(box->getScale().y, 2.0f, 1e-5f);
}

TEST(SlideFaderTest, PlacesTheTargetAlongThePathFullyOpaque)
{
    Ref<test::Box> box = new test::Box(1, 1);
    // Starts nearly transparent, so the check below fails unless the slide itself sets full alpha.
    box->setAlpha(0.2f);
    Ref<SlideFader> slide = new SlideFader(1.0f);
    slide->setTarget(box.get());
    slide->setPath(Vec2(0, 100), Vec2(0, 0));
    // A quarter of the way from y 100 to y 0 is 75.
    slide->setLevel(0.25f);
    EXPECT_EQ(box->getPosition(), Vec2(0, 75));
    EXPECT_EQ(box->getAlpha(), 1.0f);
}

struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

Pixel filtered(float hue, float saturation, float value, Pixel in)
{
    HsvShiftFilter filter;
    filter.setShift(hue, saturation, value);
    Pixel out {};
    filter.filterPixel(0, 0, in.r, in.g, in.b, in.a, out.r, out.g, out.b, out.a);
    return out;
}

TEST(HsvShiftFilterTest, ShiftsTable)
{
    // Hue is in degrees and wraps: blue at 240 plus 120 is 360, which is red. Value is capped, so
    // 128 / 255 + 0.5 gives 255 and does not overflow the byte. Black stays black under a hue or
    // saturation shift, and alpha passes through unchanged.
    struct Case {
        float hue, saturation, value;
        Pixel in, out;
    } cases[] = {
        { 120, 0, 0, { 255, 0, 0, 255 }, { 0, 255, 0, 255 } },
        { 120, 0, 0, { 0, 0, 255, 77 }, { 255, 0, 0, 77 } },
        { 720, 0, 0, { 255, 0, 0, 9 }, { 255, 0, 0, 9 } },
        { 0, 0, 0.5f, { 128, 128, 128, 255 }, { 255, 255, 255, 255 } },
        { 90, 0.5f, 0, { 0, 0, 0, 200 }, { 0, 0, 0, 200 } },
        { -72, 0.55f, 0, { 0, 0, 0, 1 }, { 0, 0, 0, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(filtered(c.hue, c.saturation, c.value, c.in) == c.out) << c.hue << " " << c.saturation;
    // Only alpha is checked, as the hue left from such a shift has no useful value. The call must
    // also return, which taking off 360 at a time would not.
    EXPECT_EQ(filtered(1e30f, 0, 0, { 255, 0, 0, 99 }).a, 99);
    const Pixel lifted = filtered(0, 0, 0.5f, { 0, 0, 0, 255 });
    // 0.5 * 255 = 127.5 is cut, not rounded, to 127.
    EXPECT_EQ(lifted.r, 127);
    EXPECT_EQ(lifted.r, lifted.g);
}

TEST(HsvShiftFilterTest, HueWrapsIntoOneTurn)
{
    struct Case {
        uint8_t r, g, b;
        float shift, hue;
    } cases[] = {
        // hue 350: (255, 0, 42.5)
        { 255, 0, 43, 20, 10 },
        { 255, 43, 0, -30, 340 },
    };
    for (const Case& c : cases) {
        float hue, saturation, value;
        HsvShiftFilter::rgbToHsv(c.r, c.g, c.b, hue, saturation, value);
        HsvShiftFilter filter;
        filter.setShift(c.shift, 0, 0);
        uint8_t r, g, b, a;
        filter.filterPixel(0, 0, c.r, c.g, c.b, 255, r, g, b, a);
        float outHue, outSaturation, outValue;
        HsvShiftFilter::rgbToHsv(r, g, b, outHue, outSaturation, outValue);
        // The result is measured by converting it back to hue. Bytes hold the colours only roughly
        // (43 gives about 349.9, not 350), hence the half degree of tolerance.
        EXPECT_NEAR(outHue, c.hue, 0.5f) << c.shift;
    }
}

TEST(HsvShiftFilterTest, ConversionsAtTheEdges)
{
    float hue, saturation, value;
    HsvShiftFilter::rgbToHsv(0, 0, 0, hue, saturation, value);
    // Black has no hue and is marked with -1, whereas a grey gets hue 0.
    EXPECT_EQ(hue, -1.0f);
    EXPECT_EQ(saturation, 0.0f);
    HsvShiftFilter::rgbToHsv(90, 90, 90, hue, saturation, value);
    EXPECT_EQ(hue, 0.0f);
    uint8_t r, g, b;
    // 0.999 * 255 = 254.7 becomes 254, so only a full value of 1 reaches 255.
    HsvShiftFilter::hsvToRgb(0, 0, 0.999f, r, g, b);
    EXPECT_EQ(r, 254);
    HsvShiftFilter::hsvToRgb(240, 1, 1, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
}

// The vertical sway has its own period and amplitude: four seconds of five pixels, beside a still x.
TEST(SineWobbleTest, SwaysVerticallyWithItsOwnPeriodAndAmplitude)
{
    Ref<test::Box> box = new test::Box(1, 1);
    box->setPositionXY(10, 10);
    // The x period is set but its amplitude is 0, so x must stay at 10. One second is a quarter of
    // the y period.
    box->addEffect(new SineWobble(2, 4, 0, 5, 0));
    const float ys[] = { 15, 10, 5, 10 };
    for (float y : ys) {
        engine::FrameEvent event = test::frame(1.0f);
        box->update(event);
        EXPECT_NEAR(box->getY(), y, 1e-4f);
        EXPECT_NEAR(box->getX(), 10, 1e-4f);
    }
}

} // namespace
