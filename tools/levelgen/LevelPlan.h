#pragma once
// The plan of every generated level: what goes into it (cages and colours, monsters by type name, devices,
// edge kinds, warps) and its seed. The plan grows harder level by level; a device or monster kind enters at
// one level of its own and is mixed into the later ones.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace levelgen {

struct DevicePlan {
    // The level-file element, as the object-list reader names it.
    std::string element;
    // Its own keys (besides "cellLoc"), written as the file writes them.
    std::vector<std::pair<std::string, std::string>> keys;
};

struct LevelPlan {
    std::string file; // without folder and ".xml"
    std::string name;
    uint32_t seed = 1;
    bool bonus = false;
    int32_t time = 999;
    // Retro levels have no homes: the hero frees followers by touch.
    bool retro = false;
    // Fraction of the walls of a perfect maze that stay; the rest is opened into loops.
    float wallKeep = 0.5f;
    int32_t oneWays = 0;
    int32_t secrets = 0;
    int32_t invisibles = 0;
    int32_t warpPairs = 0;
    std::vector<std::string> colours;
    int32_t cagesPerColour = 2;
    // Bomb and extra-life cages, which only a bonus level fills.
    int32_t bombCages = 0;
    int32_t oneUpCages = 0;
    std::vector<std::string> monsters;
    // Seconds a hero standing on its start after GO keeps its life, and the factor the run speeds the
    // monsters up by on this level.
    float grace = 5.0f;
    float monsterSpeed = 1.0f;
    // The start is a nook the hero leaves by a one-way gate and no monster throws at it: a hero that comes
    // back there after a lost life has the start's grace again.
    bool safeStart = false;
    std::vector<DevicePlan> devices;
    // Floor-tile patches (tiles 1 to 5) for the look.
    int32_t floorPatches = 3;
};

// The levels of the normal game the generator makes (the hand-made ones are not in it), then the retro ones.
std::vector<LevelPlan> levelPlans();

} // namespace levelgen
