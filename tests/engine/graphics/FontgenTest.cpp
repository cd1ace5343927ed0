// The font generator's output read back through the engine's font loader: every glyph the tool drew is
// found in the rectangle the loader lays out for it, and nothing lies in the gaps between cells.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GraphicsTestSupport.h"
#include "ImageFixtures.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/SoftRenderContext.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing output shows up
// later, when the font is loaded.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FontgenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resolving the running binary's own link finds the tool beside it, whatever the current
        // directory is. This path exists on Linux only.
        tool = fs::read_symlink("/proc/self/exe").parent_path() / "fontgen";
        // A fatal failure in SetUp skips the test body, so no test tries to run a tool that is not
        // there.
        ASSERT_TRUE(fs::exists(tool)) << tool << " is built with the tests";
        folder = fs::temp_directory_path() / ("fontgen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the tool, copies its two output files into the app's map and loads the font from there.
    // The name given to --image must match the map key, because the definition refers to its sheet
    // by that name.
    Ref<Font> generate(const std::string& options)
    {
        const std::string command = "'" + tool.string() + "' --out '" + (folder / "made").string() +
                                    "' --image made.png " + options + " > /dev/null";
        // The function returns a value, so a fatal ASSERT cannot be used here; after a failed run
        // it still goes on to read the files.
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        app.files["made.png"] = readAll(folder / "made.png");
        app.files["made.xml"] = readAll(folder / "made.xml");
        return Ref<Font>(app.loadFont("made.xml"));
    }

    fs::path tool, folder;
    test::FileServingApp app;
};

// Works in two passes: the first marks each glyph's cell and counts its visible pixels, the second
// requires alpha 0 wherever no cell was marked. Its ASSERTs leave this function only, not the
// calling test.
void expectGlyphsInTheirCells(Font& font)
{
    auto* sheet = dynamic_cast<MemoryBitmap*>(font.getImage());
    ASSERT_NE(nullptr, sheet);
    std::vector<bool> inCell(size_t(sheet->getWidth()) * sheet->getHeight(), false);
    int32_t glyphs = 0;
    // The counter is wider than a character code because a uint8_t would wrap from 255 to 0 and
    // the loop would not end.
    for (int32_t c = 0; c < 256; ++c) {
        if (!font.hasGlyph(uint8_t(c)))
            continue;
        ++glyphs;
        const Rect r = font.getGlyphRect(uint8_t(c));
        // These two checks come before the pixel loops, which index both the sheet and inCell
        // without a bounds check.
        ASSERT_LE(r.right, sheet->getWidth());
        ASSERT_LE(r.bottom, sheet->getHeight());
        int32_t inked = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                inked += (test::pixelAt(*sheet, x, y) >> 24) != 0;
                inCell[size_t(y) * sheet->getWidth() + x] = true;
            }
        EXPECT_GT(inked, 0) << "glyph " << c;
    }
    // Without a lower limit, a font with hardly any glyphs would pass the per-glyph checks.
    EXPECT_GT(glyphs, 180);
    for (int32_t y = 0; y < sheet->getHeight(); ++y) {
        for (int32_t x = 0; x < sheet->getWidth(); ++x) {
            if (!inCell[size_t(y) * sheet->getWidth() + x]) {
                ASSERT_EQ(0u, test::pixelAt(*sheet, x, y) >> 24) << x << "," << y;
            }
        }
    }
}

} // namespace

TEST_F(FontgenTest, PlainFontLoadsWithTheGlyphsItDrew)
{
    Ref<Font> font = generate("--size 14");
    ASSERT_TRUE(font);
    expectGlyphsInTheirCells(*font);
    EXPECT_TRUE(font->hasGlyph('A'));
    EXPECT_TRUE(font->hasGlyph(0xE9));
    EXPECT_FALSE(font->hasGlyph(' '));
    EXPECT_GT(font->getSpaceWidth(), 0);
    EXPECT_GT(font->getStringWidth("Hello"), font->getStringWidth("Hi"));

    auto target = test::solidBitmap(200, 40, 0xFF000000u);
    Ref<SoftRenderContext> context(new SoftRenderContext(target.get()));
    context->setFont(font.get());
    context->drawText("A", 10, 10);
    const Rect r = font->getGlyphRect('A');
    auto* sheet = static_cast<MemoryBitmap*>(font->getImage());
    // The cell's top left corner lands at the drawing position moved by the glyph's own offset and
    // the font's top offset.
    const int32_t x0 = 10 + font->getGlyphOffset('A'), y0 = 10 + font->getTopOffset();
    for (int32_t y = 0; y < r.height(); ++y)
        for (int32_t x = 0; x < r.width(); ++x) {
            const uint32_t glyph = test::pixelAt(*sheet, r.left + x, r.top + y);
            // Only fully opaque pixels reach the target unchanged; partly covered ones are mixed
            // with the black background.
            if ((glyph >> 24) == 255) {
                ASSERT_EQ(glyph, test::pixelAt(*target, x0 + x, y0 + y));
            }
        }
}

TEST_F(FontgenTest, OutlineShadowAndGradientKeepTheLayout)
{
    Ref<Font> font = generate("--size 20 --outline 2 --shadow 2,2 --fill FFE060,FF6020 --outline-color 301000 "
                              "--width 200 --weight bold");
    ASSERT_TRUE(font);
    expectGlyphsInTheirCells(*font);
    EXPECT_EQ(-2, font->getTopOffset());
    // The top offset accounts for 2 of the 6; the other 4 lie below, 2 for the outline and 2 for
    // the shadow's downward shift.
    EXPECT_EQ(font->getHeight() - 6, font->getLineHeight());
}
