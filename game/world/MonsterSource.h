#pragma once
// Where a monster comes from: the class the object factory makes it by, and its entry of the monster
// manifest.

#include <string>

#include "game/world/GridObject.h"

namespace game {

class MonsterSource : public GridObject {
public:
    explicit MonsterSource(Level* owner)
        : GridObject(owner)
    {
    }

    virtual std::string getAiClass() const = 0;
    virtual engine::Object* getMonsterType() const = 0;
};

} // namespace game
