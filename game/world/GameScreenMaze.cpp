/*
 * Draws a maze into pictures and sprites for the screen's layers. renderMaze clears the old
 * sprites, checks the sizes and runs the MazePainter steps in a fixed order. Floor and flat art go
 * into one background picture and wall shapes into a shadow picture, while blocks, wall segments
 * and posts become sprites of the sorted layer. The shadows are then blended into the background,
 * which enters its layer last, whole or cut into cells. The placed flag of the wall decos links
 * the steps: it is reset, set by the block that takes the deco, and read again for those left
 * over.
 */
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
    // The cast gives null for a null bitmap as well, so the result of a failed newBitmap can be
    // passed straight in.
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

void GameScreen::addMazeSprite(Bitmap* bitmap, float x, float y, ScreenLayer layer)
{
    // Skipping null lets callers pass a theme lookup without checking it.
    if (!bitmap)
        return;
    Ref<engine::Image> sprite = new engine::Image(bitmap);
    sprite->setPositionXY(x, y);
    // The extra reference is how clearMazeSprites finds the sprites in layers it does not empty.
    m_mazeSprites.push_back(sprite);
    addToLayer(layer, sprite.get());
}

void GameScreen::clearMazeSprites()
{
    // Sprites in Sorted and Above are only flagged, which leaves the other components of those
    // layers alone. Background and Under are emptied whole, whoever added to them.
    for (const Ref<engine::Image>& sprite : m_mazeSprites)
        sprite->setOwnFlags(Delete);
    m_mazeSprites.clear();
    layerAt(ScreenLayer::Background)->removeAllChildren();
    layerAt(ScreenLayer::Under)->removeAllChildren();
}

void GameScreen::stampWallDecos(
    const DecoList* decos, RenderContext& context, Bitmap* block, float cx, float cy)
{
    if (!decos || !block)
        return;
    // The block is centred on (cx, cy), and a deco belongs to it only when its whole rectangle
    // lies inside. A 40 x 40 block at (100, 60) covers 80 to 120 by 40 to 80; a 10 x 10 deco at
    // (90, 50) covers 85 to 95 by 45 to 55, so it is taken and drawn at (10, 10) within the block.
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
        // The flag keeps a later block and placeLeftoverWallDecos from drawing the deco a second
        // time.
        deco->setPlaced(true);
        context.drawImageAt(image, at.x - blockRect.left, at.y - blockRect.top);
    }
}

// One drawing of the maze: its geometry, the two pictures being drawn and the steps, in drawing order.
struct GameScreen::MazePainter {
    MazePainter(GameScreen& screen, const DecoList* decos);

    // Whether the maze's sizes can be drawn at all.
    bool fits() const;
    // The background and shadow pictures, cleared, with the theme's background in; false when they cannot
    // be drawn into.
    bool preparePictures();
    void drawFloor();
    void drawFlatDecos();
    void drawCells();
    void drawPosts();
    void placeLeftoverWallDecos();
    void flattenShadows();
    void placeBackground();

    void drawBlock(int32_t x, int32_t y);
    void drawEdges(int32_t x, int32_t y);
    // The theme's images of one edge direction.
    struct EdgeImages {
        const char* wall;
        const char* wallShadow;
        const char* oneWay;
        const char* oneWayBack;
        const char* revealed;
    };
    void drawEdge(EdgeType type, const EdgeImages& images, float px, float py);
    void drawBorders(int32_t x, int32_t y, bool enclosed);
    // A wall piece: a sprite at the point with its shadow image in the background, or the piece itself in
    // the shadow image.
    void wallPiece(const char* name, const char* shadowName, float px, float py, ScreenLayer layer);
    void flat(const char* name, float px, float py);

    // The integer centre drops the half pixel of an odd cell: with offset 0 and cell 45, column 0
    // gives 22 here and 22.5 from cxF. Floor tiles and borders use this form, blocks and inner
    // edges the float one.
    float cxInt(int32_t x) const { return static_cast<float>(offset.x + x * cell + cell / 2); }
    float cyInt(int32_t y) const { return static_cast<float>(offset.y + y * cell + cell / 2); }
    float cxF(int32_t x) const
    {
        return static_cast<float>(offset.x) + static_cast<float>(x) * cellF + cellF / 2.0f;
    }
    float cyF(int32_t y) const
    {
        return static_cast<float>(offset.y) + static_cast<float>(y) * cellF + cellF / 2.0f;
    }
    // False for every tile when the theme is not a GameTheme.
    bool seeThrough(int32_t tile) const { return world && world->isSeeThroughTile(tile); }

