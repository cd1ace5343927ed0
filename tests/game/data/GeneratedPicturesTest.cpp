// The pictures the build paints for the shipped themes: the painter gives the same bytes on every run, every
// image a theme file names exists in the data tree and decodes through the engine's readers at the size the
// maze renderer's geometry needs, and the pictures keep the art direction (dark outline, bright fill). A
// small maze laid out as the renderer lays it out is written into the build tree to be looked at by eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "DataTree.h"
#include "support/FakeApp.h"
#include "engine/core/Exception.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "game/app/profile/HeroRules.h"

using namespace engine;
using namespace test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kCell = 47;
constexpr int32_t kOffset = 6;

class GeneratedPictures : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests below may rely on the
    // tool and the data tree being there.
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(bin / "imagegen")) << "imagegen is built with the tests";
        ASSERT_TRUE(fs::exists(tree / "res/Themes/meadowTheme.xml")) << "the data tree is built with the tests";
        // The theme files are named from "res/" on, relative to the tree, so the app needs the
        // tree as its base before a test parses or loads one of them.
        app.setBaseDirectory(tree.string() + "/");
    }

    // Joins the palette and the files listed in descriptions.txt into one string of arguments, the
    // palette first and blank lines skipped. The string goes into a shell command without quotes,
    // so the paths must hold no spaces or other characters the shell treats specially.
    std::string descriptions() const
    {
        std::string out = (data / "art/palette.xml").string();
        std::ifstream list(data / "art/descriptions.txt");
        std::string file;
        while (std::getline(list, file)) {
            if (!file.empty())
                out += " " + (data / "art" / file).string();
        }
        return out;
    }

    fs::path scratch(const std::string& prefix) const { return paths.scratch(prefix); }

    // The reader fills the returned value through a reference. It joins basePath to a file name at
    // the moment it meets an image, so a theme element has to come before its images.
    ThemeFile theme(const std::string& path)
    {
        ThemeFile out;
        ThemeImages reader(out);
        app.parseDiskXmlFile(path, &reader);
        return out;
    }

    // Makes a new bitmap on each call, so a test may change the pivot or the alpha type of one
    // without touching another made from the same file.
    Ref<MemoryBitmap> load(const std::string& path)
    {
        Ref<MemoryBitmap> bitmap = new MemoryBitmap;
        bitmap->load(path, true);
        return bitmap;
    }

    test::FakeApp app;
    const DataPaths paths;
    // References into paths, for short names in the tests. Members are initialised in the order
    // they are declared, so paths must stay above these three.
    const fs::path& bin = paths.bin;
    const fs::path& data = paths.data;
    const fs::path& tree = paths.tree;
};

} // namespace

// The build painted the tree's pictures in a run of its own: one more run here must give the same bytes.
TEST_F(GeneratedPictures, ASecondRunPaintsTheSameBytesAsTheBuild)
{
    // The folder name is the same on each run of this build tree, so leftovers of an interrupted
    // run are removed first; filesBelow would otherwise count them as freshly painted.
    const fs::path folder = scratch("imagegen_test_");
    fs::remove_all(folder);
    // The output folder is the first argument and the descriptions follow it. Only the standard
    // output is dropped, so error messages still reach the test log.
    const std::string command = (bin / "imagegen").string() + " " + folder.string() + " " + descriptions() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The bytes are in memory before the folder goes, so a failing check further down leaves
    // nothing behind on the disk.
    const auto painted = filesBelow(folder);
    fs::remove_all(folder);
    // Without a lower bound, a run that painted next to nothing would pass, because the loop would
    // have little or nothing to compare.
    ASSERT_GT(painted.size(), 30u);
    // Goes from the painted files to the tree. A picture the tree lacks is read as an empty string
    // and so shows up as a difference, under its relative name.
    for (const auto& [name, bytes] : painted)
        EXPECT_EQ(readAll(tree / name), bytes) << name << " differs from the build's picture";
}

