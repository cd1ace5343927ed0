#pragma once
// The flow states between two steps of a run: the level end (its screen, the unlock notices, then the next
// entry or the end of the run), a help screen of the manifest and a story scene of the manifest.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/RunHost.h"
#include "game/app/state/ActionTable.h"
#include "game/app/state/GameState.h"
#include "game/app/story/StoryState.h"

namespace game {

// After a cleared level: shows the level-end screen of the level's kind, then the hero or retro unlock
// notice when the level unlocked one, and lets the run go on when it comes back: to the next level, to the
// retro game end, or to the question whether the score goes online.
class LevelEndState : public GameState, public engine::SignalReceiver {
public:
    LevelEndState(FlowServices* services, RunHost& run);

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
    // Opens the screen as a popup that comes back here; a screen that was never built is logged and skipped.
    void popup(engine::TransitionScreen* screen);

    RunHost& m_run;
    engine::TransitionScreen* m_shown = nullptr;
    bool m_noticeShown = false;
};

// A help screen of the manifest: shown until its "helpScreenDone", whose ticked tips box turns the tips off
// for every later run.
class HelpScreenState : public GameState {
public:
    HelpScreenState(FlowServices* services, RunHost& run, engine::TransitionScreen* helpScreen);

    engine::TransitionScreen* getHelpScreen() const { return m_helpScreen.get(); }
    void enter() override;
    void onCommand(const std::string& text) override;
    static ActionTable<HelpScreenState> actions();

private:
    void closeHelp();
    RunHost& m_run;
    engine::Ref<engine::TransitionScreen> m_helpScreen;
};

// Carries a story scene of the run as the game's flow state.
class StorySceneState : public GameState {
public:
    StorySceneState(FlowServices* services, StoryHost& story);

    void enter() override;
    void exit() override;
    void update(const engine::FrameEvent& event) override;
    void onCommand(const std::string& text) override;

    StoryState* getStory() const { return m_story.get(); }

private:
    engine::Ref<StoryState> m_story;
};

} // namespace game
