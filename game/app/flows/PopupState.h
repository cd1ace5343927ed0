#pragma once
// A flow state that shows one screen at a time on the shared popup screen manager, above the dimmed and
// inactive main screens, and handles the actions of every popup screen. Closing waits until the popup
// screen has left, then enters the state to return to again.

#include "engine/core/Ref.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/RunHost.h"
#include "game/app/flows/MenuHost.h"
#include "game/app/scores/HighScoreHost.h"
#include "game/app/state/ActionTable.h"
#include "game/app/state/GameState.h"

namespace game {

class PopupState : public GameState {
public:
    PopupState(FlowServices* services, MenuHost& menu, RunHost& run, HighScoreHost& scores,
        engine::TransitionScreen* screen, GameState* returnState);
    ~PopupState() override;

    void enter() override;
    void exit() override;
    void update(const engine::FrameEvent& event) override;
    void onCommand(const std::string& text) override;
    virtual void close();
    // The actions of every screen shown as a popup.
    static ActionTable<PopupState> actions();

    GameState* getReturnState() const { return m_returnState.get(); }
    bool isClosing() const { return m_closing; }

private:
    // Replaces the popup screen shown, without leaving the state.
    void show(engine::TransitionScreen* screen);
    // The run is over: the menu music and a new main menu to return to.
    void returnToFreshMainMenu();
    // The pause menu when the screen was reached from it, else the end of the popup.
    void backOrClose();
    static void closeScreen(PopupState& state, const std::string& action);
    static void showUserSelect(PopupState& state, const std::string& action);
    static void closeNotice(PopupState& state, const std::string& action);
    // The local table is kept, and sent to the online one when asked; the run is over.
    void endScoredRun(bool online);
    void answerScoreReset(bool reset);

    MenuHost& m_menu;
    RunHost& m_run;
    HighScoreHost& m_scores;
    engine::Ref<engine::TransitionScreen> m_screen;
    engine::Ref<GameState> m_returnState;
    bool m_closing = false;
    bool m_backToPause = false;
};

} // namespace game
