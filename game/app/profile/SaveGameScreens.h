#pragma once
// What the menus show of the saved progress: the welcome texts with the medal counts of the main menu, and
// which level sets the level chooser opens.

#include <cstdint>
#include <string>

#include "game/world/GameMode.h"

namespace engine {
class ScreenLayout;
}

namespace game {

class LevelManifest;
class SaveGame;
class Theme;

// "welcomeMessageName", "welcomeMessage" (the new-user text before any level was reached in normal mode,
// else the other) and the four medal counts "x%02d" over both modes; components the layout lacks are
// skipped.
void fillWelcomeTexts(engine::ScreenLayout& menu, const SaveGame& save, const std::string& newUserText,
    const std::string& existingUserText);

// Gives every "levelSet%d" button of the chooser (1 to 99) its open or locked pictures from the menu theme:
// a set is open up to the mode's highest level (every set for the all-levels user) when the manifest has
// that level.
void fillLevelChooser(engine::ScreenLayout& chooser, const SaveGame& save, GameMode mode,
    const std::string& allLevelsUser, const LevelManifest& manifest, const Theme& menuTheme);

} // namespace game
