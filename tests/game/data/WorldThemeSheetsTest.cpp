// What the world themes show beyond their entries: their floor tiles and decos are their own pictures, with
// decos of their own beside the meadow's deco names; only their own two tunes are picked at random (a tune
// that levels of the world ask for by name comes from the base theme) and none starts or ends in silence; the first level drawn in the world keeps its walls and floor marks
// apart from the floor; and every follower, hero and monster stands out on every floor tile, drawn into a
// swatch in the build's sheets for a look by eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataTree.h"
#include "ShippedLevel.h"
#include "ShippedTree.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/io/InputStream.h"
#include "game/creatures/MonsterClasses.h"
#include "game/world/GameHud.h"
#include "game/world/GameScreen.h"
#include "game/world/GameServices.h"
#include "game/world/GameTheme.h"
#include "game/world/Level.h"
#include "game/world/StringTable.h"

using namespace engine;
using namespace test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kCell = 47;
constexpr int32_t kOffset = 6;

struct World {
    const char* name;
    const char* themeFile;
    const char* folder;
    std::vector<std::string> music;
    // Tunes of the base theme that levels of this world ask for by name; the random pick never plays them.
    std::vector<std::string> namedMusic;
};

void PrintTo(const World& world, std::ostream* out) { *out << world.name; }

const World kWorlds[] = {
    {"glacier", "res/Themes/glacierTheme.xml", "res/Themes/glacier", {"glacierEcho", "glacierDrift"}, {}},
    {"volcano", "res/Themes/volcanoTheme.xml", "res/Themes/volcano", {"volcanoRumble", "volcanoForge"},
     {"bossBattle"}},
};

bool isWallDeco(const std::string& name)
{
    return name.find("wall") != std::string::npos || name.find("corner") != std::string::npos;
}

// Colour distance, 0 (equal) to 1 (black against white).
float distance(uint32_t a, uint32_t b)
{
    const float dr = float(red(a) - red(b)), dg = float(green(a) - green(b)), db = float(blue(a) - blue(b));
    return std::sqrt(dr * dr + dg * dg + db * db) / 441.7f;
}

// The mean colour of a bitmap's opaque pixels, leaving out the dark outline when asked.
uint32_t meanColour(MemoryBitmap& bitmap, bool withoutOutline)
{
    double r = 0.0, g = 0.0, b = 0.0;
    int64_t n = 0;
    for (int32_t y = 0; y < bitmap.getHeight(); ++y)
        for (int32_t x = 0; x < bitmap.getWidth(); ++x) {
            const uint32_t p = pixelAt(bitmap, x, y);
            if ((p >> 24) < 200 || (withoutOutline && luminance(p) < 0.2f))
                continue;
            r += red(p);
            g += green(p);
            b += blue(p);
            ++n;
        }
    if (n == 0)
        return 0;
    return (uint32_t(r / double(n)) << 16) | (uint32_t(g / double(n)) << 8) | uint32_t(b / double(n));
}

// The share of a sprite's opaque pixels that differ clearly from the floor pixels behind them, the sprite
// centred on a floor cell (repeated where the sprite is larger).
float distinctFraction(MemoryBitmap& sprite, MemoryBitmap& floor)
{
    const int32_t fw = floor.getWidth(), fh = floor.getHeight();
    int64_t opaque = 0, distinct = 0;
    for (int32_t y = 0; y < sprite.getHeight(); ++y)
        for (int32_t x = 0; x < sprite.getWidth(); ++x) {
            const uint32_t p = pixelAt(sprite, x, y);
            if ((p >> 24) < 200)
                continue;
            const int32_t fx = ((x - sprite.getWidth() / 2 + fw / 2) % fw + fw) % fw;
            const int32_t fy = ((y - sprite.getHeight() / 2 + fh / 2) % fh + fh) % fh;
            ++opaque;
            distinct += distance(p, pixelAt(floor, fx, fy)) >= 0.12f;
        }
    return opaque ? float(distinct) / float(opaque) : 0.0f;
}

