/*
 * Plays story scenes on a real StoryScreen, with TestGame answering its questions about hero,
 * themes and medals, and checks component positions, state changes, messages and the actions it
 * sends out. A test loads the layout, sets a script, calls beginIntro() and then steps time by
 * hand through Intro, Story and Outro back to Idle. The central rule is that a played scene
 * reports "storyDone" exactly once, whether it ends normally, by Escape or because it cannot be
 * played. The last test puts a StoryState on top, with TestFlow handing it the same screen
 * manager, music player and themes that the test inspects.
 */
#include "game/app/story/StoryScreen.h"

#include <gtest/gtest.h>
#include <map>

#include "FakeFlow.h"
#include "StoryFiles.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/os/VirtualKeys.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenMgr.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TextTyper.h"
#include "game/app/story/StoryState.h"
#include "game/world/Theme.h"
#include "support/NullRunHost.h"

namespace {

using engine::Ref;
using namespace game;

// Every component the screen looks up, pictures sized by their names.
const char* const kLayout = R"(<screenLayout>
  <group name="mainScreenParent" x="20" y="10"><group name="mainScreen" x="300" y="150"/></group>
  <group name="sideScreenParent" x="500" y="60"/>
  <group name="hero" x="560" y="200"/>
  <image name="hose" file="hose_30x200.png" x="600" y="0"/>
  <group name="dialogBox" x="10" y="360">
    <group name="dialogPortrait" x="50" y="50"/>
    <group name="dialogText" x="100" y="10">
      <text name="placeholderText" font="res/fonts/dialog.xml" string="placeholder" color="1,1,0"/>
    </group>
    <imageButton name="dlgMoreBtn" upImg="more_30x20.png" action="dlgMoreClick" x="580" y="80"/>
  </group>
  <text name="playerCaption" font="res/fonts/dialog.xml" string="?"/>
  <text name="bronzeCountText" font="res/fonts/dialog.xml" string="?"/>
  <text name="silverCountText" font="res/fonts/dialog.xml" string="?"/>
  <text name="goldCountText" font="res/fonts/dialog.xml" string="?"/>
  <text name="platinumCountText" font="res/fonts/dialog.xml" string="?"/>
</screenLayout>)";

// Answers the screen and the story state from plain public fields, so a test changes what they see
// by assigning to a field before the call under test.
class TestGame : public test::NullRunHost {
public:
    std::string getHeroName() override { return "Dizzy"; }
    Theme* getHeroTheme() const override { return heroTheme.get(); }
    Theme* getMenuTheme() const override { return menuTheme.get(); }
    std::string getString(const std::string& name) const override
    {
        // One string is known here. Another name gives the marker text, which would show up in a
        // compared caption.
        return name == "storyPlayerCaptionFormat" ? captionFormat : "!!!MISSING STRING RESOURCE!!!";
    }
    std::string getUserName() override { return "Pat"; }
    int32_t countMedals(game::GameMode mode, game::Medal medal) override
    {
        // The map's operator[] adds a zero for an absent key, so a test lists just the medals that
        // were won and the rest count as 0. The key is the mode number followed by the medal's
        // number.
        return medals[{ game::modeNumber(mode), static_cast<int32_t>(medal) }];
    }

    StoryScreen* getStoryScreen() const override { return screen; }
    Theme* getBaseTheme() const override { return baseTheme.get(); }
    std::string getStoryEntryParam() override { return entryParam; }
    // Counts calls and moves nothing, so a test can tell one advance from none or two.
    void advanceLevelSequence() override { ++advances; }

    Ref<Theme> heroTheme = new Theme;
    Ref<Theme> menuTheme = new Theme;
    Ref<Theme> baseTheme = new Theme;
    Ref<engine::ScreenMgr> screens = new engine::ScreenMgr;
    Ref<engine::MusicPlayer> music = new engine::MusicPlayer;
    std::string captionFormat = "%s's medals %d%%";
    std::string entryParam;
    std::map<std::pair<int32_t, int32_t>, int32_t> medals;
    // A plain pointer, filled in by the fixture's SetUp(); the Ref in the fixture is what keeps
    // the screen alive.
    StoryScreen* screen = nullptr;
    int32_t advances = 0;
};

