/*
 * Checks that PNG and JPEG bytes decode to the right pixels, that a mask file supplies alpha, and
 * that damaged input ends in an exception or a logged warning. Tests build pictures in memory,
 * often damage them, store them in the app's file map and load them by name into a new bitmap.
 * Pixels are compared as 32-bit values with alpha in the top byte, then red, green and blue. The
 * last test goes through a real archive on disk instead of the map.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include "ImageFixtures.h"
#include "engine/core/Exception.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/io/ArchiveBuilder.h"
#include "engine/io/IoTestSupport.h"
#include "support/FakeApp.h"

using namespace engine;
using test::makeJpeg;
using test::makePng;
using test::PngPicture;

namespace {

class ImageDecodeTest : public ::testing::Test {
protected:
    // Each call decodes into a new bitmap, so a test can reuse a file name with new contents and
    // see nothing of the earlier load.
    Ref<MemoryBitmap> load(const std::string& path, bool fromDisk = false)
    {
        Ref<MemoryBitmap> bitmap(new MemoryBitmap);
        bitmap->load(path, fromDisk);
        return bitmap;
    }

    test::FileServingApp app;
};

// Rows are stored without padding and nothing is bounds-checked, so x and y must lie inside the
// decoded size.
uint32_t at(MemoryBitmap& b, int32_t x, int32_t y)
{
    return b.pixels()[y * b.getWidth() + x];
}

// Samples are listed channel by channel, row by row: a 2 by 2 picture needs 4 for grey or palette,
// 12 for RGB and 16 for RGBA. Palette samples are indices.
PngPicture pngOf(int32_t colorType, int32_t bitDepth, std::vector<uint32_t> samples, int32_t w = 2, int32_t h = 2)
{
    PngPicture s;
    s.width = w, s.height = h, s.colorType = colorType, s.bitDepth = bitDepth, s.samples = std::move(samples);
    return s;
}

} // namespace

// In this table, pictures with an alpha channel report type 2 and the rest 0, even where a palette
// entry or a grey key makes some pixels transparent.
TEST_F(ImageDecodeTest, PngColourTypesDecodeToExactPixelsAndAlphaTypes)
{
    struct Case {
        const char* name;
        PngPicture png;
        std::vector<uint32_t> expected;
        int32_t alphaType;
    };
    PngPicture palette = pngOf(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0});
    palette.palette = {0x102030, 0xA0B0C0};
    PngPicture paletteAlpha = palette;
    // One value covers palette entry 0 only. Entry 1 has none and stays opaque, so indices 0, 1
    // give alphas 0x40, 0xFF.
    paletteAlpha.transparency = {0x40};
    PngPicture lowPalette = pngOf(PNG_COLOR_TYPE_PALETTE, 2, {0, 1, 2, 1});
    lowPalette.palette = {0x000000, 0xFFFFFF, 0xFF0000};
    PngPicture greyKey = pngOf(PNG_COLOR_TYPE_GRAY, 8, {0x10, 0x20, 0x30, 0x40});
    // For grey pictures this is a key, not an alpha: pixels equal to 0x20 get alpha 0 but keep
    // their colour, giving 0x00202020.
    greyKey.transparency = {0x20};
    // At 9 by 9 each of the seven interlace passes holds at least one pixel, and the side is not a
    // multiple of the 8-pixel pattern.
    PngPicture interlaced = pngOf(PNG_COLOR_TYPE_RGB, 8, {}, 9, 9);
    std::vector<uint32_t> interlacedPixels;
    for (int32_t i = 0; i < 81; ++i) {
        interlaced.samples.insert(interlaced.samples.end(), {uint32_t(i), uint32_t(2 * i), uint32_t(255 - i)});
        interlacedPixels.push_back(0xFF000000u | (uint32_t(i) << 16) | (uint32_t(2 * i) << 8) | uint32_t(255 - i));
    }
    interlaced.interlaced = true;
    // Low depths are scaled to the full range, so a 1-bit 1 becomes 0xFF. 16-bit samples keep
    // their high byte: 0x1234, 0x5678, 0x9ABC become 12, 56, 9A, and the samples 1 to 6 all become
    // 0.
    const Case cases[] = {
        {"grey", pngOf(PNG_COLOR_TYPE_GRAY, 8, {0, 0x55, 0xAA, 0xFF}),
         {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}, 0},
        {"grey 1 bit", pngOf(PNG_COLOR_TYPE_GRAY, 1, {0, 1, 1, 0}),
         {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}, 0},
        {"grey alpha", pngOf(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x11, 0x80, 0x22, 0xFF, 0x33, 0, 0x44, 0x10}),
         {0x80111111u, 0xFF222222u, 0x00333333u, 0x10444444u}, 2},
        {"rgb", pngOf(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu}, 0},
        {"rgba", pngOf(PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
         {0x04010203u, 0x08050607u, 0x0C090A0Bu, 0x100D0E0Fu}, 2},
        {"rgb 16 bit", pngOf(PNG_COLOR_TYPE_RGB, 16, {0x1234, 0x5678, 0x9ABC, 0, 0xFFFF, 0x0101, 1, 2, 3, 4, 5, 6}),
         {0xFF12569Au, 0xFF00FF01u, 0xFF000000u, 0xFF000000u}, 0},
        {"palette", palette, {0xFF102030u, 0xFFA0B0C0u, 0xFFA0B0C0u, 0xFF102030u}, 0},
        {"palette with transparency stays alpha type 0", paletteAlpha,
         {0x40102030u, 0xFFA0B0C0u, 0xFFA0B0C0u, 0x40102030u}, 0},
        {"palette 2 bit", lowPalette, {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFFFFFFFFu}, 0},
        {"grey with key", greyKey, {0xFF101010u, 0x00202020u, 0xFF303030u, 0xFF404040u}, 0},
        {"interlaced", interlaced, interlacedPixels, 0},
    };
    for (const Case& c : cases) {
        app.files["pic.png"] = makePng(c.png);
        Ref<MemoryBitmap> bitmap = load("pic.png");
        // The size checks are fatal because the loop below indexes the pixels directly; with a
        // smaller bitmap it would read past the end.
        ASSERT_EQ(c.png.width, bitmap->getWidth()) << c.name;
        ASSERT_EQ(c.png.height, bitmap->getHeight()) << c.name;
        EXPECT_EQ(c.alphaType, bitmap->getAlphaType()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], bitmap->pixels()[i]) << c.name << " pixel " << i;
    }
}

TEST_F(ImageDecodeTest, MaskSuppliesAlphaForPngAndJpegPictures)
{
    app.files["res/a/b.jpg"] = makeJpeg(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
    // The mask sits in the same directory, with an underscore before the name and .png as its
    // extension even for a JPEG picture.
    app.files["res/a/_b.png"] = makePng(pngOf(PNG_COLOR_TYPE_GRAY, 8, {0, 0x40, 0x80, 0xFF}));
    Ref<MemoryBitmap> jpeg = load("res/a/b.jpg");
    EXPECT_EQ(2, jpeg->getAlphaType());
    EXPECT_EQ(0x00u, at(*jpeg, 0, 0) >> 24);
    EXPECT_EQ(0x40u, at(*jpeg, 1, 0) >> 24);
    EXPECT_EQ(0xFFu, at(*jpeg, 1, 1) >> 24);
    // JPEG is lossy, so red is only tested for being high. This pixel has alpha 0, which shows
    // that a fully transparent mask value leaves the colour in place.
    EXPECT_GT((at(*jpeg, 0, 0) >> 16) & 0xFF, 0xE0u);

    // Palette and RGB pictures whose rows are four bytes wide, with a palette mask of 4 bits and the
    // wrong size: colours come from the picture, alpha from the mask where it reaches, opaque elsewhere.
    PngPicture picture = pngOf(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0, 0, 1}, 3, 2);
    picture.palette = {0x112233, 0x445566};
    picture.transparency = {0x00, 0x80};
    app.files["c.png"] = makePng(picture);
    PngPicture mask = pngOf(PNG_COLOR_TYPE_PALETTE, 4, {1, 0}, 2, 1);
    mask.palette = {0x000000, 0x808080};
    app.files["_c.png"] = makePng(mask);
    Ref<MemoryBitmap> masked = load("c.png");
    EXPECT_EQ(2, masked->getAlphaType());
    // Picture index 0 has alpha 0 of its own, but mask index 1 is grey 0x80, and that wins. At x 2
    // the 2 by 1 mask has ended, so alpha is 0xFF although the picture's own entry says 0x80.
    EXPECT_EQ(0x80112233u, at(*masked, 0, 0));
    EXPECT_EQ(0x00445566u, at(*masked, 1, 0));
    EXPECT_EQ(0xFF445566u, at(*masked, 2, 0));
    EXPECT_EQ(0xFF112233u, at(*masked, 0, 1));

    // When the mask has an alpha channel, that channel is used and its colours, all 0 here, are
    // not. The high byte counts: 0x1234 gives 0x12.
    PngPicture alphaMask = pngOf(PNG_COLOR_TYPE_RGB_ALPHA, 16, {0, 0, 0, 0x1234, 0, 0, 0, 0xABCD}, 2, 1);
    app.files["d.png"] = makePng(pngOf(PNG_COLOR_TYPE_GRAY, 8, {9, 9}, 2, 1));
    app.files["_d.png"] = makePng(alphaMask);
    Ref<MemoryBitmap> sixteen = load("d.png");
    EXPECT_EQ(0x12090909u, at(*sixteen, 0, 0));
    EXPECT_EQ(0xAB090909u, at(*sixteen, 1, 0));
}

TEST_F(ImageDecodeTest, JpegDecodesOpaqueAndGreyJpegToo)
{
    std::vector<uint32_t> rgb(64, 0x808080);
    app.files["grey.jpg"] = makeJpeg(8, 8, rgb, true);
    Ref<MemoryBitmap> bitmap = load("grey.jpg", true);
    ASSERT_EQ(8, bitmap->getWidth());
    EXPECT_EQ(0, bitmap->getAlphaType());
    const uint32_t p = at(*bitmap, 3, 3);
    EXPECT_EQ(0xFFu, p >> 24);
    // Lossy coding may move the value a little. Red and blue must still be equal, since both come
    // from the one grey channel.
    EXPECT_NEAR(0x80, int32_t(p & 0xFF), 2);
    EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
}

TEST_F(ImageDecodeTest, BrokenFilesThrowInsteadOfEndingTheProgram)
{
    const std::string png = makePng(pngOf(PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(48, 7), 4, 4));
    std::string corrupt = png;
    // The signature and IHDR take 8 + 25 = 33 bytes, and the next chunk's type occupies 37 to 40,
    // so this alters the last letter of that type.
    corrupt[40] ^= 0x5A;
    std::vector<uint32_t> pixels(256, 0x336699);
    const std::string jpeg = makeJpeg(16, 16, pixels);
    // Each with the reason it gives, or a part of it ("" where any reason that is not empty will do).
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } files[] = {
        {"truncated.png", png.substr(0, png.size() / 2), "unexpected end of PNG data"},
        {"header.png", png.substr(0, 20), "unexpected end of PNG data"},
        {"corrupt.png", corrupt, ""},
        {"signature.png", "not a png at all", "PngReader::open - not a PNG file: it does not begin with the PNG signature"},
        {"short.png", "\x89PNG", "PngReader::open - not a PNG file: shorter than the 8-byte PNG signature"},
        {"empty.png", "", "not a PNG file"},
        {"jpeg.png", jpeg, "not a PNG file"},
        {"empty.jpg", "", ""},
        {"header.jpg", jpeg.substr(0, 30), ""},
        {"garbage.jpg", std::string(300, '\x42'), "Not a JPEG file"},
    };
    for (const auto& file : files) {
        app.files[file.name] = file.bytes;
        try {
            load(file.name);
            // This is a non-fatal failure, so the remaining files are still tried.
            ADD_FAILURE() << file.name << " loaded";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()), "") << file.name;
            // Searching for an empty reason succeeds at position 0, which is why the line above
            // separately requires a message.
            EXPECT_NE(std::string(e.what()).find(file.reason), std::string::npos) << file.name << ": " << e.what();
        }
    }
    try {
        load("missing.png");
        ADD_FAILURE() << "missing.png loaded";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open missing.png"), std::string::npos) << e.what();
    }
    EXPECT_THROW(load("missing.png", true), Exception);
    app.files["x.png"] = png;
    // The picture itself is whole here. A damaged mask must fail the load rather than be ignored.
    app.files["_x.png"] = png.substr(0, 50);
    EXPECT_THROW(load("x.png"), Exception);
}

TEST_F(ImageDecodeTest, JpegCutInItsDataDecodesWhatItHasWithAWarning)
{
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    const std::string jpeg = makeJpeg(64, 64, pixels);
    app.files["short.jpg"] = jpeg.substr(0, jpeg.size() * 2 / 3);
    Ref<MemoryBitmap> bitmap = load("short.jpg");
    EXPECT_EQ(64, bitmap->getWidth());
    EXPECT_TRUE(app.logContains("JpegReader"));
}

TEST_F(ImageDecodeTest, PathWithoutAKnownExtensionGivesAnEmptyBitmap)
{
    app.files["notes.txt"] = "hello";
    // An unknown extension is not an error: nothing is decoded and the bitmap stays 0 by 0.
    Ref<MemoryBitmap> bitmap = load("notes.txt");
    EXPECT_EQ(0, bitmap->getWidth());
    EXPECT_EQ(0, bitmap->getHeight());
    EXPECT_EQ("res/a/_b.png", MemoryBitmap::maskPath("res/a/b.jpg"));
    EXPECT_EQ("_b.png", MemoryBitmap::maskPath("b.png"));
}

TEST_F(ImageDecodeTest, AppLoadsAndCachesImages)
{
    app.files["pic.png"] = makePng(pngOf(PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4}));
    Bitmap* first = app.getImage("pic.png");
    ASSERT_NE(nullptr, first);
    // The same pointer must come back, so the second request is answered from the cache, not by a
    // new bitmap.
    EXPECT_EQ(first, app.getImage("pic.png"));
    EXPECT_EQ(2, first->getWidth());
    app.files["broken.png"] = "broken";
    EXPECT_THROW(app.getImage("broken.png"), Exception);
    Ref<Bitmap> blank = app.createImage(5, 3);
    EXPECT_EQ(5, blank->getWidth());
}

TEST_F(ImageDecodeTest, LowDepthAndOversizedMasksAreExpandedAndClamped)
{
    app.files["e.png"] = makePng(pngOf(PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(12, 0x40)));
    app.files["_e.png"] = makePng(pngOf(PNG_COLOR_TYPE_GRAY, 1, {1, 0, 0, 0, 1, 1, 1, 1, 1}, 3, 3));
    Ref<MemoryBitmap> bitmap = load("e.png");
    EXPECT_EQ(0xFF404040u, at(*bitmap, 0, 0));
    EXPECT_EQ(0x00404040u, at(*bitmap, 1, 0));
    EXPECT_EQ(0x00404040u, at(*bitmap, 0, 1));
    // The mask is 3 wide, so this pixel uses sample 4, a 1. Stepping by the picture's width of 2
    // would pick sample 3, a 0. The mask's third column and row go unused.
    EXPECT_EQ(0xFF404040u, at(*bitmap, 1, 1));
}

// Damaged files either decode or throw engine::Exception; nothing is read or written out of bounds.
TEST_F(ImageDecodeTest, RandomlyDamagedFilesNeverCrash)
{
    std::vector<uint32_t> samples;
    for (int32_t i = 0; i < 16 * 16 * 4; ++i)
        samples.push_back(uint32_t(i * 37) & 0xFF);
    PngPicture rgba = pngOf(PNG_COLOR_TYPE_RGB_ALPHA, 8, samples, 16, 16);
    rgba.interlaced = true;
    std::vector<uint32_t> pixels(32 * 32);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    const std::string originals[2] = {makePng(rgba), makeJpeg(32, 32, pixels)};
    // A fixed seed makes each run apply the same damage, so a failing round can be repeated.
    uint32_t random = 12345;
    // The lowest 8 bits of such a generator repeat after short cycles, so they are shifted out and
    // the 24 above them are used.
    auto next = [&random] { return random = random * 1103515245u + 12345u, (random >> 8) & 0xFFFFFF; };
    for (int32_t round = 0; round < 300; ++round) {
        const bool jpeg = round % 2;
        std::string bytes = originals[jpeg];
        // Rounds 0, 3, 6 and so on are cut, which hits both formats because they alternate. The
        // new length can be 0; the loop below then has to stop before it takes a remainder by
        // zero.
        if (round % 3 == 0)
            bytes.resize(next() % bytes.size());
        for (int32_t flips = int32_t(next() % 6); flips > 0 && !bytes.empty(); --flips)
            bytes[next() % bytes.size()] = static_cast<char>(next());
        const std::string name = jpeg ? "damaged.jpg" : "damaged.png";
        app.files[name] = bytes;
        try {
            // Decoding and throwing are both accepted. An exception of another type is not caught
            // here and fails the test.
            load(name);
        } catch (const Exception&) {
        }
    }
    app.takeLog();
}

TEST_F(ImageDecodeTest, PictureDeclaringAHugeSizeIsRefusedBeforeAnythingIsAllocated)
{
    std::string png = makePng(pngOf(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, 1, 1));
    // IHDR's data starts at byte 16 (width, height) and its CRC covers the type and the 13 data bytes.
    const uint32_t side = 10000;
    for (int32_t i = 0; i < 4; ++i) {
        // PNG numbers are stored high byte first: 10000 is 0x2710, written as 00 00 27 10.
        png[16 + i] = static_cast<char>(side >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(side >> (24 - 8 * i));
    }
    // The 17 bytes are 4 of type and 13 of data from byte 12, so the CRC itself belongs at 12 + 17
    // = 29. With a matching CRC the header is valid, and the size is the only reason left to
    // refuse it.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    for (int32_t i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    app.files["huge.png"] = png;
    try {
        load("huge.png");
        FAIL() << "decoded";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string("PngReader::open - bad image size"), e.what());
    }
}

TEST(ImageArchiveTest, APictureWhoseArchiveEntryFailsItsCheckDoesNotLoad)
{
    test::TempDir dir;
    test::FakeApp app;
    app.setBaseDirectory(dir.base());
    // The decoder stops at the picture's end; the bytes after it are read only by the entry check.
    const std::string png = makePng(pngOf(PNG_COLOR_TYPE_GRAY, 8, { 1, 2, 3, 4 })) + "tail";
    test::BuiltArchive archive = test::buildArchive({ { "good.png", png }, { "bad.png", png } });
    // With the entry data laid end to end from byte 12, this is the last byte of the second entry.
    // It lies in "tail", so the picture's own bytes stay intact and decode normally.
    archive.bytes[12 + 2 * png.size() - 1] ^= 1;
    test::writeFile(dir.path("game.tva"), archive.bytes);
    ASSERT_TRUE(app.addArchive("game.tva"));

    // The same bytes without the flipped bit load, so the extra tail alone does not cause the
    // failure below.
    Ref<Bitmap> good = app.loadImage("good.png");
    EXPECT_EQ(good->getWidth(), 2);
    try {
        Ref<Bitmap> bad = app.loadImage("bad.png");
        FAIL() << "a damaged entry loaded";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Archive");
    }
}
