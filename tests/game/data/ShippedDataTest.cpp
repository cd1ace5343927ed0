// Every file the build ships under res/ is read through the loader the game reads it with, in disk mode
// from the data tree and once more from the packed archive; nothing may be logged while loading, and every
// name the code looks up (layout components, strings, theme images, sounds and tunes, fonts, levels) is
// there, and every sound the data names decodes. A level is
// drawn with the shipped theme, game layout and HUD into the build tree for a look by eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <set>
#include <memory>
#include <sstream>

#include "DataTree.h"
#include "ShippedLevel.h"
#include "ShippedTree.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/io/InputStream.h"
#include "engine/audio/SoundDevice.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/SplatFactory.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "game/creatures/MonsterClasses.h"
#include "game/play/PlayController.h"
#include "game/world/GameHud.h"
#include "game/world/GameScreen.h"
#include "game/world/GameServices.h"
#include "game/world/GameTheme.h"
#include "game/world/Level.h"
#include "game/world/LevelManifest.h"
#include "game/world/StringTable.h"
#include "support/FakeApp.h"

using namespace engine;
using namespace test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kCell = 47;
constexpr int32_t kOffset = 6;

using test::joined;
using test::shippedFiles;
using test::ShippedGame;
using test::ShippedLevel;

class ShippedData : public ::testing::Test, protected test::ShippedTree {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTree("res/Themes/meadowTheme.xml"));
        // The levels name their monsters' types.
        monsters->load(game::MonsterManifest::kPath, game::monsterClassLookup());
        app.takeLog();
    }

    void TearDown() override { closeTree(); }

    // The world theme as the game loads it: the meadow theme with the base theme as its parent.
    Ref<game::GameTheme> worldTheme()
    {
        Ref<game::Theme> base = new game::Theme;
        base->load("res/Themes/baseTheme.xml");
        Ref<game::GameTheme> world = new game::GameTheme;
        world->load("res/Themes/meadowTheme.xml");
        world->setParent(base.get());
        return world;
    }

    Ref<ShippedLevel> level(const std::string& path, game::Theme* theme)
    {
        Ref<ShippedLevel> out = new ShippedLevel;
        out->setTheme(theme);
        out->setMonsterManifest(monsters.get());
        EXPECT_TRUE(out->loadFromFile(path)) << path;
        return out;
    }

    Ref<game::MonsterManifest> monsters = new game::MonsterManifest;
};

TEST_F(ShippedData, ThemesLoadWithEveryImageTheMazeRendererAsksFor)
{
    Ref<game::GameTheme> world;
    ASSERT_NO_THROW(world = worldTheme());
    expectNothingLogged("the themes");
    for (const char* name : {"underBg", "filledTile", "filledTileA", "filledTileS", "vWallSegment",
                             "vWallSegmentS", "hWallSegment", "hWallSegmentS", "oneWayEast", "oneWayWest",
                             "oneWaySouth", "oneWayNorth", "vWallSecretReveal", "hWallSecretReveal", "wallPost",
                             "wallPostShort", "DecoMissingEditor", "cellHighlight"})
        EXPECT_NE(world->getImage(name), nullptr) << name;
    EXPECT_EQ(world->getFloorTileCount(), 7);
    EXPECT_TRUE(world->hasSeeThroughTiles());
    EXPECT_EQ(world->getImage("themeBg"), nullptr)
        << "painted under every cell, it would cover the see-through tile";
    EXPECT_GE(world->getDecoNameCount(), 5);
    for (const std::string& name : world->getDecoNames())
        EXPECT_NE(world->getImage(name), nullptr) << name;
}