// The flow services as the story state uses them: the game's screen manager, music player and themes.
class TestFlow : public test::FakeFlow {
public:
    explicit TestFlow(TestGame& game)
        : FakeFlow(m_calls)
        , m_game(game)
    {
    }
    // These getters return the game's own objects. What the state queues or starts through the
    // flow is therefore visible to the test through the game.
    engine::ScreenMgr* getScreenMgr() const override { return m_game.screens.get(); }
    engine::MusicPlayer* getMusicPlayer() const override { return m_game.music.get(); }
    Theme* getMenuTheme() const override { return m_game.menuTheme.get(); }
    Theme* getBaseTheme() const override { return m_game.baseTheme.get(); }

private:
    test::Calls m_calls;
    TestGame& m_game;
};

// Holds one game, one screen and a recorder of the actions the screen emits. The game is declared
// before the screen because the screen is constructed with a pointer to it, and members are
// destroyed in reverse order, so the game outlives the fixture's reference to the screen.
class StoryScreenTest : public test::StoryFilesTest {
protected:
    void SetUp() override
    {
        StoryFilesTest::SetUp();
        // The portraits and the layout file have to exist before load() and script() are used, so
        // they are made here for every test.
        game.heroTheme->addImage("heroStoryPortraitLg", "dizzyLarge_120x160.png", 1);
        game.heroTheme->addImage("DizzyStoryPortrait", "dizzy_64x64.png", 1);
        write("res/screenLayouts/storyScreen.xml", kLayout);
        game.screen = screen.get();
        screen->actionSignal.connect(&actions, &test::RecordedActions::onAction);
    }

    void TearDown() override
    {
        // The story is dropped while the base fixture is still set up, before its own teardown
        // runs.
        screen->clearStory();
        StoryFilesTest::TearDown();
    }

    // Call this before starting a scene: init() works on the components that loadLayout() created.
    // A failed ASSERT leaves just this helper, not the calling test.
    void load(const std::string& layout = "res/screenLayouts/storyScreen.xml")
    {
        ASSERT_TRUE(screen->loadLayout(layout));
        screen->init();
    }

    void script(const std::string& body)
    {
        // The file goes into a folder named after the hero that TestGame reports, while setStory()
        // gets the bare file name. Changing the hero name in TestGame therefore means changing
        // this path too.
        write("res/story/Dizzy/scene.xml", "<story>" + body + "</story>");
        ASSERT_TRUE(screen->setStory("scene.xml"));
    }

    // The default step of 0.125 s is exact in binary, so adding up frames brings no rounding error
    // and the frame counts in the tests stay stable.
    void frame(float dt = 0.125f)
    {
        engine::FrameEvent event;
        event.elapsed = dt;
        screen->update(event);
    }

    // Frames until the screen is in the state, at most limit; -1 when it never gets there.
    int32_t framesUntil(int32_t state, int32_t limit = 200)
    {
        // Steps first and looks afterwards, so at least one frame passes even if the screen is
        // already in the wanted state, and the result is the number of frames used.
        for (int32_t n = 1; n <= limit; ++n) {
            frame();
            if (screen->getStoryState() == state)
                return n;
        }
        return -1;
    }

    engine::Container* part(const char* name)
    {
        return screen->find<engine::Container>(name);
    }
    std::string text(const char* name)
    {
        // A missing item gives "(none)", so a lost component shows as a readable mismatch instead
        // of a null access.
        auto* item = screen->find<engine::TextItem>(name);
        return item ? item->getText() : "(none)";
    }

    TestGame game;
    Ref<StoryScreen> screen = new StoryScreen(&game);
    test::RecordedActions actions;
};

const char* const kDialogScene = R"(<sequence>
  <dialog speaker="Dizzy" text="Whee, a whole new maze to spin through!"/>
  <waitEvent preAction="showMoreButton" waitAction="dlgMoreClick"/>
  <pause time="0.25"/>
</sequence>)";

