#pragma once
// The flow states between two steps of a run: the level end (its screen, the unlock notices, then the next
// entry or the end of the run), a help screen of the manifest and a story scene of the manifest.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/BetweenLevelsHost.h"
#include "game/app/state/ActionTable.h"
#include "game/app/state/GameState.h"
#include "game/app/story/StoryState.h"
#include "game/world/GameMode.h"

namespace engine {
class Bitmap;
}

namespace game {

class Level;
class LevelEndBonusScreen;
class LevelEndNormalScreen;
class Theme;

// What the level-end state asks of the game.
class LevelEndFlow {
public:
    // The running level, or none.
    virtual Level* getPlayController() = 0;
    // What the running level pays for each follower of the longest chain.
    virtual int32_t getChainBonusPerFollower() = 0;
    virtual LevelEndNormalScreen* getLevelEndNormalScreen() = 0;
    virtual LevelEndBonusScreen* getLevelEndBonusScreen() = 0;
    virtual engine::TransitionScreen* getHeroUnlockNotice() = 0;
    virtual engine::TransitionScreen* getRetroUnlockNotice() = 0;
    virtual engine::TransitionScreen* getPostOnlinePrompt() = 0;
    virtual Theme* getMenuTheme() = 0;
    virtual Theme* getCreatureTheme() = 0;
    virtual std::string getString(const std::string& name) = 0;
    virtual GameMode getMode() = 0;
    // Whether the manifest has a level after the one just played.
    virtual bool hasNextLevel() = 0;
    virtual void loadNextLevel() = 0;
    // The retro run is over: its game-end screen.
    virtual void endRetroRun() = 0;
    // Opens the screen as a popup that comes back to the state given.
    virtual void openPopup(engine::TransitionScreen* screen, GameState* returnState) = 0;
    // A picture of the data, or none.
    virtual engine::Bitmap* getImage(const std::string& path) = 0;
    // At volume 1 and pitch 1; a null theme plays nothing.
    virtual void playSound(Theme* theme, const std::string& name) = 0;

protected:
    virtual ~LevelEndFlow() = default;
};

// After a cleared level: shows the level-end screen of the level's kind, then the hero or retro unlock
// notice when the level unlocked one, and lets the run go on when it comes back.
class LevelEndState : public GameState, public engine::SignalReceiver {
public:
    LevelEndState(FlowServices* services, LevelEndFlow& flow);

    void enter() override;
    void onCommand(const std::string& text) override;
    virtual void showHeroUnlock();
    // The level end screens' answers, which the screens send once their closing is done.
    static ActionTable<LevelEndState> actions();

    engine::TransitionScreen* getShownScreen() const { return m_shown; }
    bool isNoticeShown() const { return m_noticeShown; }

private:
    void showLevelEndScreen();
    void hideShownScreen();
    // The next level entry, or the end of the run.
    void goOn();

    LevelEndFlow& m_flow;
    engine::TransitionScreen* m_shown = nullptr;
    bool m_noticeShown = false;
};

// A help screen of the manifest: shown until its "helpScreenDone", whose ticked tips box turns the tips off
// for every later run.
class HelpScreenState : public GameState {
public:
    HelpScreenState(FlowServices* services, BetweenLevelsHost& run, engine::TransitionScreen* helpScreen);

    engine::TransitionScreen* getHelpScreen() const { return m_helpScreen.get(); }
    void enter() override;
    void onCommand(const std::string& text) override;
    static ActionTable<HelpScreenState> actions();

private:
    void closeHelp();
    BetweenLevelsHost& m_run;
    engine::Ref<engine::TransitionScreen> m_helpScreen;
};

// Carries a story scene of the run as the game's flow state.
class StorySceneState : public GameState {
public:
    StorySceneState(FlowServices* services, StoryFlow& flow);

    void enter() override;
    void exit() override;
    void update(const engine::FrameEvent& event) override;
    void onCommand(const std::string& text) override;

    StoryState* getStory() const { return m_story.get(); }

private:
    engine::Ref<StoryState> m_story;
};

} // namespace game
