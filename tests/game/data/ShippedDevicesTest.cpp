// The devices with the shipped data: every device plays in some shipped level, the level with the most of
// them and the first colour changer's level are drawn from the shipped themes into the build's sheets for a
// look by eye, the colour changer showing its own colour; and the
// colour-carrying hero recolours the creature theme's picture into the four follower colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataTree.h"
#include "ShippedTree.h"
#include "engine/ui/Image.h"
#include "game/creatures/ColorMatchHeroWimbit.h"
#include "game/creatures/MonsterClasses.h"
#include "game/play/PlayController.h"
#include "game/world/ColorChanger.h"
#include "game/world/FallIn.h"
#include "game/world/FreezePickup.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/ZoogZapper.h"

namespace {

using engine::Ref;

// The controller is built on the screen when the fixture is constructed, and SetUp then gives it
// the two themes and the manifest that loadLevel draws on. Each test gets a fresh pair, so no
// level or object carries over from one test to the next.
class ShippedDevices : public ::testing::Test, protected test::ShippedWorld {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper only returns from that helper; the macro makes SetUp
        // stop as well, so the lines below never run on a world that did not open.
        ASSERT_NO_FATAL_FAILURE(openWorld("res/levels/meadow02.xml"));
        ASSERT_TRUE(screen->loadLayout("res/screenLayouts/normalGameLayout.xml"));
        play->setTheme(world.get());
        play->setCreatureTheme(creatures.get());
        play->setMonsterManifest(manifest.get());
        // Drops what the set-up logged, so the later checks for an empty log speak for the test's
        // own steps.
        app.takeLog();
    }

    void TearDown() override
    {
        // The controller is a member and outlives TearDown, so its objects and theme are let go
        // here, before closeTree.
        play->clearObjects();
        play->setTheme(nullptr);
        closeTree();
    }

    // Must stay declared above play: members are initialised in declaration order, and play's
    // initialiser reads this pointer.
    Ref<game::GameScreen> screen = new game::GameScreen;
    Ref<game::PlayController> play = new game::PlayController(screen.get());
};

TEST_F(ShippedDevices, EveryDevicePlaysInAShippedLevelAndTheColourChangerShowsItsColour)
{
    // These strings are compared with the name in each object's class record, so they must match
    // it letter for letter.
    const char* const kinds[] = { "AutoSort", "ChainCounter", "ColorChanger", "FallIn", "FreezePickup", "ZoogZapper",
        "WimbitPop" };
    const std::set<std::string> deviceKinds(std::begin(kinds), std::end(kinds));
    // Each device's first level, and the level that holds the most kinds of them.
    std::map<std::string, std::string> firstLevel;
    std::string busiest;
    size_t most = 0;
    std::vector<std::string> levels;
    // rfind with position 0 can match only at the very start, so this is a prefix test:
    // meadow02.xml is kept, while any file whose name starts with levelManifest is left out.
    for (const auto& entry : std::filesystem::directory_iterator(paths.tree / "res/levels"))
        if (entry.path().extension() == ".xml" && entry.path().stem().string().rfind("levelManifest", 0) != 0)
            levels.push_back("res/levels/" + entry.path().filename().string());
    // Directory order is unspecified. Sorting fixes which level counts as first for a device and
    // which one wins a tie.
    std::sort(levels.begin(), levels.end());
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(play->loadLevel(level));
        // A set counts kinds, not objects: two FallIns and one AutoSort make 2.
        std::set<std::string> here;
        for (const Ref<game::GridObject>& object : play->getObjects())
            if (deviceKinds.count(object->getClassRecord().name))
                here.insert(object->getClassRecord().name);
        // emplace leaves an existing key alone, so the earliest level in sorted order stays
        // recorded.
        for (const std::string& kind : here)
            firstLevel.emplace(kind, level);
        // Strictly greater, so the earlier level wins a tie, and a level without devices never
        // gets in, since 0 > 0 is false. With no devices anywhere, busiest stays empty and the
        // assertion after the loop stops the test.
        if (here.size() > most) {
            most = here.size();
            busiest = level;
        }
        play->clearObjects();
    }
    // EXPECT lets the loop go on, so one run names every missing kind.
    for (const char* kind : kinds)
        EXPECT_EQ(firstLevel.count(kind), 1u) << kind << " plays in no shipped level";
    EXPECT_TRUE(app.takeLog().empty());
    ASSERT_FALSE(busiest.empty());

    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    ASSERT_TRUE(play->loadLevel(busiest));
    screen->update(frame);
    test::drawSheet(paths, *screen, "devices.png");
    play->clearObjects();

    // Checked first because operator[] on a missing key would insert an empty path and hand that
    // to loadLevel.
    ASSERT_EQ(firstLevel.count("ColorChanger"), 1u);
    ASSERT_TRUE(play->loadLevel(firstLevel["ColorChanger"]));
    // Plain pointers that own nothing, good only until the objects are cleared. A later object of
    // the same class overwrites an earlier one, so with two changers the last in the list is
    // examined.
    std::map<std::string, game::GridObject*> devices;
    for (const Ref<game::GridObject>& object : play->getObjects())
        devices[object->getClassRecord().name] = object.get();
    screen->update(frame);
    EXPECT_TRUE(app.takeLog().empty());

    Ref<engine::MemoryBitmap> out = test::drawSheet(paths, *screen, "colorChanger.png");

    // The changer's body beside its diamond shows the tint it adds, not white.
    auto* changer = dynamic_cast<game::ColorChanger*>(devices["ColorChanger"]);
    // Catches both an absent changer and one of another class: operator[] yields null for a
    // missing key, and dynamic_cast passes null through.
    ASSERT_NE(changer, nullptr);
    ASSERT_TRUE(game::isFollowerColor(changer->getColor())) << "the level's changer has a follower colour";
    const engine::Vec2 centre = play->getMaze()->cellToPixel(changer->getCell());
    // Samples 9 pixels left of the cell's centre and 6 above it. The maze's pixel position is used
    // directly as a position in the drawn sheet.
    const uint32_t body = test::pixelAt(*out, static_cast<int32_t>(centre.x) - 9, static_cast<int32_t>(centre.y) - 6);
    const engine::Color tint = game::colorValue(changer->getColor());
    // Scales the tint's channels to the byte range, cutting off the fraction: 0.5 gives 127.
    const int32_t expected[] = { int32_t(tint.r * 255), int32_t(tint.g * 255), int32_t(tint.b * 255) };
    const int32_t drawn[] = { test::red(body), test::green(body), test::blue(body) };
    // The margin allows for shading: an expected 127 accepts 77 to 177. Plain white, 255, fails on
    // any channel whose expected value is below 205.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(drawn[i], expected[i], 50) << "channel " << i << " of " << std::hex << (body & 0xFFFFFF);
}

