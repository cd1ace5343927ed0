#pragma once
// What the states of a run ask of the game: the run's mode, hero, speed and place in the level manifest,
// the play controller it makes and keeps, the themes and screens a level plays in, and the step into the
// play of a loaded level; with the steps between two levels. The Game implements it; tests fake it.

#include <cstdint>
#include <string>

#include "game/app/between/BetweenLevelsHost.h"
#include "game/world/GameMode.h"

namespace game {

class GameScreen;
class GameTheme;
class LevelManifest;
class MapScreen;
class PlayController;
class PlayerState;
class StoryScreen;
class Theme;

class RunHost : public BetweenLevelsHost {
public:
    virtual GameMode getMode() const = 0;
    virtual void setMode(GameMode mode) = 0;
    virtual int32_t getStartLevel() const = 0;
    virtual void setStartLevel(int32_t level) = 0;
    virtual float getSpeedFactor() const = 0;
    virtual void setSpeedFactor(float factor) = 0;
    virtual std::string getHeroName() = 0;
    virtual void setHeroName(const std::string& name) = 0;
    virtual void loadHeroTheme(const std::string& heroName) = 0;
    virtual int32_t getLevelNumber() = 0;
    virtual void setLevelNumber(int32_t number) = 0;
    virtual int32_t getSequenceIndex() const = 0;
    virtual void setSequenceIndex(int32_t index) = 0;
    virtual LevelManifest& getLevelManifest() = 0;

    // A new run's play controller of the mode, with the creature theme and the monster types read again;
    // the earlier run's controller is retired and the mode's level manifest loaded.
    virtual PlayController* startController(GameMode mode) = 0;
    virtual PlayController* getPlayController() const = 0;
    // The player's level result into the saved progress (nothing while a play-test runs).
    virtual void recordLevelResult(PlayerState* state) = 0;

    virtual Theme* getBaseTheme() = 0;
    virtual Theme* getCreatureTheme() const = 0;
    virtual Theme* getHeroTheme() const = 0;
    virtual void setLevelTheme(GameTheme* theme) = 0;
    virtual GameScreen* getGameScreen() const = 0;
    virtual MapScreen* getMapScreen() const = 0;
    virtual StoryScreen* getStoryScreen() const = 0;
    virtual engine::TransitionScreen* getPauseMenu() const = 0;
    virtual engine::TransitionScreen* getGameExitConfirm() const = 0;
    // Connects the screen's actions to the current state.
    virtual void connectScreen(engine::TransitionScreen* screen) = 0;
    // The play of the level the controller has just loaded.
    virtual void enterGamePlay() = 0;

protected:
    ~RunHost() = default;
};

} // namespace game
