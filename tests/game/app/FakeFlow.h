/*
 * Stands in for everything around a flow state, so a test can set fields, drive the state and
 * compare the resulting text lines. The doubles write to one list through a shared base, which
 * keeps the order of calls across different faces. Getters hand out public fields or fixed
 * answers, plain setters store into those fields without a line, and commands mostly just add a
 * line and carry nothing out. Screens and the main menu state carry names, so a line can say which
 * one was meant. The list must outlive the doubles, since they hold it by reference.
 */
#pragma once
// Doubles of the faces a flow state is made with: the flow services, the menu's, the run's, the editor's
// and the high scores' hosts. Each answers with what a test put into it and records what a state asked of
// it as one line in the shared list of calls, so a state's rules are tested without a game.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Container.h"
#include "engine/ui/Scene.h"
#include "engine/ui/ScreenMgr.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/RunHost.h"
#include "game/app/editor/EditorHost.h"
#include "game/app/flows/MenuHost.h"
#include "game/app/profile/GameSettings.h"
#include "game/app/scores/HighScoreHost.h"
#include "game/app/state/FlowServices.h"
#include "game/app/state/GameState.h"
#include "game/play/PlayController.h"
#include "game/world/LevelManifest.h"
#include "support/NullResources.h"
#include "support/NullRunHost.h"

namespace test {

using Calls = std::vector<std::string>;

// A screen the doubles hand out, known by its name in the calls.
class NamedScreen : public engine::TransitionScreen {
public:
    explicit NamedScreen(std::string screenName)
        : name(std::move(screenName))
    {
    }
    const std::string name;
};

// Gives the name of a NamedScreen, "?" for a screen of another type and "none" for null. The cast
// accepts null, so the pointer needs no check before it.
inline std::string nameOf(const engine::TransitionScreen* screen)
{
    auto* named = dynamic_cast<const NamedScreen*>(screen);
    return named ? named->name : screen ? "?" : "none";
}

// The state a double's main menu stands for.
class MarkerState : public game::GameState {
public:
    // Passes null to GameState because the marker is there to be recognised by its name in
    // FakeFlow::switchState, not to do a state's work.
    explicit MarkerState(std::string stateName)
        : GameState(nullptr)
        , name(std::move(stateName))
    {
    }
    const std::string name;
};

// What every double shares: the list its calls go to.
class Recorder {
public:
    explicit Recorder(Calls& calls)
        : m_calls(calls)
    {
    }

protected:
    // Lines are kept in the order of the calls, so a test can compare the whole list and catch a
    // wrong order as well as a missing call.
    void record(std::string call) { m_calls.push_back(std::move(call)); }

private:
    // A reference, not a copy: doubles made with the same list add to it in turn, and the list has
    // to live as long as they do.
    Calls& m_calls;
};

// The inherited constructor takes the list of calls. The screen managers, the root scene and the
// background are real engine objects, so a test can look at what a state did to them, while the
// music player and the saved game are absent.
class FakeFlow : public game::FlowServices, public NullResources, protected Recorder {
public:
    using Recorder::Recorder;