// Runs the tool once per faulty description and asks for two things: an exit status other than
// zero and a message of the tool's own on the error stream.
TEST_F(GeneratedPictures, BadDescriptionsFailWithAMessage)
{
    const fs::path folder = scratch("imagegen_bad_");
    fs::create_directories(folder);
    // The name serves twice, as the file name of the description and as the label of a failed
    // check, so it must be unique and fit for a file name.
    const struct {
        const char* name;
        const char* xml;
    } cases[] = {
        {"unknownColour", "<imagegen><picture name='a' file='a.png' size='4,4'><fill color='nope'/></picture></imagegen>"},
        {"unknownStep", "<imagegen><picture name='a' file='a.png' size='4,4'><spiral/></picture></imagegen>"},
        {"noSize", "<imagegen><picture name='a' file='a.png'/></imagegen>"},
        {"hugeSize", "<imagegen><picture name='a' file='a.png' size='100000,4'/></imagegen>"},
        {"twice", "<imagegen><picture name='a' file='a.png' size='4,4'/><picture name='a' file='b.png' size='4,4'/></imagegen>"},
        {"badExtension", "<imagegen><picture name='a' file='a.bmp' size='4,4'/></imagegen>"},
        {"stampOfLater", "<imagegen><picture name='a' file='a.png' size='4,4'><stamp picture='b'/></picture>"
                         "<picture name='b' file='b.png' size='4,4'/></imagegen>"},
        {"brokenXml", "<imagegen><picture name='a' file='a.png' size='4,4'><fill color='ffffff'</imagegen>"},
    };
    for (const auto& c : cases) {
        const fs::path xml = folder / (std::string(c.name) + ".xml");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool opens it.
        std::ofstream(xml) << c.xml;
        // The redirection empties the err file on each run, so the text read below belongs to this
        // case and not to the one before.
        const std::string command = (bin / "imagegen").string() + " " + (folder / "out").string() + " " + xml.string() + " 2> " + (folder / "err").string();
        EXPECT_NE(std::system(command.c_str()), 0) << c.name;
        // A crash would also give a status other than zero; the prefix shows that the tool noticed
        // the fault and reported it.
        EXPECT_NE(readAll(folder / "err").find("imagegen: "), std::string::npos) << c.name;
    }
    fs::remove_all(folder);
}

// Numbers far outside a 9 by 9 picture, and one that is not a number, must still end in a written
// file. Converting a float such as 1e30 or nan to an integer is undefined in C++, so the painter
// has to bound such values first. The test looks at the exit status and the file, not at the
// pixels.
TEST_F(GeneratedPictures, ExtremeValuesArePaintedInsideThePicture)
{
    const fs::path folder = scratch("imagegen_extreme_");
    fs::create_directories(folder);
    const fs::path xml = folder / "extreme.xml";
    std::ofstream(xml) << "<imagegen><picture name='a' file='a.png' size='9,9'>"
                          "<roundRect rect='-1e30,-1e30,1e31,1e31' radius='1e30' fill='ffffff' outline='000000' width='1e9'"
                          " height='1e9' bevel='1e9' soft='-5' shadow='1e20,-1e20,1e9,1'/>"
                          "<noise scale='0.00001' octaves='99' amount='1e6'/><checker cell='nan' offset='1e30,-1e30' color='ff0000'/>"
                          "<scatter count='1e9' size='(1e9,1e9)' kind='flower' colors='ff0000' textureScale='1e30' texture='1'/>"
                          "<polygon points='3e38,0 -3e38,1 0,3e38' fill='00ff00' rotate='1e30'/>"
                          "</picture></imagegen>";
    const std::string command = (bin / "imagegen").string() + " " + (folder / "out").string() + " " + xml.string() + " > /dev/null";
    // Zero also rules out a crash, since the shell reports a program ended by a signal with
    // another status.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(folder / "out/a.png"));
    fs::remove_all(folder);
}

