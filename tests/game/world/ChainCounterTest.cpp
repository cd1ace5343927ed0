/*
 * Plays a chain counter through its states: a touch by the hero starts a count of the followers,
 * which ends in a rejection or in jewels and a bonus. The fixture puts hero and counter on the
 * same cell of a recorded room, and the tests add followers before the touch. Small frames then
 * move the counter on while its texts, its state name, the room's objects and the recorded events
 * are compared. The last test covers reading and writing the counter's parameters.
 */
#include "game/world/ChainCounter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "DeviceKit.h"
#include "game/world/JewelPickup.h"
#include "support/StandIns.h"

namespace {

using engine::Ref;

// A chain counter under the hero in a room level, the play recorded.
class ChainCounterTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the room exists here. The hero has to be
    // placed before a test calls hero(), which reads the pointer that standingHero stores in the
    // recorder.
    ChainCounterTest()
    {
        test::standingHero(*room, room->cellOf('H'));
        counter = test::placeDevice<game::ChainCounter>(*room, room->cellOf('H'));
    }

    game::HeroWimbit* hero() { return room->events.hero; }

    // Appends followers named f0, f1 and so on. The fixture keeps a reference to each, so they
    // live as long as the test whatever the hero does with the pointer it gets.
    void chainOf(int32_t length)
    {
        for (int32_t i = 0; i < length; ++i) {
            Ref<test::StandInFollower> member = new test::StandInFollower(
                room.get(), log, "f" + std::to_string(i), engine::Vec2 { 500, 500 });
            hero()->appendFollower(member.get());
            chain.push_back(member);
        }
    }

    // The counter's texts as they change over the seconds, in small frames.
    std::vector<std::string> textsOver(float seconds)
    {
        // The text after the first frame is always recorded, and after that just the changes. A
        // frame of 0.01 s is far shorter than the time between two counts, so no number is
        // skipped.
        std::vector<std::string> texts;
        engine::FrameEvent frame;
        frame.elapsed = 0.01f;
        for (float t = 0.0f; t < seconds; t += frame.elapsed) {
            counter->update(frame);
            const std::string text = counter->getCountText()->getText();
            if (texts.empty() || texts.back() != text)
                texts.push_back(text);
        }
        return texts;
    }

    // Picks the jewels out of the room's objects by their dynamic type. The pointers are borrowed
    // from the room and stay valid while it holds the objects.
    std::vector<game::JewelPickup*> jewels()
    {
        std::vector<game::JewelPickup*> found;
        for (const Ref<game::GridObject>& object : room->getObjects())
            if (auto* jewel = dynamic_cast<game::JewelPickup*>(object.get()))
                found.push_back(jewel);
        return found;
    }

    const std::vector<std::string>& events() const { return room->events.events; }

    // Declared first, so the app is built before the room and the counter and destroyed after
    // them.
    test::UiTestApp app;
    Ref<test::RoomLevel> room = new test::RoomLevel(test::kDeviceRoom);
    test::CallLog log = std::make_shared<std::vector<std::string>>();
    Ref<game::ChainCounter> counter;
    std::vector<Ref<test::StandInFollower>> chain;
};

TEST_F(ChainCounterTest, AHeroWithoutFollowersChangesNothing)
{
    // With nobody to count, the touch leaves the counter ready and its number at the required
    // five.
    counter->onHeroTouch(hero());
    EXPECT_STREQ(counter->getStateName(), "ChainCounterReadyState");
    EXPECT_EQ(counter->getCountText()->getText(), "5");
}

TEST_F(ChainCounterTest, AChainTooShortIsRejectedUntilTheHeroStepsOff)
{
    chainOf(3);
    counter->onHeroTouch(hero());
    EXPECT_STREQ(counter->getStateName(), "ChainCounterCountState");
    // Touches while counting are ignored.
    counter->onHeroTouch(hero());
    const std::vector<std::string> texts = textsOver(1.0f);
    // Three followers take the number from 5 down to 2; the missing fourth causes the rejection,
    // which puts the 5 back.
    EXPECT_EQ(texts, (std::vector<std::string> { "5", "4", "3", "2", "5" }));
    EXPECT_STREQ(counter->getStateName(), "ChainCounterRejectState");
    // Waiting is not enough to end the rejection while the hero still stands on the counter.
    // Moving his shape away is what makes it ready again.
    textsOver(1.0f);
    EXPECT_STREQ(counter->getStateName(), "ChainCounterRejectState");
    hero()->getShape()->setPosition(engine::Vec2 { 400, 400 });
    textsOver(0.05f);
    EXPECT_STREQ(counter->getStateName(), "ChainCounterReadyState");
    EXPECT_TRUE(jewels().empty());
    EXPECT_EQ(events(), (std::vector<std::string> { "counterSplat 1/5 at 29,29", "counterSplat 2/5 at 29,29",
                            "counterSplat 3/5 at 29,29" }));
}

