/*
 * Builds small input files in memory for the PNG, JPEG-with-mask, Ogg and archive fuzz targets,
 * using the tests' own file makers. The contents follow from fixed tables and formulas, and seeds
 * are named by their position, so inserting one renames those after it. The seed test allows these
 * four sets no seed that reaches nothing, so a file its target refuses outright does not belong
 * here.
 */
#include "FuzzSeeds.h"

#include <cstdint>

#include "ArchiveBuilder.h"
#include "AudioFixtures.h"
#include "ImageFixtures.h"

namespace fuzz {

namespace {

// The caller must pass the channel count that fits the colour type, as nothing here derives it.
// Samples step by 37 and wrap at the depth's range: with 8 bits, sample 7 is 259 % 256 = 3.
test::PngPicture picture(int32_t colorType, int32_t bitDepth, int32_t channels, int32_t w, int32_t h)
{
    test::PngPicture p;
    p.width = w, p.height = h, p.colorType = colorType, p.bitDepth = bitDepth;
    const uint32_t top = (1u << bitDepth) - 1;
    for (int32_t i = 0; i < w * h * channels; ++i)
        p.samples.push_back(uint32_t(i * 37) % (top + 1));
    return p;
}

} // namespace

std::vector<Seed> pngSeeds()
{
    // Colour types 0, 2, 3, 4, 6 at several depths, one interlaced, one palette with transparency.
    std::vector<test::PngPicture> pngs = {
        picture(0, 1, 1, 5, 3), picture(0, 8, 1, 4, 4), picture(0, 16, 1, 2, 2), picture(2, 8, 3, 3, 2),
        picture(2, 16, 3, 2, 2), picture(4, 8, 2, 3, 3), picture(6, 8, 4, 4, 2), picture(6, 16, 4, 2, 2),
    };
    // Interlacing works in blocks of 8 by 8 pixels, so 9 by 9 also leaves partly filled blocks at
    // the edges.
    test::PngPicture interlaced = picture(2, 8, 3, 9, 9);
    interlaced.interlaced = true;
    pngs.push_back(interlaced);
    test::PngPicture palette = picture(3, 2, 1, 4, 4);
    palette.samples = { 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0 };
    palette.palette = { 0x102030, 0xA0B0C0, 0xFF0000, 0x00FF00 };
    // Two alpha values for four colours: PNG treats the palette entries without one as opaque.
    palette.transparency = { 0x40, 0xFF };
    pngs.push_back(palette);
    std::vector<Seed> seeds;
    for (size_t i = 0; i < pngs.size(); ++i)
        seeds.push_back({ "seed" + std::to_string(i) + ".png", test::makePng(pngs[i]) });
    return seeds;
}

std::vector<Seed> jpegMaskSeeds()
{
    const std::vector<uint32_t> rgb = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x102030 };
    // The third mask is 2 by 2 against a picture of 3 by 2, so the sizes disagree on purpose.
    const std::string masks[] = { test::makePng(picture(0, 8, 1, 3, 2)), test::makePng(picture(4, 8, 2, 3, 2)),
        test::makePng(picture(0, 8, 1, 2, 2)), std::string() };
    const std::string jpegs[] = { test::makeJpeg(3, 2, rgb), test::makeJpeg(3, 2, rgb, true) };
    std::vector<Seed> seeds;
    for (const std::string& jpeg : jpegs) {
        for (const std::string& mask : masks) {
            // The length goes in lowest byte first: 700 is 0x2BC and becomes BC 02 00 00.
            std::string bytes(4, '\0');
            for (int32_t b = 0; b < 4; ++b)
                bytes[size_t(b)] = char((jpeg.size() >> (8 * b)) & 0xFF);
            seeds.push_back({ "seed" + std::to_string(seeds.size()), bytes + jpeg + mask });
        }
    }
    return seeds;
}

std::vector<Seed> oggSeeds()
{
    // Mono and stereo, short and a little longer, at several rates.
    const struct {
        int32_t channels, rate;
        float seconds;
    } sounds[] = { { 1, 22050, 0.05f }, { 2, 44100, 0.1f }, { 1, 8000, 0.3f }, { 2, 11025, 0.02f } };
    std::vector<Seed> seeds;
    for (const auto& s : sounds) {
        const std::vector<uint8_t> ogg = test::sineOgg(s.channels, s.rate, s.seconds);
        seeds.push_back({ "seed" + std::to_string(seeds.size()) + ".ogg", std::string(ogg.begin(), ogg.end()) });
    }
    // A chained file of three links, as cat joins them.
    std::string chain;
    // Each link of a chained Ogg file needs a serial number of its own, hence the loop variable.
    for (uint32_t serial = 1; serial <= 3; ++serial) {
        const std::vector<uint8_t> link
            = test::encodeOgg(test::sinePcm(1, 8000, 0.05f, 300.0f * float(serial)), 1, 8000, serial);
        chain.append(link.begin(), link.end());
    }
    seeds.push_back({ "seed" + std::to_string(seeds.size()) + ".ogg", chain });
    return seeds;
}

std::vector<Seed> archiveSeeds()
{
    // The archive target reads at most 299 bytes at a time, so the entry of 700 takes at least
    // three reads.
    const std::vector<test::HandEntry> archives[] = {
        { { "res/a.xml", "<a/>" } },
        { { "res/levels/one.xml", std::string(700, 'x') }, { "res/empty", "" }, { "res/b.png", "\x89PNG" } },
    };
    std::vector<Seed> seeds;
    for (const auto& entries : archives)
        seeds.push_back({ "seed" + std::to_string(seeds.size()) + ".tva", test::buildArchive(entries).bytes });
    return seeds;
}

} // namespace fuzz
