// The table of every name the code looks up in the data (names.tsv beside this file: data file, kind, name
// and the source that asks for it, one row a line) checked in the data tree and in the packed archive; and
// every shipped file read through the loader the game reads it with, both ways, without a log line:
// layouts, themes with every entry they name, string tables, splats, the monster manifest, the levels of
// both manifests through every object reader, fonts, and every sound decoded to its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataTree.h"
#include "ShippedTree.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/graphics/Font.h"
#include "engine/io/InputStream.h"
#include "engine/audio/SoundDevice.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/SplatFactory.h"
#include "engine/ui/TransitionScreen.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/MonsterManifest.h"
#include "game/play/PlayController.h"
#include "game/play/RetroController.h"
#include "game/world/GameScreen.h"
#include "game/world/GameTheme.h"
#include "game/world/LevelManifest.h"
#include "game/world/StringTable.h"
#include "support/FakeApp.h"

namespace {

namespace fs = std::filesystem;
using engine::Ref;

constexpr const char* kBaseTheme = "res/Themes/baseTheme.xml";
constexpr const char* kCreatureTheme = "res/Themes/wimbitTheme.xml";
constexpr const char* kManifests[] = { "res/levels/levelManifestNormal.xml", "res/levels/levelManifestRetro.xml" };

// One data row; line is its number in names.tsv counting from 1, and it and user serve failure
// messages only.
struct NameRow {
    int line;
    std::string file, kind, name, user;
};

// A file that can't be opened gives an empty list rather than an error, so the caller has to check
// for rows itself.
std::vector<NameRow> readTable(const fs::path& path)
{
    std::vector<NameRow> rows;
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream split(text);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        // A row with fewer cells is padded with empty ones, so the four indexes below stay in
        // range; a row with two cells gets an empty name and user. Cells past the fourth are
        // dropped.
        cells.resize(4);
        rows.push_back({ line, cells[0], cells[1], cells[2], cells[3] });
    }
    return rows;
}

// Each element's name attribute by element, and every action a layout's elements fire.
class NamedElements : public engine::XmlDefaultHandler {
public:
    // A missing attribute and an empty one are treated alike: neither is recorded.
    void startElement(const std::string& element, const engine::AttributeSet& a) override
    {
        if (!a.getString("name", "").empty())
            byElement[element].push_back(a.getString("name", ""));
        if (!a.getString("action", "").empty())
            actions.insert(a.getString("action", ""));
    }
    // Names keep file order and repeats, because the theme test fetches each one; actions are a
    // set, since only their presence is asked.
    std::map<std::string, std::vector<std::string>> byElement;
    std::set<std::string> actions;
};

enum class Source { Tree, Archive };