// The table's numbers can be followed for filledTile: 47 + 10 of wall thickness makes it 57 wide,
// and 57 + 6 raised + 6 of padding makes it 69 high. A change to the cell or wall measures has to
// be carried through the table, the painted descriptions and the probe points of the tests below.
TEST_F(GeneratedPictures, EveryThemeImageExistsAndDecodesAtItsSize)
{
    // The sizes follow from the 47-pixel cell: floor-sized pieces, walls 10 thick raised 6, centred on their
    // point with the padding that keeps the centre pivot on the edge.
    const std::map<std::string, std::pair<int32_t, int32_t>> sizes = {
        {"underBg", {640, 480}}, {"filledTile", {57, 69}}, {"filledTileA", {57, 69}},
        {"filledTileS", {79, 79}}, {"vWallSegment", {11, 59}}, {"hWallSegment", {49, 23}},
        {"vWallSegmentS", {31, 65}}, {"hWallSegmentS", {65, 31}}, {"oneWayEast", {27, 27}},
        {"oneWayWest", {27, 27}}, {"oneWaySouth", {27, 27}}, {"oneWayNorth", {27, 27}},
        {"vWallSecretReveal", {15, 47}}, {"hWallSecretReveal", {47, 15}}, {"wallPost", {17, 37}},
        {"wallPostShort", {11, 15}}, {"cellHighlight", {47, 47}},
    };
    // Counts by image name over both theme files together, so a piece may come from either of
    // them.
    std::map<std::string, int32_t> found;
    for (const char* file : {"res/Themes/meadowTheme.xml", "res/Themes/baseTheme.xml"}) {
        const ThemeFile t = theme(file);
        // An empty list would skip the checks in the loop and let a theme file that was read
        // wrongly pass.
        ASSERT_FALSE(t.images.empty()) << file;
        for (const ThemeImage& image : t.images) {
            SCOPED_TRACE(image.name);
            ASSERT_TRUE(fs::exists(tree / image.file)) << image.file;
            Ref<MemoryBitmap> bitmap;
            ASSERT_NO_THROW(bitmap = load(image.file));
            ASSERT_NE(bitmap->pixels(), nullptr);
            ++found[image.name];
            // Images without an entry in the table, such as the decorations, need only exist and
            // decode; their size is free.
            const auto size = sizes.find(image.name);
            if (size != sizes.end()) {
                EXPECT_EQ(bitmap->getWidth(), size->second.first);
                EXPECT_EQ(bitmap->getHeight(), size->second.second);
            }
        }
    }
    // Looking up a missing name with [] adds it with a count of zero. That does no harm to the
    // counts below, as no name in the table contains "deco" or "Deco".
    for (const auto& [name, size] : sizes)
        EXPECT_GE(found[name], 1) << name << " is missing from the themes";
    // This name is not in the table, so the loop above cannot have added it; an entry means that a
    // theme really names the image.
    EXPECT_NE(found.count("DecoMissingEditor"), 0u);
    // Both totals count distinct names, not entries, because the map holds a name once. A name
    // such as "wallDecoX" raises both; one with "Wall" in capitals, such as "hWallDecoX", raises
    // only the first.
    int32_t decos = 0, wallDecos = 0;
    for (const auto& [name, count] : found) {
        decos += name.find("deco") != std::string::npos || name.find("Deco") != std::string::npos;
        wallDecos += name.find("wall") != std::string::npos && name.find("Deco") != std::string::npos;
    }
    EXPECT_GE(decos, 5);
    EXPECT_GE(wallDecos, 1);
}

TEST_F(GeneratedPictures, FloorTilesAreNumberedWithoutGapsAndOneIsSeeThrough)
{
    const std::string base = theme("res/Themes/meadowTheme.xml").basePath;
    int32_t tiles = 0, seeThrough = -1;
    // Probes the numbers upward and stops at the first one that has neither file. The limit of 32
    // just bounds the loop and lies well above the 7 tiles expected.
    for (int32_t n = 0; n < 32; ++n) {
        const std::string plain = base + "/floorTile" + std::to_string(n) + ".jpg";
        const std::string clear = base + "/floorTile" + std::to_string(n) + "a.jpg";
        // The plain file wins when both exist; an empty string marks the gap that ends the count.
        const std::string file = app.diskFileExists(plain) ? plain : (app.diskFileExists(clear) ? clear : "");
        if (file.empty())
            break;
        if (file == clear) {
            seeThrough = n;
            // JPEG has no alpha channel, so the transparency of the tile has to come from a second
            // file.
            EXPECT_TRUE(app.diskFileExists(MemoryBitmap::maskPath(clear))) << "a see-through tile has its mask";
        }
        Ref<MemoryBitmap> tile = load(file);
        EXPECT_EQ(tile->getWidth(), kCell) << file;
        EXPECT_EQ(tile->getHeight(), kCell) << file;
        ++tiles;
    }
    // As the count starts at 0 and ends at the first gap, 7 means that tiles 0 to 6 are there
    // without a hole between them.
    EXPECT_EQ(tiles, 7);
    // Above 5, so the cells of the hole never get spawned objects.
    EXPECT_EQ(seeThrough, 6);
    EXPECT_FALSE(fs::exists(tree / base / "floorTile7.jpg"));
}

