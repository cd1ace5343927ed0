#pragma once
// The game's resources as a double answers them without a game: no themes, the missing-string text for
// every string, no menu sounds. A double of a face that carries the resources derives from it too and
// overrides what its test gives.

#include <string>

#include "game/world/GameResources.h"

namespace test {

// The strings and the menu themes alone, for a face that reads only those.
class NullMenuResources : public virtual game::StringSource, public virtual game::MenuThemes {
public:
    std::string getString(const std::string&) const override { return "!!!MISSING STRING RESOURCE!!!"; }
    game::Theme* getMenuTheme() const override { return nullptr; }
    game::Theme* getBaseTheme() const override { return nullptr; }
};

class NullResources : public virtual game::GameResources, public NullMenuResources {
public:
    game::Theme* getCreatureTheme() const override { return nullptr; }
    game::Theme* getHeroTheme() const override { return nullptr; }
    void playMenuSound(const std::string&, float, float) override { }
};

} // namespace test