class WorldLooks : public ::testing::TestWithParam<World>, protected test::ShippedTree {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTree("res/Themes/meadowTheme.xml"));
        base->load("res/Themes/baseTheme.xml");
        app.takeLog();
    }

    void TearDown() override { closeTree(); }

    // The world theme as the game loads it, with the base theme as its parent.
    Ref<game::GameTheme> world()
    {
        Ref<game::GameTheme> out = new game::GameTheme;
        out->load(GetParam().themeFile);
        out->setParent(base.get());
        return out;
    }

    ThemeFile entries(const std::string& file)
    {
        ThemeFile out;
        ThemeImages reader(out);
        app.parseXmlFile(file, &reader);
        return out;
    }

    std::string takeLog()
    {
        std::string out;
        for (const std::string& line : app.takeLog())
            out += line;
        return out;
    }

    void writeSheet(MemoryBitmap& bitmap, const std::string& name) { test::writeSheet(paths, bitmap, name); }

    Ref<MemoryBitmap> bitmapOf(Bitmap* bitmap)
    {
        return Ref<MemoryBitmap>(dynamic_cast<MemoryBitmap*>(bitmap));
    }

    Ref<game::Theme> base = new game::Theme;
};

TEST_P(WorldLooks, FloorTilesAndDecosAreTheWorldsOwn)
{
    Ref<game::GameTheme> theme;
    ASSERT_NO_THROW(theme = world());
    Ref<game::GameTheme> meadow = new game::GameTheme;
    meadow->load("res/Themes/meadowTheme.xml");
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(entries(GetParam().themeFile).basePath, GetParam().folder);
    ASSERT_EQ(theme->getFloorTileCount(), meadow->getFloorTileCount());
    for (int32_t n = 0; n < theme->getFloorTileCount(); ++n)
        EXPECT_NE(theme->getFloorTile(n), meadow->getFloorTile(n)) << n;
    // Every deco is the world's own picture; beside the meadow's deco names it has flat ones and ones for
    // the walls of its own.
    int32_t flat = 0, wall = 0;
    for (const std::string& name : theme->getDecoNames()) {
        EXPECT_NE(theme->getImage(name), nullptr) << name;
        EXPECT_NE(theme->getImage(name), meadow->getImage(name)) << name << " is the meadow's picture";
        if (!meadow->getImage(name))
            (isWallDeco(name) ? wall : flat) += 1;
    }
    EXPECT_GE(flat, 3);
    EXPECT_GE(wall, 1);
    EXPECT_EQ(takeLog(), "");
}

// The random pick plays the world's two tunes and no other; the tunes the world's levels name come through the
// parent; each decodes to a tune of at least twenty seconds that neither starts nor ends in silence, so its
// loop has no gap.
TEST_P(WorldLooks, OnlyTheWorldsOwnTunesArePickedAndNoneStartsOrEndsInSilence)
{
    Ref<game::GameTheme> theme = world();
    EXPECT_EQ(takeLog(), "");
    std::set<std::string> picked;
    for (int32_t i = 0; i < 20; ++i) {
        MusicTrack* track = theme->pickRandomMusic();
        ASSERT_NE(track, nullptr);
        picked.insert(track->getName());
    }
    app.takeLog();
    std::set<std::string> own;
    for (const std::string& name : GetParam().music) {
        ASSERT_NE(theme->getMusic(name), nullptr) << name;
        own.insert(theme->getMusic(name)->getName());
    }
    EXPECT_EQ(picked, own) << "the random pick plays the world's own two tunes";

    std::vector<std::string> files(own.begin(), own.end());
    for (const std::string& name : GetParam().namedMusic) {
        MusicTrack* track = theme->getMusic(name);
        ASSERT_NE(track, nullptr) << name << " is found through the theme's parent";
        files.push_back(track->getName());
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(app.fileExists(file));
        Ref<SoundStreamAdapter> adapter = new SoundStreamAdapter(app.openFile(file));
        std::unique_ptr<OggDecoder> decoder = openOggDecoder(adapter.get());
        ASSERT_NE(decoder, nullptr);
        const int32_t channels = decoder->getChannels();
        ASSERT_GE(channels, 1);
        std::vector<int16_t> samples(decoder->getDecodedSize() / 2);
        std::vector<int16_t> block(8192);
        size_t filled = 0;
        for (int32_t got = 1; got > 0 && filled < samples.size();) {
            got = decoder->read(block.data(), int32_t(block.size() * 2));
            for (int32_t i = 0; i < got / 2 && filled < samples.size(); ++i)
                samples[filled++] = block[size_t(i)];
        }
        ASSERT_EQ(filled, samples.size());
        const size_t frames = samples.size() / size_t(channels);
        const size_t rate = size_t(decoder->getSampleRate());
        EXPECT_GE(frames, 20 * rate);
        auto rms = [&](size_t from, size_t count) {
            double sum = 0.0;
            for (size_t i = from * size_t(channels); i < (from + count) * size_t(channels); ++i)
                sum += double(samples[i]) * double(samples[i]);
            return std::sqrt(sum / double(count * size_t(channels)));
        };
        const double whole = rms(0, frames);
        EXPECT_GT(whole, 1000.0) << "silent";
        EXPECT_GT(rms(0, rate / 10), whole * 0.05) << "starts with a gap";
        EXPECT_GT(rms(frames - rate / 10, rate / 10), whole * 0.05) << "ends with a gap";
    }
    EXPECT_EQ(takeLog(), "");
}