// Probes single pixels at fixed points, so the table follows the shapes in the pictures: moving an
// outline or a face by a few pixels calls for new coordinates. Luminance runs from 0 for black to
// 1 for white. In the rows with alpha 0 the range is a filler, as the colour of an invisible pixel
// is not checked.
TEST_F(GeneratedPictures, OutlinesAreDarkAndFillsBright)
{
    const std::string base = "res/Themes/meadow/";
    const struct {
        const char* file;
        int32_t x, y;
        const char* what;
        float minLum, maxLum;
        int32_t alpha;
    } cases[] = {
        {"hWallSegment.png", 24, 0, "outline above the top face", 0.0f, 0.3f, 255},
        {"hWallSegment.png", 24, 4, "top face", 0.6f, 1.0f, 255},
        {"hWallSegment.png", 24, 13, "front face", 0.3f, 0.75f, 255},
        {"hWallSegment.png", 24, 20, "padding under the wall", 0.0f, 1.0f, 0},
        {"vWallSegment.png", 0, 25, "outline left of the top face", 0.0f, 0.3f, 255},
        {"vWallSegment.png", 5, 25, "top face", 0.6f, 1.0f, 255},
        {"filledTile.png", 28, 30, "top of the block", 0.6f, 1.0f, 255},
        {"filledTile.png", 28, 0, "outline above the block", 0.0f, 0.3f, 255},
        {"wallPost.png", 8, 9, "cap of the post", 0.6f, 1.0f, 255},
        {"wallPost.png", 0, 36, "corner beside the post", 0.0f, 1.0f, 0},
        {"oneWayEast.png", 10, 13, "shaft of the arrow", 0.6f, 1.0f, 255},
        {"oneWayEast.png", 2, 2, "corner beside the arrow", 0.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.what);
        Ref<MemoryBitmap> bitmap = load(base + c.file);
        // Pixels lie row after row, 0xAARRGGBB. In the 49 pixels wide hWallSegment the point
        // (24,4) is index 4 * 49 + 24 = 220.
        const uint32_t p = bitmap->pixels()[size_t(c.y) * bitmap->getWidth() + c.x];
        EXPECT_EQ(int32_t(p >> 24), c.alpha);
        if (c.alpha == 255) {
            EXPECT_GE(luminance(p), c.minLum);
            EXPECT_LE(luminance(p), c.maxLum);
        }
    }
    // The lawn is green and the water under it blue.
    Ref<MemoryBitmap> lawn = load(base + "floorTile0.jpg");
    Ref<MemoryBitmap> water = load(base + "underBg.jpg");
    // The lawn is probed at the middle of its 47-pixel tile, the water at (200,240); the 640 in
    // the index is the width the size table demands of underBg.
    const uint32_t g = lawn->pixels()[23 * kCell + 23], w = water->pixels()[240 * 640 + 200];
    EXPECT_GT((g >> 8) & 0xFF, (g >> 16) & 0xFF);
    EXPECT_GT((g >> 8) & 0xFF, g & 0xFF);
    EXPECT_GT(w & 0xFF, (w >> 16) & 0xFF);
}

