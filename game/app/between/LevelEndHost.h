#pragma once
// What the level-end and retro-end screens ask of the game beyond the play's services (the hero, the mode,
// the level's medal, the menu theme and its sounds, their actions): the score the hero playing aims at. The
// Game implements it; tests fake it.

#include <cstdint>

#include "game/world/GameServices.h"

namespace game {

class LevelEndHost : public virtual GameServices {
public:
    // The score the hero playing aims at on the level-end screen.
    virtual int32_t heroScoreTarget() = 0;

protected:
    ~LevelEndHost() = default;
};

} // namespace game