// Every sound and tune the themes and layouts name is a shipped Ogg Vorbis file (the name table's test
// decodes each shipped sound to its end).
TEST_F(ShippedData, EverySoundTheDataNamesIsAShippedOggFile)
{
    std::set<std::string> files;
    for (const std::string& theme : shippedFiles(paths.tree, "res/Themes", ".xml")) {
        ThemeFile entries;
        ThemeImages reader(entries);
        app.parseXmlFile(theme, &reader);
        for (const ThemeImage& entry : entries.sounds)
            files.insert(entry.file);
    }
    for (const std::string& layout : shippedFiles(paths.tree, "res/screenLayouts", ".xml")) {
        std::vector<std::string> named;
        LayoutSounds reader(named);
        app.parseXmlFile(layout, &reader);
        files.insert(named.begin(), named.end());
    }
    ASSERT_GE(files.size(), 3u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(app.fileExists(file)) << "named but not shipped";
        Ref<SeekableInputStream> in = app.openFile(file);
        ASSERT_NE(in, nullptr);
        Ref<SoundStreamAdapter> adapter = new SoundStreamAdapter(in);
        std::unique_ptr<OggDecoder> decoder = openOggDecoder(adapter.get());
        ASSERT_NE(decoder, nullptr) << "not Ogg Vorbis";
        EXPECT_GT(decoder->getDecodedSize(), 0u);
    }
    expectNothingLogged("the sounds");
}

// The sounds the code plays by name are entries of the world theme or its parent, and the world has tunes
// enough for a random pick that never repeats.
TEST_F(ShippedData, WorldThemeHasEverySoundTheCodePlaysAndTwoTunes)
{
    Ref<game::GameTheme> world = worldTheme();
    expectNothingLogged("the themes");
    for (const char* name : {"bonusWarningSound"})
        EXPECT_NE(world->getSound(name), nullptr) << name;
    engine::MusicTrack* first = world->pickRandomMusic();
    ASSERT_NE(first, nullptr);
    engine::MusicTrack* second = world->pickRandomMusic();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (engine::MusicTrack* track : {first, second})
        EXPECT_TRUE(app.fileExists(track->getName())) << track->getName();
}

TEST_F(ShippedData, EveryLayoutLoadsWithoutALogLine)
{
    const std::vector<std::string> layouts = shippedFiles(paths.tree, "res/screenLayouts", ".xml");
    ASSERT_GE(layouts.size(), 2u);
    for (const std::string& file : layouts) {
        Ref<TransitionScreen> screen = new TransitionScreen;
        EXPECT_TRUE(screen->loadLayout(file)) << file;
        expectNothingLogged(file);
    }
}

TEST_F(ShippedData, HudLayoutHasEveryComponentTheHudLooksUp)
{
    Ref<TransitionScreen> hud = new TransitionScreen;
    ASSERT_TRUE(hud->loadLayout("res/screenLayouts/normalGameHUD.xml"));
    const struct {
        const char* name;
        const char* type;
    } expected[] = {
        {"scoreText", "TextItem"}, {"cloneCountText", "TextItem"}, {"timerText", "TextItem"},
        {"levelText", "TextItem"}, {"specialMeter", "Image"}, {"heroWimbitHudGroup", "FadeContainer"},
        {"timerGroup", "FadeContainer"}, {"bonusLetterGroup", "FadeContainer"}, {"letter0", "Image"},
        {"letter1", "Image"}, {"letter2", "Image"}, {"letter3", "Image"}, {"letter4", "Image"},
    };
    for (const auto& e : expected) {
        Component* component = hud->getComponent(e.name);
        ASSERT_NE(component, nullptr) << e.name;
        EXPECT_EQ(component->getTypeName(), e.type) << e.name;
    }
    // The texts the HUD fills in have a font with every character it writes into them.
    for (const char* name : {"scoreText", "cloneCountText", "timerText", "levelText"}) {
        auto* text = hud->find<TextItem>(name);
        ASSERT_NE(text->getFont(), nullptr) << name;
        for (const char c : std::string("0123456789,") + "Level Bonus")
            EXPECT_TRUE(c == ' ' || text->getFont()->hasGlyph(static_cast<uint8_t>(c))) << name << ": " << c;
    }
    // The meter reveals 11 pixels a unit from x = 1: five units need 56 pixels.
    auto* meter = hud->find<Image>("specialMeter");
    ASSERT_NE(meter->getBitmap(), nullptr);
    EXPECT_GE(meter->getBitmap()->getWidth(), 56);
}

