#include "LevelPlan.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "MonsterReach.h"
#include "game/play/RetroController.h"

namespace levelgen {

namespace {

const char* const kColours[] = { "Green", "Blue", "Purple", "Yellow" };

// A level number of the normal game and the first level each kind appears in. Levels 1 and 2, woods05
// (15), dunes03 (23), glacier03 (33) and the boss lair (50) are made by hand.
struct Entrance {
    const char* kind;
    int32_t level;
    // A monster that throws at the hero from afar, over any wall.
    bool throws = false;
};

// Monster kinds, weakest first.
const Entrance kMonsters[] = {
    { "SleepyZoog", 2 }, { "SimpleZoog", 2 }, { "GenericZoog", 6 }, { "ArmorZoog", 8 }, { "CloakZoog", 12 },
    { "FireZoog", 22 }, { "BombShooterZoog", 25, true }, { "SharpBombShooterZoog", 28, true },
};

const Entrance kDevices[] = {
    { "zoogZapper", 5 }, { "freezePickup", 6 }, { "chainCounter", 11 }, { "autoSort", 13 },
    { "colorChanger", 21 }, { "fallIn", 24 }, { "wimbitPop", 31 },
};

const char* const kChapters[] = { "meadow", "woods", "dunes", "glacier", "volcano" };

// One name per generated level, in level order (levels 3 to 49 without the hand-made ones).
const char* const kNormalNames[] = {
    // The Meadow, 3 to 10.
    "Clover Steps", "Buttercup Bend", "Daisy Chain", "Beehive Row", "Dandelion Drift", "Foxglove Fold",
    "Hay Bale Hollow", "Poppy Parade",
    // The Whispering Woods, 11 to 20 without 15.
    "Fern Gully", "Owl Hollow", "Acorn Alley", "Toadstool Ring", "Hollow Oak", "Badger Burrow", "Moonlit Glade",
    "Tangleroot", "Elder Grove",
    // The Sunken Dunes, 21 to 30 without 23.
    "Shifting Sands", "Cactus Corner", "Mirage Walk", "Scarab Steps", "Oasis Loop", "Dune Sea",
    "Buried Temple", "Sandstorm", "Sun Gate",
    // The Frosty Peaks, 31 to 40 without 33.
    "Frost Bite", "Icicle Hall", "Snowdrift", "Crystal Maze", "Frozen Falls", "Polar Path", "Hailstone Hop",
    "Blue Silence", "Ice Throne",
    // The Ember Wastes, 41 to 49.
    "Ash Fields", "Cinder Steps", "Lava Run", "Smoke Stack", "Obsidian Way", "Magma Moat", "Ember Spiral",
    "Fire Walk", "Dragon's Door",
};

const char* const kBonusNames[] = { "Flower Dash", "Mushroom Rush", "Sand Sprint", "Ice Slide", "Ember Dash" };

const char* const kRetroNames[] = { "Pine Run", "Log Jam", "Squirrel Chase", "Bark Maze", "Night Woods",
    "Dune Rush", "Camel Trail", "Dust Devil", "Sun Baked", "Pharaoh's Race", "Sand Trap", "Scorpion Dance",
    "Hot Wind", "Golden Dunes", "Last Oasis" };

const char* const kRetroBonusNames[] = { "Retro Meadow Rush", "Retro Woods Rush", "Retro Dunes Rush" };

bool handMade(int32_t level) { return level <= 2 || level == 15 || level == 23 || level == 33 || level == 50; }

std::string twoDigits(int32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The kinds that have entered by the level, the newest last; without the throwers when they are kept out.
std::vector<std::string> entered(const Entrance* table, size_t count, int32_t level, bool throwers = true)
{
    std::vector<std::string> kinds;
    for (size_t i = 0; i < count; ++i)
        if (table[i].level <= level && (throwers || !table[i].throws))
            kinds.push_back(table[i].kind);
    return kinds;
}

// The kind that enters at exactly this level, if any.
std::string entering(const Entrance* table, size_t count, int32_t level)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].level == level)
            return table[i].kind;
    return "";
}

int32_t pick(std::mt19937& random, int32_t count) { return static_cast<int32_t>(random() % uint32_t(count)); }

DevicePlan device(const std::string& element, const LevelPlan& plan, std::mt19937& random, int32_t chapter)
{
    DevicePlan d { element, {} };
    const std::string colour = plan.colours[size_t(pick(random, int32_t(plan.colours.size())))];
    if (element == "chainCounter") {
        const int32_t cages = int32_t(plan.colours.size()) * plan.cagesPerColour;
        d.keys = { { "wimbitCount", std::to_string(std::min(cages, 3 + chapter)) },
            { "jewelPointRange", "(3,5)" }, { "numJewelRange", "(4,6)" }, { "jewelLifeTime", "(12.0,12.5)" } };
    } else if (element == "colorChanger" || element == "wimbitPop") {
        d.keys = { { "color", colour } };
    }
    return d;
}

