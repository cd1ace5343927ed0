#pragma once
// What the story screen and the story state ask of the game beyond the play's services: the player's name
// and medal counts for the caption, the story screen, the text parameter of the manifest entry being played
// and the step to the next entry. The Game implements it; tests fake it.

#include <cstdint>
#include <string>

#include "game/world/GameMode.h"
#include "game/world/GameServices.h"
#include "game/world/Medal.h"

namespace game {

class StoryScreen;

class StoryHost : public virtual GameServices {
public:
    // The saved progress's user name; empty without one.
    virtual std::string getUserName() = 0;
    // Levels of the mode whose saved medal is the one given; 0 without saved progress.
    virtual int32_t countMedals(GameMode mode, Medal medal) = 0;
    virtual StoryScreen* getStoryScreen() const = 0;
    // The text parameter of the manifest entry being played ("finalBoss" before the boss level).
    virtual std::string getStoryEntryParam() = 0;
    // Next manifest entry; past the last one the run ends at the main menu.
    virtual void advanceLevelSequence() = 0;

protected:
    ~StoryHost() = default;
};

} // namespace game
