#pragma once
// Registers the level-file readers of the grid-object classes of the world with the level reader.

namespace game {

// Safe to call more than once.
void registerGridObjectReaders();

} // namespace game