// One hero, one look: the body of each hero has the colour it walks the maze in on the chooser's button, in
// the story's portraits and on the unlock notice.
TEST_F(GeneratedPictures, EachHeroHasOneBodyColourOnEveryScreen)
{
    // Averages the 3 by 3 pixels around a point, channel by channel, so that JPEG noise in one
    // pixel weighs little. The point must lie at least one pixel inside the picture, since pixelAt
    // does no range check.
    const auto mean = [this](const std::string& path, int32_t x, int32_t y) {
        Ref<MemoryBitmap> bitmap = load(path);
        int32_t sum[3] = {0, 0, 0};
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const uint32_t p = pixelAt(*bitmap, x + dx, y + dy);
                sum[0] += red(p);
                sum[1] += green(p);
                sum[2] += blue(p);
            }
        return std::array<int32_t, 3>{sum[0] / 9, sum[1] / 9, sum[2] / 9};
    };
    // The chooser's files are named in lower case.
    const struct {
        const char* what;
        // A pattern for formatChecked, which puts the hero's name in place of %s. The point x, y
        // must fall on the hero's body in that picture, clear of outline and marks.
        const char* path;
        bool lowerCase;
        int32_t x, y;
    } screens[] = {
        {"hero chooser", "res/menuAssets/heroes/%sUp.png", true, 36, 60},
        {"story portrait", "res/story/portraits/%s.png", false, 18, 45},
        {"large story portrait", "res/story/portraits/%sLarge.png", false, 25, 84},
        {"unlock notice", "res/story/%s.jpg", false, 25, 84},
    };
    for (const std::string hero : {"Derad", "Dizzy", "Rizzo", "Bozz", "Doc"}) {
        std::string lower = hero;
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char can hold.
        lower[0] = char(std::tolower(static_cast<unsigned char>(lower[0])));
        // The first standing frame facing south is the reference the other screens are measured
        // against.
        const std::array<int32_t, 3> maze = mean(formatChecked("res/Themes/Wimbits/%sSouth0.jpg", {hero}), 11, 24);
        for (const auto& screen : screens) {
            const std::array<int32_t, 3> there
                = mean(formatChecked(screen.path, {screen.lowerCase ? lower : hero}), screen.x, screen.y);
            // The tolerance of 40 leaves room for shading and JPEG loss: a maze value of 120
            // accepts 80 to 160 on the other screen. The channels are compared one by one, so a
            // shift in hue is noticed even when the brightness stays the same.
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(there[c], maze[c], 40) << hero << " on the " << screen.what << " (channel " << c << ")";
        }
    }
}

// The help pages show the hero a new player plays as the maze shows it, standing and facing the player:
// the same shape, colours and marks, not a picture of its own that a player could take for something else.
TEST_F(GeneratedPictures, TheHelpPagesHeroIsTheFirstHeroAsTheMazeShowsIt)
{
    Ref<MemoryBitmap> help = load((tree / "res/screenLayouts/between/helpHero.png").string());
    // Built from kDefaultHero, so a change of the first hero fails here until the help picture is
    // painted anew.
    Ref<MemoryBitmap> maze = load((tree / formatChecked("res/Themes/Wimbits/%sSouth0.jpg", {game::kDefaultHero})).string());
    ASSERT_TRUE(help->pixels() && maze->pixels());
    // Equal sizes are a condition for the loop below, which uses the help picture's coordinates to
    // index both bitmaps.
    ASSERT_EQ(help->getWidth(), maze->getWidth());
    ASSERT_EQ(help->getHeight(), maze->getHeight());
    int32_t seen = 0;
    int32_t apart = 0;
    for (int32_t y = 0; y < help->getHeight(); ++y)
        for (int32_t x = 0; x < help->getWidth(); ++x) {
            const uint32_t a = pixelAt(*help, x, y);
            const uint32_t b = pixelAt(*maze, x, y);
            // Checked at each pixel, the transparent ones included, so a mark that sticks out of
            // the maze hero's outline is found as well as one that is missing.
            EXPECT_LE(std::abs(int32_t(a >> 24) - int32_t(b >> 24)), 2) << "the outline differs at " << x << "," << y;
            // Colours count only where the maze's hero is more than half opaque; in fainter pixels
            // the stored colour is hardly seen and would distort the mean.
            if ((b >> 24) > 128) {
                ++seen;
                apart += std::abs(red(a) - red(b)) + std::abs(green(a) - green(b)) + std::abs(blue(a) - blue(b));
            }
        }
    // JPEG moves the maze's colours a little, most along the edges.
    ASSERT_GT(seen, 0);
    // Mean difference per channel over the counted pixels. With 500 pixels and a sum of 9000 it is
    // 9000 / 1500 = 6, which passes. The division drops the remainder, so a mean just below 9
    // still counts as 8.
    EXPECT_LE(apart / (3 * seen), 8) << "the colours differ from the maze's hero";
}

