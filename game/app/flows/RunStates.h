#pragma once
// The flow states of a run, the play of one level manifest from a start entry to its end:
// NewGameState builds the play controller of the mode and places the run in the manifest (from the start,
// from a chosen level or from the saved continue point); LevelLoadState works through the manifest's
// entries, one a frame, until a level is loaded; GamePlayState is current while a level is played and turns
// the controller's events and the in-game buttons into level ends, popups and the next steps of the run.

#include <cstdint>
#include <string>

#include "game/app/between/RunHost.h"
#include "game/app/scores/HighScoreHost.h"
#include "game/app/state/ActionTable.h"
#include "game/app/state/GameState.h"

namespace engine {
class TransitionScreen;
}

namespace game {

class NewGameState : public GameState {
public:
    // restore: continue from the saved continue point of the mode.
    NewGameState(FlowServices* services, RunHost& run, GameMode mode, bool restore);

    void enter() override;

    GameMode getMode() const { return m_mode; }

private:
    void placeRun();

    RunHost& m_run;
    GameMode m_mode;
    bool m_restore;
};

class LevelLoadState : public GameState {
public:
    // The longest wait for the screens and the music to settle before the first entry is processed.
    static constexpr float kSettleLimit = 10.0f;
    static constexpr float kMapDelay = 1.5f;

    LevelLoadState(FlowServices* services, RunHost& run);

    void enter() override;
    void update(const engine::FrameEvent& event) override;

    // Whether the map comes before the entry at index: a level does, a theme or a story that will not
    // be shown looks at the next entry, a bonus level, a help screen or an index outside does not.
    static bool showsMap(RunHost& run, int32_t index);

private:
    // Handles the entry at the sequence index.
    void processEntry(const engine::FrameEvent& event);

    RunHost& m_run;
    bool m_processed = false;
    bool m_levelLoaded = false;
    float m_delay = 0.0f;
    float m_settleTime = 0.0f;
};

class GamePlayState : public GameState {
public:
    GamePlayState(FlowServices* services, RunHost& run, HighScoreHost& scores);

    // The mouse steers while a level is played: the system cursor is hidden on enter and back on exit.
    void enter() override;
    void exit() override;
    void update(const engine::FrameEvent& event) override;
    void onCommand(const std::string& text) override;
    bool isGamePlay() override { return true; }
    void onKeyDown(int32_t key) override;
    void onKeyUp(int32_t key) override;
    void onLeftButtonDown(const engine::Point& point) override;
    void onLeftButtonUp(const engine::Point& point) override;
    void onRightButtonDown(const engine::Point& point) override;

    bool isStarted() const { return m_started; }
    // The in-game buttons' actions and the events the controller and the window report as actions.
    static ActionTable<GamePlayState> actions();

private:
    static void stopMusic(GamePlayState& state, const std::string& action);
    void queueLevelMusic();
    void popup(engine::TransitionScreen* screen);
    void onGameOver();

    RunHost& m_run;
    HighScoreHost& m_scores;
    bool m_started = false;
    // Set by the first level end the controller reports; later reports of the same end are ignored.
    bool m_levelEnded = false;
};

} // namespace game