// The controller sends the score points of play to (570, 130), where the HUD shows the score: the point lies
// on the score's digits, a digit or more in from either end and in the middle half of the line, whatever
// score the HUD writes there.
TEST_F(ShippedData, HudScoreLiesWhereTheScorePointsFly)
{
    const float destinationX = 570.0f, destinationY = 130.0f;
    Ref<TransitionScreen> hud = new TransitionScreen;
    ASSERT_TRUE(hud->loadLayout("res/screenLayouts/normalGameHUD.xml"));
    auto* score = hud->find<TextItem>("scoreText");
    ASSERT_NE(score, nullptr);
    engine::Font* font = score->getFont();
    ASSERT_NE(font, nullptr);
    const float digit = static_cast<float>(font->getStringWidth("0"));
    for (const uint32_t points : { 0u, 45600u, 999999u }) {
        score->setZeroPaddedNumber(points, 1);
        const float width = static_cast<float>(font->getStringWidth(score->getText()));
        const float height = static_cast<float>(font->getLineHeight());
        const float left = score->getPosition().x - width * 0.5f * static_cast<float>(score->getXAlign());
        const float top = score->getPosition().y - height * 0.5f * static_cast<float>(score->getYAlign());
        EXPECT_GE(destinationX, left + digit) << score->getText();
        EXPECT_LE(destinationX, left + width - digit) << score->getText();
        EXPECT_GE(destinationY, top + height * 0.25f) << score->getText();
        EXPECT_LE(destinationY, top + height * 0.75f) << score->getText();
    }
}

TEST_F(ShippedData, EveryFontLoadsAndItsSheetHoldsItsGlyphs)
{
    const std::vector<std::string> fonts = shippedFiles(paths.tree, "res/fonts", ".xml");
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), "res/fonts/ArialNarrow14.xml"), fonts.end());
    ASSERT_GE(fonts.size(), 4u);
    for (const std::string& file : fonts) {
        SCOPED_TRACE(file);
        Ref<Font> font;
        ASSERT_NO_THROW(font = app.loadFont(file));
        expectNothingLogged(file);
        ASSERT_NE(font->getImage(), nullptr);
        EXPECT_GT(font->getHeight(), 8);
        EXPECT_GT(font->getSpaceWidth(), 0);
        for (const char c : std::string("0123456789%,.:!?ABCXYZabcxyz"))
            ASSERT_TRUE(font->hasGlyph(static_cast<uint8_t>(c))) << c;
        for (int32_t c = 33; c < 256; ++c) {
            if (!font->hasGlyph(static_cast<uint8_t>(c)))
                continue;
            const Rect r = font->getGlyphRect(static_cast<uint8_t>(c));
            EXPECT_LE(r.right, font->getImage()->getWidth()) << c;
            EXPECT_LE(r.bottom, font->getImage()->getHeight()) << c;
        }
    }
}

// Each shipped font rasterised again from the options the build used gives the same bytes.
TEST_F(ShippedData, FontsAreRasterisedTheSameOnEveryRun)
{
    std::ifstream list(paths.data / "fonts.txt");
    ASSERT_TRUE(list) << "the build writes its font list beside the tree";
    const fs::path folder = paths.scratch("fontgen_test_");
    fs::remove_all(folder);
    fs::create_directories(folder);
    int32_t fonts = 0;
    std::string line;
    while (std::getline(list, line) && fonts < 64) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        const std::string name = line.substr(0, bar);
        const std::string base = (folder / fs::path(name).filename()).string();
        const std::string command = (paths.bin / "fontgen").string() + " --out " + base + " --image " + name +
                                    ".png " + line.substr(bar + 1) + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(readAll(base + ".png"), readAll(paths.tree / (name + ".png"))) << name;
        EXPECT_EQ(readAll(base + ".xml"), readAll(paths.tree / (name + ".xml"))) << name;
        ++fonts;
    }
    fs::remove_all(folder);
    EXPECT_GE(fonts, 4);
}

TEST_F(ShippedData, StringTableHasTheHudFormats)
{
    Ref<game::StringTable> strings = new game::StringTable;
    ASSERT_NO_THROW(strings->load("res/menuAssets/menuStrings.xml"));
    expectNothingLogged("the string table");
    const std::string level = strings->getString("hudLevelTextFormat");
    const std::string bonus = strings->getString("hudBonusTextFormat");
    // One number in the level text, none in the bonus text.
    EXPECT_EQ(level.find("%d"), level.rfind('%'));
    EXPECT_NE(level.find("%d"), std::string::npos);
    EXPECT_EQ(bonus.find('%'), std::string::npos);
    EXPECT_NE(bonus, game::StringTable::kMissingString);
}