namespace {

// The shapes of every picture description, by picture: each shape's element name and its fill.
class PictureShapes : public XmlDefaultHandler {
public:
    explicit PictureShapes(std::map<std::string, std::vector<std::pair<std::string, std::string>>>& pictures)
        : m_pictures(pictures)
    {
    }
    // A picture element opens an entry, and the filled elements up to its end tag are added to it
    // in document order, nested ones too. Elements without a fill are left out, and so are those
    // outside a picture, such as shared definitions.
    void startElement(const std::string& name, const AttributeSet& a) override
    {
        if (name == "picture")
            m_current = &m_pictures[a.getString("name", "")];
        else if (m_current && !a.getString("fill", "").empty())
            m_current->emplace_back(name, a.getString("fill", ""));
    }
    // Closing the picture stops the collecting; otherwise filled elements between two pictures
    // would be added to the earlier one.
    void endElement(const std::string& name) override
    {
        if (name == "picture")
            m_current = nullptr;
    }

private:
    std::map<std::string, std::vector<std::pair<std::string, std::string>>>& m_pictures;
    // Points into m_pictures, and is null outside a picture. It stays valid while entries are
    // added, because std::map does not move its elements.
    std::vector<std::pair<std::string, std::string>>* m_current = nullptr;
};

} // namespace

// One hero, one look, in the descriptions: every picture of a hero (the chooser's buttons, the story's
// portraits and unlock notice, the walking frames the HUD and the help pages show too) paints the hero's body
// colour and its own marks, and no other hero's marks; a mark on the face is not seen from behind.
TEST_F(GeneratedPictures, EachHeroWearsItsOwnMarksInEveryPicture)
{
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> pictures;
    // One reader takes the three files in turn and gathers them in the same map, so a picture is
    // found below whichever file describes it.
    PictureShapes reader(pictures);
    for (const char* file : {"heroes.xml", "story.xml", "wimbits.xml"})
        app.parseDiskXmlFile((data / "art" / file).string(), &reader);
    // A mark is recognised by its element and the exact text of its fill. Respelling a colour in a
    // description, even to an equal value, means changing it here as well.
    struct Mark {
        const char* element;
        const char* fill;
        bool onTheFace;
    };
    const std::map<std::string, std::vector<Mark>> marks = {
        {"Derad", {{"ellipse", "leaf", false}}},
        {"Dizzy", {{"circle", "Purple+0.2", false}, {"circle", "Blue+0.3", false}}},
        {"Rizzo", {{"roundRect", "wood-0.3", false}}},
        {"Bozz", {{"polygon", "Yellow", false}}},
        {"Doc", {{"circle", "white/0.25", true}}},
    };
    const auto paints = [](const std::vector<std::pair<std::string, std::string>>& shapes, const Mark& mark) {
        return std::find(shapes.begin(), shapes.end(), std::make_pair(std::string(mark.element), std::string(mark.fill)))
            != shapes.end();
    };
    for (const auto& [hero, own] : marks) {
        // Five still pictures and 4 facings of 4 frames make 21 names for a hero, such as
        // "heroDeradUp", "portraitDeradLarge" and "DeradNorth0".
        std::vector<std::string> names = {"hero" + hero + "Up", "hero" + hero + "Over", "portrait" + hero,
            "portrait" + hero + "Large", "portrait" + hero + "Unlock"};
        for (const char* facing : {"North", "East", "South", "West"})
            for (int32_t frame = 0; frame < 4; ++frame)
                names.push_back(hero + facing + std::to_string(frame));
        for (const std::string& name : names) {
            // Fatal on purpose: pictures.at(name) below would throw for a picture that is not
            // described.
            ASSERT_TRUE(pictures.count(name)) << name << " is described";
            const auto& shapes = pictures.at(name);
            const bool fromBehind = name.find("North") != std::string::npos;
            // The search at position 0 asks whether a fill starts with "hero" and the hero's name,
            // so a shade such as "heroDoc+0.2" counts too. That works because none of the five
            // names is the beginning of another.
            EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(),
                [&](const auto& s) { return s.second.rfind("hero" + hero, 0) == 0; }))
                << name << " has " << hero << "'s body colour";
            for (const Mark& mark : own) {
                // Frames facing north show the hero's back, so a mark on the face is not asked for
                // there. Of the five heroes this concerns Doc.
                if (!(mark.onTheFace && fromBehind)) {
                    EXPECT_TRUE(paints(shapes, mark)) << name << " wears " << hero << "'s " << mark.fill << " " << mark.element;
                }
            }
            // Two heroes must not share a mark with the same element and fill, or this loop would
            // fail for both of them.
            for (const auto& [other, theirs] : marks) {
                for (const Mark& mark : theirs) {
                    if (other != hero) {
                        EXPECT_FALSE(paints(shapes, mark)) << name << " wears " << other << "'s " << mark.fill;
                    }
                }
            }
        }
    }
}

