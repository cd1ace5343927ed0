#include "game/app/profile/HeroRules.h"

#include <algorithm>
#include <iterator>

#include "game/app/profile/SaveGame.h"
#include "game/world/PlayerState.h"

namespace game {

namespace {

int32_t countBothModes(const SaveGame* save, Medal medal)
{
    return save ? save->countMedalsInBothModes(medal) : 0;
}

struct HeroValues {
    const char* name;
    float speedFactor;
    int32_t scoreTarget;
    int32_t retroBonus;
};

// Any other name takes the last row's values.
constexpr HeroValues kHeroValues[] = {
    { "Doc", 1.45f, 400000, 150000 },
    { "Bozz", 1.4f, 300000, 100000 },
    { "Rizzo", 1.25f, 200000, 50000 },
    { "Dizzy", 1.05f, 160000, 25500 },
    { "Derad", 1.0f, 150000, 25000 },
};

struct HeroUnlock {
    const char* name;
    int32_t medals;
    // Medals of this rank and above count towards the unlock.
    Medal lowestCounted;
};

constexpr HeroUnlock kHeroUnlocks[] = {
    { "Rizzo", 25, Medal::Silver },
    { "Bozz", 40, Medal::Gold },
    { "Doc", 50, Medal::Platinum },
};

int32_t countAtLeast(const SaveGame* save, Medal lowest)
{
    int32_t count = 0;
    for (const Medal medal : kEarnedMedals)
        if (medal >= lowest)
            count += countBothModes(save, medal);
    return count;
}

const HeroUnlock* unlockOf(const std::string& name)
{
    for (const HeroUnlock& unlock : kHeroUnlocks)
        if (name == unlock.name)
            return &unlock;
    return nullptr;
}

const HeroValues& valuesOf(const std::string& name)
{
    for (const HeroValues& values : kHeroValues)
        if (name == values.name)
            return values;
    return kHeroValues[std::size(kHeroValues) - 1];
}

} // namespace

bool isHeroLocked(const SaveGame* save, const std::string& name)
{
    if (name == "Derad" || name == "Dizzy")
        return false;
    const HeroUnlock* unlock = unlockOf(name);
    return !unlock || countAtLeast(save, unlock->lowestCounted) < unlock->medals;
}

bool isRetroLocked(const SaveGame* save)
{
    return countAtLeast(save, Medal::Silver) < 15;
}

int32_t heroUnlockMedals(const std::string& name)
{
    const HeroUnlock* unlock = unlockOf(name);
    return unlock ? unlock->medals : 0;
}

float heroSpeedFactor(const std::string& name)
{
    return valuesOf(name).speedFactor;
}

int32_t heroScoreTarget(const std::string& name)
{
    return valuesOf(name).scoreTarget;
}

int32_t heroRetroBonus(const std::string& name)
{
    return valuesOf(name).retroBonus;
}

std::string heroForSpeed(float speedFactor)
{
    if (speedFactor > 1.4f)
        return "Doc";
    if (speedFactor > 1.25f)
        return "Bozz";
    if (speedFactor > 1.05f)
        return "Rizzo";
    if (speedFactor > 1.0f)
        return "Dizzy";
    return kDefaultHero;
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
    constexpr const char* unlockable[] = { "Rizzo", "Bozz", "Doc" };
    bool wasLocked[std::size(unlockable)];
    for (size_t i = 0; i < std::size(unlockable); ++i)
        wasLocked[i] = isHeroLocked(save, unlockable[i]);
    const bool retroWasLocked = isRetroLocked(save);

    const int32_t index = levelNumber - 1;
    save->setLevelMedal(mode, index, std::max(save->getLevelMedal(mode, index), medal));

    std::string unlocked;
    for (size_t i = 0; i < std::size(unlockable) && unlocked.empty(); ++i)
        if (wasLocked[i] && !isHeroLocked(save, unlockable[i]))
            unlocked = unlockable[i];
    state->setUnlockedHero(unlocked);
    state->setRetroUnlocked(retroWasLocked && !isRetroLocked(save));

    save->setLastLevel(mode, levelNumber);
    save->raiseMaxLevel(mode, levelNumber);
    save->setLastScore(mode, state->getScoreAtLevelStart());
    save->setLastSpeed(mode, heroSpeedFactor(heroName));
    save->setLastLifeCount(mode, state->getLives());
    save->setLastHero(mode, 0);
    save->setLastLetters(mode, *state);
    save->save();
}

int32_t levelChooserLimit(const SaveGame& save, GameMode mode, const std::string& allLevelsUser)
{
    if (!allLevelsUser.empty() && save.getUserName() == allLevelsUser)
        return 100;
    return save.getMaxLevel(mode);
}

} // namespace game