    // The constructor's initialisers read members set before them, so this order matters: maze
    // before width and cell, those before spanX, and spanX before backgroundW.
    GameScreen& screen;
    const DecoList* decos;
    Maze& maze;
    Theme& theme;
    GameTheme* world;
    const int32_t width;
    const int32_t height;
    const int32_t cell;
    const Point offset;
    const float cellF;
    const int64_t spanX;
    const int64_t spanY;
    const int64_t backgroundW;
    const int64_t backgroundH;
    // Both contexts stay null until preparePictures has succeeded, and the drawing steps use them
    // without a check.
    Ref<RenderContext> bg;
    Ref<RenderContext> shadow;
    Bitmap* themeBg = nullptr;
    Bitmap* underBg = nullptr;
};

// Dereferences the screen's maze and theme, so both must be set. The products are widened to 64
// bits before multiplying, so that extreme level values reach fits without overflow. The
// background is the grid with the offset as a margin on both sides: 11 columns of 40 pixels at
// offset 20 give 440 + 40 = 480.
GameScreen::MazePainter::MazePainter(GameScreen& screen, const DecoList* decos)
    : screen(screen)
    , decos(decos)
    , maze(*screen.m_maze)
    , theme(*screen.m_theme)
    , world(dynamic_cast<GameTheme*>(screen.m_theme.get()))
    , width(maze.getWidth())
    , height(maze.getHeight())
    , cell(maze.getCellSize())
    , offset(maze.getGridOffset())
    , cellF(static_cast<float>(cell))
    , spanX(static_cast<int64_t>(cell) * width)
    , spanY(static_cast<int64_t>(cell) * height)
    , backgroundW(spanX + 2 * static_cast<int64_t>(offset.x))
    , backgroundH(spanY + 2 * static_cast<int64_t>(offset.y))
{
}

bool GameScreen::MazePainter::fits() const
{
    // The sides are bounded before they are multiplied, so their product is at most 16384 * 16384.
    // Cells are counted separately because tiny ones slip under the side limit: 1000 x 1000 cells
    // of one pixel span only 1000 pixels each way, yet are far more than 4096 cells.
    return cell >= 0 && fitsBackground(spanX) && fitsBackground(spanY)
        && fitsBackground(std::abs(static_cast<int64_t>(offset.x)))
        && fitsBackground(std::abs(static_cast<int64_t>(offset.y))) && fitsBackground(backgroundW)
        && fitsBackground(backgroundH) && backgroundW * backgroundH <= engine::kMaxPicturePixels
        && static_cast<int64_t>(width) * height <= kMaxDrawnCells;
}

bool GameScreen::MazePainter::preparePictures()
{
    // The pictures are kept from render to render; a maze of another size gets new ones.
    Ref<Bitmap>& background = screen.m_background;
    Ref<Bitmap>& shadows = screen.m_shadows;
    const int32_t bgW = static_cast<int32_t>(backgroundW);
    const int32_t bgH = static_cast<int32_t>(backgroundH);
    // The two pictures are replaced as a pair, so the background's size decides for both.
    if (!background || background->getWidth() != bgW || background->getHeight() != bgH) {
        background = newBitmap(bgW, bgH);
        shadows = newBitmap(bgW, bgH);
    }
    bg = contextFor(background.get());
    shadow = contextFor(shadows.get());
    if (!bg || !shadow)
        return false;
    shadows->fill(kTransparent);
    // These settings hold for every later draw into the shadow picture: adding -1 to red, green
    // and blue takes the colour out of a wall image and leaves its dark shape.
    shadow->setColorRGBA(-1.0f, -1.0f, -1.0f, 1.0f);
    shadow->setColorMode(engine::ColorMode::Additive);
    background->fill(kTransparent);
    themeBg = theme.getImage("themeBg");
    underBg = theme.getImage("underBg");
    if (themeBg) {
        themeBg->setPivotMode(0);
        bg->drawImageAt(themeBg, 0.0f, 0.0f);
    }
    if (underBg)
        underBg->setPivotMode(0);
    return true;
}