TEST_F(ShippedData, ManifestListsTheThemeAndEveryShippedLevel)
{
    Ref<game::LevelManifest> manifest = new game::LevelManifest;
    ASSERT_TRUE(manifest->load("res/levels/levelManifestNormal.xml"));
    expectNothingLogged("the manifest");
    ASSERT_GE(manifest->getEntryCount(), 3);
    EXPECT_EQ(manifest->getEntryType(0), game::ManifestEntryType::Theme);
    EXPECT_EQ(manifest->findThemeEntryForLevel(1), 0);
    std::set<std::string> listed;
    for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
        const std::string path = manifest->getEntryPath(i);
        // A story entry names a script that every hero with scenes has in its own folder.
        if (manifest->getEntryType(i) == game::ManifestEntryType::Story) {
            for (const char* hero : {"Derad", "Dizzy", "Rizzo", "Bozz"})
                EXPECT_TRUE(app.fileExists(std::string("res/story/") + hero + "/" + path)) << hero << " " << path;
            continue;
        }
        EXPECT_TRUE(app.fileExists(path)) << path;
        if (manifest->getEntryType(i) == game::ManifestEntryType::Level ||
            manifest->getEntryType(i) == game::ManifestEntryType::Bonus)
            listed.insert(path);
    }
    // The retro game plays levels and bonus rounds of its own.
    Ref<game::LevelManifest> retro = new game::LevelManifest;
    ASSERT_TRUE(retro->load("res/levels/levelManifestRetro.xml"));
    for (int32_t i = 0; i < retro->getEntryCount(); ++i)
        if (retro->getEntryType(i) == game::ManifestEntryType::Level
            || retro->getEntryType(i) == game::ManifestEntryType::Bonus)
            listed.insert(retro->getEntryPath(i));
    for (const std::string& file : shippedFiles(paths.tree, "res/levels", ".xml"))
        if (file.find("levelManifest") == std::string::npos) {
            EXPECT_EQ(listed.count(file), 1u) << file << " is shipped but not played";
        }
    // Every level stands on the map inside the screen.
    for (int32_t n = 1; manifest->findLevelEntry(n) >= 0 && n < 100; ++n) {
        const Vec2 at = manifest->getLevelMapPos(n);
        EXPECT_TRUE(at.x > 0.0f && at.x < 640.0f && at.y > 0.0f && at.y < 480.0f) << "level " << n;
    }
}

TEST_F(ShippedData, EveryLevelLoadsOnTheFullGridWithItsDecosFound)
{
    Ref<game::GameTheme> world = worldTheme();
    app.takeLog();
    int32_t bonusLevels = 0;
    for (const std::string& file : shippedFiles(paths.tree, "res/levels", ".xml")) {
        if (file.find("levelManifest") != std::string::npos)
            continue;
        SCOPED_TRACE(file);
        Ref<ShippedLevel> shipped = level(file, world.get());
        expectNothingLogged(file);
        const game::Maze& maze = *shipped->getMaze();
        EXPECT_EQ(maze.getWidth(), 11);
        EXPECT_EQ(maze.getHeight(), 10);
        EXPECT_EQ(maze.getCellSize(), kCell);
        EXPECT_EQ(maze.getGridOffset(), Point(kOffset, kOffset));
        EXPECT_NE(shipped->getName(), "Untitled");
        EXPECT_FALSE(shipped->getDecos().empty());
        for (const Ref<game::Deco>& deco : shipped->getDecos())
            EXPECT_TRUE(deco->hasImage()) << deco->getName();
        if (shipped->getType() == game::LevelType::Bonus) {
            ++bonusLevels;
            EXPECT_LT(shipped->getTimeLimit(), 999) << "a bonus level is timed";
        } else {
            EXPECT_EQ(shipped->getType(), game::LevelType::Normal);
        }
        // Every floor tile the level uses is one of the theme's.
        for (int32_t x = 0; x < maze.getWidth(); ++x)
            for (int32_t y = 0; y < maze.getHeight(); ++y)
                EXPECT_LT(maze.getFloorTile({x, y}), world->getFloorTileCount()) << x << "," << y;
    }
    EXPECT_GE(bonusLevels, 1);
}

