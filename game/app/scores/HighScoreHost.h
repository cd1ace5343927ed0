#pragma once
// What the menu and the flow states between runs ask of the game about the high scores: the score screen
// and its reset confirmation, the running game's score put into the tables, and which table the main menu
// shows on its next entry. The Game implements it; tests fake it.

#include <cstdint>

#include "engine/ui/TransitionScreen.h"
#include "game/world/GameMode.h"

namespace game {

class HighScoreScreen;

// What the main menu shows on its next entry: itself, or the local or the global table of the mode.
enum class HighScoreRequest {
    Menu,
    LocalTable,
    GlobalTable,
};

class HighScoreHost {
public:
    virtual HighScoreRequest getHighScoreRequest() const = 0;
    virtual void setHighScoreRequest(HighScoreRequest request) = 0;
    virtual HighScoreScreen* getHighScoreScreen() const = 0;
    virtual engine::TransitionScreen* getHighScoreResetConfirm() const = 0;
    // The running level's total score into the local table of the mode; true when it entered it.
    virtual bool submitLocalScore(GameMode mode) = 0;
    // The running level's total score to the score service (only with an active player).
    virtual void submitOnlineScore(GameMode mode) = 0;

protected:
    ~HighScoreHost() = default;
};

} // namespace game
