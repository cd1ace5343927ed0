/*
 * Drives the HUD without a running game and reads back what it shows. The fixture installs stub
 * game services as the global instance and hands the HUD a stub controller; bind writes a layout
 * to the temporary directory and loads it from there, and frame feeds the HUD a chosen elapsed
 * time. A test changes the controller, the services or the HUD itself, runs frames where the
 * display follows on update, and looks the components up by name. A second fixture adds a silent
 * sound system and a world theme for the countdown warning.
 */
#include "game/world/GameHud.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SilentSound.h"
#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundHandle.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/audio/SoundDevice.h"
#include "game/world/GameServices.h"
#include "game/world/Theme.h"
#include "support/NullResources.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

namespace {

using engine::Ref;
using game::GameHud;

// Every component the HUD looks up, with pictures sized by their names (see UiTestApp).
const char* const kFullLayout = R"(<layout>
  <text name="scoreText" string="?" font="res/fonts/Hud.xml"/>
  <text name="cloneCountText" string="?" font="res/fonts/Hud.xml"/>
  <text name="levelText" string="?" font="res/fonts/Hud.xml"/>
  <group name="timerGroup"><text name="timerText" string="?" font="res/fonts/Hud.xml"/></group>
  <group name="bonusLetterGroup">
    <image name="letter0" file="letterO_12x12.png"/><image name="letter1" file="letterT_12x12.png"/>
    <image name="letter2" file="letterT_12x12.png"/><image name="letter3" file="letterU_12x12.png"/>
    <image name="letter4" file="letterM_12x12.png"/>
  </group>
  <image name="specialMeter" file="meter_60x9.png"/>
  <group name="heroWimbitHudGroup" x="500" y="400"/>
</layout>)";

// Stands in for the game behind the global services pointer. The level number and the strings are
// open to the tests, so a text format can be swapped between two frames.
class TestGame : public game::GameServices, public test::NullResources {
public:
    std::string getHeroName() override { return "hero"; }
    int32_t getLevelNumber() override { return levelNumber; }
    std::string getString(const std::string& name) const override
    {
        // A name that isn't in the map gives a conspicuous text instead of an empty one, so a
        // lookup under a wrong name shows up in a comparison.
        auto it = strings.find(name);
        return it == strings.end() ? "!!!MISSING STRING RESOURCE!!!" : it->second;
    }
    game::Medal getCurrentLevelMedal() override { return game::Medal::None; }
    bool isInGamePlay() override { return true; }

    int32_t levelNumber = 7;
    std::map<std::string, std::string> strings { { "hudLevelTextFormat", "LEVEL %d" },
        { "hudBonusTextFormat", "BONUS %d!" } };
};

// The play controller as the HUD sees it.
class TestController : public game::Level {
public:
    void addDeco(game::Deco* deco) override { appendDeco(deco); }
    void removeDeco(game::Deco* deco) override { eraseDeco(deco); }
    game::PlayerState* getPlayerState() const override { return playerState.get(); }
    int32_t getHeroDashCharges() const override { return dashCharges; }

    Ref<game::PlayerState> playerState = new game::PlayerState;
    // Handed out by getHeroDashCharges, so a new value reaches the meter with the HUD's next
    // update.
    int32_t dashCharges = 0;
};

class GameHudTest : public ::testing::Test {
protected:
    // Disk files are read from the temporary directory because that is where write puts them. The
    // creature theme gets four pictures named after the hero and a facing, such as heroNorth0 from
    // heroNorth0_20x30.png; the first part has to match getHeroName for the portrait to find them.
    GameHudTest()
    {
        app.setUseDiskFiles(true);
        app.setBaseDirectory(::testing::TempDir());
        game::GameServices::setInstance(&services);
        controller->setCreatureTheme(creatures.get());
        for (const char* facing : { "North0", "East0", "South0", "West0" })
            creatures->addImage(std::string("hero") + facing, std::string("hero") + facing + "_20x30.png", 0);
    }

