/*
 * Plays jewels, letters and the trapped hero's bubble through their lives, from hidden to shown,
 * touched or timed out, and dead. A pickup is added to a level, given that level and then launched
 * or spawned; after that the tests feed it frames directly and watch its state name, position and
 * recorded events. Jewels and the bubble run in a plain room whose events are recorded, letters
 * and the hero's own trapping in a full play room with a screen and layers. The pickups are held
 * by the level's list, so the raw pointers the tests use are borrowed from it.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "DeviceKit.h"
#include "game/world/GameScreen.h"
#include "game/world/JewelPickup.h"
#include "game/world/LetterPickup.h"
#include "game/world/TrappedPlayerPickup.h"

namespace {

using engine::Ref;

// H is cell (0, 0) and J is cell (3, 1), so a flight from H to J moves along both axes.
const std::vector<std::string> kRoom = {
    "+-+-+-+-+",
    "|H . . .|",
    "+ + + + +",
    "|. . . J|",
    "+-+-+-+-+",
};

constexpr float kFrame = 1.0f / 30.0f;

// Updates the object for the given seconds in frames; the seconds it took to die, or -1.
float runUntilDead(game::GridObject& object, float seconds, float dt = kFrame)
{
    engine::FrameEvent frame;
    frame.elapsed = dt;
    float t = 0.0f;
    for (; t < seconds && !object.isDead(); t += dt)
        object.update(frame);
    // The time includes the frame in which the object died. An object that is already dead gives
    // 0, and one that outlives the given seconds gives -1.
    return object.isDead() ? t : -1.0f;
}

void step(game::GridObject& object, float dt)
{
    engine::FrameEvent frame;
    frame.elapsed = dt;
    object.update(frame);
}

// The pickups' own rules in a room level, the play recorded.
class PickupRoom : public ::testing::Test {
protected:
    // The room member is already built when this body runs, so the hero can be placed in it.
    PickupRoom() { test::standingHero(*room, room->cellOf('H')); }

    game::HeroWimbit* hero() { return room->events.hero; }
    engine::Vec2 centreOf(char mark) const { return room->getMaze()->cellToPixel(room->cellOf(mark)); }

    game::JewelPickup* newJewel()
    {
        // The local reference ends with this function; the level's list then keeps the jewel alive
        // for the caller.
        Ref<game::JewelPickup> jewel = new game::JewelPickup(room.get());
        room->addObject(jewel.get());
        jewel->setLevel(room.get());
        return jewel.get();
    }

    // Declared before the room, so the app exists while the room is built and outlives it.
    test::UiTestApp app;
    Ref<test::RoomLevel> room = new test::RoomLevel(kRoom);
};

TEST_F(PickupRoom, AJewelFliesIdlesBlinksAndDies)
{
    game::JewelPickup* jewel = newJewel();
    EXPECT_FALSE(jewel->getView()->isVisible());
    const engine::Vec2 from = centreOf('H');
    const engine::Vec2 to = centreOf('J');
    jewel->launch(room->cellOf('H'), room->cellOf('J'));
    EXPECT_TRUE(jewel->getView()->isVisible());
    // The flight lasts 0.0025 s per pixel. From H to J it is 141 pixels across and 47 down, about
    // 148.6 in all, hence roughly 0.37 s.
    const float flight
        = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y)) * 0.0025f;
    // Halfway in time the jewel is halfway along its path and drawn at twice its size.
    step(*jewel, flight / 2.0f);
    EXPECT_NEAR(jewel->getView()->getScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(jewel->getShape()->getPosition().x, (from.x + to.x) / 2.0f, 1e-3f);
    // In flight the hero cannot take it.
    jewel->onHeroTouch(hero());
    EXPECT_TRUE(room->events.events.empty());
    // The two halves add up to exactly the flight time, so the jewel has to land in this frame,
    // precisely on the centre of the cell.
    step(*jewel, flight / 2.0f);
    EXPECT_STREQ(jewel->getStateName(), "JewelIdleState");
    EXPECT_EQ(jewel->getShape()->getPosition(), to);

    // The default lifetime of 12 s: 16.6 s of bobbing, then 5 s of blinking.
    float t = 0.0f;
    // The limit of 30 s ends the loop should the jewel stay idle for good.
    while (std::string(jewel->getStateName()) == "JewelIdleState" && t < 30.0f) {
        step(*jewel, 0.01f);
        t += 0.01f;
    }
    EXPECT_NEAR(t, 16.6f, 0.02f);
    EXPECT_STREQ(jewel->getStateName(), "JewelBlinkState");
    EXPECT_NEAR(runUntilDead(*jewel, 10.0f, 0.01f), 5.0f, 0.02f);
}

TEST_F(PickupRoom, AJewelLaunchedOntoItsOwnCellGoesIdleThere)
{
    game::JewelPickup* jewel = newJewel();
    // The distance is 0, so the flight takes 0 s. A progress worked out as time over duration
    // would be 0 / 0, and the position check below would fail on the resulting NaN.
    jewel->launch(room->cellOf('J'), room->cellOf('J'));
    step(*jewel, kFrame);
    EXPECT_STREQ(jewel->getStateName(), "JewelIdleState");
    const engine::Vec2 at = jewel->getShape()->getPosition();
    EXPECT_EQ(at, centreOf('J'));
}

TEST_F(PickupRoom, ACollectedJewelPaysOnceAndFliesOffTheTop)
{
    game::JewelPickup* jewel = newJewel();
    jewel->setPoints(400);
    // Launching onto its own cell brings the jewel to its idle state after one frame, where it can
    // be taken.
    jewel->launch(room->cellOf('J'), room->cellOf('J'));
    step(*jewel, kFrame);
    jewel->onHeroTouch(hero());
    // The second touch must pay nothing: the jewel has left its idle state, and the event list
    // below holds a single entry.
    jewel->onHeroTouch(hero());
    EXPECT_EQ(room->events.events, std::vector<std::string> { "jewel 400 at 170,76" });
    EXPECT_STREQ(jewel->getStateName(), "JewelCollectState");
    const float y0 = jewel->getShape()->getPosition().y;
    step(*jewel, 0.5f);
    EXPECT_LT(jewel->getShape()->getPosition().y, y0);
    EXPECT_GT(runUntilDead(*jewel, 10.0f), 0.0f);
    EXPECT_LT(jewel->getShape()->getPosition().y, -100.0f);
    EXPECT_FALSE(jewel->getView()->isVisible());
}

TEST_F(PickupRoom, TheTrappedHerosBubbleWaitsForEverAndPaysOneLife)
{
    Ref<game::TrappedPlayerPickup> bubble = new game::TrappedPlayerPickup(room.get());
    room->addObject(bubble.get());
    bubble->setLevel(room.get());
    EXPECT_FALSE(bubble->getView()->isVisible());
    bubble->spawnAt(room->cellOf('J'));
    bubble->setPosition(centreOf('J'));
    EXPECT_TRUE(bubble->getView()->isVisible());
    // A result of -1 means still alive after 120 s; the bubble has no lifetime of its own.
    EXPECT_EQ(runUntilDead(*bubble, 120.0f, 0.5f), -1.0f);
    EXPECT_STREQ(bubble->getStateName(), "TrappedWaitState");
    bubble->onHeroTouch(hero());
    bubble->onHeroTouch(hero());
    EXPECT_EQ(room->events.events, std::vector<std::string> { "extraLife" });
    EXPECT_FALSE(bubble->getBubbleImage()->isVisible());
    // The touch hides the bubble image at once, but the pickup itself lives on for about one
    // second before it dies. Its death must not add a second life.
    EXPECT_NEAR(runUntilDead(*bubble, 3.0f), 1.0f, 2 * kFrame);
    EXPECT_EQ(room->events.events, std::vector<std::string> { "extraLife" });
}

class Pickups : public test::DeviceRoomTest {
protected:
    Pickups()
        : DeviceRoomTest(kRoom)
    {
    }
};

// Gives a letter that has just been spawned at J. It stays hidden until spawnAt, which takes a
// cell; setPosition then sets the exact pixel position.
game::LetterPickup* spawnLetter(test::PlayRoom& room, char letter)
{
    Ref<game::LetterPickup> pickup = new game::LetterPickup(&room);
    pickup->setLetter(letter);
    room.addObject(pickup.get());
    pickup->setLevel(&room);
    EXPECT_FALSE(pickup->getView()->isVisible());
    pickup->spawnAt(room.cellOf('J'));
    pickup->setPosition(room.centreOf('J'));
    return pickup.get();
}

TEST_F(Pickups, ALetterCanBeCollectedOnlyWhileItFloats)
{
    game::LetterPickup* letter = spawnLetter(play(), 'U');
    // Counts afresh at every call, so it can be compared before and after a touch.
    const auto collected = [this] { return play().events.count("letter LetterPickup"); };
    EXPECT_TRUE(letter->getView()->isVisible());
    EXPECT_STREQ(letter->getStateName(), "LetterAppearState");
    letter->onHeroTouch(hero());
    EXPECT_EQ(collected(), 0);
    // 13 frames are about 0.43 s, enough for the letter to finish appearing; before that a touch
    // is ignored.
    for (int i = 0; i < 13; ++i)
        step(*letter, kFrame);
    EXPECT_STREQ(letter->getStateName(), "LetterFloatState");
    letter->onHeroTouch(hero());
    ASSERT_EQ(collected(), 1);
    EXPECT_EQ(play().events.named().back(), letter);
    EXPECT_STREQ(letter->getStateName(), "LetterCollectState");
    letter->onHeroTouch(hero());
    EXPECT_EQ(collected(), 1);

    // Only the letter flies, from the sorted layer to layer 11, where it is drawn once.
    EXPECT_FALSE(letter->getBubbleImage()->isVisible());
    EXPECT_EQ(letter->getView()->getParent(), play().screen().getLayer(game::ScreenLayer::Overlay));
    engine::FrameEvent still;
    // Updating the screen would be the moment for the sorted layer to take the view back, which
    // must not happen once the letter has moved to the overlay.
    play().screen().update(still);
    EXPECT_FALSE(play().screen().getSortLayer()->hasChild(letter->getView()));
    EXPECT_NEAR(runUntilDead(*letter, 2.0f), 1.0f, 2 * kFrame);
    EXPECT_EQ(letter->getShape()->getPosition(), engine::Vec2(600.0f, 310.0f));
}

TEST_F(Pickups, ALetterLeftAloneBlinksAndGoesAfterFourteenPointFourSeconds)
{
    game::LetterPickup* letter = spawnLetter(play(), 'O');
    int32_t toggles = 0;
    engine::ColorMode mode = letter->getView()->getColorMode();
    engine::FrameEvent frame;
    frame.elapsed = 0.01f;
    float t = 0.0f;
    for (; t < 20.0f && !letter->isDead(); t += 0.01f) {
        letter->update(frame);
        if (letter->getView()->getColorMode() != mode) {
            mode = letter->getView()->getColorMode();
            // Blinking may start no earlier than 3 s before the end, at 11.4 s, with two frames of
            // tolerance.
            EXPECT_GT(t, 14.4f - 3.0f - 0.02f);
            ++toggles;
        }
    }
    EXPECT_NEAR(t, 14.4f, 0.03f);
    // A toggle every 0.15 s (at the first frame past it) over the last 3 s.
    EXPECT_GE(toggles, 18);
    // 3 s / 0.15 s gives at most 20 toggles. If each one slips by a frame to 0.16 s, there are 3 /
    // 0.16 = 18.75, so at least 18.
    EXPECT_LE(toggles, 20);
    // It drifted through the maze meanwhile.
    EXPECT_NE(letter->getShape()->getPosition(), play().centreOf('J'));
}

TEST_F(Pickups, ATrappedHeroLeavesItsBubbleWhereItWasCaught)
{
    hero()->trap();
    const auto devices = play().objectsOf<game::Device>();
    // Must hold before front() is used, and shows that being trapped leaves a single device
    // behind.
    ASSERT_EQ(devices.size(), 1u);
    auto* bubble = dynamic_cast<game::TrappedPlayerPickup*>(devices.front().get());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getCell(), play().cellOf('H'));
    // The bubble takes the hero's own pixel position, not the centre of the cell, so it appears
    // where the hero stood.
    EXPECT_EQ(bubble->getShape()->getPosition(), hero()->getPosition());
    EXPECT_STREQ(bubble->getStateName(), "TrappedWaitState");
    EXPECT_EQ(bubble->getView()->getParent(), play().screen().getLayer(game::ScreenLayer::Above));
}

} // namespace