LevelPlan normalLevel(int32_t n, const std::string& file, const std::string& name)
{
    const int32_t chapter = (n - 1) / 10;
    std::mt19937 random(uint32_t(n) * 7919u + 17u);
    LevelPlan plan;
    plan.file = file;
    plan.name = name;
    plan.seed = uint32_t(n) * 104729u + 3u;
    plan.wallKeep = std::min(0.42f + 0.01f * float(n), 0.88f);
    plan.oneWays = 1 + n / 12;
    plan.secrets = n >= 4 ? (n % 3 == 1 ? 2 : 1) : 0;
    plan.invisibles = chapter >= 3 ? 2 + (n % 3) : 0;
    plan.warpPairs = n >= 9 && n % 2 == 1 ? (chapter >= 3 ? 2 : 1) : 0;
    const int32_t colours = n < 7 ? 2 : n < 15 ? 3 : 4;
    plan.colours.assign(kColours, kColours + colours);
    plan.cagesPerColour = 2 + (n >= 20) + (n >= 38);

    plan.grace = n <= kFirstLevels ? kFirstLevelsGrace : kGrace;
    plan.safeStart = keepsRespawnGrace(n);
    // More monsters level by level; the newest kinds most often, the weakest leaving the mix.
    const int32_t monsters = 1 + (n - 1) / 7;
    std::vector<std::string> pool = entered(kMonsters, std::size(kMonsters), n, !plan.safeStart);
    if (pool.size() > 5)
        pool.erase(pool.begin(), pool.end() - 5);
    const std::string newKind = entering(kMonsters, std::size(kMonsters), n);
    if (!newKind.empty())
        plan.monsters.push_back(newKind);
    while (int32_t(plan.monsters.size()) < monsters) {
        // Two draws, the stronger kept: the mix leans to the newer kinds.
        const int32_t a = pick(random, int32_t(pool.size()));
        const int32_t b = pick(random, int32_t(pool.size()));
        plan.monsters.push_back(pool[size_t(std::max(a, b))]);
    }

    // A new device alone on its level, then mixed with the others: more of them in later chapters.
    const std::string newDevice = entering(kDevices, std::size(kDevices), n);
    if (!newDevice.empty()) {
        plan.devices.push_back(device(newDevice, plan, random, chapter));
    } else {
        std::vector<std::string> devices = entered(kDevices, std::size(kDevices), n);
        std::shuffle(devices.begin(), devices.end(), random);
        const int32_t count = std::min<int32_t>(int32_t(devices.size()), 1 + chapter / 2 + n % 2);
        for (int32_t i = 0; i < count; ++i)
            plan.devices.push_back(device(devices[size_t(i)], plan, random, chapter));
    }
    plan.floorPatches = 2 + n % 3;
    return plan;
}

LevelPlan bonusLevel(int32_t chapter)
{
    std::mt19937 random(uint32_t(chapter) * 31u + 5u);
    LevelPlan plan;
    plan.file = std::string(kChapters[chapter]) + "Bonus01";
    plan.name = kBonusNames[chapter];
    plan.seed = uint32_t(chapter) * 4099u + 11u;
    plan.bonus = true;
    plan.time = 60 - 5 * chapter;
    plan.wallKeep = 0.3f + 0.05f * float(chapter);
    plan.oneWays = chapter;
    plan.warpPairs = chapter >= 2 ? 1 : 0;
    plan.colours.assign(kColours, kColours + std::min(2 + chapter, 4));
    plan.cagesPerColour = 2 + chapter / 2;
    plan.bombCages = 1;
    plan.oneUpCages = 1;
    if (chapter >= 1)
        plan.devices.push_back(device(chapter >= 3 ? "chainCounter" : "freezePickup", plan, random, chapter));
    return plan;
}

LevelPlan retroLevel(int32_t n)
{
    std::mt19937 random(uint32_t(n) * 6007u + 29u);
    LevelPlan plan;
    plan.file = "retro" + twoDigits(n);
    plan.name = kRetroNames[n - 16];
    plan.seed = uint32_t(n) * 15485863u + 7u;
    plan.retro = true;
    plan.monsterSpeed = game::RetroController::levelSpeed(n);
    plan.wallKeep = std::min(0.55f + 0.01f * float(n - 15), 0.8f);
    plan.oneWays = 1 + (n - 16) / 5;
    plan.colours.assign(kColours, kColours + 4);
    plan.cagesPerColour = n < 24 ? 6 : 7;
    // Never fewer monsters than the level before: the fifteen meadow levels end with six.
    const int32_t monsters = 6 + (n - 16) / 5;
    const char* const pool[] = { "GenericZoog", "SimpleZoog", "ArmorZoog", "CloakZoog", "FireZoog" };
    plan.monsters = { "FireZoog", "CloakZoog" };
    while (int32_t(plan.monsters.size()) < monsters)
        plan.monsters.push_back(pool[pick(random, 5)]);
    plan.devices = { { "freezePickup", {} }, { "zoogZapper", {} } };
    plan.floorPatches = 2 + n % 2;
    return plan;
}

LevelPlan retroBonusLevel(int32_t chapter)
{
    LevelPlan plan;
    plan.file = "retroBonus" + twoDigits(chapter + 1);
    plan.name = kRetroBonusNames[chapter];
    plan.seed = uint32_t(chapter) * 977u + 13u;
    plan.bonus = true;
    plan.retro = true;
    plan.time = 45 - 5 * chapter;
    plan.wallKeep = 0.35f + 0.05f * float(chapter);
    plan.colours.assign(kColours, kColours + 4);
    plan.cagesPerColour = 3 + chapter;
    return plan;
}

} // namespace

std::vector<LevelPlan> levelPlans()
{
    std::vector<LevelPlan> plans;
    size_t name = 0;
    for (int32_t n = 1; n <= 49; ++n) {
        if (handMade(n))
            continue;
        const int32_t chapter = (n - 1) / 10;
        const std::string file = std::string(kChapters[chapter]) + twoDigits((n - 1) % 10 + 1);
        plans.push_back(normalLevel(n, file, kNormalNames[name++]));
    }
    for (int32_t chapter = 0; chapter < 5; ++chapter)
        if (chapter > 0) // meadowBonus01 is made by hand
            plans.push_back(bonusLevel(chapter));
    for (int32_t n = 16; n <= 30; ++n)
        plans.push_back(retroLevel(n));
    for (int32_t chapter = 0; chapter < 3; ++chapter)
        plans.push_back(retroBonusLevel(chapter));
    return plans;
}

} // namespace levelgen
