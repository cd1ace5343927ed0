// fontgen: makes a bitmap font (glyph sheet PNG and font-definition XML) from a TrueType font.
//
//   fontgen --out res/fonts/title [--font file.ttf | --weight light|regular|bold|condensed|condensed-bold] [--size 24] [--outline 2] [--shadow 2,2]
//           [--fill RRGGBB[,RRGGBB]] [--outline-color RRGGBB] [--shadow-color RRGGBB] [--shadow-alpha 0..255]
//           [--gap 1] [--width 256] [--range 32,255] [--image res/fonts/title.png] [--face Name]
//
// The definition names the sheet by --image (default: the output PNG's path as given).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "GlyphSheet.h"
#include "tools/media/ToolUsage.h"

namespace {

// Takes exactly six characters as one base-16 number, so "ff8000" gives 0xFF8000. stoul stops
// quietly at the first character it cannot use, hence the test of used: "ff80zz" ends after four
// and is refused. Text that does not start as a number makes stoul itself throw.
uint32_t parseColor(const std::string& text)
{
    size_t used = 0;
    const unsigned long value = std::stoul(text, &used, 16);
    if (used != text.size() || text.size() != 6)
        throw std::invalid_argument("colour " + text);
    return static_cast<uint32_t>(value);
}

// Splits at the first comma, so "2,-3" gives 2 and -3. A missing comma throws here and an empty or
// oversized half throws from stoi; both reach the catch around main's option loop.
void parsePair(const std::string& text, int32_t& a, int32_t& b)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw std::invalid_argument("pair " + text);
    a = std::stoi(text.substr(0, comma));
    b = std::stoi(text.substr(comma + 1));
}

const char* const kUsage =
    "usage: fontgen --out BASE [--font FILE | --weight light|regular|bold|condensed|condensed-bold]\n"
    "               [--size PX] [--outline PX] [--shadow DX,DY]\n"
    "               [--fill RRGGBB[,RRGGBB]] [--outline-color RRGGBB] [--shadow-color RRGGBB]\n"
    "               [--shadow-alpha N] [--gap PX] [--width PX] [--range FIRST,LAST] [--image NAME]\n"
    "               [--face NAME]\n";

// Returns the exit code for main, which is why callers write "return usage()". The flag tells
// printUsage whether the text was requested or follows a mistake.
int usage(bool asked = false)
{
    return media::printUsage(kUsage, asked);
}

} // namespace

// Runs in four stages: read the options, check their ranges, fill in the default face, then build
// and write the two files. Mistakes in the options end in the usage text, while failures during
// building or writing print a reason and return 1.
int main(int argc, char** argv)
{
    // This has to come before the loop, which expects a value after every option and would treat a
    // lone help flag as a mistake.
    if (media::helpAsked(argc, argv))
        return usage(true);
    fontgen::Options options;
    try {
        // Options come in pairs: the body advances i a second time to take the value. A repeated
        // option overwrites the earlier one.
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (i + 1 >= argc)
                return usage();
            const std::string value = argv[++i];
            if (arg == "--out") {
                options.outputBase = value;
            } else if (arg == "--font") {
                options.fontPath = value;
            } else if (arg == "--weight") {
                // Both --weight and --font set fontPath, so the later of the two on the command
                // line wins. OTTUM_FONT_DIR must be a string literal, because it is joined to "/"
                // by literal concatenation.
                const char* files[][2] = {{"light", "DejaVuSans-ExtraLight.ttf"}, {"regular", "DejaVuSans.ttf"},
                                          {"bold", "DejaVuSans-Bold.ttf"}, {"condensed", "DejaVuSansCondensed.ttf"},
                                          {"condensed-bold", "DejaVuSansCondensed-Bold.ttf"}};
                bool known = false;
                for (const auto& file : files) {
                    if (value == file[0]) {
                        options.fontPath = std::string(OTTUM_FONT_DIR "/") + file[1];
                        known = true;
                    }
                }
                if (!known)
                    return usage();
            } else if (arg == "--size") {
                options.size = std::stoi(value);
            } else if (arg == "--outline") {
                options.outline = std::stoi(value);
            } else if (arg == "--shadow") {
                parsePair(value, options.shadowX, options.shadowY);
            } else if (arg == "--fill") {
                // Without a comma, substr(0, npos) is the whole text and the bottom colour copies
                // the top, giving an even fill. With "ffffff,c0c0c0" the two differ.
                const size_t comma = value.find(',');
                options.fillTop = parseColor(value.substr(0, comma));
                options.fillBottom = comma == std::string::npos ? options.fillTop : parseColor(value.substr(comma + 1));
            } else if (arg == "--outline-color") {
                options.outlineColor = parseColor(value);
            } else if (arg == "--shadow-color") {
                options.shadowColor = parseColor(value);
            } else if (arg == "--shadow-alpha") {
                options.shadowAlpha = std::stoi(value);
            } else if (arg == "--gap") {
                options.gap = std::stoi(value);
            } else if (arg == "--width") {
                options.sheetWidth = std::stoi(value);
            } else if (arg == "--range") {
                parsePair(value, options.first, options.last);
            } else if (arg == "--image") {
                options.imageName = value;
            } else if (arg == "--face") {
                options.face = value;
            } else {
                return usage();
            }
        }
    } catch (const std::exception& e) {
        // Catches what parseColor, parsePair and the plain stoi calls throw, so the branches above
        // need no checks of their own.
        std::fprintf(stderr, "fontgen: bad option: %s\n", e.what());
        return usage();
    }
    // Checked after the loop because options may come in any order. An output base is required,
    // and the limits are inclusive: size 1 to 512, outline 0 to 32, sheet width 1 to 8192.
    if (options.outputBase.empty() || options.size < 1 || options.size > 512 || options.outline < 0 ||
        options.outline > 32 || options.sheetWidth < 1 || options.sheetWidth > 8192)
        return usage();
    // The default face is the font's file name with its extension: "fonts/DejaVuSans.ttf" gives
    // "DejaVuSans.ttf". A path without a slash is used whole.
    if (options.face.empty()) {
        const size_t slash = options.fontPath.find_last_of('/');
        options.face = options.fontPath.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    try {
        // The sheet is built before either file is opened, so a font that fails here leaves
        // earlier output untouched.
        const fontgen::Sheet sheet = fontgen::buildSheet(options);
        const std::string pngPath = options.outputBase + ".png";
        fontgen::writePng(pngPath, sheet);
        std::ofstream xml(options.outputBase + ".xml", std::ios::binary);
        xml << fontgen::definitionXml(options, sheet, options.imageName.empty() ? pngPath : options.imageName);
        // A stream that failed to open stays failed through the insertion, so testing it
        // afterwards also notices a path that cannot be created.
        if (!xml)
            throw std::runtime_error("cannot write " + options.outputBase + ".xml");
        std::printf("fontgen: %zu glyphs, sheet %dx%d, height %d\n", sheet.glyphs.size(), sheet.width, sheet.height,
                    sheet.glyphHeight);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
