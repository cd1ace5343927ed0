#pragma once
// A level as the level-end screens and state see it after play: no decos, a player state to tally.

#include "engine/core/Ref.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"

namespace test {

class PlayedLevel : public game::Level {
public:
    void addDeco(game::Deco*) override { }
    void removeDeco(game::Deco*) override { }
    game::PlayerState* getPlayerState() const override { return player.get(); }

    engine::Ref<game::PlayerState> player = new game::PlayerState;
};

} // namespace test
