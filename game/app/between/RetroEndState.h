#pragma once
// The flow state at the end of a retro game: the retro game-end screen over the game just played, with
// the menu music; its "retroEndDone" asks whether to post the score online, which ends in a fresh main
// menu.

#include "engine/core/Ref.h"
#include "game/app/between/RunHost.h"
#include "game/app/state/ActionTable.h"
#include "game/app/state/GameState.h"
#include "game/world/Level.h"

namespace game {

class RetroEndState : public GameState {
public:
    // The controller is the one whose game has ended; it is held while the state lives.
    RetroEndState(FlowServices* services, RunHost& run, Level* playController);

    void enter() override;
    void exit() override;
    void onCommand(const std::string& text) override;
    static ActionTable<RetroEndState> actions();

private:
    RunHost& m_run;
    engine::Ref<Level> m_playController;
};

} // namespace game
