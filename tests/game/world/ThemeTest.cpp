/*
 * Loads small theme files through a fake application and checks what the themes then hand out:
 * images, fonts, music, particle effects and floor tiles. A test first lists in app.pictures and
 * app.fonts what can be loaded, then writes the XML and calls load, which fetches the pictures at
 * once; music needs no such listing. Lookups that find nothing in a theme go on to its parent. The
 * parent has to be set after load, because load drops it.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "WorldFiles.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ParticleSystemDef.h"
#include "game/world/GameTheme.h"
#include "support/FakeFont.h"

namespace {

using engine::Bitmap;
using engine::Point;
using engine::Ref;
using game::GameTheme;
using game::Theme;

// The pictures and fonts of a theme: a name in `pictures` loads as a blank 4x4 picture (and exists as a
// file), a name in `fonts` as a fixed-width font; any other picture fails to load, as a broken file does.
class ThemeApp : public test::FakeApp {
public:
    // The theme files are real files in a temporary folder, so the application has to read from
    // the disk.
    ThemeApp() { setUseDiskFiles(true); }

    // Paths that are not listed go on to the base class, which keeps the XML files written by the
    // tests visible.
    bool fileExists(const std::string& path) override
    {
        return pictures.count(path) != 0 || FakeApp::fileExists(path);
    }
    engine::Bitmap* loadImage(const std::string& path) override
    {
        if (pictures.count(path) == 0)
            throw engine::Exception("not a picture: " + path);
        return createImage(4, 4);
    }
    // An unlisted font comes back as null while loadImage throws, so the two kinds of entry reach
    // the theme through different failure paths.
    engine::Font* loadFont(const std::string& path) override
    {
        return fonts.count(path) != 0 ? test::makeFixedWidthFont(this, 8, 10) : nullptr;
    }

    std::set<std::string> pictures;
    std::set<std::string> fonts;
};

// Gives each test its own folder and application. The application is a member, so it is built
// before SetUp and outlives the themes a test body holds.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path() / (std::string("ottum_theme_") + info->name());
        // Clears what an aborted earlier run of the same test may have left, so that no stale file
        // is loaded.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string writeFile(const std::string& name, const std::string& text) const
    {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Registers the picture as well as writing the file: the stream names only the stem fx/spark,
    // and fx/spark0.png is the picture found for it. Call it before loading the theme that refers
    // to the returned path.
    std::string sparkleFile()
    {
        app.pictures.insert("fx/spark0.png");
        return writeFile("sparkle.xml",
            R"(<particleSystem><particleStream emitRate="10" maxParticles="20"><resource path="fx/spark"/>)"
            "</particleStream></particleSystem>");
    }

    ThemeApp app;

private:
    std::filesystem::path m_folder;
};

// Two music entries of one name (two unnamed ones here): the first stays, the second is never held.
TEST_F(ThemeTest, AMusicNameGivenTwiceKeepsItsFirstTrack)
{
    Ref<Theme> theme = new Theme;
    theme->load(writeFile("tunes.xml",
        R"(<theme basePath="t"><music file="first.ogg"/><music file="second.ogg"/>)"
        R"(<music name="loop" file="loop.ogg"/><music name="loop" fullPath="other.ogg"/></theme>)"));
    // A music entry without a name is filed under the empty name, so the two unnamed entries
    // collide like any other pair.
    ASSERT_NE(theme->getMusic(""), nullptr);
    // The file attribute is joined to basePath with a slash, so t and first.ogg give t/first.ogg.
    EXPECT_EQ(theme->getMusic("")->getName(), "t/first.ogg");
    ASSERT_NE(theme->getMusic("loop"), nullptr);
    EXPECT_EQ(theme->getMusic("loop")->getName(), "t/loop.ogg");
    EXPECT_EQ(theme->getMusic("")->refCount(), 1);
}

// Repeats are gathered into one line with their number and the first name: loop stands three
// times, so two entries are dropped and the line says 2. Images and music are filed apart, so both
// may use the name a, and unknown elements are passed over without a line.
TEST_F(ThemeTest, HostileFilesLogOneLinePerKindOfDroppedEntry)
{
    app.pictures.insert("t/a.png");
    const struct {
        const char* what;
        const char* text;
        // After "Theme <path>: "; empty when nothing is logged.
        const char* line;
    } cases[] = {
        { "duplicate music names",
            R"(<theme basePath="t"><music name="loop" file="1.ogg"/><music name="loop" file="2.ogg"/>)"
            R"(<music name="loop" file="3.ogg"/><music name="calm" file="4.ogg"/></theme>)",
            "music name given twice; the first entry kept (2, first: \"loop\")" },
        { "duplicate image names",
            R"(<theme basePath="t"><image name="a" file="a.png"/><image name="a" file="a.png"/></theme>)",
            "image name given twice; the first entry kept (1, first: \"a\")" },
        { "one name for entries of two kinds",
            R"(<theme basePath="t"><image name="a" file="a.png"/><music name="a" file="a.ogg"/><odd/><odd/></theme>)",
            "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<Theme> theme = new Theme;
        const std::string path = writeFile("hostile.xml", c.text);
        // Empties the log, so that the comparison below sees only the lines of this load.
        app.takeLog();
        theme->load(path);
        const std::vector<std::string> log = app.takeLog();
        if (*c.line) {
            EXPECT_EQ(log, std::vector<std::string> { "Theme " + path + ": " + c.line + "\n" });
        } else {
            EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
        }
    }
}

TEST_F(ThemeTest, EveryEntryKindFallsBackToTheParent)
{
    app.pictures.insert("base/wallPostShort.png");
    app.pictures.insert("world/themeBg.png");
    app.fonts.insert("base/hud.xml");
    // The effect file has to exist before the theme text is put together, since its full path goes
    // into that text.
    const std::string sparkle = sparkleFile();
    Ref<Theme> base = new Theme;
    base->load(writeFile("base.xml",
        "<theme basePath=\"base\"><image name=\"wallPostShort\" file=\"wallPostShort.png\"/>"
        "<particleEffect name=\"sparkle\" fullPath=\""
            + sparkle
            + "\"/><font name=\"hudFont\" file=\"hud.xml\"/>"
              "<music name=\"tune\" file=\"tune.ogg\" vol=\"0.5\" fadeInTime=\"2\" "
              "fadeOutTime=\"3\"/></theme>"));
    Ref<Theme> world = new Theme;
    world->load(writeFile(
        "world.xml", R"(<theme basePath="world"><image name="themeBg" file="themeBg.png"/></theme>)"));
    world->setParent(base.get());

    EXPECT_NE(world->getImage("themeBg"), nullptr);
    // The same pointer is expected: a lookup that goes up hands out the parent's own picture, not
    // a second copy.
    EXPECT_EQ(world->getImage("wallPostShort"), base->getImage("wallPostShort"));
    EXPECT_NE(world->getImage("wallPostShort"), nullptr);
    // The search goes from child to parent only, so what world adds stays unseen by base.
    EXPECT_EQ(base->getImage("themeBg"), nullptr);
    EXPECT_EQ(world->getImage("nothing"), nullptr);

    ASSERT_NE(world->getParticleEffectDef("sparkle"), nullptr);
    EXPECT_EQ(world->getParticleEffectDef("sparkle"), base->getParticleEffectDef("sparkle"));
    // The definition lives in base, but the effect can be created through world; an unknown name
    // gives null.
    Ref<engine::ParticleSystem> system = world->createParticleEffect("sparkle");
    ASSERT_TRUE(system);
    EXPECT_NE(system->getStream(0), nullptr);
    EXPECT_EQ(world->createParticleEffect("nothing"), nullptr);

    EXPECT_NE(world->getFont("hudFont"), nullptr);
    EXPECT_EQ(world->getFont("hudFont"), base->getFont("hudFont"));
    EXPECT_EQ(world->getFont("nothing"), nullptr);

    engine::MusicTrack* tune = world->getMusic("tune");
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->getName(), "base/tune.ogg");
    EXPECT_EQ(tune->getVolume(), 0.5f);
    EXPECT_EQ(tune->getFadeInTime(), 2.0f);
    EXPECT_EQ(tune->getFadeOutTime(), 3.0f);
    // World has no music of its own, so the pick falls to base, whose single track is the only
    // candidate.
    EXPECT_EQ(world->pickRandomMusic(), tune);
    EXPECT_EQ(world->getMusic("nothing"), nullptr);

    // Without a sound system no sound loads: the entry is reported and every lookup answers none.
    app.takeLog();
    EXPECT_FALSE(base->addSound("zap", "base/zap.ogg", 2, 1.0f, 1.0f, 0));
    EXPECT_TRUE(app.logContains("Warning: sound file zap=base/zap.ogg missing or invalid\n"));
    EXPECT_EQ(world->getSound("zap"), nullptr);
    // Playing a name that has no sound must simply return; reaching the end of the test is the
    // check.
    world->playSound("zap", 1.0f, 1.0f);
}

// What a level reserves for its effects: each effect the themes give once, a parent's where no nearer theme
// gives the name; a pool holds 1.5 times the rate over a life of 1 s, and one more.
TEST_F(ThemeTest, EffectParticlesCountEachEffectTheThemesGiveOnce)
{
    app.pictures.insert("fx/spark0.png");
    // Builds a theme from pairs of effect and rate. The theme's name is part of each effect's file
    // name, so sparkle in base and sparkle in world do not overwrite each other.
    const auto effects = [&](const std::string& name, const std::vector<std::pair<std::string, int>>& rates) {
        std::string text = "<theme>";
        for (const auto& [effect, rate] : rates)
            text += "<particleEffect name=\"" + effect + "\" fullPath=\""
                + writeFile(name + effect + ".xml",
                    "<particleSystem><particleStream emitRate=\"" + std::to_string(rate)
                        + "\"><resource path=\"fx/spark\"/></particleStream></particleSystem>")
                + "\"/>";
        Ref<Theme> theme = new Theme;
        theme->load(writeFile(name + ".xml", text + "</theme>"));
        return theme;
    };
    Ref<Theme> base = effects("base", { { "sparkle", 10 }, { "fizz", 20 } });
    Ref<Theme> world = effects("world", { { "sparkle", 40 }, { "glow", 2 } });
    Ref<Theme> creatures = effects("creatures", { { "glow", 100 }, { "pop", 6 } });
    world->setParent(base.get());
    creatures->setParent(base.get());
    // Rate 10 gives 1.5 * 10 + 1 = 16 and rate 20 gives 31.
    EXPECT_EQ(Theme::effectParticles({ base.get() }), 16u + 31u);
    // World's own sparkle at rate 40 hides the one in base and gives 61, glow at rate 2 gives 4,
    // and fizz comes from base with 31.
    EXPECT_EQ(Theme::effectParticles({ world.get() }), 61u + 4u + 31u);
    // Creatures adds its own glow with 151 and pop with 10. It does not hide base's sparkle, so
    // those 16 count now too, while fizz, reached through both themes, is counted once.
    EXPECT_EQ(Theme::effectParticles({ world.get(), creatures.get() }), 61u + 4u + 31u + 151u + 10u + 16u);
    // A theme listed twice adds nothing the second time, and a null entry is skipped.
    EXPECT_EQ(Theme::effectParticles({ world.get(), world.get(), nullptr }), 61u + 4u + 31u);
}

// A picture, effect or font that cannot be loaded does not stop the load. The entry is left out,
// and its name then answers null like one that was never given.
TEST_F(ThemeTest, BrokenEntriesAreReportedAndSkipped)
{
    Ref<Theme> theme = new Theme;
    theme->load(writeFile("theme.xml",
        R"(<theme><image name="gone" fullPath="gone.png"/><particleEffect name="fizz" fullPath="no/fizz.xml"/>
           <font name="f" fullPath="nofont.xml"/><mystery name="x"/></theme>)"));
    EXPECT_TRUE(app.logContains("WARNING: Theme unable to load image gone.png\n"));
    EXPECT_TRUE(app.logContains("WARNING: Theme unable to load effect no/fizz.xml\n"));
    EXPECT_EQ(theme->getImage("gone"), nullptr);
    EXPECT_EQ(theme->getParticleEffectDef("fizz"), nullptr);
    EXPECT_EQ(theme->getFont("f"), nullptr);
}

// Unlike a resource that fails to load, a missing name on an image or effect, or XML that breaks
// off, ends the load with an exception. All three cases give the same message, which is why it is
// caught and compared here.
TEST_F(ThemeTest, AnEntryWithoutANameOrABrokenFileFailsTheLoad)
{
    for (const char* text : { "<theme><image file=\"a.png\"/></theme>",
             "<theme><particleEffect file=\"a.xml\"/></theme>", "<theme><image name=\"a\"" }) {
        SCOPED_TRACE(text);
        Ref<Theme> theme = new Theme;
        try {
            theme->load(writeFile("theme.xml", text));
            ADD_FAILURE() << "no exception";
        } catch (const engine::Exception& error) {
            EXPECT_STREQ(error.what(), "Error parsing theme\n");
        }
    }
}

TEST_F(ThemeTest, PivotIsTheCentreUnlessAnotherValueIsGiven)
{
    for (const char* picture : { "a.png", "b.png", "c.png" })
        app.pictures.insert(picture);
    Ref<Theme> theme = new Theme;
    theme->load(writeFile("theme.xml",
        R"(<theme><image name="a" fullPath="a.png"/><image name="b" fullPath="b.png" pivot="center"/>
           <image name="c" fullPath="c.png" pivot="topLeft"/></theme>)"));
    // The fake pictures are 4x4, so the centre is 4 / 2 = 2 on both axes; topLeft gives (0, 0).
    EXPECT_EQ(theme->getImage("a")->getPivot(), Point(2, 2));
    EXPECT_EQ(theme->getImage("b")->getPivot(), Point(2, 2));
    EXPECT_EQ(theme->getImage("c")->getPivot(), Point(0, 0));
}

TEST_F(ThemeTest, LoadingAgainKeepsFontsAndDropsTheParentAndImages)
{
    app.pictures.insert("a.png");
    app.fonts.insert("f.xml");
    Ref<Theme> parent = new Theme;
    Ref<Theme> theme = new Theme;
    theme->load(writeFile(
        "one.xml", R"(<theme><image name="a" fullPath="a.png"/><font name="f" fullPath="f.xml"/></theme>)"));
    // The parent is set between the two loads, so that the second load has one to drop.
    theme->setParent(parent.get());
    theme->load(writeFile("two.xml", "<theme/>"));
    EXPECT_EQ(theme->getParent(), nullptr);
    EXPECT_EQ(theme->getImage("a"), nullptr);
    // The second file names no font, yet the one from the first load is still found. Code that
    // reloads a theme cannot count on an empty set of fonts.
    EXPECT_NE(theme->getFont("f"), nullptr);
}

TEST_F(ThemeTest, TwoTracksAreNeverPickedTwiceInARow)
{
    Ref<Theme> theme = new Theme;
    theme->addMusic("one", "one.ogg", 0.1f, 0.1f, 1.0f);
    theme->addMusic("two", "two.ogg", 0.1f, 0.1f, 1.0f);
    engine::MusicTrack* last = theme->pickRandomMusic();
    // With two tracks, leaving out the last one makes the picks strictly alternate. A plain random
    // choice would repeat somewhere in 40 picks with near certainty, so the loop is a dependable
    // check.
    for (int i = 0; i < 40; ++i) {
        engine::MusicTrack* next = theme->pickRandomMusic();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, last);
        last = next;
    }
    Ref<Theme> empty = new Theme;
    // With no track in the theme and no parent to ask, the pick is null.
    EXPECT_EQ(empty->pickRandomMusic(), nullptr);
}

// A lookup that finds nothing walks up the parents, and in a ring of two that walk would go on for
// good unless it is bounded. The names are therefore ones that neither theme has.
TEST_F(ThemeTest, AParentChainThatLoopsBackEnds)
{
    Ref<Theme> a = new Theme;
    Ref<Theme> b = new Theme;
    a->setParent(b.get());
    b->setParent(a.get());
    EXPECT_EQ(a->getImage("nothing"), nullptr);
    EXPECT_EQ(a->getMusic("nothing"), nullptr);
    EXPECT_EQ(a->pickRandomMusic(), nullptr);
    a->playSound("nothing", 1.0f, 1.0f);
    // Opens the ring again before the two themes are released.
    b->setParent(nullptr);
}

TEST_F(ThemeTest, FloorTilesAreFoundUpToTheFirstGap)
{
    // Number 2 is left out on purpose: the search stops there, so tile 3 is not found although its
    // picture exists, and the count is 2. The letter a after the number marks a see-through tile.
    for (const char* picture : { "world/floorTile0.jpg", "world/floorTile1a.jpg", "world/floorTile3.jpg" })
        app.pictures.insert(picture);
    Ref<GameTheme> theme = new GameTheme;
    theme->load(writeFile("world.xml", R"(<theme basePath="world"/>)"));
    ASSERT_EQ(theme->getFloorTileCount(), 2);
    EXPECT_FALSE(theme->isSeeThroughTile(0));
    EXPECT_TRUE(theme->isSeeThroughTile(1));
    EXPECT_TRUE(theme->hasSeeThroughTiles());
    Bitmap* tile0 = theme->getFloorTile(0);
    ASSERT_NE(tile0, nullptr);
    EXPECT_EQ(tile0->getPivot(), Point(2, 2));
    EXPECT_NE(theme->getFloorTile(1), tile0);
    // A number outside the found tiles, negative ones included, falls back to tile 0 and never
    // counts as see-through. Number 3 stands for the picture behind the gap.
    for (int32_t n : { 2, 3, 31, 32, 1000, -1 }) {
        SCOPED_TRACE(n);
        EXPECT_EQ(theme->getFloorTile(n), tile0);
        EXPECT_FALSE(theme->isSeeThroughTile(n));
    }
}

TEST_F(ThemeTest, FloorTileDiscoveryIsCappedAndNeverOverflows)
{
    // Offers ten tiles more than the cap, the odd ones see-through, so tile 33 must answer true
    // and tile 34 false.
    for (int n = 0; n < GameTheme::kMaxFloorTiles + 10; ++n)
        app.pictures.insert("many/floorTile" + std::to_string(n) + (n % 2 ? "a.jpg" : ".jpg"));
    Ref<GameTheme> theme = new GameTheme;
    theme->load(writeFile("many.xml", R"(<theme basePath="many"/>)"));
    EXPECT_EQ(theme->getFloorTileCount(), GameTheme::kMaxFloorTiles);
    EXPECT_TRUE(theme->isSeeThroughTile(33));
    EXPECT_FALSE(theme->isSeeThroughTile(34));
    // The first number past the last tile.
    EXPECT_FALSE(theme->isSeeThroughTile(GameTheme::kMaxFloorTiles));
    // Loading again starts the tile search afresh. With no tile found, even the fallback to tile 0
    // has nothing to give and returns null.
    theme->load(writeFile("none.xml", R"(<theme basePath="none"/>)"));
    EXPECT_EQ(theme->getFloorTileCount(), 0);
    EXPECT_EQ(theme->getFloorTile(0), nullptr);
    EXPECT_FALSE(theme->hasSeeThroughTiles());
}

// Names that contain Deco or deco are listed in file order, and themeBg is not. Only floorDeco has
// a picture here, so a listed name can still have no image, and whoever uses the list has to
// expect null from getImage.
TEST_F(ThemeTest, DecoNamesAreCollectedEvenWhenTheImageFails)
{
    app.pictures.insert("w/floorDeco.png");
    Ref<GameTheme> theme = new GameTheme;
    theme->load(writeFile("w.xml",
        R"(<theme basePath="w"><image name="floorDeco" file="floorDeco.png"/><image name="themeBg" file="bg.png"/>
           <image name="wallDecoIvy" file="ivy.png"/><image name="decoration" file="x.png"/></theme>)"));
    EXPECT_EQ(theme->getDecoNames(), (std::vector<std::string> { "floorDeco", "wallDecoIvy", "decoration" }));
    EXPECT_EQ(theme->getDecoNameCount(), 3);
}

} // namespace