void GameScreen::MazePainter::drawFloor()
{
    // Columns run from right to left and rows from top to bottom, so art larger than its cell
    // covers the neighbours to the right and above.
    for (int32_t x = width - 1; x >= 0; --x) {
        for (int32_t y = 0; y < height; ++y) {
            const int32_t tile = maze.getFloorTile({ x, y });
            // Tile 0 leaves the theme's background picture in view; without that picture it is
            // drawn like any other tile.
            if (themeBg && tile == 0)
                continue;
            if (!seeThrough(tile)) {
                if (world && world->getFloorTile(tile))
                    bg->drawImageAt(world->getFloorTile(tile), cxInt(x), cyInt(y));
            } else if (underBg) {
                // The piece is cut from underBg at the cell's own place in the background, so
                // neighbouring pieces join into one picture. With offset 20 and cell 40, cell (2,
                // 0) takes x from 100 to 140 and y from 20 to 60.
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
                screen.addMazeSprite(piece.get(), cxInt(x), cyInt(y), ScreenLayer::Under);
            }
        }
    }
}

void GameScreen::MazePainter::drawFlatDecos()
{
    if (!decos)
        return;
    for (const Ref<Deco>& deco : *decos) {
        if (deco->isWallDeco()) {
            // Clears the mark of an earlier render. This must happen before drawCells, or the
            // blocks would pass over decos they stamped last time.
            deco->setPlaced(false);
        } else {
            if (deco->getBitmap())
                bg->drawImageAt(deco->getBitmap(), deco->getX(), deco->getY());
            deco->setPlaced(true);
        }
    }
}

void GameScreen::MazePainter::wallPiece(
    const char* name, const char* shadowName, float px, float py, ScreenLayer layer)
{
    // A shadow image of the theme goes straight into the background. Without one, the piece itself
    // is drawn into the shadow picture two pixels right and down, and flattenShadows moves that
    // picture one more, so the shadow falls three pixels away.
    Bitmap* image = theme.getImage(name);
    screen.addMazeSprite(image, px, py, layer);
    if (Bitmap* own = theme.getImage(shadowName))
        bg->drawImageAt(own, px, py);
    else if (image)
        shadow->drawImageAt(image, px + 2.0f, py + 2.0f);
}

void GameScreen::MazePainter::flat(const char* name, float px, float py)
{
    // Drawn into the background alone, with neither sprite nor shadow; a theme without the image
    // shows nothing.
    if (Bitmap* image = theme.getImage(name))
        bg->drawImageAt(image, px, py);
}

void GameScreen::MazePainter::drawCells()
{
    for (int32_t x = width - 1; x >= 0; --x) {
        for (int32_t y = 0; y < height; ++y) {
            // A block stands for the whole cell, and drawEdges leaves out an edge shared with an
            // enclosed neighbour, so no wall segment is drawn along a block.
            const bool enclosed = maze.isEnclosed({ x, y });
            if (enclosed)
                drawBlock(x, y);
            else
                drawEdges(x, y);
            drawBorders(x, y, enclosed);
        }
    }
}

// An enclosed cell: a block of its own with the wall decos it holds stamped in.
void GameScreen::MazePainter::drawBlock(int32_t x, int32_t y)
{
    const float cx = cxF(x);
    const float cy = cyF(y);
    const int32_t tile = maze.getFloorTile({ x, y });
    // A see-through cell prefers filledTileA and falls back to filledTile when the theme lacks it.
    Bitmap* image = seeThrough(tile) && theme.getImage("filledTileA") ? theme.getImage("filledTileA")
                                                                      : theme.getImage("filledTile");
    if (!image)
        return;
    // The decos are stamped into a copy, because the theme's image also serves the other enclosed
    // cells.
    Ref<Bitmap> block = newBitmap(image->getWidth(), image->getHeight());
    Ref<RenderContext> bc = block ? contextFor(block.get()) : nullptr;
    if (!bc)
        return;
    block->setPivotMode(1);
    block->setAlphaType(engine::kAlphaBlend, 255);
    block->fill(kTransparent);
    bc->drawImageAt(
        image, static_cast<float>(block->getWidth() / 2), static_cast<float>(block->getHeight() / 2));
    // Stamped after the plain image, so the decos lie on top of it, and before the block is drawn
    // as a shadow.
    screen.stampWallDecos(decos, *bc, block.get(), cx, cy);
    screen.addMazeSprite(block.get(), cx, cy, ScreenLayer::Sorted);
    if (Bitmap* own = theme.getImage("filledTileS"))
        bg->drawImageAt(own, cx, cy);
    else
        shadow->drawImageAt(block.get(), cx + 2.0f, cy + 2.0f);
}

