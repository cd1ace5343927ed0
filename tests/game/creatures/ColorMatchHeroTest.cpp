/*
 * Builds a colour-matching hero in a four-cell corridor and checks the pictures it makes, how it
 * walks and that it does not dash. Attaching the game view copies one source picture from the
 * creature theme into four recoloured ones, and the hero's colour selects which of them shows. The
 * colour belongs to the hero and not to the view, so it can be set before attaching or without any
 * picture at all. The ColorHero helper sets up app, theme, room and hero in the order they need,
 * and the tests then attach the view themselves.
 */
#include "game/creatures/ColorMatchHeroWimbit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/MemoryBitmap.h"
#include "game/world/GameScreen.h"
#include "game/world/Theme.h"
#include "support/PlayEventsRecorder.h"
#include "support/UiTestApp.h"

namespace {

using engine::Point;
using engine::Ref;
using game::ColorMatchHeroWimbit;

// Four cells in a row, x from 0 to 3, with the hero's at the west end.
const std::vector<std::string> kCorridor = {
    "+-+-+-+-+",
    "|H . . .|",
    "+-+-+-+-+",
};

// The cast keeps the low eight bits after the shift. Pixels hold alpha in the top byte, then red,
// green and blue, so 0xFFFF0000 gives alpha 255, red 255 and no green or blue.
uint8_t channel(uint32_t pixel, int shift) { return static_cast<uint8_t>(pixel >> shift); }
uint8_t alphaOf(uint32_t p) { return channel(p, 24); }
uint8_t redOf(uint32_t p) { return channel(p, 16); }
uint8_t greenOf(uint32_t p) { return channel(p, 8); }
uint8_t blueOf(uint32_t p) { return channel(p, 0); }

// A colour hero on the corridor's H cell of a room level, the play recorded. The creature theme's "heroSouth0" is a 4 x 4 picture, opaque red
// with one transparent pixel at (3, 3), centred, drawn elsewhere with an alpha test at 128.
class ColorHero {
public:
    // Without the picture the theme exists but lacks the source image; without the theme the room
    // has no creature theme at all. Both are settled before the hero is made.
    explicit ColorHero(bool withPicture = true, bool withTheme = true)
    {
        source = static_cast<engine::MemoryBitmap*>(app.createImage(4, 4));
        // Pixels are stored row by row, so index 15 is 3 * 4 + 3, the pixel at (3, 3).
        for (int32_t i = 0; i < 16; ++i)
            source->pixels()[i] = i == 15 ? 0x00000000u : 0xFFFF0000u;
        source->setAlphaType(engine::kAlphaTest, 128);
        app.addImage(source.get(), "heroSouthShared");
        if (withPicture)
            creatures->addImage(ColorMatchHeroWimbit::kSourcePicture, "heroSouthShared", 1);
        if (withTheme)
            room->setCreatureTheme(creatures.get());
        hero = new ColorMatchHeroWimbit(room.get());
        room->events.hero = hero.get();
        hero->spawn(&room->events, room->cellOf('H'));
        // Entering the move state by hand skips the rest of the spawning, so the hero can walk
        // from the first frame.
        hero->setState(hero->getMoveState());
        // Empties the log, so that a test reads only the messages it causes itself.
        app.takeLog();
    }

    void frames(int count, float dt)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        for (int i = 0; i < count; ++i)
            hero->update(frame);
    }

    // The picture shown for the selected colour.
    engine::MemoryBitmap* shown() const
    {
        // Null when nothing is selected, since a dynamic_cast of null gives null, and also when
        // the selected image has no memory bitmap.
        auto* image = dynamic_cast<engine::Image*>(hero->getColorImages()->getSelected());
        return image ? dynamic_cast<engine::MemoryBitmap*>(image->getBitmap()) : nullptr;
    }

    // The direction held last, as the play keeps its keys.
    void holdEast() { room->events.heldDirections.push_back(game::Direction::East); }

