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

Follower* makeFollower(Level* owner, int32_t type)
{
    return g_maker ? g_maker(owner, type) : nullptr;
}

} // namespace game