// The east and south edges of an open cell.
void GameScreen::MazePainter::drawEdges(int32_t x, int32_t y)
{
    const float cx = cxF(x);
    const float cy = cyF(y);
    // An inner edge is drawn from its west or north cell, hence once. In the last column x + 1
    // equals width, so the maze is asked about a cell outside the grid and must be able to answer;
    // the last row does the same with y + 1.
    const EdgeType east = maze.getEdgeType({ x, y }, { x + 1, y });
    if (east != EdgeType::Open && !maze.isEnclosed({ x + 1, y })) {
        drawEdge(east, { "vWallSegment", "vWallSegmentS", "oneWayEast", "oneWayWest", "vWallSecretReveal" },
            static_cast<float>(offset.x + (x + 1) * cell), cy);
    }
    const EdgeType south = maze.getEdgeType({ x, y }, { x, y + 1 });
    if (south != EdgeType::Open && !maze.isEnclosed({ x, y + 1 })) {
        drawEdge(south,
            { "hWallSegment", "hWallSegmentS", "oneWaySouth", "oneWayNorth", "hWallSecretReveal" }, cx,
            static_cast<float>(offset.y + (y + 1) * cell));
    }
}

void GameScreen::MazePainter::drawEdge(EdgeType type, const EdgeImages& images, float px, float py)
{
    // A secret edge uses the same images as a wall and so looks like one. Once revealed it is a
    // flat mark in the background, with nothing standing in the sorted layer.
    if (type == EdgeType::Wall || type == EdgeType::Secret)
        wallPiece(images.wall, images.wallShadow, px, py, ScreenLayer::Sorted);
    else if (type == EdgeType::OneWay)
        flat(images.oneWay, px, py);
    else if (type == EdgeType::OneWayBack)
        flat(images.oneWayBack, px, py);
    else if (type == EdgeType::RevealedSecret)
        flat(images.revealed, px, py);
}

// The north and west borders beside a cell of the first row or column. They sit on whole pixels, like the
// floor.
void GameScreen::MazePainter::drawBorders(int32_t x, int32_t y, bool enclosed)
{
    if (y == 0) {
        const float bx = cxInt(x);
        wallPiece("hWallSegment", "hWallSegmentS", bx, static_cast<float>(offset.y), ScreenLayer::Background);
        // Beside an open cell the border also stands in the sorted layer; beside an enclosed one
        // the block already stands there.
        if (!enclosed)
            screen.addMazeSprite(
                theme.getImage("hWallSegment"), bx, static_cast<float>(offset.y), ScreenLayer::Sorted);
    }
    if (x == 0) {
        const float by = cyInt(y);
        wallPiece("vWallSegment", "vWallSegmentS", static_cast<float>(offset.x), by, ScreenLayer::Background);
        if (!enclosed)
            screen.addMazeSprite(
                theme.getImage("vWallSegment"), static_cast<float>(offset.x), by, ScreenLayer::Sorted);
    }
}

// A post at every grid corner; a short one where all four edges around an inner corner are open.
void GameScreen::MazePainter::drawPosts()
{
    Bitmap* post = theme.getImage("wallPost");
    Bitmap* shortPost = theme.getImage("wallPostShort");
    // There is one more corner than cells each way, hence the <=: a maze of 11 x 10 cells has 12 x
    // 11 = 132 corners.
    for (int32_t py = 0; py <= height; ++py) {
        for (int32_t px = 0; px <= width; ++px) {
            bool isShort = false;
            // Only an inner corner has four cells around it, so this test also keeps the lookups
            // below inside the grid. They check the edges running west, north, south and east from
            // the corner, in that order.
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
            screen.addMazeSprite(image, at_x, at_y, ScreenLayer::Sorted);
            // The short post throws a shadow one pixel nearer to it.
            const float shift = isShort ? 1.0f : 2.0f;
            shadow->drawImageAt(image, at_x + shift, at_y + shift);
        }
    }
}

