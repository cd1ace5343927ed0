// The shipped world themes, one row of the table each: the theme file loads through the game's own loader
// without a log line, holds every entry the meadow theme has (at the meadow's sizes where the maze renderer
// relies on them), its two tunes decode and loop without a jump, and its map picture is shipped with a
// trail through the chapter's map positions. The first level is drawn in every theme into the build's
// sheets, with followers and monsters on every kind of floor, and the pictures are checked for contrast:
// walls, followers and monsters must stand out from each floor tile.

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
#include "game/creatures/GenericZoog.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/MonsterManifest.h"
#include "game/play/PlayController.h"
#include "game/world/GameScreen.h"
#include "game/world/GameServices.h"
#include "game/world/GameTheme.h"
#include "game/world/MonsterSource.h"

namespace {

using engine::MemoryBitmap;
using engine::Point;
using engine::Ref;
namespace fs = std::filesystem;

struct World {
    const char* name;
    const char* music[2];
};

std::ostream& operator<<(std::ostream& out, const World& world) { return out << world.name; }

const World kWorlds[] = {
    { "meadow", { "meadowMorning", "meadowDusk" } },
    { "woods", { "woodsDawn", "woodsNight" } },
    { "dunes", { "dunesNoon", "dunesWind" } },
    { "glacier", { "glacierEcho", "glacierDrift" } },
    { "volcano", { "volcanoRumble", "volcanoForge" } },
};

// Every chapter's levels sit at these points of the map screen, in level order.
const Point kMapPositions[] = { { 90, 380 }, { 170, 320 }, { 120, 240 }, { 200, 170 }, { 290, 120 },
    { 370, 190 }, { 330, 280 }, { 420, 350 }, { 510, 280 }, { 560, 170 } };

const char* const kFollowerColours[] = { "Green", "Blue", "Purple", "Yellow" };

// Two open cells of meadow01 for each solid floor tile number 0 to 5, free of cages, homes and spawners: one
// for a monster, one for a follower of each colour.
struct TileCells {
    Point monster, followers;
};
const TileCells kTileCells[] = { { { 4, 1 }, { 5, 1 } }, { { 3, 3 }, { 3, 2 } }, { { 9, 3 }, { 9, 2 } },
    { { 5, 5 }, { 6, 4 } }, { { 3, 7 }, { 3, 6 } }, { { 9, 7 }, { 8, 6 } } };

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

float distance(const Rgb& a, const Rgb& b)
{
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// The mean colour of the opaque pixels of a rectangle, leaving out the dark outlines.
Rgb meanColour(MemoryBitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height)
{
    Rgb sum;
    int32_t n = 0;
    for (int32_t y = std::max(top, 0); y < std::min(top + height, bitmap.getHeight()); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(left + width, bitmap.getWidth()); ++x) {
            const uint32_t p = test::pixelAt(bitmap, x, y);
            if ((p >> 24) < 200 || test::luminance(p) < 0.2f)
                continue;
            sum.r += float(test::red(p));
            sum.g += float(test::green(p));
            sum.b += float(test::blue(p));
            ++n;
        }
    if (n == 0)
        return sum;
    return { sum.r / float(n), sum.g / float(n), sum.b / float(n) };
}

Rgb meanColour(engine::Bitmap* bitmap)
{
    auto* memory = dynamic_cast<MemoryBitmap*>(bitmap);
    if (!memory)
        return {};
    return meanColour(*memory, 0, 0, memory->getWidth(), memory->getHeight());
}

// The share of a sprite's opaque pixels whose colour is far from the floor's.
constexpr float kStandingOut = 0.5f;
float standingOut(MemoryBitmap& sprite, const Rgb& floor)
{
    int32_t opaque = 0, apart = 0;
    for (int32_t y = 0; y < sprite.getHeight(); ++y)
        for (int32_t x = 0; x < sprite.getWidth(); ++x) {
            const uint32_t p = test::pixelAt(sprite, x, y);
            if ((p >> 24) < 200)
                continue;
            ++opaque;
            apart += distance({ float(test::red(p)), float(test::green(p)), float(test::blue(p)) }, floor) > 50.0f;
        }
    return opaque ? float(apart) / float(opaque) : 0.0f;
}

// A spawner of the test's own, so that a monster comes out on a chosen cell.
class CellSource : public game::MonsterSource {
public:
    CellSource(game::Level* owner, game::MonsterType* type, const Point& cell)
        : MonsterSource(owner)
        , m_type(type)
    {
        setCell(cell);
    }
    std::string getAiClass() const override { return m_type->getAiClass(); }
    engine::Object* getMonsterType() const override { return m_type; }

private:
    game::MonsterType* m_type;
};

class WorldThemes : public ::testing::TestWithParam<World>, protected test::ShippedTree {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTree("res/Themes/meadowTheme.xml"));
        game.heroName = "Derad";
        base->load("res/Themes/baseTheme.xml");
        app.takeLog();
        game::GameServices::setInstance(&game);
    }