    engine::ScreenMgr* getScreenMgr() const override { return screens.get(); }
    engine::ScreenMgr* getPopupScreenMgr() override { return popups.get(); }
    engine::Scene* getRootScene() const override { return root.get(); }
    engine::Container* getMenuBackground() const override { return background.get(); }
    engine::MusicPlayer* getMusicPlayer() const override { return nullptr; }
    void queueMenuMusic() override { record("menu music"); }
    // Answers with the key itself, so a test expects string names and needs no table of texts.
    std::string getString(const std::string& name) const override { return name; }
    game::SaveGame* getSaveGame() const override { return nullptr; }
    game::GameSettings* getSettings() const override { return settings.get(); }
    // The request is recorded but there is no screen to give, so a state driven here has to get
    // along with null.
    game::OptionsMenuScreen* prepareOptionsMenu() override
    {
        record("options");
        return nullptr;
    }
    // Keeps the state in current but calls nothing on it; a test that wants the new state to act
    // must do so itself. The state from makeMainMenu gives "switch to main menu"; another type, or
    // null, gives "switch to a state".
    void switchState(game::GameState* state) override
    {
        current = state;
        auto* marker = dynamic_cast<MarkerState*>(state);
        record("switch to " + (marker ? marker->name : std::string("a state")));
    }
    // Leaves current alone. The line differs from the "switch to main menu" of switchState with
    // makeMainMenu, so a test can tell the two ways to the menu apart.
    void enterMainMenu() override { record("enter main menu"); }
    game::GameState* makeMainMenu() override { return new MarkerState("main menu"); }
    // The return state is compared with current, so a test that drives a state without switchState
    // must put it in current first. Opening the quit confirm screen then gives "popup quit
    // confirm"; with another return state it gives "popup quit confirm (elsewhere)".
    void openPopup(engine::TransitionScreen* screen, game::GameState* returnState) override
    {
        record("popup " + nameOf(screen) + (returnState == current.get() ? "" : " (elsewhere)"));
    }
    void quit() override { record("quit"); }

    engine::Ref<engine::ScreenMgr> screens = new engine::ScreenMgr;
    engine::Ref<engine::ScreenMgr> popups = new engine::ScreenMgr;
    engine::Ref<engine::Scene> root = new engine::Scene;
    engine::Ref<engine::Container> background = new engine::Container;
    // None unless a test gives the settings a state reads or saves.
    engine::Ref<game::GameSettings> settings;
    // The state last switched to; a test may set the state it drives here too.
    engine::Ref<game::GameState> current;
};

// The prompts and notices a state may open are named screens, while the hero chooser, the user
// list, the user entry, the trophy map and the audio are null. A rule that needs one of those
// cannot be driven through this double as it stands.
class FakeMenuHost : public game::MenuHost, public NullResources, protected Recorder {
public:
    using Recorder::Recorder;

    engine::TransitionScreen* getSplashScreen() const override { return splash.get(); }
    void showLoadProgress(float progress) override
    {
        // Adding 0.5 before the cast rounds to the nearest whole percent, where the cast alone
        // would cut off: 0.126 becomes 12.6, then 13.1, and is recorded as "progress 13".
        record("progress " + std::to_string(static_cast<int>(progress * 100.0f + 0.5f)));
    }

    engine::TransitionScreen* getMainMenu() const override { return mainMenu.get(); }
    game::HeroChooserScreen* getHeroChooser() const override { return nullptr; }
    engine::TransitionScreen* getRestoreGamePrompt() const override { return restorePrompt.get(); }
    engine::TransitionScreen* getRetroLockedNotice() const override { return retroLocked.get(); }
    engine::TransitionScreen* getAppQuitConfirm() const override { return quitConfirm.get(); }
    game::UserListScreen* getUserSelect() const override { return nullptr; }
    engine::TransitionScreen* getUserEntry() const override { return nullptr; }
    engine::TransitionScreen* getUserDeleteConfirm() const override { return deleteConfirm.get(); }
    engine::TransitionScreen* getNoMoreUsersNotice() const override { return nullptr; }
    game::TrophyMapScreen* getTrophyMapScreen() const override { return nullptr; }
    // Follows a field the test may change between calls, unlike isHeroLocked, which answers false
    // for whichever hero is asked about.
    bool isRetroLocked() override { return retroLockedNow; }
    bool isHeroLocked(const std::string&) override { return false; }
    engine::SoundGameBase* getAudio() override { return nullptr; }
    float heroSpeedFactor(const std::string&) override { return 1.0f; }
    // Only the sound's name goes into the line; the two numbers are dropped, so a test cannot
    // check them here.
    void playMenuSound(const std::string& name, float, float) override { record("sound " + name); }
    void showLevelChooser() override { record("level chooser"); }
    void openUrl() override { record("open url"); }
    void checkMapConverterEntry(game::GameMode mode) override
    {
        // The mode is written as its number, so the expected line is best built with modeNumber
        // too.
        record("check map converter " + std::to_string(game::modeNumber(mode)));
    }