TEST_F(ShippedData, ArchiveHoldsEveryShippedFile)
{
    FakeApp packed;
    packed.setBaseDirectory(paths.bin.string() + "/");
    ASSERT_TRUE(packed.addArchive((paths.bin / "OttumDash.tva").string()));
    const std::map<std::string, std::string> files = filesBelow(paths.tree);
    ASSERT_GE(files.size(), 60u);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(packed.fileExists(name));
        Ref<SeekableInputStream> in = packed.openFile(name);
        ASSERT_NE(in, nullptr);
        std::string read(bytes.size() + 1, '\0');
        EXPECT_EQ(in->read(read.data(), int32_t(read.size())), int32_t(bytes.size()));
        read.resize(bytes.size());
        EXPECT_TRUE(read == bytes) << "the archive holds other bytes";
    }
    // The game's own start-up reads come from the archive too.
    ScreenLayoutLoader::install();
    Ref<TransitionScreen> hud = new TransitionScreen;
    EXPECT_TRUE(hud->loadLayout("res/screenLayouts/normalGameHUD.xml"));
    EXPECT_TRUE(packed.logLines.empty()) << joined(packed.logLines);
}

// A level drawn as the game screen draws it: the game layout in layer 0, the maze from the shipped theme,
// the HUD bound to the shipped HUD layout in layer 9 after one frame. The picture lands in the build tree.
class ShippedMaze : public ShippedData {
protected:
    void SetUp() override
    {
        ShippedData::SetUp();
        game.strings->load("res/menuAssets/menuStrings.xml");
        game::GameServices::setInstance(&game);
    }

    void TearDown() override
    {
        game::GameServices::setInstance(nullptr);
        ShippedData::TearDown();
    }

    Ref<MemoryBitmap> render(const std::string& file, const std::string& picture)
    {
        Ref<game::GameTheme> world = worldTheme();
        shipped = level(file, world.get());
        shipped->playerState->addLetter('O');
        shipped->playerState->addLetter('T');
        shipped->dashCharges = 3;
        screen->loadLayout("res/screenLayouts/normalGameLayout.xml");
        screen->setMaze(shipped->getMaze());
        screen->setTheme(world.get());
        screen->renderMaze(&shipped->getDecos());
        EXPECT_NO_THROW(hud->bindLayout("res/screenLayouts/normalGameHUD.xml", shipped.get()));
        hud->setScore(12340);
        if (shipped->getType() == game::LevelType::Bonus) {
            hud->setTimerVisible(true);
            hud->setBonusTime(shipped->getTimeLimit());
        }
        screen->addToLayer(game::ScreenLayer::Hud, hud.get());
        FrameEvent frame;
        frame.elapsed = 0.02f;
        hud->update(frame);
        expectNothingLogged(file);

        Ref<MemoryBitmap> out = new MemoryBitmap;
        out->allocate(640, 480);
        Ref<SoftRenderContext> context = new SoftRenderContext(out.get());
        screen->draw(*context);
        writeSheet(paths, *out, picture);
        return out;
    }

    std::string textOf(const char* name) const
    {
        auto* text = hud->find<TextItem>(name);
        return text ? text->getText() : std::string("(no text item)");
    }

    static int32_t cx(int32_t x) { return kOffset + x * kCell + kCell / 2; }

    ShippedGame game;
    Ref<ShippedLevel> shipped;
    Ref<game::GameScreen> screen = new game::GameScreen;
    Ref<game::GameHud> hud = new game::GameHud;
};

