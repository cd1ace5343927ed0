#include <cstdlib>

#include "engine/core/App.h"
#include "engine/graphics/RenderContext.h"
#include "engine/graphics/Surface.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"

namespace game {

using engine::Bitmap;
using engine::Point;
using engine::Ref;
using engine::RenderContext;

namespace {

using DecoList = std::vector<Ref<Deco>>;

// A render context drawing into the bitmap; none when the bitmap is not drawable.
Ref<RenderContext> contextFor(Bitmap* bitmap)
{
    engine::App* app = engine::getApp();
    auto* surface = dynamic_cast<engine::Surface*>(bitmap);
    if (!app || !surface)
        return nullptr;
    return app->createGraphics(surface);
}

Ref<Bitmap> newBitmap(int32_t width, int32_t height)
{
    engine::App* app = engine::getApp();
    return app ? app->createImage(width, height) : nullptr;
}

const engine::Color kTransparent { 0.0f, 0.0f, 0.0f, 0.0f };

// Cell size, grid size and offset come from level files: a background wider or taller than this, or larger
// than the largest picture, is refused, which also keeps every pixel coordinate well inside int32.
constexpr int64_t kMaxBackgroundSide = 16384;
// Every enclosed cell gets a picture of its own and every corner a post: a maze of more cells than this
// (a 64 x 64 grid; the game's screen shows 11 x 10) is refused before it can exhaust memory.
constexpr int64_t kMaxDrawnCells = 64 * 64;

bool fitsBackground(int64_t pixels)
{
    return pixels >= 0 && pixels <= kMaxBackgroundSide;
}

} // namespace

void GameScreen::addMazeSprite(Bitmap* bitmap, float x, float y, int32_t layer)
{
    if (!bitmap)
        return;
    Ref<engine::Image> sprite = new engine::Image(bitmap);
    sprite->setPositionXY(x, y);
    m_mazeSprites.push_back(sprite);
    addToLayer(layer, sprite.get());
}

void GameScreen::clearMazeSprites()
{
    for (const Ref<engine::Image>& sprite : m_mazeSprites)
        sprite->setOwnFlags(Delete);
    m_mazeSprites.clear();
    m_layers[2]->removeAllChildren();
    m_layers[1]->removeAllChildren();
}

void GameScreen::stampWallDecos(
    const DecoList* decos, RenderContext& context, Bitmap* block, float cx, float cy)
{
    if (!decos || !block)
        return;
    const float halfW = static_cast<float>(block->getWidth()) / 2.0f;
    const float halfH = static_cast<float>(block->getHeight()) / 2.0f;
    const engine::RectF blockRect(cx - halfW, cy - halfH, cx + halfW, cy + halfH);
    for (const Ref<Deco>& deco : *decos) {
        if (!deco->isWallDeco() || deco->isPlaced() || !deco->getBitmap())
            continue;
        Bitmap* image = deco->getBitmap();
        const engine::Vec2 at = deco->getPosition();
        const float w = static_cast<float>(image->getWidth()) / 2.0f;
        const float h = static_cast<float>(image->getHeight()) / 2.0f;
        if (!blockRect.containsRect(engine::RectF(at.x - w, at.y - h, at.x + w, at.y + h)))
            continue;
        deco->setPlaced(true);
        context.drawImageAt(image, at.x - blockRect.left, at.y - blockRect.top);
    }
}

void GameScreen::renderMaze(const DecoList* decos)
{
    clearMazeSprites();
    m_layers[2]->setPositionXY(0.0f, 0.0f);
    engine::App* app = engine::getApp();
    if (!m_maze || !m_theme) {
        if (app)
            app->log("GameScreen::renderMaze: no maze or theme\n");
        return;
    }
    Maze& maze = *m_maze;
    Theme& theme = *m_theme;
    GameTheme* world = dynamic_cast<GameTheme*>(m_theme.get());
    const int32_t width = maze.getWidth();
    const int32_t height = maze.getHeight();
    const int32_t cell = maze.getCellSize();
    const Point offset = maze.getGridOffset();
    const float cellF = static_cast<float>(cell);
    auto cxInt = [&](int32_t x) { return static_cast<float>(offset.x + x * cell + cell / 2); };
    auto cyInt = [&](int32_t y) { return static_cast<float>(offset.y + y * cell + cell / 2); };
    auto cxF = [&](int32_t x) {
        return static_cast<float>(offset.x) + static_cast<float>(x) * cellF + cellF / 2.0f;
    };
    auto cyF = [&](int32_t y) {
        return static_cast<float>(offset.y) + static_cast<float>(y) * cellF + cellF / 2.0f;
    };
    auto seeThrough = [&](int32_t tile) { return world && world->isSeeThroughTile(tile); };

    const int64_t spanX = static_cast<int64_t>(cell) * width;
    const int64_t spanY = static_cast<int64_t>(cell) * height;
    const int64_t backgroundW = spanX + 2 * static_cast<int64_t>(offset.x);
    const int64_t backgroundH = spanY + 2 * static_cast<int64_t>(offset.y);
    if (cell < 0 || !fitsBackground(spanX) || !fitsBackground(spanY)
        || !fitsBackground(std::abs(static_cast<int64_t>(offset.x)))
        || !fitsBackground(std::abs(static_cast<int64_t>(offset.y))) || !fitsBackground(backgroundW)
        || !fitsBackground(backgroundH) || backgroundW * backgroundH > engine::kMaxPicturePixels
        || static_cast<int64_t>(width) * height > kMaxDrawnCells) {
        if (app)
            app->log("GameScreen::renderMaze: maze of %d x %d cells of %d pixels at (%d, %d) not drawn\n",
                width, height, cell, offset.x, offset.y);
        return;
    }

    // 1. Preparation. The pictures are kept from render to render; a maze of another size gets new ones.
    const int32_t bgW = static_cast<int32_t>(backgroundW);
    const int32_t bgH = static_cast<int32_t>(backgroundH);
    if (!m_background || m_background->getWidth() != bgW || m_background->getHeight() != bgH) {
        m_background = newBitmap(bgW, bgH);
        m_shadows = newBitmap(bgW, bgH);
    }
    Ref<RenderContext> bg = contextFor(m_background.get());
    Ref<RenderContext> shadow = contextFor(m_shadows.get());
    if (!bg || !shadow) {
        if (app)
            app->log("GameScreen::renderMaze: no drawable background\n");
        return;
    }
    m_shadows->fill(kTransparent);
    shadow->setColorRGBA(-1.0f, -1.0f, -1.0f, 1.0f);
    shadow->setColorMode(static_cast<uint32_t>(engine::ColorMode::Additive));
    m_background->fill(kTransparent);
    Bitmap* themeBg = theme.getImage("themeBg");
    Bitmap* underBg = theme.getImage("underBg");
    if (themeBg) {
        themeBg->setPivotMode(0);
        bg->drawImageAt(themeBg, 0.0f, 0.0f);
    }
    if (underBg)
        underBg->setPivotMode(0);

    // 2. Floor.
    for (int32_t x = width - 1; x >= 0; --x) {
        for (int32_t y = 0; y < height; ++y) {
            const int32_t tile = maze.getFloorTile({ x, y });
            if (themeBg && tile == 0)
                continue;
            if (!seeThrough(tile)) {
                if (world && world->getFloorTile(tile))
                    bg->drawImageAt(world->getFloorTile(tile), cxInt(x), cyInt(y));
            } else if (underBg) {
                const engine::Rect square(offset.x + x * cell, offset.y + y * cell, offset.x + (x + 1) * cell,
                    offset.y + (y + 1) * cell);
                Ref<Bitmap> piece = newBitmap(cell, cell);
                if (!piece)
                    continue;
                piece->setPivotMode(1);
                piece->setAlphaType(engine::kAlphaNone, 255);
                piece->fill(kTransparent);
                if (Ref<RenderContext> pc = contextFor(piece.get()))
                    pc->drawImage(underBg, square, 0.0f, 0.0f);
                addMazeSprite(piece.get(), cxInt(x), cyInt(y), 1);
            }
        }
    }

    // 3. Flat decos.
    if (decos) {
        for (const Ref<Deco>& deco : *decos) {
            if (deco->isWallDeco()) {
                deco->setPlaced(false);
            } else {
                if (deco->getBitmap())
                    bg->drawImageAt(deco->getBitmap(), deco->getX(), deco->getY());
                deco->setPlaced(true);
            }
        }
    }

    // A wall piece: a sprite at the point with its shadow image in the background, or the piece itself in
    // the shadow image.
    auto wallPiece = [&](const char* name, const char* shadowName, float px, float py, int32_t layer) {
        Bitmap* image = theme.getImage(name);
        addMazeSprite(image, px, py, layer);
        if (Bitmap* own = theme.getImage(shadowName))
            bg->drawImageAt(own, px, py);
        else if (image)
            shadow->drawImageAt(image, px + 2.0f, py + 2.0f);
    };
    auto flat = [&](const char* name, float px, float py) {
        if (Bitmap* image = theme.getImage(name))
            bg->drawImageAt(image, px, py);
    };

    // 4. Cells.
    for (int32_t x = width - 1; x >= 0; --x) {
        for (int32_t y = 0; y < height; ++y) {
            const float cx = cxF(x);
            const float cy = cyF(y);
            const bool enclosed = maze.isEnclosed({ x, y });
            if (enclosed) {
                const int32_t tile = maze.getFloorTile({ x, y });
                Bitmap* image = seeThrough(tile) && theme.getImage("filledTileA")
                    ? theme.getImage("filledTileA")
                    : theme.getImage("filledTile");
                if (image) {
                    Ref<Bitmap> block = newBitmap(image->getWidth(), image->getHeight());
                    Ref<RenderContext> bc = block ? contextFor(block.get()) : nullptr;
                    if (bc) {
                        block->setPivotMode(1);
                        block->setAlphaType(engine::kAlphaBlend, 255);
                        block->fill(kTransparent);
                        bc->drawImageAt(image, static_cast<float>(block->getWidth() / 2),
                            static_cast<float>(block->getHeight() / 2));
                        stampWallDecos(decos, *bc, block.get(), cx, cy);
                        addMazeSprite(block.get(), cx, cy, kSortLayer);
                        if (Bitmap* own = theme.getImage("filledTileS"))
                            bg->drawImageAt(own, cx, cy);
                        else
                            shadow->drawImageAt(block.get(), cx + 2.0f, cy + 2.0f);
                    }
                }
            } else {
                const float ex = static_cast<float>(offset.x + (x + 1) * cell);
                const int32_t east = maze.getEdgeType({ x, y }, { x + 1, y });
                if (east != EdgeType::Open && !maze.isEnclosed({ x + 1, y })) {
                    if (east == EdgeType::Wall || east == EdgeType::Secret)
                        wallPiece("vWallSegment", "vWallSegmentS", ex, cy, kSortLayer);
                    else if (east == EdgeType::OneWay)
                        flat("oneWayEast", ex, cy);
                    else if (east == EdgeType::OneWayBack)
                        flat("oneWayWest", ex, cy);
                    else if (east == EdgeType::RevealedSecret)
                        flat("vWallSecretReveal", ex, cy);
                }
                const float sy = static_cast<float>(offset.y + (y + 1) * cell);
                const int32_t south = maze.getEdgeType({ x, y }, { x, y + 1 });
                if (south != EdgeType::Open && !maze.isEnclosed({ x, y + 1 })) {
                    if (south == EdgeType::Wall || south == EdgeType::Secret)
                        wallPiece("hWallSegment", "hWallSegmentS", cx, sy, kSortLayer);
                    else if (south == EdgeType::OneWay)
                        flat("oneWaySouth", cx, sy);
                    else if (south == EdgeType::OneWayBack)
                        flat("oneWayNorth", cx, sy);
                    else if (south == EdgeType::RevealedSecret)
                        flat("hWallSecretReveal", cx, sy);
                }
            }
            // The borders sit on whole pixels, like the floor.
            if (y == 0) {
                const float bx = cxInt(x);
                wallPiece("hWallSegment", "hWallSegmentS", bx, static_cast<float>(offset.y), 2);
                if (!enclosed)
                    addMazeSprite(
                        theme.getImage("hWallSegment"), bx, static_cast<float>(offset.y), kSortLayer);
            }
            if (x == 0) {
                const float by = cyInt(y);
                wallPiece("vWallSegment", "vWallSegmentS", static_cast<float>(offset.x), by, 2);
                if (!enclosed)
                    addMazeSprite(
                        theme.getImage("vWallSegment"), static_cast<float>(offset.x), by, kSortLayer);
            }
        }
    }

    // 5. Posts at every grid corner.
    Bitmap* post = theme.getImage("wallPost");
    Bitmap* shortPost = theme.getImage("wallPostShort");
    for (int32_t py = 0; py <= height; ++py) {
        for (int32_t px = 0; px <= width; ++px) {
            bool isShort = false;
            if (shortPost && px > 0 && px < width && py > 0 && py < height) {
                isShort = maze.getEdgeType({ px - 1, py - 1 }, { px - 1, py }) == EdgeType::Open
                    && maze.getEdgeType({ px - 1, py - 1 }, { px, py - 1 }) == EdgeType::Open
                    && maze.getEdgeType({ px - 1, py }, { px, py }) == EdgeType::Open
                    && maze.getEdgeType({ px, py - 1 }, { px, py }) == EdgeType::Open;
            }
            Bitmap* image = isShort ? shortPost : post;
            if (!image)
                continue;
            const float at_x = static_cast<float>(offset.x + px * cell);
            const float at_y = static_cast<float>(offset.y + py * cell);
            addMazeSprite(image, at_x, at_y, kSortLayer);
            const float shift = isShort ? 1.0f : 2.0f;
            shadow->drawImageAt(image, at_x + shift, at_y + shift);
        }
    }

    // 6. Wall decos left over.
    if (decos) {
        for (const Ref<Deco>& deco : *decos) {
            if (deco->isWallDeco() && !deco->isPlaced()) {
                deco->setPlaced(true);
                addMazeSprite(deco->getBitmap(), deco->getX(), deco->getY(), 7);
            }
        }
    }

    // 7. Shadows flattened into the background.
    m_shadows->setAlphaType(engine::kAlphaBlend, 255);
    bg->pushState();
    bg->setAlpha(0.31f);
    bg->drawImageAt(m_shadows.get(), 1.0f, 1.0f);
    bg->popState();

    // 8. Background into layer 2.
    if (underBg && world && world->hasSeeThroughTiles()) {
        for (int32_t x = width - 1; x >= 0; --x) {
            for (int32_t y = 0; y < height; ++y) {
                Ref<Bitmap> piece = newBitmap(cell, cell);
                Ref<RenderContext> pc = piece ? contextFor(piece.get()) : nullptr;
                if (!pc)
                    continue;
                piece->fill(kTransparent);
                const int32_t savedX = m_background->getPivot().x;
                const int32_t savedY = m_background->getPivot().y;
                m_background->setPivot(0, 0);
                pc->drawImage(m_background.get(),
                    engine::Rect(offset.x + x * cell, offset.y + y * cell, offset.x + (x + 1) * cell,
                        offset.y + (y + 1) * cell),
                    0.0f, 0.0f);
                m_background->setPivot(savedX, savedY);
                piece->setPivotMode(1);
                piece->setAlphaType(
                    seeThrough(maze.getFloorTile({ x, y })) ? engine::kAlphaBlend : engine::kAlphaNone, 255);
                addMazeSprite(piece.get(), cxInt(x), cyInt(y), 2);
            }
        }
    } else {
        m_background->setAlphaType(engine::kAlphaNone, 255);
        addMazeSprite(m_background.get(), 0.0f, 0.0f, 2);
    }
}

} // namespace game