    void TearDown() override
    {
        game::GameServices::setInstance(nullptr);
        closeTree();
    }

    std::string world() const { return GetParam().name; }
    std::string themeFile() const { return "res/Themes/" + world() + "Theme.xml"; }

    Ref<game::GameTheme> load(const std::string& file, bool withParent = true)
    {
        Ref<game::GameTheme> theme = new game::GameTheme;
        EXPECT_NO_THROW(theme->load(file)) << file;
        if (withParent)
            theme->setParent(base.get());
        return theme;
    }

    // The first level in the theme, on a game screen with the game's layout, as the play controller loads it.
    Ref<game::PlayController> firstLevel(game::GameScreen* screen, game::GameTheme* theme)
    {
        EXPECT_TRUE(screen->loadLayout("res/screenLayouts/normalGameLayout.xml"));
        if (!creatures) {
            creatures = new game::Theme;
            creatures->load("res/Themes/wimbitTheme.xml");
            manifest = new game::MonsterManifest;
            EXPECT_TRUE(manifest->load(game::MonsterManifest::kPath, game::monsterClassLookup()));
            // The manifest names the kinds the game does not play yet; their data has tests of its own.
            app.takeLog();
        }
        Ref<game::PlayController> play = new game::PlayController(screen);
        play->setTheme(theme);
        play->setCreatureTheme(creatures.get());
        play->setMonsterManifest(manifest.get());
        EXPECT_TRUE(play->loadLevel("res/levels/meadow01.xml"));
        screen->setTheme(theme);
        return play;
    }

    test::ThemeFile entries(const std::string& file)
    {
        test::ThemeFile out;
        test::ThemeImages reader(out);
        app.parseXmlFile(file, &reader);
        return out;
    }

    test::ShippedGame game;
    Ref<game::Theme> base = new game::Theme;
    Ref<game::Theme> creatures;
    Ref<game::MonsterManifest> manifest;
};

TEST_P(WorldThemes, LoadsWithoutALogLineAndHasEveryMeadowEntry)
{
    Ref<game::GameTheme> theme = load(themeFile(), false);
    expectNothingLogged(themeFile());
    Ref<game::GameTheme> meadow = load("res/Themes/meadowTheme.xml", false);
    const test::ThemeFile own = entries(themeFile());
    EXPECT_EQ(own.basePath, "res/Themes/" + world());
    std::set<std::string> names;
    for (const test::ThemeImage& image : own.images)
        names.insert(image.name);
    for (const test::ThemeImage& image : entries("res/Themes/meadowTheme.xml").images) {
        SCOPED_TRACE(image.name);
        EXPECT_EQ(names.count(image.name), 1u) << "missing from " << themeFile();
        // The theme's own entry, not a fallback.
        engine::Bitmap* mine = theme->getImage(image.name);
        ASSERT_NE(mine, nullptr);
        // Decos are placed by their centre and may have their own size; the maze pieces are cut to the
        // renderer's geometry.
        const bool deco = image.name.find("deco") != std::string::npos || image.name.find("Deco") != std::string::npos;
        if (!deco) {
            EXPECT_EQ(mine->getWidth(), meadow->getImage(image.name)->getWidth());
            EXPECT_EQ(mine->getHeight(), meadow->getImage(image.name)->getHeight());
        }
    }
    // Tiles 0 to 6 by number, with the meadow's meaning: only 6 is see-through, and no whole-screen
    // background painted under every cell covers it.
    EXPECT_EQ(theme->getImage("themeBg"), nullptr);
    ASSERT_EQ(theme->getFloorTileCount(), 7);
    for (int32_t n = 0; n < 7; ++n) {
        EXPECT_EQ(theme->isSeeThroughTile(n), n == 6) << n;
        EXPECT_EQ(theme->getFloorTile(n)->getWidth(), 47) << n;
        EXPECT_EQ(theme->getFloorTile(n)->getHeight(), 47) << n;
    }
    EXPECT_GE(theme->getDecoNameCount(), meadow->getDecoNameCount());
    for (const std::string& name : theme->getDecoNames())
        EXPECT_NE(theme->getImage(name), nullptr) << name;
    expectNothingLogged("the images");
}

