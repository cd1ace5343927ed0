#pragma once
// Where the popups of play go: several shown at once (the points of a delivery with its combo badge) each
// keep a place of their own inside the maze, with room to rise, so that all stay readable.

#include <string>

#include "engine/core/Geometry.h"
#include "engine/ui/SplatFactory.h"

namespace game {

class Maze;

// Moves a popup just made to the nearest place, upwards first, where it lies inside the maze with room to
// rise and clear of the popups still shown; the partner (a badge's text) moves with it. It stays where it
// is when the maze has no such place.
void settlePopup(engine::SplatFactory& splats, const Maze* maze, engine::Splat& popup, engine::Splat* partner = nullptr);

// A badge in the colour of the index with the text over it, settled clear of the popups shown.
void showBadge(engine::SplatFactory* splats, const Maze* maze, const std::string& text, const engine::Vec2& point, int32_t colorIndex);

} // namespace game
