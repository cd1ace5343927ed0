// Writes the seed corpora of the picture and sound fuzz targets: the small PNG, JPEG and Ogg Vorbis files
// that the decoding tests make, one file a seed.
//   make_fuzz_seeds OUTDIR   (makes OUTDIR/png, OUTDIR/jpeg_mask and OUTDIR/ogg)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "ImageFixtures.h"

namespace {

void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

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

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // PNG colour types 0, 2, 3, 4, 6 at several depths, one interlaced, one palette with transparency.
    std::vector<test::PngPicture> pngs = {
        picture(0, 1, 1, 5, 3), picture(0, 8, 1, 4, 4), picture(0, 16, 1, 2, 2), picture(2, 8, 3, 3, 2),
        picture(2, 16, 3, 2, 2), picture(4, 8, 2, 3, 3), picture(6, 8, 4, 4, 2), picture(6, 16, 4, 2, 2),
    };
    test::PngPicture interlaced = picture(2, 8, 3, 9, 9);
    interlaced.interlaced = true;
    pngs.push_back(interlaced);
    test::PngPicture palette = picture(3, 2, 1, 4, 4);
    palette.samples = { 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0 };
    palette.palette = { 0x102030, 0xA0B0C0, 0xFF0000, 0x00FF00 };
    palette.transparency = { 0x40, 0xFF };
    pngs.push_back(palette);
    for (size_t i = 0; i < pngs.size(); ++i)
        write(out / "png" / ("seed" + std::to_string(i) + ".png"), test::makePng(pngs[i]));

    // JPEG pictures with their masks: four bytes of JPEG length, the JPEG, the mask.
    const std::vector<uint32_t> rgb = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x102030 };
    const std::string masks[] = { test::makePng(picture(0, 8, 1, 3, 2)), test::makePng(picture(4, 8, 2, 3, 2)),
        test::makePng(picture(0, 8, 1, 2, 2)), std::string() };
    const std::string jpegs[] = { test::makeJpeg(3, 2, rgb), test::makeJpeg(3, 2, rgb, true) };
    int32_t seed = 0;
    for (const std::string& jpeg : jpegs) {
        for (const std::string& mask : masks) {
            std::string bytes(4, '\0');
            for (int32_t b = 0; b < 4; ++b)
                bytes[size_t(b)] = char((jpeg.size() >> (8 * b)) & 0xFF);
            write(out / "jpeg_mask" / ("seed" + std::to_string(seed++)), bytes + jpeg + mask);
        }
    }

    // Ogg Vorbis: mono and stereo, short and a little longer, at two rates.
    const struct {
        int32_t channels, rate;
        float seconds;
    } sounds[] = { { 1, 22050, 0.05f }, { 2, 44100, 0.1f }, { 1, 8000, 0.3f }, { 2, 11025, 0.02f } };
    seed = 0;
    for (const auto& s : sounds) {
        const std::vector<uint8_t> ogg = test::sineOgg(s.channels, s.rate, s.seconds);
        write(out / "ogg" / ("seed" + std::to_string(seed++) + ".ogg"), std::string(ogg.begin(), ogg.end()));
    }
    return 0;
}
