// The play's side of the devices: what it does with the events they report (monsters frozen, the chain
// shrinking, the bonus word, a bomb's blast), the lists it files them in, the bonus letters it places, the states it holds
// play in while a sorter or a colour pop runs, and the HUD the rescued hero flies to.

#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

#include "game/creatures/FollowWimbit.h"
#include "game/creatures/ZoogBomb.h"
#include "game/play/PlayStates.h"
#include "game/world/AutoSort.h"
#include "game/world/ColorChanger.h"
#include "game/world/FallIn.h"
#include "game/world/FreezePickup.h"
#include "game/world/LetterPickup.h"
#include "game/world/TrappedPlayerPickup.h"
#include "game/world/WimbitPop.h"
#include "support/ColourIndex.h"
#include "support/PlayKit.h"

namespace {

using engine::Ref;

constexpr float kFrame = 1.0f / 30.0f;

const std::vector<std::string> kRoom = {
    "+-+-+-+-+",
    "|H . . .|",
    "+ + + + +",
    "|. . . J|",
    "+-+-+-+-+",
};

// A play kit on the room with the hero standing on its 'H' cell, in the level's play state.
class PlayDevices : public ::testing::Test {
protected:
    PlayDevices()
        : kit(kRoom)
    {
        hero = kit.standingHero();
        play().setPlayState(new game::PlayingState(play()));
        play().flow().setState(play().getPlayState());
    }

    game::PlayController& play() { return kit.controller(); }

    template <typename T> T* place(const engine::Point& cell)
    {
        Ref<T> device = new T(&play());
        play().addObject(device.get());
        device->setCell(cell);
        device->setLevel(&play());
        return device.get();
    }

    // Updates the object until it dies or the seconds are up; the seconds it took, or -1.
    static float runUntilDead(game::GridObject& object, float seconds)
    {
        engine::FrameEvent frame;
        frame.elapsed = kFrame;
        float t = 0.0f;
        for (; t < seconds && !object.isDead(); t += kFrame)
            object.update(frame);
        return object.isDead() ? t : -1.0f;
    }

