#pragma once
// What the editor calls the kinds of things it places: the player's names of the monster types and devices
// ("Chain counter", "Fire zoog"), read from the data's names table by class or type name.

#include <string>

namespace game {

class KindNames {
public:
    static constexpr const char* kFile = "res/menuAssets/kindNames.xml";

    // The kind's name for the player; the class name itself (logged) when the table has none.
    static std::string of(const std::string& className);
};

} // namespace game
