/*
 * Checks how a frame animation loads numbered picture files and moves its playback position as
 * time passes. The fixture puts file names into the fake app, loads an animation from them and
 * feeds it frame events of a chosen length. The cases cover wrapping, stopping at an end, clamped
 * ranges and rates that are no usable number.
 */
#include "engine/ui/AnimImage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "FxTestSupport.h"
#include "UiTestSupport.h"
#include "engine/core/Ref.h"

using engine::AnimImage;
using engine::Ref;

namespace {

class AnimImageTest : public ::testing::Test {
protected:
    // Frames walk_4x4_0.png ... of the given count.
    Ref<AnimImage> makeAnim(int frames)
    {
        // The numbers run from 0 without a gap, because loading ends at the first number that has
        // no file.
        for (int i = 0; i < frames; ++i)
            app.files.insert("walk_4x4_" + std::to_string(i) + ".png");
        Ref<AnimImage> anim = new AnimImage;
        anim->loadFrames("walk_4x4_", "", 0);
        return anim;
    }

    void step(AnimImage& anim, float seconds)
    {
        engine::FrameEvent event = test::frame(seconds);
        anim.update(event);
    }

    test::FxTestApp app;
};

TEST_F(AnimImageTest, LoadsUpToTheFirstGapWithTheExtensionOfTheFirstFile)
{
    // File 3 exists only as .png, so a load that settled on .jpg at file 1 ends after two frames.
    // The indices still count from 0 although the file numbers start at 1.
    app.files = { "run_2x2_1.jpg", "run_2x2_2.jpg", "run_2x2_3.png" };
    Ref<AnimImage> anim = new AnimImage;
    EXPECT_EQ(anim->loadFrames("run_2x2_", "", 1), 2);
    EXPECT_EQ(anim->getSelectedIndex(), 0);
    EXPECT_EQ(anim->getLastFrame(), 1);
    Ref<AnimImage> none = new AnimImage;
    EXPECT_EQ(none->loadFrames("missing_2x2_", "", 0), 0);
    // With nothing loaded, playing must leave the index at -1.
    none->play();
    step(*none, 1.0f);
    EXPECT_EQ(none->getSelectedIndex(), -1);
}

TEST_F(AnimImageTest, LongPrefixesAreNotCut)
{
    const std::string prefix = std::string(300, 'p') + "_2x2_";
    app.files = { prefix + "0.png", prefix + "1.png" };
    Ref<AnimImage> anim = new AnimImage;
    EXPECT_EQ(anim->loadFrames(prefix, ".png", 0), 2);
}

TEST_F(AnimImageTest, FrameTable)
{
    struct Step {
        float rate, dt;
    };
    // The position moves by rate * dt from the first frame. Looping wraps it by the range's
    // length: 2 + 20 * 0.25 = 7 in the range 2 to 5 becomes 7 - 4 = 3. Without looping it stops at
    // the end it ran into. Going backwards, -0.5 still shows frame 0, and only -1.5 wraps, to 8.5.
    struct Case {
        int first, last;
        bool looping;
        std::vector<Step> steps;
        float position;
        int frame;
        bool playing;
    } cases[] = {
        { 0, 9, true, { { 10, 0.95f } }, 9.5f, 9, true },
        { 0, 9, true, { { 10, 0.95f }, { 10, 0.1f } }, 0.5f, 0, true },
        { 0, 9, false, { { 10, 0.95f }, { 10, 0.1f } }, 9, 9, false },
        { 2, 5, true, { { 20, 0.25f } }, 3, 3, true },
        { 0, 9, true, { { 10, 0.05f }, { -10, 0.1f } }, -0.5f, 0, true },
        { 0, 9, true, { { 10, 0.05f }, { -10, 0.1f }, { -10, 0.1f } }, 8.5f, 8, true },
        { 0, 9, false, { { 10, 0.05f }, { -10, 0.1f }, { -10, 0.1f } }, 0, 0, false },
        { 0, 9, true, { { 1000, 0.33f } }, 0, 0, true },
    };
    for (const Case& c : cases) {
        Ref<AnimImage> anim = makeAnim(10);
        anim->setFrameRange(c.first, c.last);
        anim->setCurrentFrame(c.first);
        anim->setLooping(c.looping);
        anim->play();
        for (const Step& s : c.steps) {
            anim->setFrameRate(s.rate);
            step(*anim, s.dt);
        }
        EXPECT_NEAR(anim->getPlaybackPosition(), c.position, 1e-4f) << c.first << " " << c.steps.size();
        EXPECT_EQ(anim->getSelectedIndex(), c.frame) << c.first << " " << c.steps.size();
        EXPECT_EQ(anim->isPlaying(), c.playing) << c.first << " " << c.steps.size();
    }
}

TEST_F(AnimImageTest, RangesAndCurrentFrameAreClamped)
{
    Ref<AnimImage> anim = makeAnim(10);
    anim->setFrameRange(-3, 100);
    EXPECT_EQ(anim->getFirstFrame(), 0);
    EXPECT_EQ(anim->getLastFrame(), 9);
    anim->setCurrentFrame(25);
    EXPECT_EQ(anim->getCurrentFrame(), 9);
    // A negative frame gives 9 here, not 0: it is not clamped to the first frame.
    anim->setCurrentFrame(-1);
    EXPECT_EQ(anim->getCurrentFrame(), 9);
}

TEST_F(AnimImageTest, ABackwardRangeOrANonFiniteRateNeverHangs)
{
    Ref<AnimImage> anim = makeAnim(10);
    anim->setFrameRange(7, 3);
    anim->play();
    step(*anim, 1.0f);
    EXPECT_GE(anim->getCurrentFrame(), 3);
    EXPECT_LE(anim->getCurrentFrame(), 7);
    // A wrap that took off one range length at a time would never finish on these: 1e29 - 10 is
    // still 1e29 in a float.
    const float rates[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), 1e30f };
    for (float rate : rates) {
        anim->resetFrameRange();
        anim->setFrameRate(rate);
        step(*anim, 0.1f);
        EXPECT_TRUE(std::isfinite(anim->getPlaybackPosition()));
        EXPECT_GE(anim->getSelectedIndex(), 0);
        EXPECT_LE(anim->getSelectedIndex(), 9);
    }
}

} // namespace