TEST_F(ChainCounterTest, AChainLongEnoughPaysJewelsAndTheBonusOnce)
{
    chainOf(7);
    counter->onHeroTouch(hero());
    // The first count comes after 0.25 s and four more follow 0.08 s apart, so the fifth falls at
    // 0.57 s. The extra 0.06 s is a margin for frame rounding and ends before the bonus is due.
    const std::vector<std::string> texts = textsOver(0.25f + 4 * 0.08f + 0.06f);
    // Seven followers are more than needed: the count stops at 0 and the last two are not counted.
    EXPECT_EQ(texts, (std::vector<std::string> { "5", "4", "3", "2", "1", "0" }));
    EXPECT_STREQ(counter->getStateName(), "ChainCounterAcceptState");
    const std::vector<game::JewelPickup*> paid = jewels();
    ASSERT_EQ(paid.size(), 5u);
    for (game::JewelPickup* jewel : paid) {
        // The default point range (3,5) is in hundreds, so a jewel is worth 300, 400 or 500. The
        // default count range (5,5) gives exactly five jewels.
        EXPECT_GE(jewel->getPoints(), 300);
        EXPECT_LE(jewel->getPoints(), 500);
        EXPECT_EQ(jewel->getPoints() % 100, 0);
        EXPECT_GE(jewel->getLifetime(), 12.0f);
        EXPECT_LE(jewel->getLifetime(), 12.5f);
        EXPECT_STREQ(jewel->getStateName(), "JewelFlyState");
    }
    // The jewels come first and the bonus follows within the next 0.35 s, when the counter also
    // hides its view.
    EXPECT_EQ(room->events.count("chainBonus at 0,0"), 0);
    textsOver(0.35f);
    EXPECT_EQ(room->events.count("chainBonus at 0,0"), 1);
    EXPECT_EQ(events().back(), "chainBonus at 0,0");
    EXPECT_FALSE(counter->getView()->isVisible());
    // It pays once: later touches and frames change nothing.
    counter->onHeroTouch(hero());
    const size_t paidEvents = events().size();
    textsOver(2.0f);
    EXPECT_EQ(room->events.count("chainBonus at 0,0"), 1);
    EXPECT_EQ(events().size(), paidEvents);
    EXPECT_EQ(jewels().size(), 5u);
}

TEST_F(ChainCounterTest, NoJewelsAskedStillPaysOne)
{
    engine::AttributeSet attributes;
    // A range of (0,0) is raised to one jewel. With two followers required, the count is over well
    // within the half second played.
    attributes.setString("numJewelRange", "(0,0)");
    attributes.setString("wimbitCount", "2");
    counter->readXml(attributes);
    chainOf(2);
    counter->onHeroTouch(hero());
    textsOver(0.5f);
    EXPECT_EQ(jewels().size(), 1u);
}

TEST_F(ChainCounterTest, ParametersWriteBackExactlyAndHostileValuesAreTamed)
{
    auto written = [&]() { return test::writtenXml(*counter); };
    EXPECT_EQ(written(),
        "<chainCounter cellLoc=\"0,0\" wimbitCount=\"5\" jewelPointRange=\"(3,5)\" numJewelRange=\"(5,5)\" "
        "jewelLifeTime=\"(12.000000,12.500000)\" />");

    engine::AttributeSet attributes;
    attributes.setString("wimbitCount", "7");
    attributes.setString("jewelPointRange", "(1,2)");
    attributes.setString("numJewelRange", "(2,4)");
    attributes.setString("jewelLifeTime", "(3.5,4.25)");
    counter->readXml(attributes);
    EXPECT_EQ(counter->getCountText()->getText(), "7");
    EXPECT_EQ(written(),
        "<chainCounter cellLoc=\"0,0\" wimbitCount=\"7\" jewelPointRange=\"(1,2)\" numJewelRange=\"(2,4)\" "
        "jewelLifeTime=\"(3.500000,4.250000)\" />");
    // Round trip through the parameter set: a second counter that reads it must end up with the
    // same values. 3.5 and 4.25 are exact in binary, so the ranges can be compared for equality.
    std::unique_ptr<engine::AttributeSet> params = counter->getParams();
    game::ChainCounter copy(room.get());
    copy.readXml(*params);
    EXPECT_EQ(copy.getRequiredCount(), 7);
    EXPECT_EQ(copy.getJewelCountRange(), engine::IntRange(2, 4));
    EXPECT_EQ(copy.getJewelLifetimeRange(), engine::FloatRange(3.5f, 4.25f));

    engine::AttributeSet hostile;
    hostile.setString("wimbitCount", "-3");
    hostile.setString("numJewelRange", "(1000000,2000000000)");
    hostile.setString("jewelLifeTime", "(nan,inf)");
    // Taking the log here leaves just the messages of the next read to be counted, one for each of
    // the three bad values.
    app.takeLog();
    counter->readXml(hostile);
    // A negative count is raised to one.
    EXPECT_EQ(counter->getRequiredCount(), 1);
    // Eight cells in this maze.
    EXPECT_EQ(counter->getJewelCountRange(), engine::IntRange(8, 8));
    // Values that are not finite are refused as a whole, so the range from the earlier read stays.
    EXPECT_EQ(counter->getJewelLifetimeRange(), engine::FloatRange(3.5f, 4.25f));
    EXPECT_EQ(app.takeLog().size(), 3u);
}

} // namespace