    // Clears the global pointer while services still exists: members are destroyed only after this
    // body has run, so nothing torn down with them can reach a dead object through it.
    ~GameHudTest() override { game::GameServices::setInstance(nullptr); }

    std::string write(const std::string& name, const std::string& xml)
    {
        // The stream is a temporary that dies at the end of the statement, which flushes and
        // closes the file before the HUD opens it. The bare name goes back to the caller because
        // the app supplies the directory.
        std::ofstream(::testing::TempDir() + name, std::ios::binary) << xml;
        return name;
    }

    void bind(const std::string& xml = kFullLayout)
    {
        hud->bindLayout(write("hud.xml", xml), controller.get());
    }

    void frame(float seconds)
    {
        engine::FrameEvent event;
        event.elapsed = seconds;
        hud->update(event);
    }

    engine::TextItem* text(const std::string& name)
    {
        return hud->find<engine::TextItem>(name);
    }

    // Declared before the refs below, so it is built first and is still there when the HUD, the
    // themes and the controller are released.
    test::UiTestApp app;
    TestGame services;
    Ref<TestController> controller = new TestController;
    Ref<game::Theme> creatures = new game::Theme;
    Ref<GameHud> hud = new GameHud;
};

TEST_F(GameHudTest, CounterRunsUpInShrinkingStepsOneStepAFrame)
{
    bind();
    hud->setScore(0);
    EXPECT_EQ(text("scoreText")->getText(), "000,000");
    EXPECT_EQ(hud->addToScore(1000), 1000);

    // The step depends on what is left: 100 while more than 500 remain, 50 while more than 100
    // remain, then 10. At 400 there are 600 to go, so the next value is 500; from there exactly
    // 500 remain and the next is 550; at 900 it drops to 10. That makes 5 + 8 + 10 = 23 frames.
    std::vector<int32_t> expected;
    for (int32_t s = 100; s <= 500; s += 100)
        expected.push_back(s);
    for (int32_t s = 550; s <= 900; s += 50)
        expected.push_back(s);
    for (int32_t s = 910; s <= 1000; s += 10)
        expected.push_back(s);

    std::vector<int32_t> shown;
    // Long frames: however much time passes, the counter moves one step a frame.
    for (size_t i = 0; i < expected.size() + 3; ++i) {
        frame(0.5f);
        shown.push_back(hud->getShownScore());
    }
    // The three extra frames must leave the counter standing at its target instead of running past
    // it.
    expected.insert(expected.end(), 3, 1000);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(text("scoreText")->getText(), "001,000");
}

TEST_F(GameHudTest, CounterStepsOncePerHundredthOfASecond)
{
    bind();
    hud->setScore(0);
    // With 50 to go each step is 10. The first frame steps at once; after that 0.01 seconds have
    // passed only on the third frame of 0.004, at 0.012, so the steps fall on frames 1, 4 and 7.
    hud->addToScore(50);
    std::vector<int32_t> shown;
    for (int i = 0; i < 7; ++i) {
        frame(0.004f);
        shown.push_back(hud->getShownScore());
    }
    EXPECT_EQ(shown, (std::vector<int32_t> { 10, 10, 10, 20, 20, 20, 30 }));
}

TEST_F(GameHudTest, ATargetBelowTheShownScoreIsReachedInOneStep)
{
    bind();
    hud->setScore(1000);
    // Moves only the target, to 800; the shown score is still 1000 until the next frame. Shrinking
    // steps apply on the way up only.
    hud->addToScore(-200);
    frame(0.02f);
    EXPECT_EQ(hud->getShownScore(), 800);
    EXPECT_EQ(text("scoreText")->getText(), "000,800");

    // The six-digit display has no minus sign: a negative score shows as zero, not as a wrapped number.
    hud->addToScore(-1000);
    frame(0.02f);
    EXPECT_EQ(hud->getShownScore(), -200);
    EXPECT_EQ(text("scoreText")->getText(), "000,000");
}

