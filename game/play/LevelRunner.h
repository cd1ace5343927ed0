#pragma once
// What the game above asks of the play of one level: the level itself (its theme, player state and frames),
// loading and starting it, its HUD and start screens, the run's speed, the player's keys and buttons, the
// game's commands and the mouse steering's cursor. The play controller implements it; the game's flow
// states and screens reach the controller only through it.

#include <cstdint>
#include <string>

#include "game/world/Level.h"

namespace game {

class LevelRunner : public Level {
public:
    // False when the file does not load or has no player spawner; the level starts with startLevel.
    virtual bool loadLevel(const std::string& path) = 0;
    // Throws engine::Exception when the HUD layout does not load.
    virtual void createHud(const std::string& layout) = 0;
    virtual void buildStartScreens() = 0;
    // The HUD, the start screens and the bonus timer leave the screen; a retired controller calls it.
    virtual void detachHudParts() = 0;
    virtual void setSpeed(float factor) = 0;
    virtual void startLevel() = 0;

    // An action of the game for the play ("gameContinue", "levelInterrupted" ...).
    virtual void onCommand(const std::string& action) = 0;
    virtual void onKeyDown(int32_t key) = 0;
    virtual void onKeyUp(int32_t key) = 0;
    virtual void onLeftButtonDown() = 0;
    virtual void onLeftButtonUp() = 0;
    virtual void onRightButtonDown() = 0;
    // Before and after the pause menu: no direction is held and the mouse cursor is back where play left it.
    virtual void releaseInput() = 0;
    // False builds the steering arrows and hides the system cursor; true takes them away again.
    virtual void setSystemCursor(bool useSystemCursor) = 0;

    // What the level pays for each follower of the longest chain.
    virtual int32_t getChainBonusPerFollower() const = 0;
};

} // namespace game