// The first level drawn as the game screen draws it in this world, and a swatch of the creatures on each floor
// tile, which lands in the build's sheets.
class WorldLookSheets : public WorldLooks {
protected:
    void SetUp() override
    {
        WorldLooks::SetUp();
        game.strings->load("res/menuAssets/menuStrings.xml");
        game::GameServices::setInstance(&game);
        monsters->load(game::MonsterManifest::kPath, game::monsterClassLookup());
        app.takeLog();
    }

    void TearDown() override
    {
        game::GameServices::setInstance(nullptr);
        WorldLooks::TearDown();
    }

    ShippedGame game;
    Ref<game::MonsterManifest> monsters = new game::MonsterManifest;
};

TEST_P(WorldLookSheets, FirstLevelShowsWallsAndMarksReadableAgainstTheFloor)
{
    Ref<game::GameTheme> theme = world();
    Ref<ShippedLevel> level = new ShippedLevel;
    level->dashCharges = 2;
    level->setTheme(theme.get());
    level->setMonsterManifest(monsters.get());
    ASSERT_TRUE(level->loadFromFile("res/levels/meadow01.xml"));
    Ref<game::GameScreen> screen = new game::GameScreen;
    Ref<game::GameHud> hud = new game::GameHud;
    screen->loadLayout("res/screenLayouts/normalGameLayout.xml");
    screen->setMaze(level->getMaze());
    screen->setTheme(theme.get());
    screen->renderMaze(&level->getDecos());
    ASSERT_NO_THROW(hud->bindLayout("res/screenLayouts/normalGameHUD.xml", level.get()));
    hud->setScore(12340);
    screen->addToLayer(game::ScreenLayer::Hud, hud.get());
    FrameEvent frame;
    frame.elapsed = 0.02f;
    hud->update(frame);
    Ref<MemoryBitmap> out = new MemoryBitmap;
    out->allocate(640, 480);
    Ref<SoftRenderContext> context = new SoftRenderContext(out.get());
    screen->draw(*context);
    EXPECT_EQ(takeLog(), "");

    // A wall reads by its top face against the floor behind it and by its front face against the floor in
    // front of it: the wall south of (5,3) between plain floor and loose ground, the wall east of (7,1) in the
    // paving, the wall south of (2,6) behind the flowers. The pixel of the wall and the floor's pixel beside it
    // differ clearly.
    const auto cx = [](int32_t x) { return kOffset + x * kCell + kCell / 2; };
    const auto edge = [](int32_t n) { return kOffset + n * kCell; };
    const struct {
        const char* what;
        Point wall, floor;
    } cases[] = {
        {"top face over the plain floor", {cx(5), edge(4) - 6}, {cx(5) - 10, edge(4) - 20}},
        {"front face over loose ground", {cx(5), edge(4) + 2}, {cx(5) - 10, edge(4) + 14}},
        {"top face in the paving", {edge(8), cx(1)}, {edge(8) - 14, cx(1)}},
        {"top face over the flowers", {cx(2), edge(7) - 6}, {cx(2) - 10, edge(7) - 20}},
        // The one-way gate east of (8,8) is a mark on the floor, and as plain to see.
        {"one-way arrow", {edge(9) - 4, cx(8)}, {edge(9) - 4, cx(8) - 16}},
    };
    for (const auto& c : cases) {
        const uint32_t wall = pixelAt(*out, c.wall.x, c.wall.y), floor = pixelAt(*out, c.floor.x, c.floor.y);
        EXPECT_GT(distance(wall, floor), 0.1f) << c.what << ": wall " << std::hex << (wall & 0xFFFFFF) << ", floor "
                                               << (floor & 0xFFFFFF);
    }
}