    test::UiTestApp app;
    Ref<game::GameScreen> screen = new game::GameScreen();
    Ref<test::RoomLevel> room = new test::RoomLevel(kCorridor);
    Ref<game::Theme> creatures = new game::Theme;
    Ref<engine::MemoryBitmap> source;
    Ref<ColorMatchHeroWimbit> hero;
};

TEST(ColorMatchHero, IsAHeroKnownByItsOwnRecord)
{
    const game::ClassRecord& record = ColorMatchHeroWimbit::classRecord();
    EXPECT_EQ(record.name, "ColorMatchHeroWimbit");
    EXPECT_EQ(record.kind, game::ObjectKind::Hero);
    ColorHero play;
    Ref<game::GridObject> made = record.create(play.room.get());
    auto* hero = dynamic_cast<ColorMatchHeroWimbit*>(made.get());
    ASSERT_NE(hero, nullptr);
    // The addresses are compared: the object must refer to the very same record, not to an equal
    // one.
    EXPECT_EQ(&made->getClassRecord(), &record);
    EXPECT_EQ(hero->getColor(), game::FollowerColor::Green) << "a new colour hero carries green";
}

TEST(ColorMatchHero, EachColourShowsItsOwnRecolouredPicture)
{
    // The bounds are loose on purpose of the comparison: they tell the four colours apart without
    // fixing exact shades. Purple, for one, accepts any red above 120 as long as blue is strong
    // and green weak.
    const struct {
        game::FollowerColor color;
        const char* name;
        std::function<bool(uint32_t)> looks;
    } cases[] = {
        { game::FollowerColor::Green, "Green",
            [](uint32_t p) { return greenOf(p) > 200 && redOf(p) < 80 && blueOf(p) < 80; } },
        { game::FollowerColor::Blue, "Blue",
            [](uint32_t p) { return blueOf(p) > 200 && redOf(p) < 80 && greenOf(p) < 80; } },
        { game::FollowerColor::Purple, "Purple",
            [](uint32_t p) { return redOf(p) > 120 && blueOf(p) > 200 && greenOf(p) < 80; } },
        { game::FollowerColor::Yellow, "Yellow",
            [](uint32_t p) { return redOf(p) > 200 && greenOf(p) > 200 && blueOf(p) < 80; } },
    };
    ColorHero play;
    // The pictures are made here, so the count and the selected picture can be checked only after
    // attaching.
    play.hero->attachGameView(play.screen.get());
    ASSERT_EQ(play.hero->getColorImages()->getCount(), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play.hero->setColor(c.color);
        EXPECT_EQ(play.hero->getColor(), c.color);
        EXPECT_EQ(play.hero->getColorImages()->getSelectedIndex(), game::followerColorIndex(c.color))
            << "shown at once";
        engine::MemoryBitmap* picture = play.shown();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->getWidth(), 4);
        EXPECT_EQ(picture->getPivot(), (Point { 2, 2 }));
        // The copies blend although the source uses an alpha test, and their pivot is the middle
        // of the 4 x 4 picture.
        EXPECT_EQ(picture->getAlphaType(), engine::kAlphaBlend);
        const uint32_t body = picture->pixels()[0];
        EXPECT_EQ(alphaOf(body), 255);
        EXPECT_TRUE(c.looks(body)) << std::hex << body;
        EXPECT_EQ(alphaOf(picture->pixels()[15]), 0) << "the source's transparency is copied as it is";
    }
    EXPECT_TRUE(play.app.takeLog().empty());
}