// Walks the scene in kDialogScene from start to end: dialog, wait for the button, short pause. It
// is the reference for normal timing, with the intro length measured once and reused to check the
// outro.
TEST_F(StoryScreenTest, IntroStoryOutroThenExactlyOneStoryDone)
{
    load();
    script(kDialogScene);
    screen->beginIntro();
    // The parts wait at their start values: the hose above its place, the hero unseen.
    EXPECT_FLOAT_EQ(screen->getComponent("hose")->getPosition().y, -150.0f);
    EXPECT_FLOAT_EQ(screen->getComponent("mainScreenParent")->getPosition().y, -150.0f);
    EXPECT_FLOAT_EQ(screen->getComponent("hero")->getScale().x, 0.0f);
    const int32_t intro = framesUntil(StoryScreen::Story);
    // 14 frames make 1.75 s, which is short of 1.8 s; the 15th reaches 1.875 s and changes the
    // state.
    EXPECT_EQ(intro, 15) << "1.8 s at 0.125 s a frame";
    // Every part stands where the layout put it, the hero at full size; the vine has gone up again.
    const struct {
        const char* name;
        float x, y;
    } placed[] = { { "mainScreenParent", 20, 10 }, { "sideScreenParent", 500, 60 }, { "hero", 560, 200 },
        { "hose", 600, -150 } };
    for (const auto& p : placed) {
        EXPECT_FLOAT_EQ(screen->getComponent(p.name)->getPosition().x, p.x) << p.name;
        EXPECT_FLOAT_EQ(screen->getComponent(p.name)->getPosition().y, p.y) << p.name;
    }
    EXPECT_FLOAT_EQ(screen->getComponent("hero")->getScale().y, 1.0f);
    // The dialog started: portrait of the speaker, typing under way.
    ASSERT_EQ(part("dialogPortrait")->getChildCount(), 1u);
    EXPECT_NE(dynamic_cast<engine::Image*>(part("dialogPortrait")->getChild(0))->getBitmap(), nullptr);
    // Typing is completed by hand so that the next frame can leave the dialog step. The step after
    // it runs its preAction, which makes the button visible.
    screen->getDialogTyper()->finish();
    frame();
    EXPECT_TRUE(screen->getComponent("dlgMoreBtn")->isVisible());
    // Stands for the click on the button. It hides the button and gives the waiting step the
    // action it was waiting for.
    screen->onAction("dlgMoreClick");
    EXPECT_FALSE(screen->getComponent("dlgMoreBtn")->isVisible());
    // The remaining pause of 0.25 s lasts two frames of 0.125 s, so the outro cannot begin on the
    // very next frame.
    const int32_t story = framesUntil(StoryScreen::Outro);
    EXPECT_GT(story, 1);
    // Reaching the outro is not yet the end of the scene; the action may be sent only once the
    // outro has run.
    EXPECT_EQ(actions.count("storyDone"), 0);
    EXPECT_EQ(framesUntil(StoryScreen::Idle), intro) << "the outro takes as long as the intro";
    EXPECT_FLOAT_EQ(screen->getComponent("hose")->getPosition().y, -150.0f);
    // Another 40 frames, 5 s, in Idle show that the action is not sent again.
    for (int32_t n = 0; n < 40; ++n)
        frame();
    EXPECT_EQ(actions.count("storyDone"), 1);
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_EQ(app.takeLog(), std::vector<std::string> {});
}

TEST_F(StoryScreenTest, EscapeEndsTheSceneFromEveryState)
{
    load();
    script(kDialogScene);
    const struct {
        const char* what;
        int32_t state;
    } cases[] = { { "idle", StoryScreen::Idle }, { "intro", StoryScreen::Intro },
        { "story", StoryScreen::Story }, { "outro", StoryScreen::Outro } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        actions.seen.clear();
        screen->beginIntro();
        // The idle case presses Escape right after the intro begins, which already ends the scene
        // and sends one "storyDone". The later press then arrives in Idle and sends a second,
        // hence the expected 2.
        if (c.state == StoryScreen::Idle)
            screen->handleKey(os::VK_ESCAPE);
        // Relies on the order of the state values: Story and Outro both pass this comparison, and
        // Outro has to go through Story first.
        if (c.state >= StoryScreen::Story)
            framesUntil(StoryScreen::Story);
        // Jumps straight to the outro, as the dialog would otherwise wait for its button.
        if (c.state == StoryScreen::Outro)
            screen->beginOutro();
        frame();
        screen->handleKey(os::VK_ESCAPE);
        EXPECT_EQ(screen->getStoryState(), StoryScreen::Idle);
        // Runs 5 s after the key, longer than the whole transition of 1.8 s, so an outro left
        // running would show up as an extra "storyDone".
        for (int32_t n = 0; n < 40; ++n)
            frame();
        EXPECT_EQ(actions.count("storyDone"), c.state == StoryScreen::Idle ? 2 : 1);
        screen->clearStory();
    }
}