// Followers, heroes and monsters on each floor tile: the floor is bright enough for the dark outline round
// every creature to show, most of a creature's pixels stand apart from the floor behind them, and a follower's
// colour, which says where it goes home, stands apart from the floor's.
TEST_P(WorldLookSheets, CreaturesStandOutOnEveryFloorTile)
{
    Ref<game::GameTheme> theme = world();
    Ref<game::Theme> creatures = new game::Theme;
    creatures->load("res/Themes/wimbitTheme.xml");
    const std::vector<std::pair<std::string, game::Theme*>> kinds = {
        {"followGreenS", creatures.get()}, {"followBlueS", creatures.get()},  {"followPurpleS", creatures.get()},
        {"followYellowS", creatures.get()}, {"DeradSouth0", creatures.get()}, {"DizzySouth0", creatures.get()},
        {"RizzoSouth0", creatures.get()},  {"BozzSouth0", creatures.get()},  {"DocSouth0", creatures.get()},
        {"genericZoogBlob0", base.get()},  {"fireZoogBlob0", base.get()},    {"armorZoogSouth", base.get()},
        {"cloakZoogSouth", base.get()},
    };
    // The floors as a cell shows them: tiles 0 to 5, and the see-through tile over the picture under the floor.
    std::vector<Ref<MemoryBitmap>> floors;
    for (int32_t n = 0; n < theme->getFloorTileCount(); ++n) {
        Ref<MemoryBitmap> cell = new MemoryBitmap;
        cell->allocate(kCell, kCell);
        cell->fill(Color(0.0f, 0.0f, 0.0f, 1.0f));
        Ref<SoftRenderContext> paint = new SoftRenderContext(cell.get());
        if (theme->isSeeThroughTile(n)) {
            Bitmap* under = theme->getImage("underBg");
            ASSERT_NE(under, nullptr);
            under->setPivotMode(0);
            paint->drawImageAt(under, -200.0f, -200.0f);
        }
        Bitmap* tile = theme->getFloorTile(n);
        tile->setPivotMode(1);
        tile->setAlphaType(kAlphaBlend, 0);
        paint->drawImageAt(tile, float(kCell) / 2.0f, float(kCell) / 2.0f);
        floors.push_back(cell);
    }
    const int32_t size = 56;
    Ref<MemoryBitmap> sheet = new MemoryBitmap;
    sheet->allocate(size * int32_t(kinds.size()), size * int32_t(floors.size()));
    Ref<SoftRenderContext> context = new SoftRenderContext(sheet.get());
    for (size_t row = 0; row < floors.size(); ++row) {
        const uint32_t floor = meanColour(*floors[row], false);
        EXPECT_GT(luminance(floor) - luminance(0x2a1a2e), 0.2f) << "tile " << row << " is too dark for the outlines";
        floors[row]->setPivotMode(1);
        for (size_t column = 0; column < kinds.size(); ++column) {
            const auto& [name, holder] = kinds[column];
            Ref<MemoryBitmap> creature = bitmapOf(holder->getImage(name));
            ASSERT_NE(creature, nullptr) << name;
            const float x = float(int32_t(column) * size + size / 2), y = float(int32_t(row) * size + size / 2);
            context->drawImageAt(floors[row].get(), x, y);
            creature->setPivotMode(1);
            creature->setAlphaType(kAlphaBlend, 0);
            context->drawImageAt(creature.get(), x, y);
            EXPECT_GT(distinctFraction(*creature, *floors[row]), 0.5f) << name << " on tile " << row;
            const uint32_t body = meanColour(*creature, true);
            if (name.rfind("follow", 0) == 0) {
                EXPECT_GT(distance(body, floor), 0.1f) << name << " on tile " << row << ": " << std::hex
                                                       << (body & 0xFFFFFF) << " on " << (floor & 0xFFFFFF);
            }
        }
    }
    writeSheet(*sheet, std::string(GetParam().name) + "Creatures.png");
    EXPECT_EQ(takeLog(), "");
}

std::string worldName(const ::testing::TestParamInfo<World>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Shipped, WorldLooks, ::testing::ValuesIn(kWorlds), worldName);
INSTANTIATE_TEST_SUITE_P(Shipped, WorldLookSheets, ::testing::ValuesIn(kWorlds), worldName);

} // namespace