TEST_F(ShippedDevices, TheColourHeroTurnsTheShippedPictureIntoTheFourColours)
{
    ASSERT_TRUE(play->loadLevel("res/levels/meadow02.xml"));
    engine::Bitmap* source = creatures->getImage(game::ColorMatchHeroWimbit::kSourcePicture);
    ASSERT_NE(source, nullptr);
    // Read before the hero exists, so the comparison below shows whether making the colour images
    // changed the shared source.
    const int32_t alphaType = source->getAlphaType();
    Ref<game::ColorMatchHeroWimbit> hero = new game::ColorMatchHeroWimbit(play.get());
    hero->attachGameView(screen.get());
    EXPECT_TRUE(app.takeLog().empty());
    // Fatal, because the loop below fetches children 0 to 3.
    ASSERT_EQ(hero->getColorImages()->getCount(), 4);
    EXPECT_EQ(source->getAlphaType(), alphaType) << "the HUD portrait shares the picture";
    // The row order is the order of the hero's colour images. Purple needs red and blue both above
    // green, and yellow needs red and green both above blue; ties fail.
    const struct {
        const char* colour;
        std::function<bool(int64_t r, int64_t g, int64_t b)> dominant;
    } cases[] = {
        { "Green", [](int64_t r, int64_t g, int64_t b) { return g > r && g > b; } },
        { "Blue", [](int64_t r, int64_t g, int64_t b) { return b > r && b > g; } },
        { "Purple", [](int64_t r, int64_t g, int64_t b) { return b > g && r > g; } },
        { "Yellow", [](int64_t r, int64_t g, int64_t b) { return r > b && g > b; } },
    };
    for (int32_t colour = 0; colour < 4; ++colour) {
        SCOPED_TRACE(cases[colour].colour);
        auto* image = dynamic_cast<engine::Image*>(hero->getColorImages()->getChild(size_t(colour)));
        ASSERT_NE(image, nullptr);
        auto* picture = dynamic_cast<engine::MemoryBitmap*>(image->getBitmap());
        ASSERT_NE(picture, nullptr);
        // The body's colour: the sums of the opaque pixels.
        int64_t r = 0, g = 0, b = 0;
        for (int32_t i = 0; i < picture->getWidth() * picture->getHeight(); ++i) {
            const uint32_t p = picture->pixels()[i];
            // Alpha is the top byte: 199 is skipped and 200 counted, which keeps see-through
            // pixels and soft edges out of the sums.
            if ((p >> 24) < 200)
                continue;
            r += test::red(p);
            g += test::green(p);
            b += test::blue(p);
        }
        // Sums do as well as averages, since all three cover the same pixels. A picture without
        // opaque pixels gives 0, 0, 0 and fails every rule.
        EXPECT_TRUE(cases[colour].dominant(r, g, b))
            << r << " " << g << " " << b;
    }
}

} // namespace

namespace {

// The freeze pickup's frost waits unseen over its cell, in the effects layer, and plays once when the hero
// takes the pickup.
TEST_F(ShippedDevices, TheFreezePickupsFrostWaitsOverItsCellAndPlaysWhenTaken)
{
    ASSERT_TRUE(play->loadLevel("res/levels/meadow02.xml"));
    const engine::Point cell { 3, 2 };
    // Built by hand instead of by the level. The cell is set before the view is attached, and the
    // frost is then expected at that cell's centre. The test's own reference keeps the pickup
    // readable after it has died.
    Ref<game::FreezePickup> freeze = new game::FreezePickup(play.get());
    play->addObject(freeze.get());
    freeze->setCell(cell);
    freeze->setLevel(play.get());
    freeze->attachGameView(screen.get());
    engine::ParticleSystem* frost = freeze->getEffect();
    ASSERT_NE(frost, nullptr) << "the world theme makes no freezePickupFx";
    EXPECT_FALSE(frost->isRunning());
    EXPECT_EQ(frost->getParent(), screen->getLayer(game::ScreenLayer::Effects));
    const engine::Vec2 centre = play->getMaze()->cellToPixel(cell);
    EXPECT_FLOAT_EQ(frost->getPosition().x, centre.x);
    EXPECT_FLOAT_EQ(frost->getPosition().y, centre.y);

    // No hero is passed and no frame runs in between, so the touch itself must both mark the
    // pickup dead and start the frost.
    freeze->onHeroTouch(nullptr);
    EXPECT_TRUE(freeze->isDead());
    EXPECT_TRUE(frost->isRunning());
    play->clearObjects();
}

} // namespace
