#pragma once
// Creates grid objects from their class names: the monsters a monster spawner releases and the devices
// and monsters the level editor places. Only the classes of its fixed name list are known to it; the
// other classes are built by their level-file readers or directly by the game.

#include <string>
#include <vector>

#include "game/world/GridObject.h"

namespace game {

class ObjectFactory {
public:
    // The names the factory serves, in the order they are registered.
    static const std::vector<std::string>& factoryNames();
    // Makes a class of the name list known; false (and nothing changes) for any other class. The floors
    // above the world add their own classes this way.
    static bool addClass(const ClassRecord& record);
    // Registers the world's own classes; runs once, from the first lookup.
    static void registerClasses();
    // Throws engine::Exception "Construction Error (name)" for a name the factory does not serve.
    static const ClassRecord& findClass(const std::string& name);
    // A new object (no reference taken yet) for the owner; it is not added, placed or started.
    static GridObject* create(const std::string& name, Level* owner);
    static bool isKnown(const std::string& name);
};

} // namespace game
