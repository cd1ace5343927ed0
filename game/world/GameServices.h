#pragma once
// What play code asks of the Game: its resources, the hero, the level number, the saved medal, whether play
// is under way, and what it tells the Game: the actions of play ("gameLevelClear", "gameOver" ...), level
// results, usage events; and the options that mouse steering reads. The Game implements it and installs
// itself; without one, callers skip what needs it.

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "game/world/GameMode.h"
#include "game/world/GameResources.h"
#include "game/world/Medal.h"

namespace game {

class PlayerState;

// An action of play, handled by the Game's current flow state like a button's action.
class GameCommands {
public:
    virtual void onCommand(const std::string&) { }

protected:
    ~GameCommands() = default;
};

class GameServices : public virtual GameResources, public virtual GameCommands {
public:
    virtual std::string getHeroName() = 0;
    virtual int32_t getLevelNumber() = 0;
    virtual Medal getCurrentLevelMedal() = 0;
    virtual bool isInGamePlay() = 0;
    // The level's result (medal, score) or a continued game, recorded in the saved progress.
    virtual void recordLevelResult(PlayerState&) { }
    virtual GameMode getMode() const { return GameMode::Normal; }
    // The character bonus of the hero playing, which ends a retro game.
    virtual int32_t getHeroRetroBonus() { return 0; }
    // A usage event: level number, whole seconds played, reason, a value (score or lives) and a detail.
    virtual void reportEvent(int32_t, int32_t, const std::string&, int32_t, const std::string&) { }
    // The options' mouse steering and its helper arrows; both on without a Game.
    virtual bool isMouseEnabled() { return true; }
    virtual bool isHelperArrowsEnabled() { return true; }

    // The installed Game, or none. Main thread only.
    static GameServices* instance();
    // The Game installs itself in its init and takes itself out (null) before it goes.
    static void setInstance(GameServices* services);

protected:
    virtual ~GameServices() = default;
};

} // namespace game