TEST_F(GameHudTest, SetScoreShowsAtOnce)
{
    bind();
    // Sets the target and the shown score together, so no frame is needed before reading the text.
    // Six digits are a minimum width: a seventh opens a new group.
    hud->setScore(1234567);
    EXPECT_EQ(hud->getTargetScore(), 1234567);
    EXPECT_EQ(text("scoreText")->getText(), "1,234,567");
}

TEST_F(GameHudTest, LivesAndLetters)
{
    bind();
    controller->playerState->addLives(-1);
    // The five slots spell O, T, T, U, M, so one T lights only the first of the two T slots and
    // letter2 stays hidden.
    controller->playerState->addLetter('O');
    controller->playerState->addLetter('T');
    frame(0.01f);
    EXPECT_EQ(text("cloneCountText")->getText(), "02");
    const std::vector<bool> expected = { true, true, false, false, false };
    for (int32_t i = 0; i < GameHud::kLetterCount; ++i)
        EXPECT_EQ(hud->getComponent("letter" + std::to_string(i))->isVisible(), expected[size_t(i)]) << i;

    controller->playerState->clearLetters();
    frame(0.01f);
    for (int32_t i = 0; i < GameHud::kLetterCount; ++i)
        EXPECT_FALSE(hud->getComponent("letter" + std::to_string(i))->isVisible()) << i;
}

TEST_F(GameHudTest, TimerAndLettersShareTheirPlace)
{
    bind();
    engine::Component* timer = hud->getComponent("timerGroup");
    engine::Component* letters = hud->getComponent("bonusLetterGroup");
    EXPECT_FALSE(timer->isVisible());
    hud->setTimerVisible(true);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_FALSE(letters->isVisible());
    hud->setTimerVisible(false);
    EXPECT_FALSE(timer->isVisible());
    EXPECT_TRUE(letters->isVisible());
}

TEST_F(GameHudTest, MeterRevealsElevenPixelsACharge)
{
    bind();
    auto* meter = hud->find<engine::Image>("specialMeter");
    ASSERT_NE(meter, nullptr);
    // The right edge is 11 times the charges, held between 0 and 5 charges: 3 gives 33, 7 gives 55
    // and -2 gives 0. The left edge stays at 1, so with no charges the source is empty, yet one
    // draw call is still recorded.
    const struct {
        int32_t charges;
        int32_t right;
    } cases[] = { { 0, 0 }, { 1, 11 }, { 3, 33 }, { 5, 55 }, { 7, 55 }, { -2, 0 } };
    for (const auto& c : cases) {
        controller->dashCharges = c.charges;
        frame(0.01f);
        // A fresh recorder for each case, so that the first call in it belongs to this charge
        // count.
        test::RecordingRenderContext context;
        meter->draw(context);
        ASSERT_EQ(context.calls.size(), 1u);
        const engine::Rect& source = context.calls[0].source;
        EXPECT_EQ(context.calls[0].kind, "image");
        EXPECT_EQ(source.left, 1) << c.charges;
        EXPECT_EQ(source.top, 0) << c.charges;
        EXPECT_EQ(source.right, c.right) << c.charges;
        EXPECT_EQ(source.bottom, 9) << c.charges;
    }
}

TEST_F(GameHudTest, LevelTextByLevelType)
{
    // Only an integer conversion in the normal format is filled in: %03d becomes 007, while %s, %n
    // and %x come out as written, so a format from the string resources can't ask for arguments
    // that aren't there. The bonus text takes no number, so its %d stays too, but %% still
    // collapses to one percent sign.
    const struct {
        const char* type;
        const char* levelFormat;
        const char* bonusFormat;
        const char* expected;
    } cases[] = {
        { "normal", "LEVEL %d", "BONUS", "LEVEL 7" },
        { "normal", "Lv %03d %s %n%x", "BONUS", "Lv 007 %s %n%x" },
        { "normal", "LEVEL", "BONUS", "LEVEL" },
        { "bonus", "LEVEL %d", "BONUS %d!", "BONUS %d!" },
        { "bonus", "LEVEL %d", "100%% BONUS %s", "100% BONUS %s" },
    };
    bind();
    for (const auto& c : cases) {
        // The dereference relies on the type name being a known one; both names in the table are.
        controller->setType(*game::levelTypeOfName(c.type));
        services.strings["hudLevelTextFormat"] = c.levelFormat;
        services.strings["hudBonusTextFormat"] = c.bonusFormat;
        frame(0.01f);
        EXPECT_EQ(text("levelText")->getText(), c.expected) << c.type << " " << c.levelFormat;
    }
}

