/*
 * Swaps the picture held in a caller's marker reference: the old one is let go before anything is
 * tested, so a missing screen, theme or bitmap leaves the marker empty.
 */
#include "game/world/SpawnerMarker.h"

#include "game/world/GameScreen.h"
#include "game/world/Maze.h"

namespace game {

void replaceMarker(engine::Ref<engine::Image>& marker, const Theme* theme, const std::string& image,
    GameScreen* screen, const Maze* maze, const engine::Point& cell, ScreenLayer layer, float scale,
    float alpha)
{
    dropMarker(marker);
    engine::Bitmap* bitmap = theme ? theme->getImage(image) : nullptr;
    if (!screen || !bitmap)
        return;
    marker = new engine::Image(bitmap);
    marker->setScale(scale);
    marker->setAlpha(alpha);
    if (maze)
        marker->setPosition(maze->cellToPixel(cell));
    screen->addToLayer(layer, marker.get());
}

void dropMarker(engine::Ref<engine::Image>& marker)
{
    if (marker) {
        // The flag is set while the marker is still held, since reset empties the reference.
        marker->setOwnFlags(engine::Component::Delete);
        marker.reset();
    }
}

} // namespace game
