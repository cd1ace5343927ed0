#pragma once
// The level and the Game as the data tests that draw shipped levels need them: a level that keeps its decos
// and answers the HUD's questions, and the Game's services with the shipped string table.

#include "engine/core/Ref.h"
#include "game/world/GameServices.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"
#include "game/world/StringTable.h"
#include "support/NullResources.h"

namespace test {

class ShippedLevel : public game::Level {
public:
    ShippedLevel() { setMaze(new game::Maze); }
    void addDeco(game::Deco* deco) override { appendDeco(deco); }
    void removeDeco(game::Deco* deco) override { eraseDeco(deco); }
    game::PlayerState* getPlayerState() const override { return playerState.get(); }
    int32_t getHeroDashCharges() const override { return dashCharges; }

    engine::Ref<game::PlayerState> playerState = new game::PlayerState;
    int32_t dashCharges = 0;
};

// The Game as the HUD asks it, with the shipped string table.
class ShippedGame : public game::GameServices, public NullResources {
public:
    std::string getHeroName() override { return heroName; }
    int32_t getLevelNumber() override { return 1; }
    std::string getString(const std::string& name) const override { return strings->getString(name); }
    game::Medal getCurrentLevelMedal() override { return game::Medal::None; }
    bool isInGamePlay() override { return true; }

    std::string heroName = "hero";
    engine::Ref<game::StringTable> strings = new game::StringTable;
};

} // namespace test
