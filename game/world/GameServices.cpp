/*
 * Keeps the installed GameServices as a plain pointer: not owned, null until set.
 */
#include "game/world/GameServices.h"

namespace game {

namespace {

GameServices* g_services = nullptr;

} // namespace

GameServices* GameServices::instance()
{
    return g_services;
}

void GameServices::setInstance(GameServices* services)
{
    g_services = services;
}

} // namespace game
