#pragma once
// The flow state of everything outside a run: the main menu and the screens and popups reached from it.
// It shows the menu with its texts and the web link, and turns the menu's actions into screen switches,
// popups and the start of a run.

#include <cstdint>

#include "engine/ui/TransitionScreen.h"
#include "game/app/between/RunHost.h"
#include "game/app/flows/MenuHost.h"
#include "game/app/profile/UserManager.h"
#include "game/app/scores/HighScoreHost.h"
#include "game/app/state/ActionTable.h"
#include "game/app/state/GameState.h"

namespace game {

class EditorHost;

class MainMenuState : public GameState {
public:
    MainMenuState(FlowServices* services, MenuHost& menu, RunHost& run, EditorHost& editor, HighScoreHost& scores);

    void enter() override;
    // Without an active user, opens the user select as soon as the screen manager is idle.
    void update(const engine::FrameEvent& event) override;
    void onCommand(const std::string& text) override;
    virtual void refreshTexts();
    // The actions of the menu and of the screens it reaches; hero and level-set actions are matched apart.
    static ActionTable<MainMenuState> actions();

private:
    void queue(engine::TransitionScreen* screen);
    // Opens the screen as a popup that comes back to this state.
    void popup(engine::TransitionScreen* screen);
    void showWebLink();
    // Both new-run commands: the mode, a normal speed, the first entry, the hero chooser.
    void beginNewRun(GameMode mode);
    void showHeroChooser();
    void chooseHero(const std::string& name);
    void chooseLevelSet(const std::string& text);
    // Switches to the new-game state of the chosen mode.
    void startRun(bool restore);
    void emptyPlayController();
    int32_t loadMapManifest(GameMode mode);
    void showTrophyMap(GameMode mode, bool queued);
    void showMapEditor(GameMode mode);
    static void showMainMenu(MainMenuState& state, const std::string& action);
    void showScoreMode(GameMode mode);
    void showScoreTable(bool global);

    MenuHost& m_menu;
    RunHost& m_run;
    EditorHost& m_editor;
    HighScoreHost& m_scores;
    GameMode m_chosenMode = GameMode::Normal;
    UserProfile* m_activeUser = nullptr;
};

} // namespace game
