// The play-flow states that devices start, run through a stand-in of the level they play (PlayStateRecorder):
// the sorter's state runs only the followers and the sorter until the sort is done, and the colour pop's
// releases the caged followers of its colour, farthest first, one every fifth of a second.

#include "game/play/DevicePlayStates.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "game/creatures/FollowWimbit.h"
#include "game/world/AutoSort.h"
#include "game/world/CageSpawner.h"
#include "support/ColourIndex.h"
#include "support/PlayRoom.h"
#include "support/PlayStateRecorder.h"
#include "support/RecordingGame.h"
#include "support/UiTestApp.h"

namespace {

using engine::Point;
using engine::Ref;

// Six of these frames make a nominal fifth of a second, the spacing the pop tests count in.
constexpr float kFrame = 1.0f / 30.0f;

// The state the device's state hands play back to.
class LevelPlay : public game::PlayState {
public:
    using PlayState::PlayState;
    const char* getName() const override { return "LevelPlay"; }
};

// Members are built in declaration order, so the room exists before the recorder that takes a
// reference to it, and is destroyed after it. The constructor then brings in the hero and gives
// the flow a level state, so a finished device state has one to return to.
class DevicePlayStates : public ::testing::Test {
protected:
    DevicePlayStates()
    {
        room->events.followerSpacing = 23.0f;
        hero = room->bringInHero(room->cellOf('H'));
        context.setPlayState(new LevelPlay(context));
    }

    // A follower of the colour coming out of a new cage on the marked cell, as the play makes it.
    game::FollowWimbit* cage(char mark, int32_t color)
    {
        // The cage gets its colour and cell before the follower starts to spawn from it. The
        // follower is given no colour here, so the cage is the only carrier of it.
        Ref<game::CageSpawner> spawner = new game::CageSpawner(room.get());
        spawner->setColorAndType(test::colourAt(color), game::CageType::Ordinary);
        room->addObject(spawner.get());
        spawner->setCell(room->cellOf(mark));
        Ref<game::Follower> follower = game::makeFollower(room.get(), game::CageType::Ordinary);
        room->addObject(follower.get());
        follower->startSpawn(&room->events, spawner.get(), 1.0f, 0.05f);
        // The local references end here, so the returned pointer relies on the room holding the
        // follower. It is null if the made follower is of another class.
        return dynamic_cast<game::FollowWimbit*>(follower.get());
    }

    // Steps the flow alone. Room time passes separately through the room's own run, which the pop
    // tests use before they set their state.
    void frames(int count)
    {
        engine::FrameEvent frame;
        frame.elapsed = kFrame;
        for (int i = 0; i < count; ++i)
            context.flow().update(frame);
    }

    const char* stateName() { return context.flow().current()->getName(); }

    test::UiTestApp app;
    test::RecordingGame game;
    // Seen from H in column 0, N is 4 cells away and F is 5. O is farther than both, so its
    // staying caged shows that colour counts before distance.
    Ref<test::PlayRoom> room = new test::PlayRoom({
        "+-+-+-+-+-+-+",
        "|H . . . N F|",
        "+ + + + + + +",
        "|. . . . . O|",
        "+-+-+-+-+-+-+",
    });
    test::PlayStateRecorder context { *room };
    game::HeroWimbit* hero = nullptr;
};

TEST_F(DevicePlayStates, TheSortStateRunsOnlyTheFollowersAndTheSorterUntilTheSortIsDone)
{
    std::vector<Ref<game::FollowWimbit>> chain;
    // The two followers of colour 0 are parted by one of colour 2, so the chain starts out
    // unsorted.
    for (int32_t color : { 0, 2, 0 }) {
        chain.emplace_back(new game::FollowWimbit(room.get()));
        chain.back()->setColor(test::colourAt(color));
        hero->appendFollower(chain.back().get());
    }
    Ref<game::AutoSort> sorter = new game::AutoSort(room.get());
    room->addObject(sorter.get());
    sorter->setCell(room->cellOf('H'));
    sorter->setLevel(room.get());
    sorter->onHeroTouch(hero);
    // Counted before the state is set, so that the one extra child can only come from its start.
    const size_t shown = room->screen().getLayer(game::ScreenLayer::Effects)->getChildCount();
    context.flow().setState(new game::AutoSortState(context, sorter.get()));
    EXPECT_EQ(room->screen().getLayer(game::ScreenLayer::Effects)->getChildCount(), shown + 1) << "its notice";
    int sorting = 0;
    // The cap makes a sort that never ends fail instead of hang. The count includes the frame in
    // which the state is left, so it must equal the follower updates exactly.
    for (; sorting < 100 && std::string(stateName()) == "AutoSortState"; ++sorting)
        frames(1);
    EXPECT_TRUE(sorter->isDone());
    EXPECT_STREQ(stateName(), "LevelPlay");
    EXPECT_EQ(context.count("updateFollowers"), sorting);
    EXPECT_EQ(context.count("updateObjects"), 0);
    EXPECT_EQ(context.count("runPlayFrame"), 0);
    hero->detachChain();
}

TEST_F(DevicePlayStates, ThePopReleasesTheCagedFollowersOfItsColourFarthestFirst)
{
    game::FollowWimbit* near = cage('N', 1);
    game::FollowWimbit* far = cage('F', 1);
    game::FollowWimbit* other = cage('O', 2);
    // The followers need room time to become caged, and the pop is started only once all three
    // are.
    room->run(0.5f);
    ASSERT_TRUE(near->isCaged() && far->isCaged() && other->isCaged());
    context.flow().setState(new game::BubblePopState(context, game::FollowerColor::Blue));
    // The first release falls in frame 8, and the second seven frames later, in frame 15.
    frames(7);
    EXPECT_TRUE(far->isCaged() && near->isCaged()) << "a fifth of a second before the first";
    frames(1);
    EXPECT_FALSE(far->isCaged()) << "the farthest first";
    EXPECT_TRUE(near->isCaged());
    frames(6);
    EXPECT_TRUE(near->isCaged()) << "a fifth of a second between two";
    frames(1);
    EXPECT_FALSE(near->isCaged());
    EXPECT_TRUE(other->isCaged()) << "another colour stays";
    EXPECT_STREQ(stateName(), "BubblePopState") << "until the released ones have joined";
    EXPECT_GT(context.count("sweepDeadObjects"), 0);
}

TEST_F(DevicePlayStates, APopWithNoCagedFollowerOfItsColourEndsInItsFirstFrame)
{
    // With only colour 2 caged, the state hands back at once instead of waiting out the delay
    // before a first release.
    cage('F', 2);
    room->run(0.5f);
    context.flow().setState(new game::BubblePopState(context, game::FollowerColor::Blue));
    frames(1);
    EXPECT_STREQ(stateName(), "LevelPlay");
}

} // namespace