// Each test runs once per Source on a fresh fixture, so the caches below start empty every time.
// Tests take file names from the tree on disk but load them through app, which is how a file left
// out of the archive shows up as a failure in the Archive run.
class NameTable : public ::testing::TestWithParam<Source>, protected test::ShippedTree {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(paths.tree / kBaseTheme)) << "the data tree is built with the tests";
        if (GetParam() == Source::Tree) {
            // A fatal assertion inside a helper only leaves that helper; this wrapper makes SetUp
            // stop as well, and then the test body doesn't run.
            ASSERT_NO_FATAL_FAILURE(openTree(kBaseTheme));
        } else {
            app.setBaseDirectory(paths.bin.string() + "/");
            ASSERT_TRUE(app.addArchive((paths.bin / "OttumDash.tva").string()));
            // With disk files off, the lookups that follow have to be met by the archive;
            // otherwise a file absent from it could still be found on disk.
            app.setUseDiskFiles(false);
            engine::ScreenLayoutLoader::install();
            ASSERT_NO_FATAL_FAILURE(openSound());
        }
        monsters->load(game::MonsterManifest::kPath, game::monsterClassLookup());
        // Taking the log also empties it, so a later check reports only what its own test caused.
        EXPECT_TRUE(app.takeLog().empty());
    }

    // This runs even when SetUp stopped early. The cached themes and layouts are still alive here
    // and go with the fixture afterwards.
    void TearDown() override { closeTree(); }

    // World themes are known by exclusion, so a new theme that should stand alone must be added
    // here or it gets the base theme as parent. The base theme itself must stay excluded: theme()
    // would otherwise call itself for it without end.
    bool isWorldTheme(const std::string& file) const
    {
        return file != kBaseTheme && file != kCreatureTheme && file.find("Themes/menuTheme") == std::string::npos
            && file.find("Themes/editorTheme") == std::string::npos && file.find("Themes/heroTheme") == std::string::npos;
    }

    // A theme as the game holds it: a world theme over the base theme, every other one on its own.
    game::Theme* theme(const std::string& file)
    {
        // The reference has to survive the nested call for the base theme, which may insert into
        // the same map; std::map leaves references to its elements valid on insertion.
        Ref<game::Theme>& slot = m_themes[file];
        if (!slot) {
            if (isWorldTheme(file)) {
                Ref<game::GameTheme> world = new game::GameTheme;
                world->load(file);
                world->setParent(theme(kBaseTheme));
                slot = world;
            } else {
                slot = new game::Theme;
                slot->load(file);
            }
        }
        // The map keeps ownership; the plain pointer is good for the rest of the test.
        return slot.get();
    }

    engine::TransitionScreen* layout(const std::string& file)
    {
        Ref<engine::TransitionScreen>& slot = m_layouts[file];
        if (!slot) {
            slot = new engine::TransitionScreen;
            // The screen is stored before it loads, so a failed load is reported once and later
            // rows for the same file get that same screen back.
            EXPECT_TRUE(slot->loadLayout(file)) << file;
        }
        return slot.get();
    }

    // Names come from a separate parse of the XML, independent of the theme and layout loaders, so
    // they can be held against what those loaders produce. A file that yields neither names nor
    // actions is parsed again on each call.
    NamedElements& elements(const std::string& file)
    {
        NamedElements& named = m_elements[file];
        if (named.byElement.empty() && named.actions.empty())
            app.parseXmlFile(file, &named);
        return named;
    }

    // Answers whether the data has what the row asks for. The kind picks the loader for row.file,
    // and name is then looked up in the result; a "file" row needs no name. Themes, layouts and
    // parsed elements are cached across rows, while string tables and splats are loaded anew for
    // each.
    bool holds(const NameRow& row)
    {
        const std::string& name = row.name;
        if (row.kind == "file")
            return app.fileExists(row.file);
        if (row.kind == "image")
            return theme(row.file)->getImage(name) != nullptr;
        if (row.kind == "sound")
            return theme(row.file)->getSound(name) != nullptr;
        if (row.kind == "music")
            return theme(row.file)->getMusic(name) != nullptr;
        if (row.kind == "font")
            return theme(row.file)->getFont(name) != nullptr;
        // The Ref holds the new effect just long enough to compare it with null, then lets it go.
        if (row.kind == "effect")
            return Ref<engine::ParticleSystem>(theme(row.file)->createParticleEffect(name)) != nullptr;
        if (row.kind == "component")
            return layout(row.file)->getComponent(name) != nullptr;
        if (row.kind == "action")
            return elements(row.file).actions.count(name) == 1;
        if (row.kind == "string") {
            Ref<game::StringTable> strings = new game::StringTable;
            strings->load(row.file);
            // A missing string is known by the placeholder text, so an entry whose own text
            // equalled the placeholder would count as missing.
            return strings->getString(name) != game::StringTable::kMissingString;
        }
        if (row.kind == "splat") {
            Ref<engine::SplatFactory> splats = new engine::SplatFactory;
            // The lookup runs only if the definitions loaded.
            return splats->loadDefinitions(row.file) && splats->findDefinition(name) != nullptr;
        }
        // A misspelt kind fails here with its line number, and the false result fails the caller's
        // check too.
        ADD_FAILURE() << "names.tsv:" << row.line << ": unknown kind " << row.kind;
        return false;
    }

    Ref<game::MonsterManifest> monsters = new game::MonsterManifest;

private:
    std::map<std::string, Ref<game::Theme>> m_themes;
    std::map<std::string, Ref<engine::TransitionScreen>> m_layouts;
    std::map<std::string, NamedElements> m_elements;
};

