/*
 * Renders small mazes with pictures of one solid colour each and reads the result back as sprites
 * and background pixels. The fixture registers the pictures, gives the screen a theme and a maze,
 * and each test then sets edges, floor tiles and decos before it calls render. Sprites are named
 * by finding their bitmap in the theme; a bitmap the screen made itself is named by its size.
 * After a second render the tests call update before reading the sort layer, because the earlier
 * sprites leave it only then.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/graphics/Surface.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;
using engine::Surface;
using EdgeType = game::EdgeType;
using game::Deco;
using game::GameScreen;
using game::GameTheme;

// Pictures of one solid, opaque colour each, made on request by path; the files that exist are exactly the
// pictures registered, so that a theme finds its floor tiles among them.
class MazeTestApp : public test::FakeApp {
public:
    uint32_t addPicture(const std::string& path, int32_t width, int32_t height)
    {
        // Registering a path again returns the colour it already has, so a test may ask for the
        // same theme twice without its expected colours going stale. The size of the first call
        // stays.
        if (auto known = m_pictures.find(path); known != m_pictures.end())
            return known->second.pixel;
        // Numbering from 1 gives each picture its own colour: the first is 0xFF259347. Blue grows
        // fastest and stays within its byte up to number 27; the 19 named pictures, three floor
        // tiles and two backgrounds make 24.
        const uint32_t n = static_cast<uint32_t>(m_pictures.size()) + 1;
        const uint32_t pixel
            = 0xFF000000u | (0x20u + 5u * n) << 16 | (0x90u + 3u * n) << 8 | (0x40u + 7u * n);
        m_pictures[path] = { width, height, pixel };
        return pixel;
    }

    bool fileExists(const std::string& path) override { return m_pictures.count(path) != 0; }

    engine::Bitmap* loadImage(const std::string& path) override
    {
        auto it = m_pictures.find(path);
        if (it == m_pictures.end())
            return nullptr;
        // The bitmap is made anew on each call and filled through its lock, row by row, as wide as
        // the surface reports.
        engine::Bitmap* bitmap = createImage(it->second.width, it->second.height);
        const engine::LockInfo lock = dynamic_cast<Surface*>(bitmap)->lock();
        for (int32_t y = 0; y < lock.height; ++y)
            std::fill(lock.row(y), lock.row(y) + lock.width, it->second.pixel);
        return bitmap;
    }

private:
    struct Picture {
        int32_t width;
        int32_t height;
        uint32_t pixel;
    };
    std::map<std::string, Picture> m_pictures;
};

uint32_t pixelOf(engine::Bitmap* bitmap, int32_t x, int32_t y)
{
    const engine::LockInfo lock = dynamic_cast<Surface*>(bitmap)->lock();
    EXPECT_TRUE(x >= 0 && y >= 0 && x < lock.width && y < lock.height) << x << "," << y;
    return lock.row(y)[x];
}

// What the shadow of an opaque piece leaves on a transparent background: black at about 31%.
bool isFlatShadow(uint32_t pixel)
{
    // 31% of 255 is about 79, inside the accepted 74 to 82.
    const uint32_t alpha = pixel >> 24;
    return (pixel & 0xFFFFFFu) == 0 && alpha >= 74 && alpha <= 82;
}

// Every picture the tests use, with its size; a theme always has the required ones and the decos' (kAlways),
// the tests add the optional ones they need. Cells are 16 pixels, the grid starts at (4,4): cell (x,y) has
// its centre at (12 + 16x, 12 + 16y) and its top-left corner at (4 + 16x, 4 + 16y).
const std::map<std::string, std::pair<int32_t, int32_t>> kPictureSizes = {
    { "filledTile", { 16, 16 } },
    { "filledTileA", { 16, 16 } },
    { "filledTileS", { 16, 16 } },
    { "vWallSegment", { 2, 16 } },
    { "hWallSegment", { 16, 2 } },
    { "vWallSegmentS", { 2, 16 } },
    { "hWallSegmentS", { 16, 2 } },
    { "oneWayEast", { 4, 4 } },
    { "oneWayWest", { 4, 4 } },
    { "oneWaySouth", { 4, 4 } },
    { "oneWayNorth", { 4, 4 } },
    { "vWallSecretReveal", { 4, 4 } },
    { "hWallSecretReveal", { 4, 4 } },
    { "wallPost", { 2, 2 } },
    { "wallPostShort", { 2, 2 } },
    { "wallVine", { 4, 4 } },
    { "wallMoss", { 4, 4 } },
    { "cornerRock", { 4, 4 } },
    { "floorDeco", { 4, 4 } },
};
// The required pictures and those the decos show.
const std::vector<std::string> kAlways
    = { "filledTile", "vWallSegment", "hWallSegment", "oneWayEast", "oneWayWest", "oneWaySouth",
          "oneWayNorth", "wallPost", "wallVine", "wallMoss", "cornerRock", "floorDeco" };

// Holds one screen, one maze and the theme in use. A test calls useTheme only if it needs optional
// pictures, then init, which wipes the edges and tiles of the case before, then sets up its maze
// and renders.
class GameScreenMazeTest : public ::testing::Test {
protected:
    static constexpr int32_t kCell = 16;

    void SetUp() override
    {
        for (const auto& [name, size] : kPictureSizes)
            colours[name] = app.addPicture("maze/" + name + ".png", size.first, size.second);
        // The position in this list is the tile number. All three pictures are opaque: tile 1
        // differs only by the a in its file name, so a see-through cell can't be told by the
        // picture's pixels.
        floorColours = { app.addPicture("tiles/floorTile0.jpg", kCell, kCell),
            app.addPicture("tiles/floorTile1a.jpg", kCell, kCell),
            app.addPicture("tiles/floorTile2.jpg", kCell, kCell) };
        useTheme({});
        // The screen is given the maze once; init later changes that same object, so it need not
        // be set again.
        screen->setMaze(maze.get());
    }

    // A fresh theme of the required pictures and the optional ones named; "floorTiles" adds the tiles 0, 1
    // (see-through) and 2, "themeBg" and "underBg" pictures as large as the background of a w x h maze.
    void useTheme(const std::set<std::string>& optional, int32_t w = 3, int32_t h = 3)
    {
        // Starting from a new theme drops the optional pictures of an earlier call, which lets a
        // loop test with and without them.
        theme = new GameTheme();
        for (const std::string& name : kAlways)
            theme->addImage(name, "maze/" + name + ".png", 1);
        for (const std::string& name : optional) {
            if (name == "floorTiles") {
                theme->discoverFloorTiles("tiles");
            } else if (name == "themeBg" || name == "underBg") {
                const std::string path
                    = "maze/" + name + std::to_string(w) + "x" + std::to_string(h) + ".png";
                // The grid plus the four-pixel margin on both sides: a maze 3 cells wide needs 3 *
                // 16 + 8 = 56. The size is part of the path, so two sizes are two pictures. The
                // colour is kept under the plain name, where nameOf looks.
                colours[name] = app.addPicture(path, w * kCell + 8, h * kCell + 8);
                theme->addImage(name, path, 0);
            } else {
                theme->addImage(name, "maze/" + name + ".png", 1);
            }
        }
        screen->setTheme(theme.get());
    }

    // An open maze of w x h cells; the right and bottom border elements stay open as files leave them.
    void init(int32_t w, int32_t h) { maze->init(w, h, kCell, { 4, 4 }); }

    // A null list renders the maze without decos.
    void render(const std::vector<Ref<Deco>>* decos = nullptr) { screen->renderMaze(decos); }

    // Lets the sprites of an earlier render leave their layers.
    void update()
    {
        engine::FrameEvent event;
        screen->update(event);
    }

    std::string nameOf(engine::Bitmap* bitmap) const
    {
        // Bitmaps are compared by address, not by colour. Theme pictures are tried first, then the
        // screen's own background; what remains was made while rendering, such as a block or a
        // cut-out cell, and is told apart only by its size.
        for (const auto& entry : colours)
            if (theme->getImage(entry.first) == bitmap)
                return entry.first;
        if (bitmap == screen->getBackground())
            return "background";
        return "piece" + std::to_string(bitmap->getWidth()) + "x" + std::to_string(bitmap->getHeight());
    }

    // The sprites of a layer as "name@x,y", sorted; posts only when asked for.
    std::vector<std::string> spritesIn(int32_t layer, bool withPosts = false) const
    {
        // Sorting makes the lists independent of the drawing order; as the entries are strings,
        // 12,52 comes before 28,4. Positions are cut to whole numbers, so a half pixel doesn't
        // show here. Blocks, walls and posts are placed by their centres: cell (1,1) gives 28,28.
        std::vector<std::string> out;
        engine::Container* container = screen->getLayer(static_cast<game::ScreenLayer>(layer));
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            auto* sprite = dynamic_cast<engine::Image*>(container->getChild(i));
            if (!sprite)
                continue;
            const std::string name = nameOf(sprite->getBitmap());
            // Matches the beginning of the name, so short posts are left out together with the
            // ordinary ones.
            if (!withPosts && name.rfind("wallPost", 0) == 0)
                continue;
            out.push_back(name + "@" + std::to_string(static_cast<int>(sprite->getX())) + ","
                + std::to_string(static_cast<int>(sprite->getY())));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<engine::Image*> spritesNamed(int32_t layer, const std::string& name) const
    {
        std::vector<engine::Image*> out;
        engine::Container* container = screen->getLayer(static_cast<game::ScreenLayer>(layer));
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            auto* sprite = dynamic_cast<engine::Image*>(container->getChild(i));
            if (sprite && nameOf(sprite->getBitmap()) == name)
                out.push_back(sprite);
        }
        return out;
    }

    // The sort layer's wall segments that lie inside the grid, not on its outer lines.
    std::vector<std::string> innerWalls() const
    {
        std::vector<std::string> out;
        engine::Container* container = screen->getLayer(game::ScreenLayer::Sorted);
        // The outer lines of a 3 x 3 maze lie at 4 and 4 + 16 * 3 = 52. These are whole numbers
        // that a float holds exactly, so comparing for equality works. It holds for the cell size
        // and offset that init uses.
        const float right = static_cast<float>(4 + kCell * maze->getWidth());
        const float bottom = static_cast<float>(4 + kCell * maze->getHeight());
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            auto* sprite = dynamic_cast<engine::Image*>(container->getChild(i));
            if (!sprite)
                continue;
            const std::string name = nameOf(sprite->getBitmap());
            const float x = sprite->getX(), y = sprite->getY();
            if (name.find("WallSegment") == std::string::npos || x == 4.0f || y == 4.0f || x == right
                || y == bottom)
                continue;
            out.push_back(
                name + "@" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Counts the exact name: wallPost doesn't include wallPostShort.
    size_t countIn(int32_t layer, const std::string& name) const { return spritesNamed(layer, name).size(); }

    uint32_t background(int32_t x, int32_t y) const { return pixelOf(screen->getBackground(), x, y); }

    // Copies the pixels out, because a later render of the same size draws into the same bitmap
    // and would change what was to be compared.
    std::vector<uint32_t> backgroundPixels() const
    {
        const engine::LockInfo lock = dynamic_cast<Surface*>(screen->getBackground())->lock();
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < lock.height; ++y)
            out.insert(out.end(), lock.row(y), lock.row(y) + lock.width);
        return out;
    }

    Ref<Deco> deco(const std::string& name, float x, float y) const
    {
        // The deco's name is also its picture's name in the current theme, so a deco has to be
        // made after useTheme.
        Ref<Deco> made = new Deco(name, theme->getImage(name), false);
        made->setPositionXY(x, y);
        return made;
    }

    // Declared first, so it is destroyed after the screen, the theme and the bitmaps they hold.
    MazeTestApp app;
    Ref<GameScreen> screen = new GameScreen();
    Ref<GameTheme> theme;
    Ref<game::Maze> maze = new game::Maze();
    // The expected colour by picture name. It also serves nameOf as the list of names to try, so a
    // picture missing here would be reported as a piece.
    std::map<std::string, uint32_t> colours;
    std::vector<uint32_t> floorColours;
};

// The sort layer as a plain number, since the helpers take layers that way.
constexpr int32_t kSort = static_cast<int32_t>(game::ScreenLayer::Sorted);

TEST_F(GameScreenMazeTest, AnEnclosedCellIsOneBlockAndItsNeighboursLeaveOutTheSidesTheyShare)
{
    useTheme({ "wallPostShort" });
    init(3, 3);
    // Walls and secret walls are mixed on purpose: both close a side, so cell (1,1) becomes a
    // single block over 20 to 36 and the cells around it draw no segments at those places. The
    // maze's right and bottom borders are drawn though their edges were left open.
    maze->setEdgeType({ 1, 1 }, { 1, 0 }, EdgeType::Wall);
    maze->setEdgeType({ 1, 1 }, { 2, 1 }, EdgeType::Secret);
    maze->setEdgeType({ 1, 1 }, { 1, 2 }, EdgeType::Wall);
    maze->setEdgeType({ 1, 1 }, { 0, 1 }, EdgeType::Secret);
    render();

    const std::vector<std::string> sorted = { "hWallSegment@12,4", "hWallSegment@12,52", "hWallSegment@28,4",
        "hWallSegment@28,52", "hWallSegment@44,4", "hWallSegment@44,52", "piece16x16@28,28",
        "vWallSegment@4,12", "vWallSegment@4,28", "vWallSegment@4,44", "vWallSegment@52,12",
        "vWallSegment@52,28", "vWallSegment@52,44" };
    EXPECT_EQ(spritesIn(kSort), sorted);
    // The top and left borders appear both here and in the sort layer; the right and bottom ones
    // appear in the sort layer only.
    const std::vector<std::string> layer2 = { "background@0,0", "hWallSegment@12,4", "hWallSegment@28,4",
        "hWallSegment@44,4", "vWallSegment@4,12", "vWallSegment@4,28", "vWallSegment@4,44" };
    EXPECT_EQ(spritesIn(2), layer2);
    // Every inner corner touches a side of the block.
    EXPECT_EQ(countIn(kSort, "wallPost"), 16u);
    EXPECT_EQ(countIn(kSort, "wallPostShort"), 0u);
    // 13 in the sort layer, 16 posts and 7 in layer 2 make 36, so no sprite of the maze has gone
    // to another layer.
    EXPECT_EQ(screen->getMazeSprites().size(), sorted.size() + 16u + layer2.size());

    engine::Image* block = spritesNamed(kSort, "piece16x16").front();
    EXPECT_EQ(pixelOf(block->getBitmap(), 8, 8), colours["filledTile"]);
    EXPECT_EQ(block->getBitmap()->getAlphaType(), engine::kAlphaBlend);
}

TEST_F(GameScreenMazeTest, AOneByOneMazeIsOneBlockWithTopAndLeftBordersInLayerTwoOnly)
{
    // No edge is set: the maze's own border closes all four sides. The block then takes the place
    // of the border segments in the sort layer, leaving just the posts at its corners.
    init(1, 1);
    render();
    EXPECT_EQ(spritesIn(kSort, true),
        (std::vector<std::string> {
            "piece16x16@12,12", "wallPost@20,20", "wallPost@20,4", "wallPost@4,20", "wallPost@4,4" }));
    EXPECT_EQ(spritesIn(2),
        (std::vector<std::string> { "background@0,0", "hWallSegment@12,4", "vWallSegment@4,12" }));
}

TEST_F(GameScreenMazeTest, TheSidesOfACellMakeItABlockOnlyWhenAllFourAreWalls)
{
    struct Case {
        const char* name;
        // Edge type numbers for the four sides of cell (1,1). When one side doesn't count as a
        // wall, the other three are drawn as segments: north at 28,20, east at 36,28, south at
        // 28,36 and west at 20,28.
        int32_t north, east, south, west;
        size_t blocks;
        std::vector<std::string> innerWalls;
    } cases[] = {
        { "walls", 0, 0, 0, 0, 1, {} },
        { "secret walls", 4, 4, 4, 4, 1, {} },
        { "an invisible side", 0, 0, 0, 6, 0,
            { "hWallSegment@28,20", "hWallSegment@28,36", "vWallSegment@36,28" } },
        { "a revealed secret", 0, 5, 0, 0, 0,
            { "hWallSegment@28,20", "hWallSegment@28,36", "vWallSegment@20,28" } },
        { "a one-way side against it", 3, 0, 0, 0, 0,
            { "hWallSegment@28,36", "vWallSegment@20,28", "vWallSegment@36,28" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init(3, 3);
        maze->setEdgeType({ 1, 1 }, { 1, 0 }, static_cast<EdgeType>(c.north));
        maze->setEdgeType({ 1, 1 }, { 2, 1 }, static_cast<EdgeType>(c.east));
        maze->setEdgeType({ 1, 1 }, { 1, 2 }, static_cast<EdgeType>(c.south));
        maze->setEdgeType({ 1, 1 }, { 0, 1 }, static_cast<EdgeType>(c.west));
        render();
        // Each case renders over the one before, so its sprites have to leave the sort layer
        // before counting.
        update();
        EXPECT_EQ(countIn(kSort, "piece16x16"), c.blocks);
        EXPECT_EQ(innerWalls(), c.innerWalls);
    }
}

TEST_F(GameScreenMazeTest, EachEdgeTypeDrawsItsSpriteOrItsMarkInTheBackground)
{
    useTheme({ "vWallSecretReveal", "hWallSecretReveal" });
    struct Case {
        EdgeType type;
        // What the edge east of cell (1,1) shows at (36,28), and the one south of it at (28,36).
        std::vector<std::string> walls;
        const char* eastMark;
        const char* southMark;
    } cases[] = {
        { EdgeType::Wall, { "hWallSegment@28,36", "vWallSegment@36,28" }, nullptr, nullptr },
        { EdgeType::Open, {}, nullptr, nullptr },
        { EdgeType::OneWay, {}, "oneWayEast", "oneWaySouth" },
        { EdgeType::OneWayBack, {}, "oneWayWest", "oneWayNorth" },
        { EdgeType::Secret, { "hWallSegment@28,36", "vWallSegment@36,28" }, nullptr, nullptr },
        { EdgeType::RevealedSecret, {}, "vWallSecretReveal", "hWallSecretReveal" },
        { EdgeType::Invisible, {}, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(game::edgeTypeNumber(c.type));
        init(3, 3);
        // Both edges are written from cell (1,1), so a one-way edge points east and south and its
        // reverse shows the west and north marks.
        maze->setEdgeType({ 1, 1 }, { 2, 1 }, c.type);
        maze->setEdgeType({ 1, 1 }, { 1, 2 }, c.type);
        render();
        update();
        EXPECT_EQ(innerWalls(), c.walls);
        // This theme has neither floor nor background picture, so a place without a mark stays
        // fully transparent, 0. The points are the middles of the two edges.
        EXPECT_EQ(background(36, 28), c.eastMark ? colours[c.eastMark] : 0u);
        EXPECT_EQ(background(28, 36), c.southMark ? colours[c.southMark] : 0u);
    }
}

TEST_F(GameScreenMazeTest, ASecretWallLooksExactlyLikeAWallUntilItIsRevealed)
{
    useTheme({ "vWallSecretReveal", "hWallSecretReveal", "wallPostShort" });
    init(3, 3);
    maze->setEdgeType({ 1, 1 }, { 2, 1 }, EdgeType::Wall);
    render();
    // A snapshot of sprites, posts included, and of the pixels, taken while the edge is an
    // ordinary wall. The secret wall has to match both exactly, or a player could spot it.
    const std::vector<std::string> wallSprites = spritesIn(kSort, true);
    const std::vector<uint32_t> wallPixels = backgroundPixels();

    maze->setEdgeType({ 1, 1 }, { 2, 1 }, EdgeType::Secret);
    render();
    update();
    EXPECT_EQ(spritesIn(kSort, true), wallSprites);
    EXPECT_EQ(backgroundPixels(), wallPixels);

    // Written from the other side this time; it is the same edge between the two cells.
    maze->setEdgeType({ 2, 1 }, { 1, 1 }, EdgeType::RevealedSecret);
    render();
    update();
    // Three segments on the left border and three on the right: the revealed wall has lost its
    // own.
    EXPECT_EQ(countIn(kSort, "vWallSegment"), 6u);
    EXPECT_EQ(background(36, 28), colours["vWallSecretReveal"]);
}

TEST_F(GameScreenMazeTest, WithAnOddCellSizeBordersSitOnWholePixelsAndInnerWallsOnHalves)
{
    // A cell of 15 has its centre at 4 + 7.5 = 11.5. The borders in layer 2 are cut down to 11 and
    // 26, while the inner wall keeps 11.5 along the line at 4 + 15 = 19.
    maze->init(2, 2, 15, { 4, 4 });
    maze->setEdgeType({ 0, 0 }, { 1, 0 }, EdgeType::Wall);
    render();
    auto at = [](engine::Image* sprite) { return engine::Vec2 { sprite->getX(), sprite->getY() }; };
    std::vector<engine::Vec2> top, left;
    for (engine::Image* sprite : spritesNamed(2, "hWallSegment"))
        top.push_back(at(sprite));
    for (engine::Image* sprite : spritesNamed(2, "vWallSegment"))
        left.push_back(at(sprite));
    // Compared without sorting, so the drawing order is checked as well: the top border runs from
    // right to left, the left one from top to bottom.
    EXPECT_EQ(top, (std::vector<engine::Vec2> { { 26.0f, 4.0f }, { 11.0f, 4.0f } }));
    EXPECT_EQ(left, (std::vector<engine::Vec2> { { 4.0f, 11.0f }, { 4.0f, 26.0f } }));
    std::vector<engine::Vec2> inner;
    for (engine::Image* sprite : spritesNamed(kSort, "vWallSegment"))
        if (sprite->getX() == 19.0f)
            inner.push_back(at(sprite));
    EXPECT_EQ(inner, (std::vector<engine::Vec2> { { 19.0f, 11.5f } }));
}

TEST_F(GameScreenMazeTest, AnEdgeReadsTheWayItIsStored)
{
    // A one-way edge written from the east cell keeps its stored value: seen eastward it is still 2.
    init(2, 2);
    maze->setEdgeType({ 1, 0 }, { 0, 0 }, EdgeType::OneWay);
    render();
    // The middle of the edge the two cells share.
    EXPECT_EQ(background(20, 12), colours["oneWayEast"]);
}

TEST_F(GameScreenMazeTest, ARevealedSecretWithoutItsMarkDrawsNothing)
{
    init(2, 2);
    maze->setEdgeType({ 0, 0 }, { 1, 0 }, EdgeType::RevealedSecret);
    render();
    // Two segments on each side border and none between the cells. The theme from SetUp has no
    // reveal picture, so the opening is left blank.
    EXPECT_EQ(countIn(kSort, "vWallSegment"), 4u);
    EXPECT_EQ(background(20, 12), 0u);
}

TEST_F(GameScreenMazeTest, OnlyAnInnerCornerWithFourOpenEdgesGetsTheShortPost)
{
    struct Edge {
        engine::Point from, to;
        EdgeType type;
    };
    struct Case {
        const char* name;
        // Each edge here touches two inner corners, and both lose their short post: the one
        // between (0,1) and (1,1) runs along x = 20 from y = 20 to 36, which leaves only the
        // corners at x = 36. One-way, invisible and revealed edges can't be told from a wall by
        // this rule; only a plainly open edge counts.
        std::vector<Edge> edges;
        bool shortPosts;
        std::vector<std::string> expectedShort;
    } cases[] = {
        { "all open", {}, true,
            { "wallPostShort@20,20", "wallPostShort@20,36", "wallPostShort@36,20", "wallPostShort@36,36" } },
        { "a one-way edge", { { { 0, 1 }, { 1, 1 }, EdgeType::OneWay } }, true,
            { "wallPostShort@36,20", "wallPostShort@36,36" } },
        { "an invisible wall", { { { 0, 1 }, { 1, 1 }, EdgeType::Invisible } }, true,
            { "wallPostShort@36,20", "wallPostShort@36,36" } },
        { "a revealed secret", { { { 1, 1 }, { 1, 2 }, EdgeType::RevealedSecret } }, true,
            { "wallPostShort@20,20", "wallPostShort@36,20" } },
        { "no short post in the theme", {}, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useTheme(c.shortPosts ? std::set<std::string> { "wallPostShort" } : std::set<std::string> {});
        init(3, 3);
        for (const Edge& edge : c.edges)
            maze->setEdgeType(edge.from, edge.to, edge.type);
        render();
        update();
        std::vector<std::string> shortPosts;
        for (const std::string& sprite : spritesIn(kSort, true))
            if (sprite.rfind("wallPostShort", 0) == 0)
                shortPosts.push_back(sprite);
        EXPECT_EQ(shortPosts, c.expectedShort);
        // A 3 x 3 maze has 4 x 4 corners, and each has one post, short or ordinary. Without a
        // short post in the theme the ordinary one stands in for it.
        EXPECT_EQ(countIn(kSort, "wallPost"), 16u - c.expectedShort.size());
    }
}

TEST_F(GameScreenMazeTest, AWallDecoInsideABlockIsStampedIntoItAndOneOutsideGetsItsOwnSprite)
{
    init(3, 3);
    maze->setEdgeType({ 1, 1 }, { 1, 0 }, EdgeType::Wall);
    maze->setEdgeType({ 1, 1 }, { 2, 1 }, EdgeType::Wall);
    maze->setEdgeType({ 1, 1 }, { 1, 2 }, EdgeType::Wall);
    maze->setEdgeType({ 1, 1 }, { 0, 1 }, EdgeType::Wall);
    // The block covers 20..36 both ways.
    const std::vector<Ref<Deco>> decos = { deco("wallVine", 28.0f, 28.0f), deco("wallMoss", 22.0f, 22.0f),
        deco("cornerRock", 19.0f, 28.0f), deco("floorDeco", 12.0f, 12.0f) };
    // The second round renders with decos already marked as placed; they have to be stamped into
    // the new block and background again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        render(&decos);
        update();
        EXPECT_EQ(spritesIn(7), (std::vector<std::string> { "cornerRock@19,28" }));
        for (const Ref<Deco>& d : decos)
            EXPECT_TRUE(d->isPlaced()) << d->getName();
        engine::Bitmap* block = spritesNamed(kSort, "piece16x16").front()->getBitmap();
        // Block pixels count from its corner at 20,20: the vine at 28,28 is centred on 8,8, and
        // the moss at 22,22 covers 0 to 3 both ways. The pixel at 14,14 shows that the rest of the
        // block keeps its own colour.
        EXPECT_EQ(pixelOf(block, 8, 8), colours["wallVine"]);
        EXPECT_EQ(pixelOf(block, 0, 0), colours["wallMoss"]);
        EXPECT_EQ(pixelOf(block, 3, 3), colours["wallMoss"]);
        EXPECT_EQ(pixelOf(block, 14, 14), colours["filledTile"]);
        EXPECT_EQ(background(12, 12), colours["floorDeco"]);
    }
}

TEST_F(GameScreenMazeTest, ThemeBackgroundStandsForFloorTileZero)
{
    struct Case {
        bool themeBg;
        int32_t tile;
        // Index into the floor tiles, or -1 for the theme background.
        int32_t shown;
    } cases[] = {
        { false, 0, 0 },
        { false, 2, 2 },
        { false, 9, 0 },
        { true, 0, -1 },
        { true, 2, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.themeBg) + " " + std::to_string(c.tile));
        useTheme(c.themeBg ? std::set<std::string> { "floorTiles", "themeBg" }
                           : std::set<std::string> { "floorTiles" },
            2, 2);
        init(2, 2);
        // Cell (1,1) has its centre at 28,28, the point read below; the other cells keep the tile
        // that init gives them.
        maze->setFloorTile({ 1, 1 }, c.tile);
        render();
        EXPECT_EQ(background(28, 28),
            c.shown < 0 ? colours["themeBg"] : floorColours[static_cast<size_t>(c.shown)]);
        // The margin around the grid shows the theme background alone.
        EXPECT_EQ(background(1, 30), c.themeBg ? colours["themeBg"] : 0u);
        // Layer 1 is for what shows below see-through tiles, and none is placed here.
        EXPECT_EQ(spritesIn(1), std::vector<std::string> {});
    }
}

TEST_F(GameScreenMazeTest, ASeeThroughFloorTileShowsItsSquareOfTheUnderBackgroundBelowTheFloor)
{
    useTheme({ "floorTiles", "underBg" }, 2, 2);
    // A picture whose every pixel differs, to tell which square was copied.
    engine::Bitmap* under = theme->getImage("underBg");
    const engine::LockInfo lock = dynamic_cast<Surface*>(under)->lock();
    for (int32_t y = 0; y < lock.height; ++y)
        for (int32_t x = 0; x < lock.width; ++x)
            lock.row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x << 8 | y);
    init(2, 2);
    maze->setFloorTile({ 1, 0 }, 1);
    maze->setFloorTile({ 0, 1 }, 2);
    render();

    ASSERT_EQ(spritesIn(1), (std::vector<std::string> { "piece16x16@28,12" }));
    engine::Bitmap* below = spritesNamed(1, "piece16x16").front()->getBitmap();
    // Cell (1,0) has its corner at 20,4, so the first pixel copied is that one and the last is
    // 35,19. The copy is opaque and needs no blending.
    EXPECT_EQ(pixelOf(below, 0, 0), 0xFF000000u | (20u << 8 | 4u));
    EXPECT_EQ(pixelOf(below, 15, 15), 0xFF000000u | (35u << 8 | 19u));
    EXPECT_EQ(below->getAlphaType(), engine::kAlphaNone);

    // The background goes into layer 2 cell by cell: see-through where the tile is.
    EXPECT_EQ(spritesIn(2),
        (std::vector<std::string> { "hWallSegment@12,4", "hWallSegment@28,4", "piece16x16@12,12",
            "piece16x16@12,28", "piece16x16@28,12", "piece16x16@28,28", "vWallSegment@4,12",
            "vWallSegment@4,28" }));
    for (engine::Image* piece : spritesNamed(2, "piece16x16")) {
        // Only this cell needs blending; the others are drawn opaque.
        const bool seeThrough = piece->getX() == 28.0f && piece->getY() == 12.0f;
        SCOPED_TRACE(seeThrough);
        EXPECT_EQ(piece->getBitmap()->getAlphaType(), seeThrough ? engine::kAlphaBlend : engine::kAlphaNone);
        // Sprites are placed by their centre, so half a cell back gives the corner of the piece in
        // the background picture.
        const int32_t left = static_cast<int32_t>(piece->getX()) - 8;
        const int32_t top = static_cast<int32_t>(piece->getY()) - 8;
        EXPECT_EQ(pixelOf(piece->getBitmap(), 8, 8), background(left + 8, top + 8));
    }
    EXPECT_EQ(background(28, 12), 0u);
    EXPECT_EQ(background(12, 28), floorColours[2]);
}

// The whole-screen background is painted under every cell, see-through ones too: a theme that shows its
// under-floor picture through a tile has no whole-screen background.
TEST_F(GameScreenMazeTest, AWholeScreenBackgroundCoversASeeThroughCell)
{
    useTheme({ "floorTiles", "themeBg", "underBg" }, 2, 2);
    init(2, 2);
    maze->setFloorTile({ 1, 0 }, 1);
    render();

    // A patch in the middle of cell (1,0), which covers 20 to 36 across and 4 to 20 down.
    for (int32_t y = 10; y < 16; ++y)
        for (int32_t x = 26; x < 32; ++x)
            ASSERT_EQ(background(x, y), colours["themeBg"]) << x << "," << y;
    EXPECT_EQ(background(12, 12), colours["themeBg"]);
    EXPECT_EQ(background(1, 1), colours["themeBg"]);
    // The under-floor piece is made all the same, though the opaque background above hides it, and
    // the cell's own piece is still marked for blending.
    ASSERT_EQ(spritesIn(1), (std::vector<std::string> { "piece16x16@28,12" }));
    for (engine::Image* piece : spritesNamed(2, "piece16x16")) {
        if (piece->getX() == 28.0f && piece->getY() == 12.0f) {
            EXPECT_EQ(piece->getBitmap()->getAlphaType(), engine::kAlphaBlend);
            EXPECT_EQ(pixelOf(piece->getBitmap(), 8, 8), colours["themeBg"]);
        }
    }
}

TEST_F(GameScreenMazeTest, WithoutAnUnderBackgroundASeeThroughTileLeavesItsCellEmpty)
{
    useTheme({ "floorTiles" }, 2, 2);
    init(2, 2);
    maze->setFloorTile({ 1, 0 }, 1);
    render();
    EXPECT_EQ(spritesIn(1), std::vector<std::string> {});
    // With nothing to show through, the background stays one sprite instead of being cut into a
    // piece for each cell.
    EXPECT_EQ(countIn(2, "background"), 1u);
    EXPECT_EQ(background(28, 12), 0u);
    EXPECT_EQ(background(12, 12), floorColours[0]);
}

TEST_F(GameScreenMazeTest, ASeeThroughCellUsesTheSeeThroughBlockWhenTheThemeHasIt)
{
    struct Case {
        int32_t tile;
        bool filledTileA;
        const char* shown;
    } cases[] = {
        { 1, true, "filledTileA" },
        { 1, false, "filledTile" },
        { 0, true, "filledTile" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tile) + " " + std::to_string(c.filledTileA));
        useTheme(c.filledTileA ? std::set<std::string> { "floorTiles", "filledTileA" }
                               : std::set<std::string> { "floorTiles" },
            1, 1);
        // A single cell is closed by the border alone, so it becomes a block without any edges
        // set.
        init(1, 1);
        maze->setFloorTile({ 0, 0 }, c.tile);
        render();
        update();
        ASSERT_EQ(countIn(kSort, "piece16x16"), 1u);
        EXPECT_EQ(pixelOf(spritesNamed(kSort, "piece16x16").front()->getBitmap(), 8, 8), colours[c.shown]);
    }
}

TEST_F(GameScreenMazeTest, ShadowsAreFlattenedIntoTheBackgroundOrDrawnFromTheirOwnPictures)
{
    init(1, 1);
    render();
    // The block's shadow, three pixels down and right of it, reaches 23,23; the border's shadows stay near
    // the edges.
    EXPECT_TRUE(isFlatShadow(background(21, 12))) << std::hex << background(21, 12);
    EXPECT_TRUE(isFlatShadow(background(12, 21))) << std::hex << background(12, 21);
    EXPECT_EQ(background(2, 20), 0u);
    EXPECT_EQ(background(12, 4), 0u);

    useTheme({ "filledTileS", "hWallSegmentS" }, 1, 1);
    render();
    // A shadow picture replaces the computed shadow and is drawn without the offset: the place
    // beside the block is now empty, and the picture's colour shows at the block's own centre and
    // at the middle of the top border.
    EXPECT_EQ(background(21, 12), 0u);
    EXPECT_EQ(background(12, 12), colours["filledTileS"]);
    EXPECT_EQ(background(12, 4), colours["hWallSegmentS"]);
}

TEST_F(GameScreenMazeTest, RenderingAgainReplacesWhatWasDrawnBefore)
{
    useTheme({ "floorTiles", "underBg", "wallPostShort" }, 3, 3);
    init(3, 3);
    // One see-through cell, one wall and one deco, so that each of the layers compared below has
    // something in it.
    maze->setFloorTile({ 2, 2 }, 1);
    maze->setEdgeType({ 0, 0 }, { 1, 0 }, EdgeType::Wall);
    const std::vector<Ref<Deco>> decos = { deco("cornerRock", 30.0f, 30.0f) };
    render(&decos);
    update();
    const int32_t layers[] = { 1, 2, 7, kSort };
    std::map<int32_t, std::vector<std::string>> first;
    for (int32_t layer : layers)
        first[layer] = spritesIn(layer, true);
    const size_t made = screen->getMazeSprites().size();
    engine::Bitmap* backgroundPicture = screen->getBackground();

    render(&decos);
    // Layers 1 and 2 already match before any update, so their old sprites went during the render
    // itself. The other two layers are compared only after the update lets theirs leave.
    EXPECT_EQ(spritesIn(1, true), first[1]);
    EXPECT_EQ(spritesIn(2, true), first[2]);
    update();
    for (int32_t layer : layers)
        EXPECT_EQ(spritesIn(layer, true), first[layer]) << layer;
    // The list of sprites is started afresh rather than added to, and a maze of the same size
    // draws into the existing background bitmap.
    EXPECT_EQ(screen->getMazeSprites().size(), made);
    EXPECT_EQ(screen->getBackground(), backgroundPicture);
}

TEST_F(GameScreenMazeTest, TheLargestMazeThatIsDrawnHasEveryPost)
{
    // 64 x 64 is 4096 cells and is still drawn, with 65 posts each way; the refusal test below
    // shows that 65 x 64, or 4160 cells, is too many.
    maze->init(64, 64, 2, { 0, 0 });
    render();
    EXPECT_FALSE(app.logContains("not drawn"));
    EXPECT_EQ(countIn(kSort, "wallPost"), 65u * 65u);
}

TEST_F(GameScreenMazeTest, AMazeOfAnotherSizeGetsABackgroundOfItsSize)
{
    init(2, 2);
    render();
    // Cells times 16 plus the offset of 4 on both sides: 2 gives 40, 3 gives 56 and 1 gives 24.
    EXPECT_EQ(screen->getBackground()->getWidth(), 40);
    init(3, 1);
    render();
    EXPECT_EQ(screen->getBackground()->getWidth(), 56);
    EXPECT_EQ(screen->getBackground()->getHeight(), 24);
    // The top border of the new width only; the two segments of the first maze are gone without an
    // update.
    EXPECT_EQ(countIn(2, "hWallSegment"), 3u);
}

TEST_F(GameScreenMazeTest, AMazeTooLargeToDrawIsRefusedWithALogLine)
{
    struct Case {
        int32_t w, h, cell;
        engine::Point offset;
    } cases[] = {
        { 1024, 1024, 3000000, { 4, 4 } },
        { 4, 4, 16, { 2000000000, 4 } },
        { 4, 4, -16, { 4, 4 } },
        { 1, 1, 16, { -2000000000, -2000000000 } },
        // Small pictures but too many cells, and a background inside both sides' limit but too large.
        { 65, 64, 1, { 0, 0 } },
        { 1024, 1024, 0, { 4, 4 } },
        { 50, 50, 200, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        maze->init(c.w, c.h, c.cell, c.offset);
        // Takes away what earlier cases logged, so that the line found below was written by this
        // render.
        app.takeLog();
        render();
        EXPECT_TRUE(app.logContains("GameScreen::renderMaze: maze of"));
        // Refusing happens before any sprite is made, so the list is empty instead of holding part
        // of a maze.
        EXPECT_TRUE(screen->getMazeSprites().empty());
    }
}

} // namespace
