#pragma once
// The heroes and what unlocks them, read from the hero table and the saved progress: whether a hero or the
// retro mode is locked, each hero's speed and score values, and the recording of a level's result into the
// saved progress with what that result unlocked. The Game's operations of the same names forward here.

#include <cstdint>
#include <string>

#include "game/world/GameMode.h"
#include "game/world/Heroes.h"
#include "game/world/Medal.h"

namespace game {

class PlayerState;
class SaveGame;

// Medal counts run over both modes; without saved progress every count is 0. Names are compared exactly.
bool isHeroLocked(const SaveGame* save, const std::string& name);
bool isRetroLocked(const SaveGame* save);
// The medals a locked hero's description names: its row's unlock medals; 0 for a name that is no hero's.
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
