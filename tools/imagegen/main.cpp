// imagegen: paints the game's pictures from description files.
//
//   imagegen [--sheet SHEET.png] OUTPUT_DIR PALETTE.xml DESCRIPTION.xml...
//
// The pictures name their colours, which a palette (the game's is data/art/palette.xml) defines: it is given
// among the descriptions. Every picture of every description is written below OUTPUT_DIR under its "file"
// path; --sheet also writes a contact sheet of all of them, for looking at the set by eye.

#include <cstdio>
#include <string>
#include <vector>

#include "Description.h"
#include "Generator.h"
#include "ImageWriter.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/core/Exception.h"
#include "tools/media/ToolUsage.h"

namespace {

const char* const kUsage =
    "usage: imagegen [--sheet SHEET.png] OUTPUT_DIR PALETTE.xml DESCRIPTION.xml...\n"
    "The palette (the game's is data/art/palette.xml) names the colours the descriptions use.\n";

int usage(bool asked = false)
{
    return media::printUsage(kUsage, asked);
}

} // namespace

int main(int argc, char** argv)
{
    if (media::helpAsked(argc, argv))
        return usage(true);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string sheetPath;
    if (args.size() >= 2 && args[0] == "--sheet") {
        sheetPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2 || args[0].empty() || args[0][0] == '-')
        return usage();
    engine::HeadlessApp app;
    try {
        imagegen::Description description;
        for (size_t i = 1; i < args.size(); ++i)
            imagegen::readDescription(args[i], description);
        imagegen::Generator generator(description);
        const int32_t files = generator.writeAll(args[0]);
        if (!sheetPath.empty()) {
            engine::Ref<engine::MemoryBitmap> sheet = generator.sheet(8, 136);
            imagegen::writePng(sheetPath, *sheet);
        }
        std::printf("imagegen: %zu pictures, %d files\n", description.pictures.size(), files);
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "imagegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
