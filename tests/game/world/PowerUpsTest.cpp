/*
 * Places pickups and colour changers in a test room and checks what happens when the hero meets
 * them, and how they are created, read and written. A touch only leaves an entry in the room's
 * event recorder, so a test that needs the effect itself has to start it on the hero. A used
 * device is first marked dead and stays in the room until sweepDeadObjects removes it.
 */
#include "game/world/FallIn.h"
#include "game/world/FreezePickup.h"
#include "game/world/ZoogZapper.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "DeviceKit.h"
#include "game/world/ChainCounter.h"
#include "game/world/ColorChanger.h"
#include "game/world/LevelReader.h"
#include "game/world/ObjectFactory.h"
#include "support/PlayEventsRecorder.h"

namespace {

using engine::Ref;

TEST(PowerUps, OneTouchStartsThePowerUpOnceAndTheDeviceLeaves)
{
    test::DeviceRoom room;
    test::PlayRoom& play = room.play();
    // The returned pointers belong to objects held by the room, so they are read only before the
    // sweep.
    game::FreezePickup* freeze = test::placeDevice<game::FreezePickup>(play, play.cellOf('H'));
    game::FallIn* fallIn = test::placeDevice<game::FallIn>(play, play.cellOf('H'));

    // Both devices under the hero fire in the same meeting.
    play.meet();
    EXPECT_EQ(play.events.events, (std::vector<std::string> { "freezeMonsters", "startChainShrink" }));
    EXPECT_TRUE(freeze->isDead());
    EXPECT_TRUE(fallIn->isDead());
    // Dead devices are touched no more and leave with the sweep.
    play.meet();
    EXPECT_EQ(play.events.events.size(), 2u);
    play.sweepDeadObjects();
    EXPECT_TRUE(play.objectsOf<game::Device>().empty());

    // Placed after the sweep, so this meeting can only involve the new device. The event list
    // still holds the two earlier entries.
    game::ZoogZapper* zapper = test::placeDevice<game::ZoogZapper>(play, play.cellOf('H'));
    play.meet();
    EXPECT_TRUE(zapper->isDead());
    EXPECT_EQ(play.events.events.back(), "startZapper");
    EXPECT_EQ(play.events.count("startZapper"), 1);
}

// The zapper lasts ten seconds over the level speed (as the play starts it on the zapper's event); when it
// runs out the hero walks on unarmed and reports its end, on which the monsters stop fleeing.
TEST(PowerUps, TheZapperRunsOutAfterTenSecondsOverTheSpeed)
{
    test::DeviceRoom room;
    test::PlayRoom& play = room.play();
    // The duration is divided by the speed: 10 seconds at speed 2 last 5.
    const struct {
        float speed;
        float seconds;
    } cases[] = { { 1.0f, 10.0f }, { 2.0f, 5.0f } };
    for (const auto& c : cases) {
        // Both rounds use the same room and hero, so old entries must go for the counts of 1 to
        // hold.
        play.events.events.clear();
        play.events.speed = c.speed;
        game::HeroWimbit* hero = play.hero();
        test::placeDevice<game::ZoogZapper>(play, play.cellOf('H'));
        play.meet();
        ASSERT_EQ(play.events.count("startZapper"), 1);
        hero->startZapper(10.0f);
        ASSERT_TRUE(hero->isZapperActive());
        engine::FrameEvent frame;
        // At this step the rounds take about 200 and 100 updates. The tolerance of 0.06 leaves
        // room for one step more or less.
        frame.elapsed = 0.05f;
        float lasted = 0.0f;
        // The limit of 20 seconds ends the loop even if the zapper never runs out.
        while (hero->isZapperActive() && lasted < 20.0f) {
            hero->update(frame);
            lasted += frame.elapsed;
        }
        EXPECT_NEAR(lasted, c.seconds, 0.06f) << "speed " << c.speed;
        EXPECT_EQ(play.events.count("endZapper"), 1);
    }
}

TEST(PowerUps, TheFallInIsTouchedFromFartherAway)
{
    test::DeviceRoom room;
    test::PlayRoom& play = room.play();
    game::FallIn* fallIn = test::placeDevice<game::FallIn>(play, play.cellOf('H'));
    game::ZoogZapper* zapper = test::placeDevice<game::ZoogZapper>(play, play.cellOf('H'));
    // The hero's circle (12) and the fall-in's (14) still meet 25 px apart; the zapper's (10) does not.
    const engine::Vec2 at = room.hero()->getPosition();
    // Only the shapes are moved; the cells stay the hero's. The radii 12 + 14 = 26 reach across 25
    // pixels, while 12 + 10 = 22 fall short.
    fallIn->getShape()->setPosition(engine::Vec2 { at.x + 25.0f, at.y });
    zapper->getShape()->setPosition(engine::Vec2 { at.x + 25.0f, at.y });
    play.meet();
    EXPECT_TRUE(fallIn->isDead());
    EXPECT_FALSE(zapper->isDead());
}

TEST(PowerUps, TheFamilyWritesItsElementsAndTheFactoryMakesThem)
{
    Ref<test::RoomLevel> level = new test::RoomLevel(test::kDeviceRoom);
    const struct {
        const char* className;
        const char* element;
    } cases[]
        = { { "FallIn", "fallIn" }, { "FreezePickup", "freezePickup" }, { "ZoogZapper", "zoogZapper" } };
    for (const auto& c : cases) {
        // The factory goes by class name, whereas the level file uses the element name, which
        // starts with a small letter.
        Ref<game::GridObject> device = game::ObjectFactory::create(c.className, level.get());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getKindRecord().kind, game::ObjectKind::Device);
        EXPECT_EQ(device->getParams(), nullptr);
        // The cell is the only thing these devices write, which fits their having no parameters.
        device->setCell(engine::Point { 2, 1 });
        EXPECT_EQ(test::writtenXml(*device), std::string("<") + c.element + " cellLoc=\"2,1\" />");
        // Without a registered element the reader could not turn the written line back into a
        // device.
        EXPECT_TRUE(game::LevelReader::isElementRegistered(c.element));
    }
}

