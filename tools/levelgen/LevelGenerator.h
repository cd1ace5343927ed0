#pragma once
// Makes one level from its plan: a braided maze of 11 by 10 cells with the plan's one-way, secret and
// invisible edges, floor patches, objects on cells of their own (each monster spawner a grace time's walk
// from the start at its kind's pace, or the start a nook no monster walks into) and decos, built into a
// game level through the object readers of the level file. A draft is kept only when the hero can walk to
// every cell and back to the start or its nook's doorstep (warps followed), so every cage and home lies on
// a route; otherwise the next draft of the seed is tried.

#include <cstdint>
#include <string>

#include "LevelPlan.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/world/MonsterCatalog.h"

namespace game {
class Level;
}

namespace levelgen {

// The grid of every shipped level.
constexpr int32_t kWidth = 11;
constexpr int32_t kHeight = 10;
constexpr int32_t kCellSize = 47;
constexpr int32_t kGridOffset = 6;

class LevelGenerator {
public:
    // The monster manifest resolves the plan's monster type names; it must hold every one of them.
    explicit LevelGenerator(game::MonsterCatalog* monsterManifest);

    // The level of the plan, or null (with the reason in error()) when no draft of its seed passed.
    engine::Ref<game::Level> make(const LevelPlan& plan);
    const std::string& error() const { return m_error; }
    // The draft the last level came from (0 the first).
    int32_t draftsTried() const { return m_drafts; }

private:
    engine::Ref<game::MonsterCatalog> m_monsterManifest;
    std::string m_error;
    int32_t m_drafts = 0;
};

// A level with the grid of the shipped levels, its decos kept in its own list.
engine::Ref<game::Level> newDraftLevel();

} // namespace levelgen