    engine::Ref<NamedScreen> splash = new NamedScreen("splash");
    engine::Ref<NamedScreen> mainMenu = new NamedScreen("main menu");
    engine::Ref<NamedScreen> restorePrompt = new NamedScreen("restore prompt");
    engine::Ref<NamedScreen> retroLocked = new NamedScreen("retro locked");
    engine::Ref<NamedScreen> quitConfirm = new NamedScreen("quit confirm");
    engine::Ref<NamedScreen> deleteConfirm = new NamedScreen("delete confirm");
    bool retroLockedNow = false;
};

// Holds the values of a run as plain fields: a test sets them before driving a state and reads
// them after, since their setters add no line. The steps of the flow, such as the level's end or
// the next entry, only add a line and leave those fields as they were.
class FakeRunHost : public NullRunHost, protected Recorder {
public:
    using Recorder::Recorder;

    engine::TransitionScreen* getLevelLoadScreen() const override { return levelLoad.get(); }
    engine::TransitionScreen* getContinuePrompt() const override { return continuePrompt.get(); }
    // The screen is not kept, and the line is the same whether one is set or cleared with null.
    void setHelpScreen(engine::TransitionScreen*) override { record("help screen"); }
    engine::TransitionScreen* getPostOnlinePrompt() const override { return postOnline.get(); }
    void enterLevelEnd() override { record("level end"); }
    void enterStory() override { record("story"); }
    void advanceLevelSequence() override { record("next entry"); }
    void restartPreviousLevel() override { record("previous level"); }
    void retirePlayController() override { record("retire controller"); }

    game::GameMode getMode() const override { return mode; }
    void setMode(game::GameMode value) override { mode = value; }
    int32_t getStartLevel() const override { return startLevel; }
    void setStartLevel(int32_t level) override { startLevel = level; }
    float getSpeedFactor() const override { return speed; }
    void setSpeedFactor(float factor) override { speed = factor; }
    std::string getHeroName() override { return hero; }
    void setHeroName(const std::string& name) override { hero = name; }
    // Does not touch hero; only setHeroName changes the name that getHeroName gives back.
    void loadHeroTheme(const std::string& name) override { record("hero theme " + name); }
    int32_t getLevelNumber() override { return levelNumber; }
    void setLevelNumber(int32_t number) override { levelNumber = number; }
    int32_t getSequenceIndex() const override { return sequenceIndex; }
    void setSequenceIndex(int32_t index) override { sequenceIndex = index; }
    game::LevelManifest& getLevelManifest() override { return manifest; }
    // Makes no controller: it hands back the one the test supplied, or null, and the same one on a
    // second call. The mode passed in shows only in the line; the mode field keeps its value.
    game::PlayController* startController(game::GameMode value) override
    {
        record("start controller " + std::to_string(game::modeNumber(value)));
        return controller.get();
    }
    game::PlayController* getPlayController() const override { return controller.get(); }
    // The running level is the controller seen as a Level, so the two getters agree, and both are
    // null until a test supplies a controller.
    game::Level* getRunningLevel() const override { return controller.get(); }
    engine::TransitionScreen* getRetroEndScreen() const override { return retroEnd.get(); }
    game::StoryScreen* getStoryScreen() const override { return storyScreen; }
    // The player's state is neither read nor changed; only the fact of the call is kept.
    void recordLevelResult(game::PlayerState&) override { record("record result"); }
    engine::TransitionScreen* getPauseMenu() const override { return pauseMenu.get(); }
    engine::TransitionScreen* getGameExitConfirm() const override { return exitConfirm.get(); }
    void enterGamePlay() override { record("game play"); }

