#pragma once
// The faint or full picture a spawner shows on its cell.

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/world/Theme.h"

namespace game {

class GameScreen;
enum class ScreenLayer : int32_t;
class Maze;

// Drops the old marker (its container lets it go) and, when the theme has the picture, puts a new one on
// the layer at the cell's centre.
void replaceMarker(engine::Ref<engine::Image>& marker, const Theme* theme, const std::string& image,
    GameScreen* screen, const Maze* maze, const engine::Point& cell, ScreenLayer layer, float scale,
    float alpha);
void dropMarker(engine::Ref<engine::Image>& marker);

} // namespace game