// The scene opens with the wait, so the button shows as soon as the story starts. The last wait
// names an action that this test does not send, which keeps the scene from ending and sending
// "storyDone" by itself.
TEST_F(StoryScreenTest, KeyWhileMoreShowsFastForwardsAndContinues)
{
    load();
    script(R"(<sequence><waitEvent preAction="showMoreButton" waitAction="dlgMoreClick"/>
        <dialog text="A long line that takes a while to type out at eighty characters a second, surely."/>
        <waitEvent waitAction="never"/></sequence>)");
    screen->beginIntro();
    framesUntil(StoryScreen::Story);
    ASSERT_TRUE(screen->getComponent("dlgMoreBtn")->isVisible());
    // A letter key does the work of a click on the button: it hides it and ends the wait. The
    // sequence moves on in the following frame, from index 0 to the dialog at index 1.
    screen->handleKey('A');
    EXPECT_FALSE(screen->getComponent("dlgMoreBtn")->isVisible());
    frame();
    EXPECT_EQ(screen->getSequence()->getIndex(), 1) << "the wait is over";
    screen->handleKey(' ');
    engine::FrameEvent event;
    event.elapsed = 0.1f;
    // Updates the typer alone, so exactly 0.1 s of typing is measured. At 1600 characters a second
    // that covers 160, more than the 81 of this line; at 80 a second it would be just 8.
    screen->getDialogTyper()->update(event);
    EXPECT_GE(screen->getDialogTyper()->getRevealed(), 80) << "typed at 1600 a second";
    EXPECT_EQ(actions.seen, std::vector<std::string> {}) << "keys do not reach the Game";
}