    engine::Ref<NamedScreen> levelLoad = new NamedScreen("level load");
    engine::Ref<NamedScreen> continuePrompt = new NamedScreen("continue prompt");
    engine::Ref<NamedScreen> postOnline = new NamedScreen("post online");
    engine::Ref<NamedScreen> pauseMenu = new NamedScreen("pause menu");
    engine::Ref<NamedScreen> exitConfirm = new NamedScreen("exit confirm");
    engine::Ref<NamedScreen> retroEnd = new NamedScreen("retro end");
    // None unless a test gives the run a controller or a story screen.
    engine::Ref<game::PlayController> controller;
    // A plain pointer that owns nothing, unlike the Ref above, so the test must keep the screen
    // alive while the double is in use.
    game::StoryScreen* storyScreen = nullptr;
    // A real manifest, handed out by reference, so entries a test or a state puts into it are seen
    // by both.
    game::LevelManifest manifest;
    game::GameMode mode = game::GameMode::Normal;
    int32_t startLevel = 0;
    float speed = 1.0f;
    std::string hero = "Derad";
    int32_t levelNumber = 0;
    int32_t sequenceIndex = 0;
};

// Opening and releasing the editor only add lines: neither makes or clears levelEditor, nor
// changes enabled. A test for a state that expects an editor has to set the fields itself.
class FakeEditorHost : public game::EditorHost, protected Recorder {
public:
    using Recorder::Recorder;

    bool isEditorEnabled() const override { return enabled; }
    void setEditorEnabled(bool value) override { enabled = value; }
    void openEditor() override { record("open editor"); }
    void releaseEditor() override { record("release editor"); }
    game::LevelEditor* getLevelEditor() const override { return levelEditor; }
    game::EditorScreen* getEditorScreen() const override { return nullptr; }
    game::EditorLevelChooser* getEditorLevelChooser() const override { return nullptr; }
    engine::TransitionScreen* getEditModeChooser() const override { return nullptr; }
    engine::Ref<game::GameTheme> loadEditorWorldTheme(const std::string&) override { return nullptr; }
    game::MonsterManifest* reloadEditorMonsterManifest() override { return nullptr; }
    bool isPlayTesting() const override { return playTesting; }
    // Adds no line, so a test checks the playTesting field rather than the list of calls.
    void setPlayTesting(bool testing) override { playTesting = testing; }
    void openMapConverter() override { record("map converter"); }

    bool enabled = false;
    bool playTesting = false;
    // Not owned; whoever sets it keeps the editor alive for as long as a state may ask for it.
    game::LevelEditor* levelEditor = nullptr;
};

class FakeHighScoreHost : public game::HighScoreHost, protected Recorder {
public:
    using Recorder::Recorder;

    game::HighScoreRequest getHighScoreRequest() const override { return request; }
    void setHighScoreRequest(game::HighScoreRequest value) override { request = value; }
    game::HighScoreScreen* getHighScoreScreen() const override { return nullptr; }
    engine::TransitionScreen* getHighScoreResetConfirm() const override { return resetConfirm.get(); }
    // The answer is localEntered whatever the mode, so a test picks beforehand whether the score
    // made the table. No score is stored.
    bool submitLocalScore(game::GameMode mode) override
    {
        record("local score " + std::to_string(game::modeNumber(mode)));
        return localEntered;
    }
    void submitOnlineScore(game::GameMode mode) override
    {
        record("online score " + std::to_string(game::modeNumber(mode)));
    }

    engine::Ref<NamedScreen> resetConfirm = new NamedScreen("reset confirm");
    // Starts as a request from the menu; a state's change through setHighScoreRequest is read back
    // here, not from the list.
    game::HighScoreRequest request = game::HighScoreRequest::Menu;
    bool localEntered = false;
};

// All the doubles over one list of calls, as a game hands its faces to the states it makes.
struct FakeGame {
    // Must stay the first member: members are made in the order they are declared and destroyed in
    // reverse, so the list is there before the doubles refer to it and goes after them.
    Calls calls;
    FakeFlow flow { calls };
    FakeMenuHost menu { calls };
    FakeRunHost run { calls };
    FakeEditorHost editor { calls };
    FakeHighScoreHost scores { calls };
};

} // namespace test
