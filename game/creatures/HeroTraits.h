#pragma once
// What sets the master hero, the last one to unlock, apart in play: it steps a fifth faster than its speed
// factor alone makes it, keeps its shape as it moves and trails the creature theme's effects; its runs
// tell no story. Hero names are compared exactly.

#include <string>

namespace game {

bool isMasterHero(const std::string& heroName);
// Whether a run with the hero shows the story entries of the level manifest.
bool heroTellsStory(const std::string& heroName);

} // namespace game
