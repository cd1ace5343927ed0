#pragma once
// Where the popups of play go: several shown at once (the points of a delivery with its combo badge) each
// keep a place of their own inside the maze, with room to rise, so that all stay readable.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/ui/SplatFactory.h"

namespace game {

class Maze;

// How far a popup rises over its life.
constexpr float kPopupRise = 30.0f;

// Moves a popup just made to the nearest place, upwards first, where it lies inside the maze with room to
// rise and clear of the popups still shown; the partner (a badge's text) moves with it. It stays where it
// is when the maze has no such place.
void settlePopup(engine::SplatFactory& splats, const Maze* maze, engine::Splat& popup, engine::Splat* partner = nullptr);

// Where the factory's popups lie now, with those it holds for its next update, each grown upwards by the
// given height (the rise still ahead of it); the two given are left out.
std::vector<engine::RectF> shownPopups(engine::SplatFactory& splats, float grownUp,
    const engine::Splat* skip = nullptr, const engine::Splat* partner = nullptr);

// The place nearest `from`, upwards first, for something of the given extent about its position: inside the
// maze with `rise` free above it, and clear of `shown` over its whole path up by `sweep`; the nearest place
// inside the maze when none is clear. None without a maze or where it cannot fit.
std::optional<engine::Vec2> clearPlace(const Maze* maze, const engine::RectF& extent, float rise, float sweep,
    const engine::Vec2& from, const std::vector<engine::RectF>& shown);

// Where a notice of play that rises by `rise` from `point` is shown: the nearest place inside the maze, its
// whole flight clear of the popups still in flight; the point itself without a maze.
engine::Vec2 settleNotice(
    engine::SplatFactory* splats, const Maze* maze, engine::Container& notice, const engine::Vec2& point, float rise);

// A badge in the colour of the index with the text over it, settled clear of the popups shown.
void showBadge(engine::SplatFactory* splats, const Maze* maze, const std::string& text, const engine::Vec2& point, int32_t colorIndex);

} // namespace game