void GameScreen::MazePainter::placeLeftoverWallDecos()
{
    if (!decos)
        return;
    // After drawCells, a wall deco still unplaced fitted wholly inside no block, for example
    // because it hangs over a block's edge. It gets a sprite in the layer above the walls.
    for (const Ref<Deco>& deco : *decos) {
        if (deco->isWallDeco() && !deco->isPlaced()) {
            deco->setPlaced(true);
            screen.addMazeSprite(deco->getBitmap(), deco->getX(), deco->getY(), ScreenLayer::Above);
        }
    }
}

void GameScreen::MazePainter::flattenShadows()
{
    screen.m_shadows->setAlphaType(engine::kAlphaBlend, 255);
    bg->pushState();
    // Blending the finished shadow picture in one draw gives overlapping shadows a single even
    // tone; drawn one by one at this alpha they would darken where they meet. All wall shapes must
    // therefore be in the picture by now.
    bg->setAlpha(0.31f);
    bg->drawImageAt(screen.m_shadows.get(), 1.0f, 1.0f);
    bg->popState();
}

// The background into its layer: whole, or cut into cells when see-through tiles must show the layer below.
void GameScreen::MazePainter::placeBackground()
{
    Bitmap* background = screen.m_background.get();
    // With no picture below, or no see-through tile, nothing has to show through, so one opaque
    // sprite is enough.
    if (!underBg || !world || !world->hasSeeThroughTiles()) {
        background->setAlphaType(engine::kAlphaNone, 255);
        screen.addMazeSprite(background, 0.0f, 0.0f, ScreenLayer::Background);
        return;
    }
    for (int32_t x = width - 1; x >= 0; --x) {
        for (int32_t y = 0; y < height; ++y) {
            Ref<Bitmap> piece = newBitmap(cell, cell);
            Ref<RenderContext> pc = piece ? contextFor(piece.get()) : nullptr;
            if (!pc)
                continue;
            piece->fill(kTransparent);
            // The pivot is zeroed for the copy, so that it cannot shift the piece, and then put
            // back, because the background outlives this render and is handed out by
            // getBackground.
            const int32_t savedX = background->getPivot().x;
            const int32_t savedY = background->getPivot().y;
            background->setPivot(0, 0);
            pc->drawImage(background,
                engine::Rect(offset.x + x * cell, offset.y + y * cell, offset.x + (x + 1) * cell,
                    offset.y + (y + 1) * cell),
                0.0f, 0.0f);
            background->setPivot(savedX, savedY);
            piece->setPivotMode(1);
            // Only see-through cells are blended, which lets the piece drawFloor put into the
            // Under layer appear through their transparent pixels.
            piece->setAlphaType(
                seeThrough(maze.getFloorTile({ x, y })) ? engine::kAlphaBlend : engine::kAlphaNone, 255);
            screen.addMazeSprite(piece.get(), cxInt(x), cyInt(y), ScreenLayer::Background);
        }
    }
}

void GameScreen::renderMaze(const DecoList* decos)
{
    // Clearing comes before the checks, so a refused maze leaves no walls of the previous one on
    // the screen.
    clearMazeSprites();
    layerAt(ScreenLayer::Background)->setPositionXY(0.0f, 0.0f);
    engine::App* app = engine::getApp();
    if (!m_maze || !m_theme) {
        if (app)
            app->log("GameScreen::renderMaze: no maze or theme\n");
        return;
    }
    MazePainter painter(*this, decos);
    if (!painter.fits()) {
        if (app)
            app->log("GameScreen::renderMaze: maze of %d x %d cells of %d pixels at (%d, %d) not drawn\n",
                painter.width, painter.height, painter.cell, painter.offset.x, painter.offset.y);
        return;
    }
    if (!painter.preparePictures()) {
        if (app)
            app->log("GameScreen::renderMaze: no drawable background\n");
        return;
    }
    // Each step relies on those before it: flat decos cover the floor, leftover decos are known
    // only after the blocks are stamped, and the background must hold its shadows before it is cut
    // into copies.
    painter.drawFloor();
    painter.drawFlatDecos();
    painter.drawCells();
    painter.drawPosts();
    painter.placeLeftoverWallDecos();
    painter.flattenShadows();
    painter.placeBackground();
}

} // namespace game
