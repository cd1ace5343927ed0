#pragma once
// The monster types that a level's monster spawners name, found by name. The monster manifest implements
// it; the level hands it out as its monster manifest.

#include <string>

#include "engine/core/Object.h"
#include "game/world/MonsterKind.h"

namespace game {

class MonsterCatalog : public virtual engine::Object {
public:
    // The first type whose name is exactly the text; null when there is none.
    virtual MonsterKind* findType(const std::string& name) const = 0;
};

} // namespace game