TEST_F(GameHudTest, WithoutAGameTheLevelTextStaysAndThePortraitHasNoPictures)
{
    // Taken away before binding, so the HUD gets neither a hero name nor a text format. The
    // creature theme still holds the pictures, but the portrait's four images are made without
    // bitmaps and the level text keeps the layout's question mark.
    game::GameServices::setInstance(nullptr);
    bind();
    frame(0.01f);
    EXPECT_EQ(text("levelText")->getText(), "?");
    ASSERT_NE(hud->getPortrait(), nullptr);
    ASSERT_EQ(hud->getPortrait()->getCount(), 4);
    EXPECT_EQ(dynamic_cast<engine::Image*>(hud->getPortrait()->getChild(0))->getBitmap(), nullptr);
}

TEST_F(GameHudTest, BindsToALayoutWithoutItsComponents)
{
    const char* layouts[] = {
        "<layout/>",
        // Names the HUD looks up, on components of the wrong kind.
        R"(<layout><image name="scoreText" file="a_4x4.png"/><image name="levelText" file="a_4x4.png"/>
           <text name="specialMeter" string="x" font="f.xml"/><text name="heroWimbitHudGroup" string="x"
           font="f.xml"/><image name="timerText" file="a_4x4.png"/></layout>)",
    };
    for (const char* layout : layouts) {
        hud = new GameHud;
        bind(layout);
        hud->setScore(10);
        hud->addToScore(500);
        hud->setTimerVisible(true);
        hud->setBonusTime(5);
        hud->toggleFpsOverlay();
        // Fifteen seconds in all, longer than the eight the portrait faces south at most, so the
        // moment for a look aside passes while there is no portrait to turn.
        for (int i = 0; i < 5; ++i)
            frame(3.0f);
        EXPECT_EQ(hud->getPortrait(), nullptr);
        EXPECT_EQ(hud->getHeroGroupPosition(), engine::Vec2(0.0f, 0.0f));
        // The last time is kept even when no text component can show it.
        EXPECT_EQ(hud->getLastTimerSeconds(), 5);
    }

    // Without a controller there is no player state, hero or theme either.
    hud = new GameHud;
    hud->bindLayout(write("hud.xml", kFullLayout), nullptr);
    hud->setTimerVisible(true);
    // Falling from 12 to 3 with the timer visible is what sounds the warning elsewhere; here there
    // is no controller to get a theme and its sound from.
    hud->setBonusTime(12);
    hud->setBonusTime(3);
    frame(10.0f);
    EXPECT_FALSE(hud->getComponent("letter0")->isVisible());
}

TEST_F(GameHudTest, ALayoutThatDoesNotLoadThrowsParseError)
{
    const std::string broken = write("broken.xml", "<layout><text name=\"scoreText\"");
    for (const std::string& file : { std::string("missing.xml"), broken }) {
        Ref<GameHud> fresh = new GameHud;
        try {
            fresh->bindLayout(file, controller.get());
            // Reached only when bindLayout returns. An exception of a type not derived from the
            // engine's own would leave the loop and fail the test as well.
            ADD_FAILURE() << file << " loaded";
        } catch (const engine::Exception& e) {
            EXPECT_STREQ(e.what(), "HUD parse error") << file;
        }
    }
}