TEST_F(StoryScreenTest, ScriptThatCannotBePlayedShowsOneMessageAndEnds)
{
    load();
    const std::string scene = "res/story/Dizzy/scene.xml";
    // The cases are broken XML, a script without a sequence, a sequence without steps, and a path
    // that cannot be opened. The empty sequence is the odd one: it logs a line but shows the
    // player no message. An empty expected line means that the wording is not compared.
    const struct {
        const char* script; // null: a folder in the script's place, which cannot be opened
        bool message;
        std::string line;
    } cases[] = {
        { "<story><sequence><dialog text=\"broken\"", true, "" },
        { "<story><dialog text=\"no sequence\"/></story>", true, "" },
        { "<story><sequence/></story>", false, "" },
        { nullptr, true, "StoryScreen::startStory: " + scene + ": cannot be opened\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "a folder");
        dialogs.shown.clear();
        actions.seen.clear();
        app.takeLog();
        const std::filesystem::path file = std::filesystem::path(app.baseDirectory()) / scene;
        // The path may hold a file left by the case before, and the last case needs a folder
        // there, so the place is cleared whatever it holds.
        std::filesystem::remove_all(file);
        if (c.script)
            write(scene, c.script);
        else
            std::filesystem::create_directories(file);
        // Setting the story succeeds even for a script that cannot be played, so the return value
        // of setStory() says nothing about the script's content.
        ASSERT_TRUE(screen->setStory("scene.xml"));
        screen->beginIntro();
        // 80 frames are 10 s, well above the 3.6 s that a full intro and outro take together, so
        // the screen must be back in Idle by then.
        for (int32_t n = 0; n < 80; ++n)
            frame();
        EXPECT_EQ(dialogs.shown,
            c.message ? std::vector<std::string> { "Error: Failed to load story" }
                      : std::vector<std::string> {});
        int32_t lines = 0;
        for (const std::string& line : app.takeLog()) {
            lines += line.find("StoryScreen::startStory") != std::string::npos ? 1 : 0;
            if (!c.line.empty() && line.find("StoryScreen::startStory") != std::string::npos) {
                EXPECT_EQ(line, c.line);
            }
        }
        // Every case logs exactly one such line, including the empty sequence and those whose
        // wording is left open above.
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(actions.count("storyDone"), 1);
        EXPECT_EQ(screen->getStoryState(), StoryScreen::Idle);
    }
}

// loadLayout() still returns true for a layout that lacks required parts; isComplete() is what
// tells the two apart. The transition calls must cope with the absent components, and the scene
// has to finish within two frames so that the game does not wait for it forever.
TEST_F(StoryScreenTest, MissingRequiredComponentIsLoggedByNameAndTheSceneEnds)
{
    write("broken.xml",
        R"(<screenLayout><group name="mainScreen"/><text name="goldCountText" font="f.xml" string="?"/></screenLayout>)");
    load("broken.xml");
    EXPECT_TRUE(app.logContains("\"hose\""));
    EXPECT_TRUE(app.logContains("\"dlgMoreBtn\""));
    EXPECT_FALSE(screen->isComplete());
    script(kDialogScene);
    screen->resetTransition();
    screen->beginIntro();
    frame();
    frame();
    EXPECT_EQ(actions.count("storyDone"), 1);
}

TEST_F(StoryScreenTest, CaptionAndMedalCountsComeFromTheSavedProgress)
{
    load();
    // Entries read { mode, medal } and then the count. Gold is medal 3 and is summed over both
    // modes, 3 + 4 = 7, shown as "x07". Silver has no entry and gives "x00". Two digits are the
    // minimum width, so 123 is not cut.
    game.medals = { { { 0, 3 }, 3 }, { { 1, 3 }, 4 }, { { 0, 1 }, 12 }, { { 1, 4 }, 123 } };
    screen->updateCaption();
    EXPECT_EQ(text("goldCountText"), "x07");
    EXPECT_EQ(text("bronzeCountText"), "x12");
    EXPECT_EQ(text("silverCountText"), "x00");
    EXPECT_EQ(text("platinumCountText"), "x123");
    // The format comes from data: only its %s is filled, other conversions stay as written.
    EXPECT_EQ(text("playerCaption"), "Pat's medals %d%");
}

// Runs the state twice on the same screen and music player, once with an empty entry parameter and
// once with "finalBoss". The second round therefore also depends on the first having cleaned up
// after itself.
TEST_F(StoryScreenTest, StoryStatePicksTheMusicStartsOnceTheScreensAreIdleAndMovesTheRunOn)
{
    load();
    script(kDialogScene);
    // The two tracks live in different themes, so the name at the back of the queue shows which
    // theme the state asked.
    game.menuTheme->addMusic("musicLoop1", "res/music/musicLoop1.ogg", 0.1f, 0.1f, 1.0f);
    game.baseTheme->addMusic("bonusLoop", "res/music/bonusLoop.ogg", 0.1f, 0.1f, 1.0f);
    for (const char* param : { "", "finalBoss" }) {
        SCOPED_TRACE(param);
        game.entryParam = param;
        game.advances = 0;
        TestFlow flow { game };
        Ref<StoryState> state = new StoryState(flow, game);
        state->enter();
        ASSERT_FALSE(game.music->queue().empty());
        EXPECT_EQ(game.music->queue().back()->getName(),
            std::string(param).empty() ? "res/music/musicLoop1.ogg" : "res/music/bonusLoop.ogg");
        // Entering leaves the screen manager busy, and the story may not start until that is over.
        EXPECT_EQ(game.screens->isBusy(), true);
        state->onCommand("storyDone");
        EXPECT_EQ(game.advances, 0) << "ignored before the start";
        engine::FrameEvent event;
        event.elapsed = 0.1f;
        // Gives the screens at most ten steps, 1 s in all, so a manager that stays busy fails the
        // checks below instead of hanging the test.
        for (int32_t n = 0; n < 10 && game.screens->isBusy(); ++n)
            game.screens->update(event);
        // This update finds the screens idle and starts the intro. From here on "storyDone"
        // counts: it advances the run once and drops the sequence.
        state->update(event);
        EXPECT_TRUE(state->isStarted());
        EXPECT_EQ(screen->getStoryState(), StoryScreen::Intro);
        state->onCommand("storyDone");
        EXPECT_EQ(game.advances, 1);
        EXPECT_EQ(screen->getSequence(), nullptr);
        state->exit();
        // Leaving the state must empty the music queue, or the next round could find this round's
        // track at the back.
        EXPECT_TRUE(game.music->queue().empty());
    }
}

} // namespace
