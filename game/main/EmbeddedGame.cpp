// The game library's own start: loading it installs the Game as the game the embedding exports run.
// This object belongs to the shared library itself, so the linker keeps it.

#include "game/app/flows/GameFactory.h"

namespace {

const bool g_installed = [] {
    game::installGameFactory();
    return true;
}();

} // namespace