TEST_F(GameHudTest, PortraitFacesTheHeroDirectionsFromTheCreatureTheme)
{
    bind();
    engine::Selector* portrait = hud->getPortrait();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->getParent(), hud->getComponent("heroWimbitHudGroup"));
    ASSERT_EQ(portrait->getCount(), 4);
    // The portrait's children stand in the order north, east, south, west, and the selected index
    // counts in that order. South is selected before any frame has run.
    const char* names[] = { "heroNorth0", "heroEast0", "heroSouth0", "heroWest0" };
    for (size_t i = 0; i < 4; ++i) {
        auto* image = dynamic_cast<engine::Image*>(portrait->getChild(i));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getBitmap(), creatures->getImage(names[i])) << names[i];
        EXPECT_NE(image->getBitmap(), nullptr);
    }
    EXPECT_EQ(portrait->getSelectedIndex(), GameHud::kPortraitSouth);
}

TEST_F(GameHudTest, PortraitLooksAsideNowAndThenAsTheSeededRandomSays)
{
    constexpr float kFrame = 0.05f;
    auto run = [this](uint32_t seed) {
        hud = new GameHud;
        // Seeded before binding, so that whatever is drawn from the random numbers while binding
        // or updating repeats with the seed. The 600 frames cover 30 seconds, enough for several
        // looks aside at no more than 8 seconds between them.
        engine::seedRandom(seed);
        bind();
        std::vector<int32_t> trace;
        for (int i = 0; i < 600; ++i) {
            frame(kFrame);
            trace.push_back(hud->getPortrait()->getSelectedIndex());
        }
        return trace;
    };

    bool sawEast = false, sawWest = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const std::vector<int32_t> trace = run(seed);
        EXPECT_EQ(trace, run(seed)) << "seed " << seed;
        // Split the trace into runs of one facing and check how long each lasts.
        size_t start = 0;
        // Runs one past the end so that the last stretch is closed and checked too. That stretch
        // is cut off by the end of the trace, so only its upper limit holds. Stretches are
        // measured in whole frames, hence the tolerance of one frame.
        for (size_t i = 1; i <= trace.size(); ++i) {
            if (i < trace.size() && trace[i] == trace[start])
                continue;
            const float seconds = float(i - start) * kFrame;
            const bool last = i == trace.size();
            if (trace[start] == GameHud::kPortraitSouth) {
                EXPECT_LE(seconds, 8.0f + kFrame) << "seed " << seed;
                if (!last) {
                    EXPECT_GE(seconds, 3.0f - kFrame) << "seed " << seed;
                }
            } else {
                ASSERT_TRUE(trace[start] == GameHud::kPortraitEast || trace[start] == GameHud::kPortraitWest);
                sawEast = sawEast || trace[start] == GameHud::kPortraitEast;
                sawWest = sawWest || trace[start] == GameHud::kPortraitWest;
                EXPECT_LE(seconds, 1.2f + kFrame) << "seed " << seed;
                if (!last) {
                    EXPECT_GE(seconds, 0.6f - kFrame) << "seed " << seed;
                    // A look to one side returns to south before the other side can follow.
                    EXPECT_EQ(trace[i], GameHud::kPortraitSouth) << "seed " << seed;
                }
            }
            start = i;
        }
    }
    EXPECT_TRUE(sawEast);
    EXPECT_TRUE(sawWest);
}

TEST_F(GameHudTest, HeroGroupBobsAndGivesItsScreenPosition)
{
    bind();
    hud->setPositionXY(10.0f, 5.0f);
    // A frame of no length runs an update but leaves the bob at rest, so the position is the HUD's
    // own (10,5) plus the layout's (500,400).
    frame(0.0f);
    EXPECT_EQ(hud->getHeroGroupPosition(), engine::Vec2(510.0f, 405.0f));
    engine::Component* group = hud->getComponent("heroWimbitHudGroup");
    // The heights fit y = 400 + 2 sin(pi t): 402 at half a second and, one second later, 398 at t
    // = 1.5. The x position doesn't move.
    frame(0.5f);
    EXPECT_NEAR(group->getX(), 500.0f, 1e-4f);
    EXPECT_NEAR(group->getY(), 402.0f, 1e-4f);
    frame(1.0f);
    EXPECT_NEAR(group->getY(), 398.0f, 1e-4f);
}

