// icongen: draws the game's window icon at the desktop's sizes, as the PNG files of an icon theme:
// OUT/<size>x<size>/apps/NAME.png.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/AppIcon.h"
#include "tools/media/PngWriter.h"
#include "tools/media/ToolUsage.h"

// Needs a folder, a name and at least one size, which makes four arguments with the program's own
// name. Sizes are handled in the order given, so icons before a bad size are already written when
// the run stops.
int main(int argc, char** argv)
{
    const bool helpAsked = media::helpAsked(argc, argv);
    if (helpAsked || argc < 4)
        return media::printUsage("usage: icongen OUT_DIR NAME SIZE...\n", helpAsked);
    const std::string out = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        // atoi gives 0 for text that is not a number, which the lower limit then refuses.
        const int32_t size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "icongen: %s is not an icon size (16 to 1024)\n", argv[i]);
            return media::kUsageError;
        }
        media::PngImage image;
        image.width = size;
        image.height = size;
        image.compressionLevel = 9;
        const std::vector<uint32_t> pixels = engine::drawGameIcon(size);
        image.samples = media::rgbaSamples(pixels.data(), pixels.size());
        // A size of 48 gives the folder "48x48", so the file lands in OUT/48x48/apps.
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        std::string error;
        if (!media::writePngFile(out + "/" + folder + "/apps/" + name + ".png", image, error)) {
            std::fprintf(stderr, "icongen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
