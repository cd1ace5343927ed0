// Every fuzz target runs once over its seeds as a plain test: the shipped data files of its kind, the
// corpus kept in tests/fuzz/corpus and the files the tests' makers build. Each well-formed seed must take
// the target into its parser or decoder (fuzz::reached grows), so that a harness which stops before them,
// and so fuzzes nothing, fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzApp.h"
#include "FuzzSeeds.h"

extern "C" {
int fuzz_xml_parser(const uint8_t* data, size_t size);
int fuzz_archive(const uint8_t* data, size_t size);
int fuzz_layout(const uint8_t* data, size_t size);
int fuzz_png(const uint8_t* data, size_t size);
int fuzz_jpeg_mask(const uint8_t* data, size_t size);
int fuzz_ogg(const uint8_t* data, size_t size);
int fuzz_level(const uint8_t* data, size_t size);
int fuzz_theme(const uint8_t* data, size_t size);
}

namespace {

using Target = int (*)(const uint8_t*, size_t);

// The files of a folder below the source tree, in name order; those ending in the extension when one is given.
std::vector<fuzz::Seed> filesIn(const std::string& folder, const std::string& extension = "")
{
    std::vector<fuzz::Seed> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(OTTUM_SOURCE_DIR) + "/" + folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.size() < extension.size()
            || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.push_back({ folder + "/" + name, std::string(std::istreambuf_iterator<char>(in), {}) });
    }
    std::sort(seeds.begin(), seeds.end(), [](const fuzz::Seed& a, const fuzz::Seed& b) { return a.name < b.name; });
    return seeds;
}

struct SeedRun {
    const char* name;
    Target target;
    std::vector<fuzz::Seed> (*seeds)();
    // How many of every ten seeds may reach nothing: 0 for well-formed files, more for a fuzzer's corpus,
    // which keeps inputs for the paths that refuse them too.
    int unreachedInTen;
};

const SeedRun kRuns[] = {
    { "XmlParserCorpus", fuzz_xml_parser, [] { return filesIn("tests/fuzz/corpus/xml"); }, 0 },
    { "XmlParserLayouts", fuzz_xml_parser, [] { return filesIn("data/res/screenLayouts", ".xml"); }, 0 },
    { "LayoutLayouts", fuzz_layout, [] { return filesIn("data/res/screenLayouts", ".xml"); }, 0 },
    { "LayoutCorpus", fuzz_layout, [] { return filesIn("tests/fuzz/corpus/layout"); }, 5 },
    { "LevelLevels", fuzz_level, [] { return filesIn("data/res/levels", ".xml"); }, 0 },
    { "ThemeThemes", fuzz_theme, [] { return filesIn("data/res/Themes", ".xml"); }, 0 },
    { "Archive", fuzz_archive, fuzz::archiveSeeds, 0 },
    { "Png", fuzz_png, fuzz::pngSeeds, 0 },
    { "JpegMask", fuzz_jpeg_mask, fuzz::jpegMaskSeeds, 0 },
    { "Ogg", fuzz_ogg, fuzz::oggSeeds, 0 },
};

class FuzzSeeds : public testing::TestWithParam<SeedRun> { };

TEST_P(FuzzSeeds, ReachTheParserOfTheirTarget)
{
    const SeedRun& run = GetParam();
    const std::vector<fuzz::Seed> seeds = run.seeds();
    ASSERT_FALSE(seeds.empty()) << run.name;
    std::vector<std::string> unreached;
    for (const fuzz::Seed& seed : seeds) {
        const uint64_t before = fuzz::reached();
        run.target(reinterpret_cast<const uint8_t*>(seed.bytes.data()), seed.bytes.size());
        if (fuzz::reached() == before)
            unreached.push_back(seed.name);
    }
    EXPECT_LE(unreached.size() * 10, seeds.size() * static_cast<size_t>(run.unreachedInTen))
        << run.name << ": " << unreached.size() << " of " << seeds.size() << " seeds reached nothing, the first "
        << unreached.front();
}

void PrintTo(const SeedRun& run, std::ostream* out)
{
    *out << run.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeeds, testing::ValuesIn(kRuns),
    [](const testing::TestParamInfo<SeedRun>& info) { return std::string(info.param.name); });

} // namespace
