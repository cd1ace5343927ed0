/*
 * Works out locks from medal counts and hero values from the hero table. A lock is never stored:
 * it is recomputed from the saved medals on each call, which lets recordLevelResult() find new
 * unlocks by comparing the locks before and after it stores a medal.
 */
#include "game/app/profile/HeroRules.h"

#include <algorithm>
#include <array>

#include "game/app/profile/SaveGame.h"
#include "game/world/PlayerState.h"

namespace game {

namespace {

int32_t countBothModes(const SaveGame* save, Medal medal)
{
    return save ? save->countMedalsInBothModes(medal) : 0;
}

// Relies on the Medal values rising with their worth: with Silver as the lowest, silver and every
// higher earned medal count.
int32_t countAtLeast(const SaveGame* save, Medal lowest)
{
    int32_t count = 0;
    for (const Medal medal : kEarnedMedals)
        if (medal >= lowest)
            count += countBothModes(save, medal);
    return count;
}

} // namespace

bool isHeroLocked(const SaveGame* save, const std::string& name)
{
    const HeroRow* hero = findHero(name);
    // An unknown name counts as locked. Reaching the number is enough: a hero needing 10 medals is
    // locked at 9 and open at 10, and one needing 0 is open even without a save.
    return !hero || countAtLeast(save, hero->lowestCounted) < hero->unlockMedals;
}

bool isRetroLocked(const SaveGame* save)
{
    return countAtLeast(save, Medal::Silver) < 15;
}

int32_t heroUnlockMedals(const std::string& name)
{
    const HeroRow* hero = findHero(name);
    return hero ? hero->unlockMedals : 0;
}

// Unlike the lock checks, this and the next two lookups give an unknown name the default hero's
// values.
float heroSpeedFactor(const std::string& name)
{
    return heroOrDefault(name).speedFactor;
}

int32_t heroScoreTarget(const std::string& name)
{
    return heroOrDefault(name).scoreTarget;
}

int32_t heroRetroBonus(const std::string& name)
{
    return heroOrDefault(name).retroBonus;
}

// Needs the table's speeds in rising order. If the first two were 1.0 and 1.5, then 1.0 gives the
// first hero and 1.2 the second; a speed above the whole table gives the last.
std::string heroForSpeed(float speedFactor)
{
    // Past each hero's speed lies the next one's; a speed that is no number stays with the first.
    const char* name = kHeroes[0].name;
    for (int32_t i = 1; i < kHeroCount; ++i)
        if (speedFactor > kHeroes[i - 1].speedFactor)
            name = kHeroes[i].name;
    return name;
}

Medal getCurrentLevelMedal(const SaveGame* save, GameMode mode, int32_t levelNumber)
{
    return save ? save->getLevelMedal(mode, levelNumber - 1) : Medal::None;
}

void recordLevelResult(
    SaveGame* save, PlayerState* state, GameMode mode, int32_t levelNumber, const std::string& heroName)
{
    if (!save || !state)
        return;
    const Medal medal = state->getMedal();
    std::array<bool, kHeroCount> wasLocked {};
    // The locks must be read before the medal is stored, or nothing would appear newly unlocked.
    for (int32_t i = 0; i < kHeroCount; ++i)
        wasLocked[i] = isHeroLocked(save, kHeroes[i].name);
    const bool retroWasLocked = isRetroLocked(save);

    const int32_t index = levelNumber - 1;
    save->setLevelMedal(mode, index, std::max(save->getLevelMedal(mode, index), medal));

    std::string unlocked;
    // Stops at the first new unlock in table order, so one hero at most is reported; an empty name
    // means none.
    for (int32_t i = 0; i < kHeroCount && unlocked.empty(); ++i)
        if (wasLocked[i] && !isHeroLocked(save, kHeroes[i].name))
            unlocked = kHeroes[i].name;
    state->setUnlockedHero(unlocked);
    state->setRetroUnlocked(retroWasLocked && !isRetroLocked(save));

    save->setLastLevel(mode, levelNumber);
    save->raiseMaxLevel(mode, levelNumber);
    // The continue point is this level, so the score is the one from its start and points won in
    // it are not counted twice.
    save->setLastScore(mode, state->getScoreAtLevelStart());
    save->setLastSpeed(mode, heroSpeedFactor(heroName));
    save->setLastLifeCount(mode, state->getLives());
    save->setLastHero(mode, 0);
    save->setLastLetters(mode, *state);
    save->save();
}

int32_t levelChooserLimit(const SaveGame& save, GameMode mode, const std::string& allLevelsUser)
{
    // An empty setting matches nobody, not even a save whose user name is empty.
    if (!allLevelsUser.empty() && save.getUserName() == allLevelsUser)
        return 100;
    return save.getMaxLevel(mode);
}

} // namespace game
