// Writes the seed corpora of the picture, sound and archive fuzz targets, one file a seed.
//   make_fuzz_seeds OUTDIR   (makes OUTDIR/png, OUTDIR/jpeg_mask, OUTDIR/ogg and OUTDIR/archive)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"

namespace {

void write(const std::filesystem::path& folder, const std::vector<fuzz::Seed>& seeds)
{
    std::filesystem::create_directories(folder);
    for (const fuzz::Seed& seed : seeds)
        std::ofstream(folder / seed.name, std::ios::binary) << seed.bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    write(out / "png", fuzz::pngSeeds());
    write(out / "jpeg_mask", fuzz::jpegMaskSeeds());
    write(out / "ogg", fuzz::oggSeeds());
    write(out / "archive", fuzz::archiveSeeds());
    return 0;
}