TEST_F(ShippedMaze, FirstLevelShowsWallsFloorPostsAndTheHud)
{
    Ref<MemoryBitmap> out = render("res/levels/meadow01.xml", "meadow01.png");
    const struct {
        const char* what;
        int32_t x, y;
        std::function<bool(uint32_t)> looks;
    } cases[] = {
        // The top face of the wall south of cell (5,3): light sandstone, redder than the lawn.
        {"wall", cx(5), kOffset + 4 * kCell - 8, [](uint32_t p) { return luminance(p) > 0.6f && red(p) > green(p); }},
        // The block at (2,2): its top face beside the ivy.
        {"block", cx(2) + 14, cx(2) - 10, [](uint32_t p) { return luminance(p) > 0.6f && red(p) > green(p); }},
        // A lawn cell (tile 0): green.
        {"lawn", cx(4) - 10, cx(0) + 10, [](uint32_t p) { return green(p) > red(p) && green(p) > blue(p); }},
        // A sand cell (tile 3): bright and warm.
        {"sand floor", cx(5) - 8, cx(4) + 8, [](uint32_t p) { return luminance(p) > 0.6f && red(p) > blue(p) + 40; }},
        // The cap of the full post at the bottom left corner of the grid.
        {"post", kOffset, kOffset + 10 * kCell - 9, [](uint32_t p) { return luminance(p) > 0.6f && red(p) > green(p); }},
        // The HUD panel beside the maze: wood, never the lawn or black.
        {"hud panel", 536, 100, [](uint32_t p) { return red(p) > green(p) && red(p) > blue(p) && luminance(p) > 0.2f; }},
    };
    for (const auto& c : cases) {
        const uint32_t p = pixelAt(*out, c.x, c.y);
        EXPECT_TRUE(c.looks(p)) << c.what << " at (" << c.x << "," << c.y << ") is " << std::hex << (p & 0xFFFFFF);
    }
    EXPECT_EQ(textOf("levelText"), "Level 1");
    EXPECT_EQ(textOf("scoreText"), "012,340");
    const int32_t lives = shipped->playerState->getLives();
    EXPECT_EQ(textOf("cloneCountText"), (lives < 10 ? "0" : "") + std::to_string(lives));
}

TEST_F(ShippedMaze, BonusLevelShowsTheTimerInsteadOfTheLetters)
{
    Ref<MemoryBitmap> out = render("res/levels/meadowBonus01.xml", "meadowBonus01.png");
    // The timer frame's yellow rim where the first letter's token stands on untimed levels.
    const uint32_t rim = pixelAt(*out, 537, 248);
    EXPECT_GT(red(rim), blue(rim) + 60) << std::hex << (rim & 0xFFFFFF);
    EXPECT_GT(green(rim), blue(rim) + 60) << std::hex << (rim & 0xFFFFFF);
    EXPECT_EQ(textOf("levelText"), "Bonus Level");
    EXPECT_EQ(textOf("timerText"), std::to_string(shipped->getTimeLimit()));
}

TEST_F(ShippedMaze, SecondLevelPutsTheWaterUnderThePond)
{
    Ref<MemoryBitmap> out = render("res/levels/meadow02.xml", "meadow02.png");
    // The pond's open cells show the water under the lawn.
    for (const Point cell : { Point { 3, 3 }, Point { 6, 4 } }) {
        const uint32_t p = pixelAt(*out, cx(cell.x), cx(cell.y));
        EXPECT_GT(blue(p), red(p) + 40) << cell.x << "," << cell.y << " is " << std::hex << (p & 0xFFFFFF);
        EXPECT_GT(blue(p), green(p)) << cell.x << "," << cell.y << " is " << std::hex << (p & 0xFFFFFF);
    }
    // One piece of the water picture under each cell of the see-through tile, in layer 1.
    Container* under = screen->getLayer(game::ScreenLayer::Under);
    ASSERT_EQ(under->getChildCount(), 12u);
    for (size_t i = 0; i < under->getChildCount(); ++i) {
        auto* piece = dynamic_cast<Image*>(under->getChild(i));
        ASSERT_NE(piece, nullptr);
        auto* bitmap = dynamic_cast<MemoryBitmap*>(piece->getBitmap());
        ASSERT_NE(bitmap, nullptr);
        const uint32_t p = pixelAt(*bitmap, kCell / 2, kCell / 2);
        EXPECT_GT(blue(p), red(p)) << std::hex << (p & 0xFFFFFF);
    }
}

} // namespace

