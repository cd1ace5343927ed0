#pragma once
// What the run's flow states ask of the game between two levels: the level-load, help, level-end and
// retro-end screens with the continue and online-score prompts and the unlock notices, the level-end and
// story states, and the steps along the level manifest. The Game implements it; tests fake it.

#include "engine/ui/TransitionScreen.h"

namespace game {

class LevelEndBonusScreen;
class LevelEndNormalScreen;

class BetweenLevelsHost {
public:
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
    // After a cleared level: the level-end state with the screen of the level's kind.
    virtual void enterLevelEnd() = 0;
    // The story scene that the story screen was given for the current manifest entry.
    virtual void enterStory() = 0;
    // The next manifest entry (after the level-end screens).
    virtual void loadNextLevel() = 0;
    // Next manifest entry; past the last one the run ends at the main menu.
    virtual void advanceLevelSequence() = 0;
    // Plays the level before the current one again (from the first entry on level 1).
    virtual void restartPreviousLevel() = 0;
    // Takes the controller of an earlier run off the screen and keeps it until the next frame.
    virtual void retirePlayController() = 0;

protected:
    ~BetweenLevelsHost() = default;
};

} // namespace game