    test::PlayKit kit;
    game::HeroWimbit* hero = nullptr;
};

TEST_F(PlayDevices, AFreezeFreezesEveryMonsterAndAFallInShrinksTheChain)
{
    Ref<test::StandInMonster> monster = new test::StandInMonster(&play(), kit.log, "monster", engine::Vec2 { 500, 500 });
    play().addObject(monster.get());
    place<game::FreezePickup>(kit.cellOf('H'));
    place<game::FallIn>(kit.cellOf('H'));
    play().testCollisions();
    EXPECT_EQ(*kit.log, std::vector<std::string> { "monster:frozen" });
    EXPECT_TRUE(play().isChainShrinking());
}

TEST_F(PlayDevices, ABombsBlastReachesSeventyFivePixels)
{
    Ref<game::ZoogBomb> near = new game::ZoogBomb(&play());
    play().addObject(near.get());
    near->setLevel(&play());
    near->setCell(engine::Point { kit.cellOf('H').x + 1, kit.cellOf('H').y });
    play().explodeBomb(near.get());
    EXPECT_TRUE(hero->currentState() != hero->getMoveState()) << "47 pixels away: the hero dies";
    EXPECT_GT(play().getShakeTime(), 0.0f);
}

TEST_F(PlayDevices, AColourChangerIsFiledAsADeviceAndAColourChanger)
{
    game::ColorChanger* changer = place<game::ColorChanger>(kit.cellOf('H'));
    play().testCollisions();
    EXPECT_FALSE(changer->isDead());
    EXPECT_EQ(play().getColorChangers().size(), 1u);
    EXPECT_EQ(play().getDevices().size(), 1u);
}

TEST_F(PlayDevices, ThePlayWaitsInTheSortStateForTheSorter)
{
    for (int32_t color : { 0, 2 }) {
        Ref<game::FollowWimbit> follower = new game::FollowWimbit(&play());
        follower->setColor(test::colourAt(color));
        hero->appendFollower(follower.get());
    }
    Ref<game::AutoSort> sorter = place<game::AutoSort>(kit.cellOf('H'));
    sorter->onHeroTouch(hero);
    EXPECT_STREQ(kit.stateName(), "AutoSortState");
    engine::FrameEvent frame;
    frame.elapsed = 0.15f;
    for (int i = 0; i < 3 && !sorter->isDone(); ++i)
        sorter->update(frame);
    ASSERT_TRUE(sorter->isDone());
    // The play flow waits for the sorter and then returns to play.
    kit.run(kFrame);
    EXPECT_STREQ(kit.stateName(), "PlayingState");
}

TEST_F(PlayDevices, AColourPopStartsThePopState)
{
    game::WimbitPop* pop = place<game::WimbitPop>(kit.cellOf('H'));
    pop->setColor(game::FollowerColor::Blue);
    play().testCollisions();
    EXPECT_TRUE(pop->isDead());
    EXPECT_STREQ(kit.stateName(), "BubblePopState");
    // No caged follower of that colour: the pop ends in its first frame.
    kit.run(kFrame);
    EXPECT_STREQ(kit.stateName(), "PlayingState");
}

TEST_F(PlayDevices, TheFifthLetterGivesALifeAndClearsTheWord)
{
    game::PlayerState& player = *play().getPlayerState();
    for (char c : { 'O', 'T', 'T', 'U' })
        player.addLetter(c);
    const int32_t lives = player.getLives();
    Ref<game::LetterPickup> letter = new game::LetterPickup(&play());
    letter->setLetter('M');
    play().addObject(letter.get());
    letter->setLevel(&play());
    letter->spawnAt(kit.cellOf('J'));
    engine::FrameEvent frame;
    frame.elapsed = kFrame;
    for (int i = 0; i < 13; ++i)
        letter->update(frame);
    letter->onHeroTouch(hero);
    EXPECT_EQ(player.getLives(), lives + 1);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(player.hasLetter(i));
}

TEST_F(PlayDevices, TheBonusLetterSpawnerPlacesMissingLettersUpToTheMaximum)
{
    play().setMaxLetters(2);
    play().setLetterInterval(1.0f, 1.0f);
    for (char c : { 'O', 'T', 'U', 'M' })
        play().getPlayerState()->addLetter(c);
    engine::FrameEvent frame;
    frame.elapsed = 0.6f;
    for (int i = 0; i < 10; ++i)
        play().spawnBonusLetters(frame);
    std::vector<char> letters;
    for (const auto& object : play().getDevices())
        if (auto* letter = dynamic_cast<game::LetterPickup*>(object.get()))
            letters.push_back(letter->getLetter());
    // Only the second T is missing; two letters at most.
    EXPECT_EQ(letters, (std::vector<char> { 'T', 'T' }));

    play().setType(game::LevelType::Bonus);
    for (int i = 0; i < 10; ++i)
        play().spawnBonusLetters(frame);
    EXPECT_EQ(play().getDevices().size(), 2u);
}

// The rescued hero flies in one second from its bubble to the HUD's hero group, shrinking to half its size.
TEST_F(PlayDevices, TheRescuedHeroFliesToTheHudsHeroGroup)
{
    kit.app.setUseDiskFiles(true);
    kit.app.setBaseDirectory(::testing::TempDir());
    std::ofstream(::testing::TempDir() + "rescueHud.xml", std::ios::binary)
        << "<layout><group name=\"heroWimbitHudGroup\" x=\"500\" y=\"400\"/></layout>";
    play().createHud("rescueHud.xml");
    engine::FrameEvent placed;
    kit.screen().update(placed);
    Ref<game::TrappedPlayerPickup> bubble = new game::TrappedPlayerPickup(&play());
    play().addObject(bubble.get());
    bubble->setLevel(&play());
    bubble->spawnAt(kit.cellOf('J'));
    bubble->setPosition(kit.centreOf('J'));
    bubble->onHeroTouch(hero);
    EXPECT_NEAR(runUntilDead(*bubble, 3.0f), 1.0f, 2 * kFrame);
    EXPECT_FLOAT_EQ(bubble->getShape()->getPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(bubble->getShape()->getPosition().y, 400.0f);
    EXPECT_FLOAT_EQ(bubble->getView()->getScale().x, 0.5f);
}

} // namespace