namespace {

// What play looks up in the shipped data: the creature theme, the splats, the level-start boards, and the
// meadow levels as the play controller loads them.
TEST_F(ShippedData, PlayFindsEveryNameItLooksUp)
{
    Ref<game::Theme> creatures = new game::Theme;
    creatures->load("res/Themes/wimbitTheme.xml");
    for (const char* hero : { "Derad", "Dizzy", "Rizzo", "Bozz", "Doc" })
        for (const char* facing : { "North0", "East0", "South0", "West0" })
            EXPECT_NE(creatures->getImage(std::string(hero) + facing), nullptr) << hero << facing;
    for (const char* colour : { "Green", "Blue", "Purple", "Yellow", "None" })
        EXPECT_NE(creatures->getImage(std::string("cage") + colour), nullptr) << colour;
    for (const char* name : { "heroSpawn", "playerDash", "warpEnter", "warpExit", "heroDie", "freeLife",
             "wimbitFreeChime", "wimbitFreed1", "wimbitFreed6" })
        EXPECT_NE(creatures->getSound(name), nullptr) << name;
    for (const char* name : { "freeFxYellow", "heroChargeFx" })
        EXPECT_NE(Ref<engine::ParticleSystem>(creatures->createParticleEffect(name)), nullptr) << name;
    Ref<game::GameTheme> world = worldTheme();
    for (const char* name : { "playerSpawnFx", "shrinkHeroFx", "secretRevealFx" })
        EXPECT_NE(Ref<engine::ParticleSystem>(world->createParticleEffect(name)), nullptr) << name;
    for (const char* name : { "playerSpawner", "warpHoleBase", "oneUpSplatBg" })
        EXPECT_NE(world->getImage(name), nullptr) << name;
    for (const char* name : { "levelClearFont", "splatFont" })
        EXPECT_NE(world->getFont(name), nullptr) << name;
    for (const char* name : { "shrinkLoop", "shrinkWarningLoop", "shrinkOver", "shrinkPickup", "zapperStart",
             "zapperLoop", "zapperWarning", "zapperEnd", "levelClear", "gameOver", "zoogLaugh1", "zoogLaugh5",
             "bonusSwap" })
        EXPECT_NE(world->getSound(name), nullptr) << name;
    expectNothingLogged("the play themes");

    Ref<engine::SplatFactory> splats = new engine::SplatFactory;
    ASSERT_TRUE(splats->loadDefinitions("res/splats/scoreSplats.xml"));
    for (const char* name : { "scoreSplat", "comboBg", "comboText", "counterSplat", "zoogZapSplat", "popSplat" })
        EXPECT_NE(splats->findDefinition(name), nullptr) << name;

    Ref<engine::TransitionScreen> normal = new engine::TransitionScreen;
    ASSERT_TRUE(normal->loadLayout("res/screenLayouts/levelStartNormal.xml"));
    for (const char* name : { "readyText", "levelTitleText", "levelHeaderText" })
        EXPECT_NE(normal->find<engine::TextItem>(name), nullptr) << name;
    Ref<engine::TransitionScreen> bonus = new engine::TransitionScreen;
    ASSERT_TRUE(bonus->loadLayout("res/screenLayouts/levelStartNormalBonus.xml"));
    for (const char* name : { "readyText", "levelTitleText", "timerTextStart", "timerTextEnd" })
        EXPECT_NE(bonus->getComponent(name), nullptr) << name;
    expectNothingLogged("the splats and start boards");

    for (const char* path : { "res/levels/meadow01.xml", "res/levels/meadow02.xml", "res/levels/meadowBonus01.xml" }) {
        Ref<game::GameScreen> screen = new game::GameScreen;
        Ref<game::PlayController> play = new game::PlayController(screen.get());
        play->setTheme(world.get());
        ASSERT_TRUE(play->loadLevel(path)) << path;
        ASSERT_NE(play->getPlayer(), nullptr) << path;
        for (const Ref<game::GridObject>& object : std::vector<Ref<game::GridObject>>(play->getObjects()))
            object->setLevel(play.get());
        EXPECT_EQ(play->getWarpHoles().size(), std::string(path) == "res/levels/meadow02.xml" ? 4u : 0u) << path;
        for (const auto& hole : play->getWarpHoles())
            EXPECT_FALSE(hole->isDead()) << path;
        play->clearObjects();
        play->setTheme(nullptr);
    }
}

} // namespace
