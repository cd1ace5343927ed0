/*
 * Checks the curves that interpolate between keyed values, the tracks that move a playhead along
 * such a curve, and a timer that ramps between 0 and 1. The curve tests pass times straight to
 * evaluate. The track tests go through advance and rewind and then read the value at the playhead,
 * so they also cover where the playhead stops.
 */
#include <gtest/gtest.h>

#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/RampTimer.h"

namespace {

using engine::FloatKey;
using engine::FloatKeyframeCurve;
using engine::FloatKeyframeTrack;

// Between the keys the value is proportional to the time: t = 0.25 is an eighth of the way from 0
// to 2, giving 10 / 8 = 1.25. Outside them the nearest key holds, so -1 gives 0 and 3 gives 10.
TEST(KeyframeCurve, LinearSegmentHoldsEndValuesOutside)
{
    FloatKeyframeTrack track;
    track.addKey(0, 0);
    track.addKey(2, 10);
    auto& curve = track.curve();
    struct Case {
        float t, value;
    } cases[] = {{1, 5}, {-1, 0}, {3, 10}, {2, 10}, {0, 0}, {0.5f, 2.5f}, {1.5f, 7.5f}, {0.25f, 1.25f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(curve.evaluate(c.t), c.value) << "t = " << c.t;
}

// An empty curve must answer 0 instead of reading a key that isn't there, and its track counts as
// finished before it has advanced. A lone key gives a constant at any time.
TEST(KeyframeCurve, EmptyAndSingleKey)
{
    FloatKeyframeTrack empty;
    EXPECT_EQ(empty.curve().getStartTime(), 0.0f);
    EXPECT_EQ(empty.curve().getEndTime(), 0.0f);
    EXPECT_TRUE(empty.isFinished());
    EXPECT_EQ(empty.getValue(), 0.0f);

    FloatKeyframeTrack one;
    one.addKey(1.5f, 7);
    EXPECT_EQ(one.curve().getStartTime(), 1.5f);
    EXPECT_EQ(one.curve().getEndTime(), 1.5f);
    for (float t : {-5.0f, 1.5f, 9.0f})
        EXPECT_EQ(one.curve().evaluate(t), 7.0f);
}

TEST(KeyframeCurve, DuplicateTimeKeepsFirstKeyAndOrderDoesNotMatter)
{
    FloatKeyframeTrack ascending, descending;
    ascending.addKey(0, 1);
    ascending.addKey(1, 3);
    // A second key at time 1 is dropped, not swapped in, so the 3 stays and the count is 3. Both
    // tracks then hold the same keys, whatever the order of adding.
    ascending.addKey(1, 99);
    ascending.addKey(4, -2);
    descending.addKey(4, -2);
    descending.addKey(1, 3);
    descending.addKey(0, 1);
    EXPECT_EQ(ascending.curve().keyCount(), 3u);
    // Evaluate in a jumpy order so the cached walk goes both ways.
    for (float t : {0.5f, 3.9f, 0.1f, 2.0f, 1.0f, -1.0f, 5.0f, 0.9f})
        EXPECT_FLOAT_EQ(ascending.curve().evaluate(t), descending.curve().evaluate(t)) << t;
    EXPECT_FLOAT_EQ(ascending.curve().evaluate(1.0f), 3.0f);
}

TEST(KeyframeCurve, SCurvePassesTheMiddleAtTheMiddle)
{
    FloatKeyframeCurve curve;
    curve.addKey(FloatKey{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
    curve.addKey(FloatKey{2.0f, 10.0f, 1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(curve.evaluate(1.0f), 5.0f);
    // Slow at both ends, fast in the middle, and symmetric.
    EXPECT_LT(curve.evaluate(0.2f), 1.0f);
    EXPECT_GT(curve.evaluate(1.8f), 9.0f);
    EXPECT_NEAR(curve.evaluate(0.5f) + curve.evaluate(1.5f), 10.0f, 1e-5f);

    engine::MotionProfile profile;
    // A speed that climbs from 0 until 0.5 and falls back to 0 at 1 must peak at 2 to cover a
    // distance of 1, with half of it done at 0.5.
    profile.init(0.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(profile.cruiseSpeed, 2.0f);
    EXPECT_FLOAT_EQ(profile.evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(profile.evaluate(1.0f), 1.0f);
}

TEST(KeyframeCurve, DefaultProfileIsIdentity)
{
    engine::MotionProfile profile;
    profile.init(1.0f, 1.0f, 0.0f, 1.0f);
    for (float t : {0.0f, 0.3f, 0.77f, 1.0f})
        EXPECT_FLOAT_EQ(profile.evaluate(t), t);
}

TEST(KeyframeCurve, PointCurveUsesOneEaseForBothAxes)
{
    engine::Vec2KeyframeTrack track;
    track.addKey(0, engine::Vec2(0, 10));
    track.addKey(1, engine::Vec2(4, 0));
    // A quarter of the way, x goes from 0 to 4 * 0.25 = 1 and y from 10 to 10 - 2.5 = 7.5.
    track.advance(0.25f);
    EXPECT_EQ(track.getValue(), engine::Vec2(1, 7.5f));
}

TEST(KeyframeTrack, AdvanceStopsAtTheEndAndRewinds)
{
    FloatKeyframeTrack track;
    track.addKey(0, 0);
    track.addKey(1, 1);
    track.advance(0.4f);
    EXPECT_FALSE(track.isFinished());
    // A step far past the last key leaves the playhead on the end time, 1, not at 10.4.
    track.advance(10);
    EXPECT_EQ(track.playhead(), 1.0f);
    EXPECT_TRUE(track.isFinished());
    track.rewind();
    EXPECT_EQ(track.playhead(), 0.0f);
    track.advance(-0.5f); // no lower bound
    EXPECT_EQ(track.playhead(), -0.5f);
    EXPECT_EQ(track.getValue(), 0.0f);
}

TEST(RampTimer, RunsClampsAndRunsBack)
{
    engine::RampTimer timer;
    timer.start(2, 1);
    timer.advance(0.5f);
    EXPECT_FLOAT_EQ(timer.getValue(), 0.25f);
    timer.advance(5);
    EXPECT_FLOAT_EQ(timer.getValue(), 1.0f);
    EXPECT_TRUE(timer.isAtEnd());
    timer.advance(-10);
    EXPECT_FLOAT_EQ(timer.getValue(), 0.0f);
    // Running backwards flips the sign of the step, so -1 over a length of 2 raises the value from
    // 0 to 0.5.
    timer.forward = false;
    timer.advance(-1);
    EXPECT_FLOAT_EQ(timer.getValue(), 0.5f);
    timer.running = false;
    timer.advance(1);
    EXPECT_FLOAT_EQ(timer.getValue(), 0.5f);

    engine::RampTimer instant;
    // A ramp of length 0 is at its end at once, yet its value stays 0 and does not jump to 1.
    instant.start(0, 5);
    EXPECT_TRUE(instant.isAtEnd());
    instant.advance(1);
    EXPECT_EQ(instant.getValue(), 0.0f);
}

} // namespace
