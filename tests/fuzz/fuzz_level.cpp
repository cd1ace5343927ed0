// Feeds arbitrary bytes to Level::loadFromFile as a level file, then renders what was read with a theme of
// small pictures. Mazes whose background would be large are read but not drawn, to keep runs quick.

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "FuzzApp.h"
#include "engine/core/FrameEvent.h"
#include "engine/core/Ref.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/Level.h"
#include "game/world/Maze.h"

namespace {

class FuzzLevel : public game::Level {
public:
    FuzzLevel() { setMaze(new game::Maze); }

    void addDeco(game::Deco* deco) override { appendDeco(deco); }
    void removeDeco(game::Deco* deco) override { eraseDeco(deco); }
};

constexpr int64_t kMaxDrawnPixels = 1024 * 1024;

// The size of the maze's background in pixels, or more than kMaxDrawnPixels when a side alone is: a file's
// cell size and offsets are any 32-bit numbers, and the product of two sides of that size overflows.
int64_t drawnPixels(const game::Maze& maze)
{
    const int64_t cell = maze.getCellSize();
    const int64_t width = std::abs(cell * maze.getWidth() + 2 * int64_t(maze.getGridOffset().x));
    const int64_t height = std::abs(cell * maze.getHeight() + 2 * int64_t(maze.getGridOffset().y));
    if (width > kMaxDrawnPixels || height > kMaxDrawnPixels)
        return kMaxDrawnPixels + 1;
    return width * height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzApp app(data, size);
    engine::Ref<game::GameTheme> theme = new game::GameTheme;
    for (const char* name : { "themeBg", "underBg", "filledTile", "filledTileA", "filledTileS", "vWallSegment",
             "hWallSegment", "oneWayEast", "oneWayWest", "oneWaySouth", "oneWayNorth", "vWallSecretReveal",
             "hWallSecretReveal", "wallPost", "wallPostShort", "flower", "vine" })
        theme->addImage(name, std::string("fuzz/") + name + ".png", 1);
    engine::Ref<FuzzLevel> level = new FuzzLevel;
    level->setTheme(theme.get());
    level->loadFromFile("res/levels/fuzz.xml");

    game::Maze* maze = level->getMaze();
    if (drawnPixels(*maze) <= kMaxDrawnPixels) {
        engine::Ref<game::GameScreen> screen = new game::GameScreen;
        screen->setTheme(theme.get());
        screen->setMaze(maze);
        screen->renderMaze(&level->getDecos());
        engine::FrameEvent event;
        event.elapsed = 0.05f;
        screen->update(event);
        screen->clearMazeSprites();
    }
    level->removeAllDecos();
    level->clearObjects();
    return 0;
}
