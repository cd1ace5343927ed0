#pragma once
// What the world reads of a monster type: its name, the class that plays it and the picture that marks
// its spawners. The monster manifest's types implement it.

#include <string>

#include "engine/core/Object.h"

namespace game {

class MonsterKind : public virtual engine::Object {
public:
    virtual const std::string& getName() const = 0;
    virtual const std::string& getAiClass() const = 0;
    virtual const std::string& getEditorImage() const = 0;
};

} // namespace game