TEST_P(NameTable, EveryRowOfTheTableIsInTheData)
{
    // The table is read straight from the source directory, not through app, so both runs use the
    // same rows.
    const std::vector<NameRow> rows = readTable(fs::path(OTTUM_TEST_SOURCE_DIR) / "names.tsv");
    ASSERT_FALSE(rows.empty()) << "names.tsv lies beside this source";
    ASSERT_GE(rows.size(), 250u);
    std::set<std::string> kinds;
    for (const NameRow& row : rows) {
        // Recorded before the splash branch, so splash rows count towards the kinds as well.
        kinds.insert(row.kind);
        SCOPED_TRACE("names.tsv:" + std::to_string(row.line) + " " + row.file + " " + row.kind + " " + row.name);
        // The splash files lie loose beside the program, outside the tree and the archive.
        if (row.file.rfind("splash/", 0) == 0) {
            EXPECT_TRUE(fs::exists(paths.bin / row.file));
            continue;
        }
        EXPECT_TRUE(holds(row)) << "asked for by " << row.user;
    }
    // The match is exact: each kind needs at least one row, and a kind added to holds() must be
    // added here too.
    EXPECT_EQ(kinds, (std::set<std::string> { "action", "component", "effect", "file", "font", "image", "music", "sound",
                         "splat", "string" }));
    expectNothingLogged("the rows");
}

TEST_P(NameTable, EveryLayoutStringTableAndSplatFileLoads)
{
    for (const std::string& file : test::shippedFiles(paths.tree, "res/screenLayouts", ".xml")) {
        Ref<engine::TransitionScreen> screen = new engine::TransitionScreen;
        EXPECT_TRUE(screen->loadLayout(file)) << file;
        expectNothingLogged(file);
    }
    for (const std::string& file : test::shippedFiles(paths.tree, "res/menuAssets", ".xml")) {
        Ref<game::StringTable> strings = new game::StringTable;
        // No result is looked at here; the log check after it judges the load.
        strings->load(file);
        expectNothingLogged(file);
    }
    for (const std::string& file : test::shippedFiles(paths.tree, "res/splats", ".xml")) {
        Ref<engine::SplatFactory> splats = new engine::SplatFactory;
        EXPECT_TRUE(splats->loadDefinitions(file)) << file;
        expectNothingLogged(file);
    }
    for (const std::string& file : test::shippedFiles(paths.tree, "res/fonts", ".xml")) {
        const Ref<engine::Font> font = app.loadFont(file);
        EXPECT_NE(font, nullptr) << file;
        expectNothingLogged(file);
    }
}

// Every entry a theme file names, fetched from the theme: pictures decoded, sounds and tunes opened,
// effects built from their definitions, fonts loaded.
TEST_P(NameTable, EveryThemeEntryLoads)
{
    std::vector<std::string> files;
    // The iteration order is unspecified, which does no harm: theme() loads the base theme
    // whenever a world theme first needs it.
    for (const fs::directory_entry& e : fs::directory_iterator(paths.tree / "res/Themes"))
        if (e.is_regular_file() && e.path().extension() == ".xml")
            files.push_back("res/Themes/" + e.path().filename().string());
    ASSERT_GE(files.size(), 4u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        game::Theme* loaded = theme(file);
        const NamedElements& named = elements(file);
        size_t entries = 0;
        for (const auto& [element, names] : named.byElement) {
            for (const std::string& name : names) {
                ++entries;
                // Starts true so that a named element of another type passes without a lookup,
                // though it still counts as an entry. The XML element is "particleEffect" where
                // the table's kind is "effect".
                bool found = true;
                if (element == "image")
                    found = loaded->getImage(name) != nullptr;
                else if (element == "sound")
                    found = loaded->getSound(name) != nullptr;
                else if (element == "music")
                    found = loaded->getMusic(name) != nullptr;
                else if (element == "font")
                    found = loaded->getFont(name) != nullptr;
                else if (element == "particleEffect")
                    found = Ref<engine::ParticleSystem>(loaded->createParticleEffect(name)) != nullptr;
                EXPECT_TRUE(found) << element << " " << name;
            }
        }
        // Without this, a file in which no names were found would pass with nothing checked.
        EXPECT_GT(entries, 0u);
        expectNothingLogged(file);
    }
}

