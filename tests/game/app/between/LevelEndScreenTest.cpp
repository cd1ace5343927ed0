/*
 * Checks the normal and the bonus level-end screens against a host that writes down their sounds
 * and commands. A case prepares the player state, builds a screen from a layout written to the
 * temp directory, hands it the controller with start() and then drives it by calling update() with
 * made-up frame times. The screens move through step objects, so a case runs frames until the
 * current step has the wanted type and then reads texts, groups and sounds. The bonus is counted
 * up on screen first and booked into the player's score when the screen gets "levelEndDone".
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "PlayedLevel.h"
#include "engine/ui/Container.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/LevelEndBonusScreen.h"
#include "game/app/between/LevelEndNormalScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"
#include "game/world/Theme.h"
#include "support/ColourIndex.h"
#include "support/NullRunHost.h"
#include "support/UiTestApp.h"

namespace {

using engine::Ref;

// The names are the contract with the screen, which looks its components up by them. A "?" left in
// a text shows that the screen has not filled it.
const char* const kNormalLayout = R"(<layout>
  <text name="longChainCountText" string="?" font="f.xml"/>
  <text name="longChainBonusText" string="?" font="f.xml"/>
  <text name="totalScoreText" string="?" font="f.xml"/>
  <text name="heroRankText" string="?" font="f.xml"/>
  <text name="medalPersonalBestText" string="?" font="f.xml"/>
  <group name="longChainImageGroup"/>
  <group name="heroMedalGroup"><group name="medalImageGroup"/></group>
  <group name="bestMedalGroup"><group name="medalImageGroupSm"/></group>
  <group name="heroMedalHeader"/>
  <group name="newRecordTag"/>
  <group name="perfectScoreTag"/>
</layout>)";

const char* const kBonusLayout = R"(<layout>
  <text name="timeLeftText" string="?" font="f.xml"/>
  <text name="timeBonusText" string="?" font="f.xml"/>
  <text name="totalScoreText" string="?" font="f.xml"/>
  <text name="heroRankText" string="?" font="f.xml"/>
  <group name="heroMedalGroup"><group name="medalImageGroup"/></group>
  <group name="heroMedalHeader"/>
</layout>)";

using TestController = test::PlayedLevel;

// The Game as the screens see it: every sound and command is written down, sounds by the theme they came
// from ("menu:", "creature:", "level:").
class RecordingHost : public test::NullRunHost {
public:
    game::Theme* getMenuTheme() const override { return menu.get(); }
    game::GameMode getMode() const override { return mode; }
    // Pays for a level without a chain: start() then takes this value as the whole bonus.
    int32_t heroScoreTarget() override { return heroTarget; }
    // The personal best that the normal screen prints comes from here and not from the player
    // state, so a case can give the two different medals.
    game::Medal getCurrentLevelMedal() override { return static_cast<game::Medal>(storedMedal); }
    void onCommand(const std::string& action) override { commands.push_back(action); }
    void playSound(game::Theme* theme, const std::string& name) override
    {
        const char* from = theme == menu.get() ? "menu:" : theme == creatures.get() ? "creature:" : "level:";
        sounds.push_back(from + name);
    }
    int count(const std::string& sound) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound)); }

    Ref<game::Theme> menu = new game::Theme;
    Ref<game::Theme> creatures = new game::Theme;
    game::GameMode mode = game::GameMode::Normal;
    int32_t heroTarget = 750;
    int32_t storedMedal = 0;
    std::vector<std::string> commands;
    std::vector<std::string> sounds;
};

// Holds one host, controller and player for a test. Tables of cases inside a test share them, so a
// case that depends on a fresh score, chain or sound list has to replace the player or clear the
// list itself.
class LevelEndScreenTest : public ::testing::Test {
protected:
    LevelEndScreenTest()
    {
        app.setUseDiskFiles(true);
        app.setBaseDirectory(::testing::TempDir());
        controller->setCreatureTheme(host.creatures.get());
        controller->setTheme(level.get());
        // Just the green and the "None" icon exist, so a blue chain finds no picture. The sums of
        // the icon test count on icons 30 pixels wide.
        host.creatures->addImage("followGreenS", "followG_30x20.png", 0);
        host.creatures->addImage("followNoneS", "followN_30x20.png", 0);
        host.menu->addImage("medalGold", "medalGold_60x60.png", 0);
        host.menu->addImage("medalSilverSm", "medalSilverSm_20x20.png", 0);
        // The score before the bonus; expected totals start from it, such as 1000 + 18500 = 19500.
        player().addScore(1000, true);
    }

    std::string write(const std::string& name, const std::string& xml)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a screen reads it.
        std::ofstream(::testing::TempDir() + name, std::ios::binary) << xml;
        return name;
    }

    // Looks the player up anew on each call, so it follows a test that puts a new PlayerState into
    // the controller. The pointer must not be null.
    game::PlayerState& player() { return *controller->player; }

    template <typename Screen>
    void frame(Screen& screen, float dt = 0.01f)
    {
        engine::FrameEvent event;
        event.elapsed = dt;
        screen.update(event);
    }

    // Runs frames until the screen's step is of the wanted kind; false when it never gets there.
    template <typename StepType, typename Screen>
    bool runUntil(Screen& screen, float dt = 0.01f)
    {
        // The step is tested before a frame runs, so a screen that is already there uses no time.
        // At 0.01 seconds a frame the limit is 1000 seconds, after which a stuck screen fails the
        // test instead of hanging it.
        for (int i = 0; i < 100000; ++i) {
            if (dynamic_cast<StepType*>(screen.currentStep()))
                return true;
            frame(screen, dt);
        }
        return false;
    }

    engine::TextItem* text(engine::ScreenLayout& screen, const std::string& name)
    {
        return screen.find<engine::TextItem>(name);
    }

    template <typename Screen>
    bool shown(Screen& screen, const std::string& name)
    {
        // Hidden means blocked: an empty group is never drawn, shown or not.
        return (screen.getComponent(name)->getBlockFlags() & engine::Component::Visible) == 0;
    }

    Ref<game::LevelEndNormalScreen> normalScreen(const char* layout = kNormalLayout)
    {
        Ref<game::LevelEndNormalScreen> screen = new game::LevelEndNormalScreen(host);
        screen->init(write("levelEndNormal.xml", layout));
        return screen;
    }

    Ref<game::LevelEndBonusScreen> bonusScreen()
    {
        Ref<game::LevelEndBonusScreen> screen = new game::LevelEndBonusScreen(host);
        screen->init(write("levelEndBonus.xml", kBonusLayout));
        return screen;
    }

    // The amounts the total score text went up by during the score step.
    template <typename ScoreStep, typename MedalStep, typename Screen>
    std::vector<int> scoreSteps(Screen& screen)
    {
        EXPECT_TRUE(runUntil<ScoreStep>(screen));
        std::vector<int> steps;
        // The player's score still lacks the bonus at this point, so the first difference is the
        // first step of the count.
        int last = player().getScore();
        while (!dynamic_cast<MedalStep*>(screen.currentStep()) && steps.size() < 1000) {
            frame(screen);
            std::string shown = text(screen, "totalScoreText")->getText();
            // The text groups its digits, and std::stoi stops at a comma: "1,600" would read as 1.
            std::erase(shown, ',');
            const int now = std::stoi(shown);
            if (now != last)
                steps.push_back(now - last);
            last = now;
        }
        return steps;
    }

    test::UiTestApp app;
    RecordingHost host;
    Ref<game::Theme> level = new game::Theme;
    Ref<TestController> controller = new TestController;
};

// Writes out (step, times) pairs, so { { 10, 2 }, { 1, 1 } } becomes 10, 10, 1.
std::vector<int> runs(std::initializer_list<std::pair<int, int>> counts)
{
    std::vector<int> out;
    for (auto [step, times] : counts)
        out.insert(out.end(), times, step);
    return out;
}

TEST_F(LevelEndScreenTest, TotalCountsUpByTheChainBonusInShrinkingSteps)
{
    struct Case {
        int32_t chain;
        int32_t perFollower;
        std::vector<int> steps;
    };
    // The step shrinks with what is left to pay. 17 * 100 = 1700: two steps of 600 leave 500,
    // eight of 50 leave 100 and ten of 10 finish. 53 * 50 = 2650: three of 600 leave 850, four of
    // 100 leave 450, seven of 50 leave 100.
    const Case cases[] = {
        { 17, 100, runs({ { 600, 2 }, { 50, 8 }, { 10, 10 } }) },
        { 53, 50, runs({ { 600, 3 }, { 100, 4 }, { 50, 7 }, { 10, 10 } }) },
        { 3, 7, runs({ { 10, 2 }, { 1, 1 } }) }, // 21 points: the last step stops at the target
        { 1, 200, runs({ { 50, 2 }, { 10, 10 } }) }, // a chain of one is a chain: its follower is paid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        // Chain and score live in the player state, so a new one with 1000 points keeps an earlier
        // case out of this total.
        controller->player = new game::PlayerState;
        player().addScore(1000, true);
        player().recordChain(game::FollowerColor::Green, c.chain);
        Ref<game::LevelEndNormalScreen> screen = normalScreen();
        screen->start(controller.get(), c.perFollower);
        EXPECT_EQ(screen->getChainBonus(), c.chain * c.perFollower);
        const std::vector<int> steps = scoreSteps<game::NormalScoreStep, game::NormalMedalStep>(*screen);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(text(*screen, "totalScoreText")->getText(), engine::TextItem::groupDigits(
            std::to_string(1000 + c.chain * c.perFollower)));
        EXPECT_EQ(text(*screen, "longChainCountText")->getText(), std::to_string(c.chain));
        EXPECT_EQ(host.count("menu:menuBloop"), c.chain);
        EXPECT_EQ(host.count("creature:wimbitFreed3"), 1);
        host.sounds.clear();
    }
}

TEST_F(LevelEndScreenTest, ALevelWithoutAChainShowsOneAndPaysThePerHeroValue)
{
    // With neither a chain nor a hero target the bonus is 0, which lets the first half look at a
    // run without points.
    host.heroTarget = 0;
    Ref<game::LevelEndNormalScreen> screen = normalScreen();
    screen->start(controller.get(), 200);
    ASSERT_TRUE(runUntil<game::ChainBonusStep>(*screen));
    EXPECT_EQ(text(*screen, "longChainCountText")->getText(), "1");
    // The shown 1 stands for no follower, so the counting sounds are missing and the level's own
    // sound is the one entry.
    EXPECT_EQ(host.sounds, std::vector<std::string> { "level:gmzOw1" });
    // A bonus of 0 leaves the score step on its first update.
    ASSERT_TRUE(runUntil<game::NormalScoreStep>(*screen));
    frame(*screen);
    EXPECT_NE(dynamic_cast<game::NormalMedalStep*>(screen->currentStep()), nullptr);
    EXPECT_EQ(host.count("menu:menuClick"), 0);

    host.heroTarget = 750;
    // The same screen is started a second time and works its bonus out afresh. The 750 comes from
    // the host; the 200 for each follower does not enter into it.
    screen->start(controller.get(), 200);
    EXPECT_EQ(screen->getChainBonus(), 750);
}

TEST_F(LevelEndScreenTest, FollowerIconsAreCentredAndSqueezedIntoThreeHundredPixels)
{
    struct Case {
        int32_t chain;
        int32_t color;
        float firstX;
        float lastX;
    };
    // Spacing is the icon width until the row would pass 300 pixels, then 300 divided by the
    // count. The outer icons sit (count - 1) * spacing / 2 from the centre: 4 * 30 / 2 = 60 and 19
    // * 15 / 2 = 142.5.
    const Case cases[] = {
        { 5, 0, -60.0f, 60.0f },      // 30-pixel icons side by side over 150 pixels
        { 20, 0, -142.5f, 142.5f },   // spacing 15 over 300 pixels
        { 2, 9, -15.0f, 15.0f },      // a colour outside 0-4 takes the "None" icon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        controller->player = new game::PlayerState;
        player().recordChain(test::colourAt(c.color), c.chain);
        Ref<game::LevelEndNormalScreen> screen = normalScreen();
        screen->start(controller.get(), 200);
        ASSERT_TRUE(runUntil<game::ChainBonusStep>(*screen));
        auto* group = screen->find<engine::Container>("longChainImageGroup");
        ASSERT_EQ(group->getChildCount(), static_cast<size_t>(c.chain));
        EXPECT_FLOAT_EQ(group->getChild(0)->getX(), c.firstX);
        EXPECT_FLOAT_EQ(group->getChild(c.chain - 1)->getX(), c.lastX);
        for (size_t i = 0; i < group->getChildCount(); ++i)
            EXPECT_GE(group->getChild(i)->getY(), -2.0f);
    }
}

TEST_F(LevelEndScreenTest, WithoutTheFollowerIconTheCountRunsBareAndLogsOnce)
{
    player().recordChain(game::FollowerColor::Blue, 4); // "followBlueS" is not in the theme
    Ref<game::LevelEndNormalScreen> screen = normalScreen();
    // Drops what building the screen logged, so the count below covers the run from start() on.
    app.takeLog();
    screen->start(controller.get(), 200);
    ASSERT_TRUE(runUntil<game::ChainBonusStep>(*screen));
    EXPECT_EQ(text(*screen, "longChainCountText")->getText(), "4");
    EXPECT_EQ(screen->find<engine::Container>("longChainImageGroup")->getChildCount(), 0u);
    const std::vector<std::string> log = app.takeLog();
    // Four followers are counted but the missing icon is named once, not once for each follower.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return line.find("followBlueS") != std::string::npos;
    }), 1);
}

TEST_F(LevelEndScreenTest, NormalMedalOutcomes)
{
    struct Case {
        int32_t medal;
        int32_t previous;
        bool perfect;
        bool record;
        const char* sound;
    };
    // A record is a medal above the previous one: 4 after 3 is, 4 after 4 is not. Medal 4 is
    // perfect in both. In these rows wimbitFreed6 plays when the medal is perfect or a record, and
    // wimbitFreed1 otherwise.
    const Case cases[] = {
        { 4, 3, true, true, "creature:wimbitFreed6" },
        { 4, 4, true, false, "creature:wimbitFreed6" },
        { 3, 1, false, true, "creature:wimbitFreed6" },
        { 2, 2, false, false, "creature:wimbitFreed1" },
        { 0, 0, false, false, "creature:wimbitFreed1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medal * 10 + c.previous);
        controller->player = new game::PlayerState;
        player().recordChain(game::FollowerColor::Green, 1);
        player().beginLevel(static_cast<game::Medal>(c.previous));
        player().setMedal(static_cast<game::Medal>(c.medal));
        // Stays at 2 whatever the row's previous medal is, so "Silver)" shows that the personal
        // best is read from the host.
        host.storedMedal = 2;
        host.sounds.clear();
        Ref<game::LevelEndNormalScreen> screen = normalScreen();
        screen->start(controller.get(), 200);
        EXPECT_FALSE(shown(*screen, "heroMedalGroup"));
        ASSERT_TRUE(runUntil<game::NormalMedalStep>(*screen));
        EXPECT_EQ(
            text(*screen, "heroRankText")->getText(), game::medalName(static_cast<game::Medal>(c.medal)));
        EXPECT_EQ(text(*screen, "medalPersonalBestText")->getText(), "Silver)");
        EXPECT_EQ(screen->find<engine::Container>("medalImageGroupSm")->getChildCount(), 1u);
        // Gold is the one medal with a large picture in the menu theme; the others leave the group
        // empty and the screen goes on.
        EXPECT_EQ(screen->find<engine::Container>("medalImageGroup")->getChildCount(),
            c.medal == 3 ? 1u : 0u);
        for (int i = 0; i < 100; ++i)
            frame(*screen);
        EXPECT_FLOAT_EQ(screen->getComponent("heroMedalGroup")->getScale().x, 1.0f);
        EXPECT_TRUE(shown(*screen, "bestMedalGroup"));
        EXPECT_EQ(shown(*screen, "perfectScoreTag"), c.perfect);
        EXPECT_EQ(shown(*screen, "newRecordTag"), c.record);
        EXPECT_EQ(host.sounds.back(), c.sound);
        EXPECT_EQ(host.count(c.sound), 1);
    }
}

TEST_F(LevelEndScreenTest, LeavingEarlyBooksTheWholeBonusOnce)
{
    player().recordChain(game::FollowerColor::Green, 10);
    Ref<game::LevelEndNormalScreen> screen = normalScreen();
    screen->start(controller.get(), 200);
    // One frame in, the count has hardly begun, yet leaving pays the full 10 * 200 on top of 1000.
    frame(*screen);
    screen->onAction("levelEndDone");
    // The first action has let go of the controller, so this one neither pays nor sends a command
    // again.
    screen->onAction("levelEndDone");
    EXPECT_EQ(player().getScore(), 3000);
    EXPECT_EQ(host.commands, std::vector<std::string> { "levelEndScrDone" });
    EXPECT_EQ(screen->getPlayController(), nullptr);
    EXPECT_EQ(screen->getPlayerState(), controller->player.get());
    // The steps stop with the controller.
    const size_t sounds = host.sounds.size();
    for (int i = 0; i < 300; ++i)
        frame(*screen);
    EXPECT_EQ(host.sounds.size(), sounds);
}

TEST_F(LevelEndScreenTest, LeaveActionPrecedence)
{
    struct Case {
        bool retro;
        const char* hero;
        const char* normal;
        const char* bonus;
    };
    // On the normal screen a retro unlock goes before a hero unlock. The bonus screen takes no
    // notice of the retro flag: the first row gives the retro command on one and the hero command
    // on the other.
    const Case cases[] = {
        { true, "pip", "levelEndScrDoneRetroUnlock", "levelEndScrDoneHeroUnlock" },
        { true, "", "levelEndScrDoneRetroUnlock", "levelEndScrDone" },
        { false, "pip", "levelEndScrDoneHeroUnlock", "levelEndScrDoneHeroUnlock" },
        { false, "", "levelEndScrDone", "levelEndScrDone" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normal);
        player().setRetroUnlocked(c.retro);
        player().setUnlockedHero(c.hero);
        Ref<game::LevelEndNormalScreen> normal = normalScreen();
        Ref<game::LevelEndBonusScreen> bonus = bonusScreen();
        normal->start(controller.get(), 200);
        bonus->start(controller.get());
        host.commands.clear();
        normal->onAction("levelEndDone");
        bonus->onAction("levelEndDone");
        EXPECT_EQ(host.commands, (std::vector<std::string> { c.normal, c.bonus }));
        // The bonus screen keeps the player state only for the unlock notice.
        EXPECT_EQ(bonus->getPlayerState() != nullptr, std::string(c.hero) != "");
    }
}

TEST_F(LevelEndScreenTest, BonusScreenTalliesTheSecondsLeft)
{
    // Fractions of a second are dropped: 37.9 counts as 37, and 37 * 500 = 18500.
    player().setBonusTime(37.9f);
    Ref<game::LevelEndBonusScreen> screen = bonusScreen();
    screen->start(controller.get());
    EXPECT_EQ(screen->getTimeBonus(), 18500);
    EXPECT_EQ(text(*screen, "timeLeftText")->getText(), "0:00:00");
    ASSERT_TRUE(runUntil<game::TimeBonusStep>(*screen));
    EXPECT_EQ(text(*screen, "timeLeftText")->getText(), "0:00:37");
    EXPECT_EQ(host.count("menu:menuClick"), 37);
    ASSERT_TRUE(runUntil<game::BonusScoreStep>(*screen));
    EXPECT_EQ(text(*screen, "timeBonusText")->getText(), "18,500");
    // Filling the bonus text adds 74 clicks to the 37 of the seconds, two for each second or one
    // for 250 points on average.
    EXPECT_EQ(host.count("menu:menuClick"), 37 + 74);
    const std::vector<int> steps = scoreSteps<game::BonusScoreStep, game::BonusMedalStep>(*screen);
    EXPECT_EQ(steps.front(), 600);
    EXPECT_EQ(text(*screen, "totalScoreText")->getText(), "19,500");
    screen->onAction("levelEndDone");
    EXPECT_EQ(player().getScore(), 19500);
}

TEST_F(LevelEndScreenTest, BonusScreenWithNoTimeLeftPopsTheMedalAtOnce)
{
    // Less than a whole second is worth nothing, so the tallies have nothing to count and the
    // total stays at 1000.
    player().setBonusTime(0.4f);
    Ref<game::LevelEndBonusScreen> screen = bonusScreen();
    screen->start(controller.get());
    EXPECT_EQ(screen->getTimeBonus(), 0);
    ASSERT_TRUE(runUntil<game::BonusMedalStep>(*screen));
    EXPECT_EQ(text(*screen, "timeLeftText")->getText(), "0:00:00");
    EXPECT_EQ(text(*screen, "timeBonusText")->getText(), "0");
    EXPECT_EQ(text(*screen, "totalScoreText")->getText(), "1,000");
    EXPECT_TRUE(shown(*screen, "heroMedalGroup"));
}

TEST_F(LevelEndScreenTest, BonusMedalSounds)
{
    // The sounds are the other way round from the normal screen: medal 4 gets wimbitFreed1 here
    // and wimbitFreed6 there.
    const std::pair<int32_t, const char*> cases[] = {
        { 4, "creature:wimbitFreed1" }, { 3, "creature:wimbitFreed6" }, { 0, "creature:wimbitFreed6" } };
    for (auto [medal, sound] : cases) {
        SCOPED_TRACE(medal);
        player().setMedal(static_cast<game::Medal>(medal));
        host.sounds.clear();
        Ref<game::LevelEndBonusScreen> screen = bonusScreen();
        screen->start(controller.get());
        ASSERT_TRUE(runUntil<game::BonusMedalStep>(*screen));
        for (int i = 0; i < 100; ++i)
            frame(*screen);
        EXPECT_EQ(host.count(sound), 1);
        EXPECT_EQ(text(*screen, "heroRankText")->getText(), game::medalName(static_cast<game::Medal>(medal)));
        EXPECT_FLOAT_EQ(screen->getComponent("heroMedalGroup")->getScale().x, 1.0f);
    }
}

TEST_F(LevelEndScreenTest, AHugeTimeLimitNeverOverflowsTheScore)
{
    // The values pass the limit at different places. 1.0e12 does not fit an int32_t as seconds;
    // 5.0e6 fits, but times 500 it is 2.5e9, above INT32_MAX; 4294967 * 500 = 2147483500 fits, and
    // goes over when it is added to the score.
    const float times[] = { 1.0e12f, 5.0e6f, 4294967.0f };
    for (float seconds : times) {
        controller->player = new game::PlayerState;
        // Leaves room for 100 more points, which is what the bonus has to be cut to.
        player().addScore(INT32_MAX - 100, true);
        player().setBonusTime(seconds);
        Ref<game::LevelEndBonusScreen> screen = bonusScreen();
        screen->start(controller.get());
        EXPECT_EQ(screen->getTimeBonus(), 100);
        screen->onAction("levelEndDone");
        EXPECT_EQ(player().getScore(), INT32_MAX);
    }
}

TEST_F(LevelEndScreenTest, AMissingRequiredComponentIsLoggedByNameAndSkipped)
{
    // Two names are kept; the chain, rank, personal best and tag components cannot be found.
    Ref<game::LevelEndNormalScreen> screen = normalScreen(R"(<layout>
      <text name="totalScoreText" string="?" font="f.xml"/><group name="heroMedalGroup"/></layout>)");
    player().recordChain(game::FollowerColor::Green, 3);
    player().setMedal(game::Medal::Platinum);
    app.takeLog();
    screen->start(controller.get(), 200);
    EXPECT_TRUE(app.logContains("\"newRecordTag\""));
    EXPECT_TRUE(app.logContains("\"longChainImageGroup\""));
    // Ten seconds of frames carry the screen through the chain and score steps to the medal step,
    // where it stays.
    for (int i = 0; i < 1000; ++i)
        frame(*screen);
    EXPECT_NE(dynamic_cast<game::NormalMedalStep*>(screen->currentStep()), nullptr);
    EXPECT_EQ(host.count("creature:wimbitFreed6"), 1);
}

} // namespace
