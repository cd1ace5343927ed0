#pragma once
// The seeds of the fuzz targets whose inputs are made, not shipped: small PNG, JPEG-with-mask, Ogg Vorbis and
// archive files built by the tests' own file makers. make_fuzz_seeds writes them out as corpora; the seed
// runs of the plain build feed them to the targets.

#include <string>
#include <vector>

namespace fuzz {

struct Seed {
    std::string name;
    std::string bytes;
};

std::vector<Seed> pngSeeds();
// Four bytes of JPEG length (little-endian), the JPEG, then the PNG mask.
std::vector<Seed> jpegMaskSeeds();
std::vector<Seed> oggSeeds();
std::vector<Seed> archiveSeeds();

} // namespace fuzz
