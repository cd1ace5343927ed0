/*
 * Runs a lone charge controller through dashes and simulated frames and checks its count. A dash
 * takes one charge and blocks another until it ends, either by endDash() or by its own time
 * running out in update(). Charges return only through update(), one at a time, up to five.
 */
#include "game/creatures/ChargeController.h"

#include <gtest/gtest.h>

namespace {

using engine::Ref;
using game::ChargeController;

// Frames of 0.05 s.
void run(ChargeController& charges, float seconds)
{
    engine::FrameEvent frame;
    frame.elapsed = 0.05f;
    // Adding a half rounds to the nearest frame, so a float quotient just under 3 for 0.15 seconds
    // still gives three frames.
    const int frames = static_cast<int>(seconds / frame.elapsed + 0.5f);
    for (int i = 0; i < frames; ++i)
        charges.update(frame);
}

TEST(ChargeController, StartsFullAndDoesNotRecharge)
{
    Ref<ChargeController> charges = new ChargeController(nullptr);
    EXPECT_EQ(charges->getCount(), 5);
    run(*charges, 10.0f);
    EXPECT_EQ(charges->getCount(), 5);
}

TEST(ChargeController, FiveDashesThenRefused)
{
    Ref<ChargeController> charges = new ChargeController(nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(charges->tryDash()) << i;
        EXPECT_FALSE(charges->tryDash()) << "no dash while one runs";
        EXPECT_TRUE(charges->isDashing());
        charges->endDash();
        EXPECT_FALSE(charges->isDashing());
    }
    EXPECT_EQ(charges->getCount(), 0);
    EXPECT_FALSE(charges->hasCharge());
    EXPECT_FALSE(charges->tryDash());
}

TEST(ChargeController, DashEndsAfterItsTimeAndChargesComeBackOneByOne)
{
    Ref<ChargeController> charges = new ChargeController(nullptr);
    charges->tryDash();
    // Refused because the first dash is still running, and it costs nothing: the count below is 4,
    // not 3.
    charges->tryDash();
    run(*charges, 0.25f);
    EXPECT_TRUE(charges->isDashing());
    run(*charges, 0.1f);
    EXPECT_FALSE(charges->isDashing());
    EXPECT_EQ(charges->getCount(), 4);
    charges->tryDash();
    charges->endDash();
    EXPECT_EQ(charges->getCount(), 3);
    // The two runs bracket the recharge time: no charge after 2.4 seconds, one after 2.55. The
    // next pair shows that the following charge needs its own full wait.
    run(*charges, 2.4f);
    EXPECT_EQ(charges->getCount(), 3);
    run(*charges, 0.15f);
    EXPECT_EQ(charges->getCount(), 4);
    run(*charges, 2.4f);
    EXPECT_EQ(charges->getCount(), 4);
    run(*charges, 0.15f);
    EXPECT_EQ(charges->getCount(), 5);
    run(*charges, 5.0f);
    EXPECT_EQ(charges->getCount(), 5);
}

} // namespace
