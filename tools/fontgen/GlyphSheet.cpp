/*
 * Turns FreeType's rendered coverage into coloured glyph pictures, packs them into one sheet and
 * describes the result as XML. buildSheet comes first: the Sheet it returns feeds both writePng
 * and definitionXml. Per glyph, coverage goes into a float mask, a second mask widens it for
 * outline and shadow, and shadow, outline and fill are then blended in that order. Placement is a
 * second pass, since the sheet width depends on the widest glyph. Nothing is kept between calls,
 * and FreeType or PNG failures surface as std::runtime_error.
 */
#include "GlyphSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/media/PngWriter.h"

namespace fontgen {

namespace {

// Unicode code points of the Windows-1252 bytes 0x80..0x9F (0 where the code page has none).
const uint32_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80..0x9F the code page and Unicode agree, so 0x41 stays 0x41 while 0x80 becomes
// 0x20AC. A result of 0, as for 0x81, tells buildSheet to skip the code.
uint32_t unicodeOf(int32_t code)
{
    if (code >= 0x80 && code <= 0x9F)
        return kHighControls[code - 0x80];
    return static_cast<uint32_t>(code);
}

// Owns the FreeType handles, so a throw halfway through buildSheet still releases whatever was
// opened.
struct Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Library()
    {
        // The face must go first: FT_Done_FreeType also destroys the faces still open, and
        // releasing one afterwards would touch freed memory.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

struct Rgba {
    float r, g, b, a;
};

Rgba colorOf(uint32_t rgb, float alpha)
{
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
}

// Straight-alpha "over".
Rgba over(const Rgba& top, const Rgba& bottom)
{
    const float a = top.a + bottom.a * (1.0f - top.a);
    // Two fully transparent inputs would otherwise divide by zero in mix. With both alphas at 0.5
    // the result is 0.75, and the top colour weighs 0.5 / 0.75, about two thirds.
    if (a <= 0.0f)
        return {0, 0, 0, 0};
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

uint32_t pack(const Rgba& c)
{
    // Clamping keeps a channel from spilling into its neighbour when shifted; 0.5 becomes 127.5
    // and rounds to 128.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

} // namespace

Sheet buildSheet(const Options& options)
{
    Library ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        throw std::runtime_error("FreeType could not start");
    if (FT_New_Face(ft.library, options.fontPath.c_str(), 0, &ft.face) != 0)
        throw std::runtime_error("cannot read the font " + options.fontPath);
    // A width of 0 means the same as the height. The size has to be set before the scaled metrics
    // are read below.
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(options.size)) != 0)
        throw std::runtime_error("the font has no size " + std::to_string(options.size));
    // FreeType metrics are in 1/64 pixel, hence the shift by 6. The descender is normally
    // negative, so subtracting it adds to the height.
    const int32_t ascender = int32_t(ft.face->size->metrics.ascender >> 6);
    const int32_t descender = int32_t(ft.face->size->metrics.descender >> 6);
    const int32_t outline = std::max(0, options.outline);
    const int32_t shadowX = std::max(0, options.shadowX), shadowY = std::max(0, options.shadowY);

    Sheet sheet;
    sheet.glyphHeight = ascender - descender + 2 * outline + shadowY;
    sheet.topOverlap = outline;
    sheet.bottomOverlap = outline + shadowY;
    if (FT_Load_Char(ft.face, ' ', FT_LOAD_DEFAULT) == 0)
        sheet.spaceWidth = int32_t(ft.face->glyph->advance.x >> 6);

