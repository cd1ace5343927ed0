/*
 * Holds one maker function for the whole program, so callers here need no concrete walker class.
 */
#include "game/world/MazeWalker.h"

namespace game {

namespace {

WandererMaker g_wandererMaker = nullptr;

} // namespace

void setWandererMaker(WandererMaker maker)
{
    g_wandererMaker = maker;
}

MazeWalker* makeWanderer(Maze& maze)
{
    return g_wandererMaker ? g_wandererMaker(maze) : nullptr;
}

} // namespace game
