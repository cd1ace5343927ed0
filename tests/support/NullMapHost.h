#pragma once
// The maps' host as a double answers it without a game: no strings, no themes, no pictures, no saved
// medals, commands dropped. Doubles of a map's host derive from it and override what their test gives.

#include <cstdint>

#include "game/app/between/MapHost.h"
#include "support/NullResources.h"

namespace test {

class NullMapHost : public game::MapHost, public NullMenuResources {
public:
    game::Medal getLevelMedal(game::GameMode, int32_t) override { return game::Medal::None; }
    int32_t getMaxLevel(game::GameMode) override { return 0; }
};

} // namespace test