// Both tunes decode to their end, are not silence, and the end runs into the start without a jump
// larger than the tune's own steps between samples; the random pick alternates between them.
TEST_P(WorldThemes, TunesDecodeAndLoopWithoutAJump)
{
    Ref<game::GameTheme> theme = load(themeFile());
    std::set<engine::MusicTrack*> picked;
    for (const char* name : GetParam().music) {
        SCOPED_TRACE(name);
        engine::MusicTrack* track = theme->getMusic(name);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->getName(), std::string("res/music/") + name + ".ogg");
        Ref<engine::SeekableInputStream> in = app.openFile(track->getName());
        ASSERT_NE(in, nullptr);
        Ref<engine::SoundStreamAdapter> adapter = new engine::SoundStreamAdapter(in);
        std::unique_ptr<engine::OggDecoder> decoder = engine::openOggDecoder(adapter.get());
        ASSERT_NE(decoder, nullptr) << "not Ogg Vorbis";
        const int32_t channels = decoder->getChannels();
        ASSERT_GE(channels, 1);
        std::vector<int16_t> all;
        std::vector<int16_t> block(8192);
        for (int32_t got = 1; got > 0 && all.size() * 2 <= decoder->getDecodedSize();) {
            got = decoder->read(block.data(), int32_t(block.size() * 2));
            all.insert(all.end(), block.begin(), block.begin() + std::max(got, 0) / 2);
        }
        EXPECT_EQ(all.size() * 2, decoder->getDecodedSize());
        const size_t frames = all.size() / size_t(channels);
        ASSERT_GT(frames, size_t(44100 * 10)) << "a tune lasts a while before it loops";
        // The steps between neighbouring samples inside the tune; the seam may be no larger than all but
        // the largest hundredth of them.
        int32_t peak = 0, seam = 0;
        std::vector<int32_t> steps;
        steps.reserve(all.size());
        for (size_t f = 0; f < frames; ++f)
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t v = all[f * size_t(channels) + size_t(c)];
                peak = std::max(peak, std::abs(v));
                if (f > 0)
                    steps.push_back(std::abs(v - all[(f - 1) * size_t(channels) + size_t(c)]));
            }
        for (int32_t c = 0; c < channels; ++c)
            seam = std::max(seam, std::abs(all[size_t(c)] - all[(frames - 1) * size_t(channels) + size_t(c)]));
        auto large = steps.begin() + std::ptrdiff_t(steps.size() * 99 / 100);
        std::nth_element(steps.begin(), large, steps.end());
        EXPECT_GT(peak, 3000) << "silent";
        EXPECT_LE(seam, *large) << "the loop jumps where the end meets the start";
    }
    expectNothingLogged("the tunes");
    for (int i = 0; i < 4; ++i)
        picked.insert(theme->pickRandomMusic());
    EXPECT_EQ(picked.size(), 2u);
}

// The map picture lies where the map screen looks for it (beside the theme file's folder), in the tree and
// in the archive, and a trail of one colour runs under every map position.
TEST_P(WorldThemes, MapPictureIsShippedWithATrailThroughTheMapPositions)
{
    const std::string map = "res/Themes/" + world() + "/themeMap.jpg";
    Ref<MemoryBitmap> picture = new MemoryBitmap;
    ASSERT_NO_THROW(picture->load(map, true));
    ASSERT_EQ(picture->getWidth(), 640);
    ASSERT_EQ(picture->getHeight(), 480);
    {
        test::FakeApp packed;
        packed.setBaseDirectory(paths.bin.string() + "/");
        ASSERT_TRUE(packed.addArchive((paths.bin / "OttumDash.tva").string()));
        EXPECT_TRUE(packed.fileExists(map));
        EXPECT_TRUE(packed.fileExists(themeFile()));
        EXPECT_TRUE(packed.logLines.empty());
    }
    std::vector<Rgb> onTrail;
    Rgb mean;
    for (const Point& at : kMapPositions) {
        onTrail.push_back(meanColour(*picture, at.x - 2, at.y - 2, 5, 5));
        mean.r += onTrail.back().r / 10.0f;
        mean.g += onTrail.back().g / 10.0f;
        mean.b += onTrail.back().b / 10.0f;
    }
    for (size_t i = 0; i < onTrail.size(); ++i)
        EXPECT_LT(distance(onTrail[i], mean), 40.0f) << "map position " << i + 1 << " is off the trail";
    // Away from the trail the picture is not the trail's colour everywhere.
    int32_t differs = 0;
    for (int32_t y = 20; y < 480; y += 40)
        for (int32_t x = 20; x < 640; x += 40)
            differs += distance(meanColour(*picture, x, y, 1, 1), mean) > 60.0f;
    EXPECT_GT(differs, 40);
}

