#pragma once
// The medal a level earns and the saved progress keeps for it, numbered as the saved progress stores it.

#include <cstdint>

namespace game {

enum class Medal : int32_t {
    None = 0,
    Bronze = 1,
    Silver = 2,
    Gold = 3,
    Platinum = 4,
};

// The medals a level can earn, lowest first.
constexpr Medal kEarnedMedals[] = { Medal::Bronze, Medal::Silver, Medal::Gold, Medal::Platinum };

} // namespace game