// A 6 by 4 maze drawn as the maze renderer draws it (floor, shadows, then every sprite by its lower edge),
// written beside the data tree for a look by eye.
TEST_F(GeneratedPictures, SmallMazeLooksRight)
{
    const int32_t width = 6, height = 4;
    const std::string base = "res/Themes/meadow/";
    // Loads the file anew for each use, so a sprite has a bitmap of its own. The pivot is set here
    // because both the drawing and the sort by lower edge depend on it.
    auto image = [&](const std::string& name) {
        Ref<MemoryBitmap> b = load(base + name);
        b->setPivotMode(1);
        return b;
    };
    Ref<MemoryBitmap> out = new MemoryBitmap;
    // 6 * 47 + 12 = 294 by 4 * 47 + 12 = 200 pixels.
    out->allocate(width * kCell + 2 * kOffset, height * kCell + 2 * kOffset);
    Ref<SoftRenderContext> context = new SoftRenderContext(out.get());
    // Tiles by cell; 'X' is a block standing on the plain ground.
    const char* floor[height] = {"002000", "0X2045", "002X00", "113300"};
    // The ground comes first, as later drawing covers it. A block's cell gets tile 0, which stays
    // visible where the block does not cover it.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            context->drawImageAt(
                image(std::string("floorTile") + (floor[y][x] == 'X' ? '0' : floor[y][x]) + ".jpg").get(),
                float(kOffset + x * kCell + kCell / 2), float(kOffset + y * kCell + kCell / 2));
    struct Sprite {
        Ref<MemoryBitmap> bitmap;
        float x, y;
    };
    std::vector<Sprite> sprites;
    // Draws the shadow at once but only queues the sprite. With the sprites drawn in one go at the
    // end, a shadow falls on the floor and not across a neighbouring wall.
    auto place = [&](const std::string& name, const std::string& shadow, float x, float y) {
        if (!shadow.empty())
            context->drawImageAt(image(shadow).get(), x, y);
        sprites.push_back({image(name), x, y});
    };
    const float half = float(kCell) / 2.0f;
    auto cx = [&](int32_t x) { return float(kOffset + x * kCell) + half; };
    auto cy = [&](int32_t y) { return float(kOffset + y * kCell) + half; };
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            if (floor[y][x] == 'X')
                place("filledTile.png", "filledTileS.png", cx(x), cy(y));
    // The outer walls stand on the grid lines, not in the cells: the upper row at y = 6, the lower
    // one at 6 + 4 * 47 = 194.
    for (int32_t x = 0; x < width; ++x) {
        place("hWallSegment.png", "hWallSegmentS.png", cx(x), float(kOffset));
        place("hWallSegment.png", "hWallSegmentS.png", cx(x), float(kOffset + height * kCell));
    }
    for (int32_t y = 0; y < height; ++y) {
        place("vWallSegment.png", "vWallSegmentS.png", float(kOffset), cy(y));
        place("vWallSegment.png", "vWallSegmentS.png", float(kOffset + width * kCell), cy(y));
    }
    // Inner walls: one upright between columns 2 and 3 in the top row, and two lying between rows
    // 1 and 2 over columns 4 and 5.
    place("vWallSegment.png", "vWallSegmentS.png", float(kOffset + 3 * kCell), cy(0));
    place("hWallSegment.png", "hWallSegmentS.png", cx(4), float(kOffset + 2 * kCell));
    place("hWallSegment.png", "hWallSegmentS.png", cx(5), float(kOffset + 2 * kCell));
    // Flat pieces are drawn straight onto the floor and not queued, so walls, blocks and posts can
    // cover them.
    context->drawImageAt(image("oneWayEast.png").get(), float(kOffset + 4 * kCell), cy(3));
    context->drawImageAt(image("hWallSecretReveal.png").get(), cx(0), float(kOffset + 3 * kCell));
    context->drawImageAt(image("decoFlowerBlue.png").get(), 220.0f, 40.0f);
    context->drawImageAt(image("decoPebbles.png").get(), 120.0f, 170.0f);
    for (int32_t y = 0; y <= height; ++y)
        for (int32_t x = 0; x <= width; ++x) {
            // Posts stand on the 7 by 5 grid corners. The short one goes to inner corners that
            // nothing touches; the exceptions are, in order, the end of the upright wall, the two
            // lying walls, the block at (1,1) and the block at (3,2). A change to the floor or the
            // inner walls needs the same change here.
            const bool inner = x > 0 && x < width && y > 0 && y < height && !(x == 3 && y == 1) &&
                               !(y == 2 && x >= 4) && !(x >= 1 && x <= 2 && y >= 1 && y <= 2) &&
                               !(x >= 3 && x <= 4 && y >= 2 && y <= 3);
            sprites.push_back({image(inner ? "wallPostShort.png" : "wallPost.png"), float(kOffset + x * kCell),
                               float(kOffset + y * kCell)});
        }
    // The key is the lower edge on the picture: a 69 pixels high block at y = 76.5 with its pivot
    // at 34 ends at 111.5. Sprites lower down are drawn later and so stand in front. The stable
    // sort keeps the order of placing for equal edges, which keeps the picture the same from run
    // to run.
    std::stable_sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) {
        return a.y + float(a.bitmap->getHeight() - a.bitmap->getPivot().y) <
               b.y + float(b.bitmap->getHeight() - b.bitmap->getPivot().y);
    });
    for (const Sprite& s : sprites) {
        s.bitmap->setAlphaType(kAlphaBlend, 0);
        context->drawImageAt(s.bitmap.get(), s.x, s.y);
    }
    fs::create_directories(data / "sheets");
    writePng(data / "sheets/meadowMaze.png", *out);

    auto pixel = [&](int32_t x, int32_t y) { return out->pixels()[size_t(y) * out->getWidth() + x]; };
    // Top face of the block at (1,1), a lawn cell, and the cap of the full post at the bottom left corner.
    EXPECT_GT(luminance(pixel(int32_t(cx(1)), int32_t(cy(1)))), 0.6f);
    const uint32_t grass = pixel(int32_t(cx(4)), int32_t(cy(0)));
    EXPECT_GT((grass >> 8) & 0xFF, (grass >> 16) & 0xFF);
    // The corner post is centred at (6,194), so 9 pixels higher is its cap, the same spot the
    // outline test probes at row 9 of the 37 pixels high picture.
    EXPECT_GT(luminance(pixel(kOffset, kOffset + height * kCell - 9)), 0.6f);
}

TEST_F(GeneratedPictures, ArchiveHoldsTheThemesAndTheirPictures)
{
    // An app of its own, based in the bin folder, where the data tree does not lie. The themes it
    // parses therefore have to come from the archive and not from the loose files the fixture's
    // app reads.
    test::FakeApp packed;
    packed.setBaseDirectory(bin.string() + "/");
    ASSERT_TRUE(packed.addArchive((bin / "OttumDash.tva").string()));
    for (const char* file : {"res/Themes/meadowTheme.xml", "res/Themes/baseTheme.xml"}) {
        ThemeFile t;
        ThemeImages reader(t);
        packed.parseXmlFile(file, &reader);
        for (const ThemeImage& image : t.images) {
            SCOPED_TRACE(image.file);
            Ref<MemoryBitmap> bitmap = new MemoryBitmap;
            ASSERT_NO_THROW(bitmap->load(image.file, false));
            EXPECT_GT(bitmap->getWidth(), 0);
        }
    }
    // The map screen finds the world's picture beside the theme file by name.
    EXPECT_TRUE(packed.fileExists("res/Themes/meadow/themeMap.jpg"));
}