TEST(ColorDevices, ColourNamesReadAndWriteBack)
{
    Ref<test::RoomLevel> level = new test::RoomLevel(test::kDeviceRoom);
    // A left-out colour means Green, but an empty or unknown name means None. Case is ignored on
    // reading, and the written name is in its standard form, so "purple" comes back as "Purple".
    const struct {
        const char* color; // null: no "color" attribute
        game::FollowerColor number;
        const char* written;
    } cases[] = {
        { nullptr, game::FollowerColor::Green, "Green" },
        { "Blue", game::FollowerColor::Blue, "Blue" },
        { "purple", game::FollowerColor::Purple, "Purple" },
        { "Yellow", game::FollowerColor::Yellow, "Yellow" },
        { "Red", game::FollowerColor::None, "None" },
        { "", game::FollowerColor::None, "None" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color ? c.color : "(none)");
        engine::AttributeSet attributes;
        attributes.setString("cellLoc", "1,0");
        // The attribute is left out altogether for null, since an empty string gives a different
        // colour.
        if (c.color)
            attributes.setString("color", c.color);
        Ref<game::ColorChanger> changer = new game::ColorChanger(level.get());
        level->addObject(changer.get());
        changer->readXml(attributes);
        changer->setCell(engine::Point { 1, 0 });
        EXPECT_EQ(changer->getColor(), c.number);
        EXPECT_EQ(changer->getView()->getColorMode(), engine::ColorMode::Additive);
        // The view is tinted with the colour's value; red and blue are compared as samples.
        EXPECT_FLOAT_EQ(changer->getView()->getColor().r, game::colorValue(c.number).r);
        EXPECT_FLOAT_EQ(changer->getView()->getColor().b, game::colorValue(c.number).b);
        EXPECT_EQ(test::writtenXml(*changer),
            std::string("<colorChanger color=\"") + c.written + "\" cellLoc=\"1,0\" />");
        // The "?" would come back if the parameters did not carry the colour.
        EXPECT_EQ(changer->getParams()->getString("color", "?"), c.written);
    }
}

TEST(ColorDevices, TouchingAColourChangerChangesNothing)
{
    test::DeviceRoom room;
    test::PlayRoom& play = room.play();
    game::ColorChanger* changer = test::placeDevice<game::ColorChanger>(play, play.cellOf('H'));
    play.meet();
    // Unlike the pickups, the changer survives the touch.
    EXPECT_FALSE(changer->isDead());
    // The expected index is taken from the device itself, so the test does not depend on its
    // default colour.
    EXPECT_EQ(play.events.events,
        std::vector<std::string> {
            "colorChanger " + std::to_string(game::followerColorIndex(changer->getColor())) });
}

} // namespace