    for (int32_t code = std::max(1, options.first); code <= std::min(255, options.last); ++code) {
        const uint32_t unicode = unicodeOf(code);
        // Index 0 is the font's missing-glyph picture, which would otherwise be drawn for every
        // unsupported character.
        if (unicode == 0 || FT_Get_Char_Index(ft.face, unicode) == 0)
            continue;
        if (FT_Load_Char(ft.face, unicode, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Blank characters such as the space get no cell; the space's advance survives in
        // spaceWidth.
        if (bitmap.width == 0 || bitmap.rows == 0)
            continue;
        Glyph glyph;
        glyph.code = code;
        const int32_t advance = int32_t(slot->advance.x >> 6);
        glyph.b = int32_t(bitmap.width) + 2 * outline + shadowX;
        glyph.a = slot->bitmap_left - outline;
        // Keeps a + b + c equal to the advance, however much the effects widen the picture. With
        // advance 9, bitmap width 8, left bearing 1, outline 1 and shadowX 2, b is 12, a is 0 and
        // c is -3.
        glyph.c = advance - glyph.a - glyph.b;
        const int32_t w = glyph.b, h = sheet.glyphHeight;
        std::vector<float> fill(size_t(w) * h, 0.0f);
        // Puts the baseline on the same row in every cell: bitmap_top counts upwards from it.
        // Ascender 15, outline 1 and bitmap_top 12 start the bitmap at row 4.
        const int32_t top = outline + ascender - slot->bitmap_top;
        for (uint32_t y = 0; y < bitmap.rows; ++y)
            for (uint32_t x = 0; x < bitmap.width; ++x) {
                const int32_t px = int32_t(x) + outline, py = int32_t(y) + top;
                // Glyphs reaching beyond the font's ascender or descender are clipped here. Rows
                // are stepped by pitch because they may be padded beyond the width.
                if (px >= 0 && py >= 0 && px < w && py < h)
                    fill[size_t(py) * w + px] = float(bitmap.buffer[y * bitmap.pitch + x]) / 255.0f;
            }
        // Without an outline the copy stays as it is, and the shadow below takes the plain glyph
        // shape from it.
        std::vector<float> edge = fill;
        if (outline > 0) {
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    float best = 0.0f;
                    for (int32_t dy = -outline; dy <= outline; ++dy)
                        for (int32_t dx = -outline; dx <= outline; ++dx) {
                            const int32_t sx = x + dx, sy = y + dy;
                            const float distance = std::sqrt(float(dx * dx + dy * dy));
                            if (sx < 0 || sy < 0 || sx >= w || sy >= h || distance > float(outline) + 0.5f)
                                continue;
                            // Takes the strongest coverage within reach, fading at the rim. For
                            // outline 1, neighbours at distance 1 count fully and diagonals at
                            // 1.41 count about 0.59.
                            best = std::max(best, fill[size_t(sy) * w + sx] * std::min(1.0f, float(outline) + 0.5f - distance + 0.5f));
                        }
                    edge[size_t(y) * w + x] = best;
                }
        }
        glyph.pixels.assign(size_t(w) * h, 0);
        for (int32_t y = 0; y < h; ++y) {
            // The gradient runs over the full cell height, not the glyph's own, so equal rows
            // match in colour across characters.
            const float t = h > 1 ? float(y) / float(h - 1) : 0.0f;
            const Rgba top = colorOf(options.fillTop, 1.0f), bottom = colorOf(options.fillBottom, 1.0f);
            const Rgba fillColor{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                 top.b + (bottom.b - top.b) * t, 1.0f};
            for (int32_t x = 0; x < w; ++x) {
                Rgba pixel{0, 0, 0, 0};
                // Looking back by the offset moves the shadow right and down; the extra shadowX
                // and shadowY in the cell size make room for it.
                const int32_t sx = x - shadowX, sy = y - shadowY;
                if ((shadowX || shadowY) && sx >= 0 && sy >= 0)
                    pixel = colorOf(options.shadowColor,
                                    edge[size_t(sy) * w + sx] * float(std::clamp(options.shadowAlpha, 0, 255)) / 255.0f);
                if (outline > 0)
                    pixel = over(colorOf(options.outlineColor, edge[size_t(y) * w + x]), pixel);
                Rgba filled = fillColor;
                filled.a = fill[size_t(y) * w + x];
                pixel = over(filled, pixel);
                glyph.pixels[size_t(y) * w + x] = pack(pixel);
            }
        }
        sheet.glyphs.push_back(std::move(glyph));
    }

    // The cells exactly as the font loader computes them.
    const int32_t gap = std::max(0, options.gap);
    sheet.width = std::max(options.sheetWidth, 1);
    // Widening to the broadest cell guarantees that any glyph fits on an empty row.
    for (const Glyph& g : sheet.glyphs)
        sheet.width = std::max(sheet.width, g.b + 2 * gap);
    int32_t cursorX = 0, cursorY = 0;
    std::vector<std::pair<int32_t, int32_t>> places;
    for (const Glyph& g : sheet.glyphs) {
        // With width 256, gap 1 and b 12 a cell takes 14 pixels, so 18 fit and the 19th wraps.
        if (cursorX + 2 * gap + g.b > sheet.width) {
            cursorX = 0;
            cursorY += sheet.glyphHeight + 2 * gap;
        }
        places.emplace_back(cursorX + gap, cursorY + gap);
        cursorX += g.b + 2 * gap;
    }
    sheet.height = cursorY + sheet.glyphHeight + 2 * gap;
    sheet.pixels.assign(size_t(sheet.width) * sheet.height, 0);
    for (size_t i = 0; i < sheet.glyphs.size(); ++i) {
        const Glyph& g = sheet.glyphs[i];
        for (int32_t y = 0; y < sheet.glyphHeight; ++y)
            for (int32_t x = 0; x < g.b; ++x)
                sheet.pixels[size_t(places[i].second + y) * sheet.width + places[i].first + x] =
                    g.pixels[size_t(y) * g.b + x];
    }
    return sheet;
}

void writePng(const std::string& path, const Sheet& sheet)
{
    media::PngImage image;
    image.width = sheet.width;
    image.height = sheet.height;
    image.samples = media::rgbaSamples(sheet.pixels.data(), sheet.pixels.size());
    std::string error;
    if (!media::writePngFile(path, image, error))
        throw std::runtime_error(error);
}

std::string definitionXml(const Options& options, const Sheet& sheet, const std::string& imageName)
{
    std::string face = options.face;
    for (char& ch : face)
        if (ch == '"' || ch == '<' || ch == '>' || ch == '&')
            ch = '_';
    std::string xml = "<?xml version=\"1.0\"?>\n";
    // The gap is clamped as in buildSheet so that both agree on the cells. Left and right overlaps
    // are 0 because a and c already absorb the horizontal growth.
    xml += "<font face=\"" + face + "\" image=\"" + imageName + "\" height=\"" + std::to_string(sheet.glyphHeight) +
           "\" spaceWidth=\"" + std::to_string(sheet.spaceWidth) + "\" gap=\"" + std::to_string(std::max(0, options.gap)) +
           "\" leftOverlap=\"0\" rightOverlap=\"0\" topOverlap=\"" + std::to_string(sheet.topOverlap) +
           "\" bottomOverlap=\"" + std::to_string(sheet.bottomOverlap) + "\">\n";
    for (const Glyph& g : sheet.glyphs)
        xml += "  <glyph char=\"" + std::to_string(g.code) + "\" a=\"" + std::to_string(g.a) + "\" b=\"" +
               std::to_string(g.b) + "\" c=\"" + std::to_string(g.c) + "\"/>\n";
    xml += "</font>\n";
    return xml;
}

} // namespace fontgen
