#pragma once
// What the menu and the flow states between runs ask of the game about the high scores: the score screen
// and its reset confirmation, the running game's score put into the tables, and which table the main menu
// shows on its next entry. The Game implements it; tests fake it.

#include <cstdint>

#include "engine/ui/TransitionScreen.h"

namespace game {

class HighScoreScreen;

class HighScoreHost {
public:
    // What the main menu shows on its next entry: 0 the menu, 1 the local table, 2 the global one.
    virtual int32_t getHighScoreRequest() const = 0;
    virtual void setHighScoreRequest(int32_t request) = 0;
    virtual HighScoreScreen* getHighScoreScreen() const = 0;
    virtual engine::TransitionScreen* getHighScoreResetConfirm() const = 0;
    // The running level's total score into the local table of the mode; true when it entered it.
    virtual bool submitLocalScore(int32_t mode) = 0;
    // The running level's total score to the score service (only with an active player).
    virtual void submitOnlineScore(int32_t mode) = 0;

protected:
    ~HighScoreHost() = default;
};

} // namespace game
