#pragma once
// Follower colours as the tests' tables write them: by their places in the table of the four and none.

#include <cstdint>

#include "game/world/FollowerColor.h"

namespace test {

inline game::FollowerColor colourAt(int32_t index)
{
    return static_cast<game::FollowerColor>(index);
}

} // namespace test