// The levels of both manifests as their controllers load them, every object element through its reader.
TEST_P(NameTable, EveryLevelOfBothManifestsLoads)
{
    int32_t levels = 0;
    for (const char* path : kManifests) {
        Ref<game::LevelManifest> manifest = new game::LevelManifest;
        ASSERT_TRUE(manifest->load(path)) << path;
        const bool retro = std::string(path).find("Retro") != std::string::npos;
        // Entries are walked in order, and a Theme entry holds for the levels after it until the
        // next one. The variable starts empty for each manifest, so a theme can't carry over from
        // the normal game to the retro one.
        std::string world;
        for (int32_t i = 0; i < manifest->getEntryCount(); ++i) {
            const std::string entry = manifest->getEntryPath(i);
            SCOPED_TRACE(entry);
            if (manifest->getEntryType(i) == game::ManifestEntryType::Theme) {
                world = entry;
                EXPECT_TRUE(app.fileExists(entry));
                continue;
            }
            if (manifest->getEntryType(i) != game::ManifestEntryType::Level
                && manifest->getEntryType(i) != game::ManifestEntryType::Bonus)
                continue;
            ASSERT_FALSE(world.empty()) << "a level before any world theme";
            // Declared before the controller, which is given a plain pointer to it, so the screen
            // is destroyed after the controller.
            Ref<game::GameScreen> screen = new game::GameScreen;
            Ref<game::PlayController> play
                = retro ? new game::RetroController(screen.get()) : new game::PlayController(screen.get());
            play->setTheme(theme(world));
            play->setCreatureTheme(theme(kCreatureTheme));
            play->setMonsterManifest(monsters.get());
            EXPECT_TRUE(play->loadLevel(entry));
            EXPECT_NE(play->getPlayer(), nullptr);
            // Objects are cleared and the theme is detached before the controller goes; the theme
            // stays in the cache for the next level.
            play->clearObjects();
            play->setTheme(nullptr);
            ++levels;
            expectNothingLogged(entry);
        }
    }
    EXPECT_GE(levels, 18);
}

// The archive holds what the game plays: each sound is decoded to its end there, once, and must not be
// silence; in the tree each opens as Ogg Vorbis with its length.
TEST_P(NameTable, EverySoundDecodesToItsEnd)
{
    const std::vector<std::string> sounds = test::shippedFiles(paths.tree, "res", ".ogg");
    ASSERT_GE(sounds.size(), 10u);
    for (const std::string& file : sounds) {
        SCOPED_TRACE(file);
        Ref<engine::SeekableInputStream> in = app.openFile(file);
        ASSERT_NE(in, nullptr);
        // Declared before the decoder that reads through it, so it is released after the decoder.
        Ref<engine::SoundStreamAdapter> adapter = new engine::SoundStreamAdapter(in);
        std::unique_ptr<engine::OggDecoder> decoder = engine::openOggDecoder(adapter.get());
        ASSERT_NE(decoder, nullptr) << "not Ogg Vorbis";
        EXPECT_GT(decoder->getDecodedSize(), 0u);
        if (GetParam() == Source::Tree)
            continue;
        std::vector<int16_t> samples(8192);
        uint32_t decoded = 0;
        int32_t peak = 0;
        // The starting 1 only lets the loop begin. Using <= allows one more read once the expected
        // size is reached, to see the end: with 20000 bytes and full reads, 16384 and 3616 arrive,
        // then 0 stops it. A decoder that runs past its stated size is stopped by the second
        // condition.
        for (int32_t got = 1; got > 0 && decoded <= decoder->getDecodedSize();) {
            // Sizes are in bytes, two per sample, so the buffer takes 16384 bytes a read.
            got = decoder->read(samples.data(), int32_t(samples.size() * 2));
            // A negative result adds nothing; cast directly to unsigned it would become a huge
            // count.
            decoded += uint32_t(std::max(got, 0));
            // Halving turns bytes into samples. Each is widened before abs because -32768 has no
            // positive counterpart in 16 bits.
            for (int32_t i = 0; i < got / 2; ++i)
                peak = std::max(peak, std::abs(int32_t(samples[size_t(i)])));
        }
        EXPECT_EQ(decoded, decoder->getDecodedSize());
        // The loudest sample must pass 3000 of a possible 32768, about 9 percent of full scale.
        EXPECT_GT(peak, 3000) << "silent";
    }
    expectNothingLogged("the sounds");
}

// The suffix gives readable test names, such as Shipped/NameTable.EveryThemeEntryLoads/Archive;
// suffixes must differ between parameters.
INSTANTIATE_TEST_SUITE_P(Shipped, NameTable, ::testing::Values(Source::Tree, Source::Archive),
    [](const ::testing::TestParamInfo<Source>& info) { return info.param == Source::Tree ? "Tree" : "Archive"; });

} // namespace
