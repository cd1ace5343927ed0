/*
 * Keeps one program-wide maker function for cage followers; installing another replaces it, and
 * installing null removes it.
 */
#include "game/creatures/Follower.h"

namespace game {

namespace {

FollowerMaker g_maker = nullptr;

} // namespace

void setFollowerMaker(FollowerMaker maker)
{
    g_maker = maker;
}

FollowerMaker getFollowerMaker()
{
    return g_maker;
}

Follower* makeFollower(Level* owner, CageType type)
{
    return g_maker ? g_maker(owner, type) : nullptr;
}

} // namespace game
