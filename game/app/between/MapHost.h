#pragma once
// What the maps read of the game: a map pin its strings, the menu and base themes and its level's saved
// medal; a map screen beyond that the map's picture, the highest level reached, and the action that closes
// its edit mode. The Game implements them; tests fake them.

#include <cstdint>

#include "game/world/GameMode.h"
#include "game/world/GameServices.h"
#include "game/world/Medal.h"

namespace game {

class LevelMedals {
public:
    // The saved medal of a level (index from 0) in a mode; none without saved progress.
    virtual Medal getLevelMedal(GameMode mode, int32_t levelIndex) = 0;

protected:
    ~LevelMedals() = default;
};

class MapPinHost : public virtual StringSource, public virtual MenuThemes, public virtual LevelMedals {
protected:
    ~MapPinHost() = default;
};

class MapHost : public virtual MapPinHost, public virtual PictureSource, public virtual GameCommands {
public:
    // The highest level reached in a mode as saved; 0 without saved progress.
    virtual int32_t getMaxLevel(GameMode mode) = 0;

protected:
    ~MapHost() = default;
};

} // namespace game