TEST(ColorMatchHero, TheSharedSourceKeepsItsAlphaAndTheHeroDrawsOnLayerFive)
{
    ColorHero play;
    play.hero->setColor(game::FollowerColor::Purple);
    play.hero->attachGameView(play.screen.get());
    EXPECT_EQ(play.hero->getColorImages()->getSelectedIndex(), 2) << "a colour set before the picture is kept";
    // The source is shared through the app, so changing its alpha settings would change it for its
    // other users. Only the copies may differ.
    EXPECT_EQ(play.source->getAlphaType(), engine::kAlphaTest);
    EXPECT_EQ(play.source->getAlphaThreshold(), 128);
    engine::Container* layer = play.screen->getLayer(game::ScreenLayer::SortHost);
    ASSERT_NE(play.hero->getImage(), nullptr);
    EXPECT_EQ(play.hero->getImage()->getParent(), layer);
    EXPECT_NE(play.hero->getImage()->getParent(), play.screen->getLayer(game::ScreenLayer::Sorted));

    // A second attach replaces the picture instead of adding one.
    engine::Container* first = play.hero->getImage();
    play.hero->attachGameView(play.screen.get());
    EXPECT_NE(play.hero->getImage(), first);
    EXPECT_EQ(play.hero->getColorImages()->getCount(), 4);
    play.hero->detachGameView();
    EXPECT_EQ(play.hero->getColorImages(), nullptr);
    EXPECT_EQ(play.hero->getImage(), nullptr);
}

TEST(ColorMatchHero, WalkingKeepsTheColourPictureAndMovesIt)
{
    ColorHero play;
    play.hero->attachGameView(play.screen.get());
    play.hero->setColor(game::FollowerColor::Yellow);
    play.holdEast();
    // One and a half seconds of walking, enough to enter at least the second cell east of the
    // start.
    play.frames(12, 0.125f);
    EXPECT_GE(play.hero->getCell().x, 2) << "the hero walks like the plain hero";
    EXPECT_EQ(play.hero->getColorImages()->getSelectedIndex(), 3) << "the facing picks no direction picture";
    EXPECT_FLOAT_EQ(play.hero->getImage()->getPosition().x, play.hero->getPosition().x);
}

TEST(ColorMatchHero, CannotDashButKeepsItsCharges)
{
    ColorHero play;
    EXPECT_EQ(play.hero->getDashCharges(), 5) << "the charge controller is built and reset";
    play.hero->dash();
    EXPECT_FLOAT_EQ(play.hero->getSpeedFactor(), 1.0f);
    EXPECT_EQ(play.hero->getDashCharges(), 5);
    play.frames(1, 0.1f);
    EXPECT_FLOAT_EQ(play.hero->getSecondsPerCell(), game::HeroWimbit::kSecondsPerCell);

    // Through the plain hero's interface too.
    game::HeroWimbit& plain = *play.hero;
    // Called through the base class, dash() must still reach the colour hero's own version; the
    // plain hero's would spend a charge and leave 4.
    plain.dash();
    EXPECT_EQ(plain.getDashCharges(), 5);
}

TEST(ColorMatchHero, WithoutTheSourcePictureTheSelectorStaysEmptyAndSaysSo)
{
    const struct {
        const char* what;
        bool picture;
        bool theme;
    } cases[] = {
        { "a creature theme without heroSouth0", false, true },
        { "no creature theme", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColorHero play(c.picture, c.theme);
        play.hero->attachGameView(play.screen.get());
        // The selector is made even when it has nothing to show, so setting a colour later still
        // has something to work on.
        ASSERT_NE(play.hero->getColorImages(), nullptr);
        EXPECT_EQ(play.hero->getColorImages()->getCount(), 0);
        const std::vector<std::string> log = play.app.takeLog();
        // Exactly one message for the missing picture, not one for each of the four colours.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("heroSouth0"), std::string::npos) << log[0];
        play.hero->setColor(game::FollowerColor::Blue);
        EXPECT_EQ(play.hero->getColor(), game::FollowerColor::Blue);
        // The colour changes although there is no picture to select.
        EXPECT_EQ(play.hero->getColorImages()->getSelected(), nullptr);
        play.holdEast();
        // Three quarters of a second, enough for exactly one cell.
        play.frames(6, 0.125f);
        EXPECT_EQ(play.hero->getCell().x, 1) << "it plays on without a picture";
    }
}

} // namespace
