#pragma once
// The heroes and what unlocks them: the hero list, the medal counts that unlock three heroes and the retro
// mode, each hero's speed and score values, and the recording of a level's result into the saved
// progress with what that result unlocked. The Game's operations of the same names forward here.

#include <cstdint>
#include <string>

#include "game/world/GameMode.h"
#include "game/world/Medal.h"

namespace game {

class PlayerState;
class SaveGame;

// In unlock order.
inline constexpr const char* kHeroNames[] = { "Derad", "Dizzy", "Rizzo", "Bozz", "Doc" };
inline constexpr int32_t kHeroCount = 5;
inline constexpr const char* kDefaultHero = "Derad";

// Medal counts run over both modes; without saved progress every count is 0. Names are compared exactly.
bool isHeroLocked(const SaveGame* save, const std::string& name);
bool isRetroLocked(const SaveGame* save);
// The medals a locked hero's description names: 25, 40 and 50 for the three heroes that unlock, else 0.
int32_t heroUnlockMedals(const std::string& name);

float heroSpeedFactor(const std::string& name);
int32_t heroScoreTarget(const std::string& name);
int32_t heroRetroBonus(const std::string& name);
// The hero of a continued run, from the speed factor stored with it.
std::string heroForSpeed(float speedFactor);

// The stored medal of the level (counted from 1) in the mode; 0 without saved progress.
Medal getCurrentLevelMedal(const SaveGame* save, GameMode mode, int32_t levelNumber);

// Stores the level's medal (never lowering it), tells the player state which hero and whether the retro
// mode the result unlocked, stores the continue point at this level and saves.
void recordLevelResult(
    SaveGame* save, PlayerState* state, GameMode mode, int32_t levelNumber, const std::string& heroName);

// The highest level set the level chooser opens: the mode's highest level, or 100 for the all-levels user.
int32_t levelChooserLimit(const SaveGame& save, GameMode mode, const std::string& allLevelsUser);

} // namespace game