// The first level in the theme, with its followers out of their cages, its monsters out of their spawners
// and one more monster on each kind of floor, goes into the build's sheets for a look by eye. The pictures
// behind it must keep walls, followers and monsters apart from every floor tile.
TEST_P(WorldThemes, FirstLevelDrawsWithWallsFollowersAndMonstersStandingOut)
{
    Ref<game::GameTheme> theme = load(themeFile());
    Ref<game::GameScreen> screen = new game::GameScreen;
    Ref<game::PlayController> play = firstLevel(screen.get(), theme.get());
    screen->renderMaze(&play->getDecos());
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    for (const Ref<game::CageSpawner>& cage : std::vector<Ref<game::CageSpawner>>(play->getCageSpawners()))
        play->spawnFollower(cage.get(), 0.05f);
    for (int i = 0; i < 10; ++i) {
        play->updateObjects(frame);
        screen->update(frame);
    }
    std::vector<Ref<game::MonsterSource>> sources = play->getMonsterSpawners();
    game::MonsterType* zoog = manifest->findType("GenericZoog");
    ASSERT_NE(zoog, nullptr);
    for (const TileCells& cells : kTileCells)
        sources.push_back(new CellSource(play.get(), zoog, cells.monster));
    for (const Ref<game::MonsterSource>& source : sources) {
        auto* made = dynamic_cast<game::GenericZoog*>(play->spawnMonster(source.get()));
        ASSERT_NE(made, nullptr);
        for (int i = 0; i < 60 && !made->isSpawned(); ++i) {
            made->update(frame);
            screen->update(frame);
        }
        EXPECT_TRUE(made->isSpawned());
    }
    screen->update(frame);
    expectNothingLogged("the level");

    Ref<MemoryBitmap> out = new MemoryBitmap;
    out->allocate(640, 480);
    Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    screen->draw(*context);
    // A follower of each colour beside the monster on every kind of floor.
    for (const TileCells& cells : kTileCells)
        for (int32_t c = 0; c < 4; ++c) {
            const Point& cell = cells.followers;
            engine::Bitmap* follower = creatures->getImage(std::string("follow") + kFollowerColours[c] + "S");
            ASSERT_NE(follower, nullptr);
            follower->setPivotMode(1);
            context->drawImageAt(follower, float(6 + cell.x * 47 + 12 + (c % 2) * 23),
                float(6 + cell.y * 47 + 12 + (c / 2) * 23));
        }
    test::writeSheet(paths, *out, world() + ".png");

    // The contrast, from the pictures themselves: most of a wall segment, of each follower and of the
    // monster (outline, shading and body together) is far in colour from the mean of every solid floor
    // tile.
    std::vector<std::pair<std::string, engine::Bitmap*>> standing { { "the walls", theme->getImage("hWallSegment") },
        { "the monster", theme->getImage(zoog->getEditorImage()) } };
    for (const char* colour : kFollowerColours)
        standing.push_back({ std::string("the ") + colour + " follower",
            creatures->getImage(std::string("follow") + colour + "S") });
    for (int32_t n = 0; n < 6; ++n) {
        SCOPED_TRACE("floor tile " + std::to_string(n));
        const Rgb floor = meanColour(theme->getFloorTile(n));
        for (const auto& [what, sprite] : standing) {
            auto* memory = dynamic_cast<MemoryBitmap*>(sprite);
            ASSERT_NE(memory, nullptr) << what;
            EXPECT_GT(standingOut(*memory, floor), kStandingOut) << what;
        }
    }
    play->clearObjects();
    play->setTheme(nullptr);
}

// A pool of the see-through tile in the first level: the under-floor picture shows through the middle of
// each pool cell, and the picture goes into the build's sheets beside the level's.
TEST_P(WorldThemes, SeeThroughTileShowsTheUnderFloor)
{
    Ref<game::GameTheme> theme = load(themeFile());
    Ref<game::GameScreen> screen = new game::GameScreen;
    Ref<game::PlayController> play = firstLevel(screen.get(), theme.get());
    const Point pool[] = { { 3, 4 }, { 4, 4 }, { 3, 5 }, { 4, 5 } };
    for (const Point& cell : pool)
        play->getMaze()->setFloorTile(cell, 6);
    screen->renderMaze(&play->getDecos());
    expectNothingLogged("the level");
    Ref<MemoryBitmap> out = new MemoryBitmap;
    out->allocate(640, 480);
    Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    screen->draw(*context);
    test::writeSheet(paths, *out, world() + "Pool.png");
    auto* under = dynamic_cast<MemoryBitmap*>(theme->getImage("underBg"));
    ASSERT_NE(under, nullptr);
    for (const Point& cell : pool) {
        const int32_t x = 6 + cell.x * 47 + 23, y = 6 + cell.y * 47 + 23;
        EXPECT_LT(distance(meanColour(*out, x - 3, y - 3, 7, 7), meanColour(*under, x - 3, y - 3, 7, 7)), 70.0f)
            << cell.x << "," << cell.y;
    }
    play->clearObjects();
    play->setTheme(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shipped, WorldThemes, ::testing::ValuesIn(kWorlds),
    [](const ::testing::TestParamInfo<World>& info) { return std::string(info.param.name); });

} // namespace
