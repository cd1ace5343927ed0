#pragma once
// What a run asks of the game: its states (new game, level load, play, help, level end, retro end, story)
// and the screens between levels (level end, retro end, maps). The run's mode, hero, speed and place in the
// level manifest, the play controller it makes and keeps, the saved progress its screens show, the screens
// a level plays in and the steps from one to the next. The Game implements it; tests fake it.

#include <cstdint>
#include <string>

#include "engine/ui/TransitionScreen.h"
#include "game/app/between/LevelEndHost.h"
#include "game/app/story/StoryHost.h"
#include "game/world/GameMode.h"
#include "game/world/Medal.h"

namespace game {

class GameScreen;
class GameTheme;
class Level;
class LevelEndBonusScreen;
class LevelEndNormalScreen;
class LevelManifest;
class MapScreen;
class LevelRunner;

class RunHost : public StoryHost, public virtual LevelEndHost {
public:
    virtual void setMode(GameMode mode) = 0;
    virtual int32_t getStartLevel() const = 0;
    virtual void setStartLevel(int32_t level) = 0;
    virtual float getSpeedFactor() const = 0;
    virtual void setSpeedFactor(float factor) = 0;
    virtual void setHeroName(const std::string& name) = 0;
    virtual void loadHeroTheme(const std::string& heroName) = 0;
    virtual void setLevelNumber(int32_t number) = 0;
    virtual int32_t getSequenceIndex() const = 0;
    virtual void setSequenceIndex(int32_t index) = 0;
    virtual LevelManifest& getLevelManifest() = 0;
    // Whether the manifest has a level after the one just played.
    virtual bool hasNextLevel() = 0;

    // A new run's play controller of the mode, with the creature theme and the monster types read again;
    // the earlier run's controller is retired and the mode's level manifest loaded.
    virtual LevelRunner* startController(GameMode mode) = 0;
    virtual LevelRunner* getPlayController() const = 0;
    // The controller's level, as the level-end screens tally it; none without a run.
    virtual Level* getRunningLevel() const = 0;
    // What the running level pays for each follower of the longest chain; 0 without one.
    virtual int32_t getChainBonusPerFollower() const = 0;
    // Takes the controller of an earlier run off the screen and keeps it until the next frame.
    virtual void retirePlayController() = 0;


    virtual void setLevelTheme(GameTheme* theme) = 0;
    virtual GameScreen* getGameScreen() const = 0;
    virtual MapScreen* getMapScreen() const = 0;
    virtual engine::TransitionScreen* getPauseMenu() const = 0;
    virtual engine::TransitionScreen* getGameExitConfirm() const = 0;
    virtual engine::TransitionScreen* getLevelLoadScreen() const = 0;
    virtual engine::TransitionScreen* getContinuePrompt() const = 0;
    virtual engine::TransitionScreen* getHeroUnlockNotice() const = 0;
    virtual engine::TransitionScreen* getRetroUnlockNotice() const = 0;
    // The help screen built for the manifest's current help entry.
    virtual void setHelpScreen(engine::TransitionScreen* screen) = 0;
    virtual LevelEndNormalScreen* getLevelEndNormalScreen() const = 0;
    virtual LevelEndBonusScreen* getLevelEndBonusScreen() const = 0;
    virtual engine::TransitionScreen* getRetroEndScreen() const = 0;
    // The question whether a finished run's score goes to the online table.
    virtual engine::TransitionScreen* getPostOnlinePrompt() const = 0;
    // Connects the screen's actions to the current state.
    virtual void connectScreen(engine::TransitionScreen* screen) = 0;

    // The play of the level the controller has just loaded.
    virtual void enterGamePlay() = 0;
    // After a cleared level: the level-end state with the screen of the level's kind.
    virtual void enterLevelEnd() = 0;
    // The story scene that the story screen was given for the current manifest entry.
    virtual void enterStory() = 0;
    // Plays the level before the current one again (from the first entry on level 1).
    virtual void restartPreviousLevel() = 0;

protected:
    ~RunHost() = default;
};

} // namespace game
