/*
 * Checks two devices that deal with follower colours in a recorded room. The sorter is placed
 * under the hero, started by his touch and stepped by hand, while the fixture watches the colours
 * of the followers it appended. The colour pop is read from attributes and written back to XML.
 * Followers must join before the touch to take part in a sort.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "DeviceKit.h"
#include "game/creatures/FollowWimbit.h"
#include "game/world/AutoSort.h"
#include "game/world/WimbitPop.h"
#include "support/ColourIndex.h"

namespace {

using engine::Ref;

// The chain devices in a room level: the sorter's and the pop's own rules, with the play recorded.
class ChainDeviceRoom : public ::testing::Test {
protected:
    ChainDeviceRoom() { test::standingHero(*room, room->cellOf('H')); }

    game::HeroWimbit* hero() { return room->events.hero; }

    // Gives the follower its colour before it joins the hero's chain. The fixture's own list keeps
    // it alive and in joining order.
    game::FollowWimbit* join(int32_t color)
    {
        Ref<game::FollowWimbit> follower = new game::FollowWimbit(room.get());
        follower->setColor(test::colourAt(color));
        hero()->appendFollower(follower.get());
        chain.push_back(follower);
        return follower.get();
    }

    // Reads the fixture's list, not the hero's chain. Both refer to the same followers, so
    // recolouring by the sorter shows up here as colour indices.
    std::vector<int32_t> colors() const
    {
        std::vector<int32_t> found;
        for (const Ref<game::FollowWimbit>& follower : chain)
            found.push_back(game::followerColorIndex(follower->getColor()));
        return found;
    }

    static void step(game::GridObject& object, float dt)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        object.update(frame);
    }

    Ref<test::RoomLevel> room = new test::RoomLevel(test::kDeviceRoom);
    std::vector<Ref<game::FollowWimbit>> chain;
};

TEST_F(ChainDeviceRoom, TheSorterRecoloursTheChainOneFollowerEveryStep)
{
    for (int32_t color : { 0, 2, 0, 1 })
        join(color);
    Ref<game::AutoSort> sorter = test::placeDevice<game::AutoSort>(*room, room->cellOf('H'));
    EXPECT_STREQ(sorter->getStateName(), "AutoSortIdleState");
    sorter->onHeroTouch(hero());
    EXPECT_EQ(room->events.events, std::vector<std::string> { "startAutoSort AutoSort" });
    EXPECT_EQ(room->events.named().back(), sorter.get());
    EXPECT_STREQ(sorter->getStateName(), "AutoSortSortingState");
    // A second touch while sorting changes nothing.
    sorter->onHeroTouch(hero());
    EXPECT_EQ(room->events.events.size(), 1u);
    // The final order 2, 1, 0, 0 is settled before the first change, and each step writes one
    // place of it. That is why 2 appears twice after the first step, and why the third step
    // changes nothing: that place already holds 0.
    const std::vector<std::vector<int32_t>> expected
        = { { 2, 2, 0, 1 }, { 2, 1, 0, 1 }, { 2, 1, 0, 1 }, { 2, 1, 0, 0 } };
    for (const std::vector<int32_t>& after : expected) {
        step(*sorter, 0.15f);
        EXPECT_EQ(colors(), after);
        EXPECT_FALSE(sorter->isDone());
    }
    // The refresh is held back until the step after the last follower, in which the sorter also
    // finishes and dies.
    EXPECT_EQ(room->events.count("refreshChainColors"), 0);
    step(*sorter, 0.15f);
    EXPECT_TRUE(sorter->isDone());
    EXPECT_TRUE(sorter->isDead());
    EXPECT_EQ(room->events.events.back(), "refreshChainColors");
}

TEST_F(ChainDeviceRoom, ASorterWithoutFollowersIsDoneAtOnce)
{
    Ref<game::AutoSort> sorter = test::placeDevice<game::AutoSort>(*room, room->cellOf('H'));
    sorter->onHeroTouch(hero());
    // One short frame is enough, although it is much less than the 0.15 s between two
    // recolourings.
    step(*sorter, 1 / 30.0f);
    EXPECT_TRUE(sorter->isDone());
    EXPECT_TRUE(sorter->isDead());
}

TEST_F(ChainDeviceRoom, AFollowerJoiningMidSortEndsTheSortWithoutAColour)
{
    for (int32_t color : { 3, 0 })
        join(color);
    Ref<game::AutoSort> sorter = test::placeDevice<game::AutoSort>(*room, room->cellOf('H'));
    sorter->onHeroTouch(hero());
    step(*sorter, 0.15f);
    // The sort began with two followers. The third makes the chain differ from what was sorted, so
    // the sorter ends and the newcomer keeps colour 1 in last place.
    join(1);
    for (int i = 0; i < 4; ++i)
        step(*sorter, 0.15f);
    EXPECT_EQ(colors(), (std::vector<int32_t> { 3, 0, 1 }));
    EXPECT_TRUE(sorter->isDone());
}

TEST_F(ChainDeviceRoom, AColourPopReadsItsColourAndWritesItBack)
{
    const struct {
        const char* color;
        game::FollowerColor number;
        // A null colour means that the attribute is left out, which gives Green. An unknown name
        // such as Orange becomes None and is written back as None, not as the text that was read.
        const char* written;
    } cases[] = { { nullptr, game::FollowerColor::Green, "Green" },
        { "Yellow", game::FollowerColor::Yellow, "Yellow" },
        { "Orange", game::FollowerColor::None, "None" } };
    for (const auto& c : cases) {
        engine::AttributeSet attributes;
        if (c.color)
            attributes.setString("color", c.color);
        Ref<game::WimbitPop> pop = new game::WimbitPop(room.get());
        room->addObject(pop.get());
        pop->readXml(attributes);
        // The cell is set after reading, so the written cellLoc comes from this call.
        pop->setCell(engine::Point { 2, 1 });
        EXPECT_EQ(pop->getColor(), c.number);
        EXPECT_EQ(pop->getView()->getChildCount(), 1u);
        EXPECT_EQ(
            test::writtenXml(*pop), std::string("<wimbitPop color=\"") + c.written + "\" cellLoc=\"2,1\" />");
    }
}

} // namespace
