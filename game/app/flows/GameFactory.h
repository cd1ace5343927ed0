#pragma once
// Makes the application create the game; the program and the embedding library call it before the
// application starts.

namespace game {

void installGameFactory();

} // namespace game