TEST_F(GameHudTest, FpsOverlayStartsHiddenAndToggles)
{
    bind();
    engine::FpsOverlay* overlay = hud->getFpsOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), hud.get());
    EXPECT_EQ(overlay->getPosition(), engine::Vec2(20.0f, 20.0f));
    EXPECT_TRUE(overlay->testOwnFlags(engine::Component::Update));
    EXPECT_GT(app.fontLoads["res/fonts/ArialNarrow14.xml"], 0);
    EXPECT_FALSE(overlay->isVisible());
    hud->toggleFpsOverlay();
    EXPECT_TRUE(overlay->isVisible());
    hud->toggleFpsOverlay();
    EXPECT_FALSE(overlay->isVisible());
}

// Adds what the countdown warning needs: a sound system on an offline device, a silent source and
// a world theme whose sound has the same name as that source.
class GameHudTimerTest : public GameHudTest {
protected:
    GameHudTimerTest()
    {
        system = engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline());
        system->addSource("bonusWarningSound", std::make_unique<test::SilentSource>());
        world->addSound("bonusWarningSound", "res/sounds/bonusWarning.ogg", 1, 1.0f, 1.0f, 0);
        controller->setTheme(world.get());
    }

    ~GameHudTimerTest() override
    {
        // The order matters: the controller and this fixture drop the theme, and with it the sound
        // handles, before the system behind them is deleted. The world member would otherwise be
        // released only after this body.
        controller->setTheme(nullptr);
        world = nullptr;
        delete system;
    }

    // Whether the warning sounded for this time; the voice is stopped again for the next.
    bool warned(int32_t seconds)
    {
        engine::SoundHandle* voice = world->getSound("bonusWarningSound");
        EXPECT_NE(voice, nullptr);
        hud->setBonusTime(seconds);
        const bool playing = voice && voice->isPlaying();
        if (voice)
            voice->stop();
        return playing;
    }

    // Owned by this fixture and deleted by hand in the destructor.
    engine::SimpleSoundDX* system = nullptr;
    Ref<game::Theme> world = new game::Theme;
};

TEST_F(GameHudTimerTest, WarningSoundsWhenTheTimeFallsBelowEleven)
{
    // A warning needs a visible timer, a time of 10 or less and a fall from the time before it, so
    // a repeated 10 is silent and 9 sounds again. A new HUD's first time is silent even at 10,
    // having nothing to fall from. After going back up to 12, the drop from 11 to 0 sounds, and so
    // does -1.
    const struct {
        bool timerVisible;
        std::vector<int32_t> times;
        std::vector<bool> warnings;
    } cases[] = {
        { true, { 11, 10, 10, 9 }, { false, true, false, true } },
        { true, { 10, 10, 9 }, { false, false, true } },
        { true, { 30, 12, 11, 10, 12, 11, 0, -1 }, { false, false, false, true, false, false, true, true } },
        { false, { 11, 10, 9 }, { false, false, false } },
    };
    for (const auto& c : cases) {
        // A new HUD for each case, so that no earlier time is left to compare the first one with.
        hud = new GameHud;
        bind();
        hud->setTimerVisible(c.timerVisible);
        std::vector<bool> warnings;
        for (int32_t seconds : c.times)
            warnings.push_back(warned(seconds));
        EXPECT_EQ(warnings, c.warnings) << "starting at " << c.times[0];
    }
}

TEST_F(GameHudTimerTest, NegativeTimeShowsZeroAndIsKept)
{
    bind();
    hud->setTimerVisible(true);
    // Only the text is held at zero; the kept value stays negative, so a later time is compared
    // with the real one.
    hud->setBonusTime(-3);
    EXPECT_EQ(text("timerText")->getText(), "0");
    EXPECT_EQ(hud->getLastTimerSeconds(), -3);
    hud->setBonusTime(42);
    EXPECT_EQ(text("timerText")->getText(), "42");
}

} // namespace
