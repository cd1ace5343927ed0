// soundgen: renders every sound and tune of a description file into OUTDIR/NAME.ogg.
//
//   soundgen [--quality Q] [--only NAME] DESCRIPTION OUTDIR

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/soundgen/Description.h"
#include "tools/media/ToolUsage.h"
#include "tools/media/VorbisWriter.h"
#include "tools/soundgen/Synth.h"

namespace {

// Derives the stream's serial number from the name alone, so a sound keeps it when others are
// added or reordered. The multiplication wraps at 32 bits, and reading the bytes as unsigned keeps
// those above 127 from being sign-extended.
uint32_t nameSerial(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

int usage(bool asked = false)
{
    return media::printUsage("usage: soundgen [--quality Q] [--only NAME] DESCRIPTION OUTDIR\n", asked);
}

} // namespace

int main(int argc, char** argv)
{
    if (media::helpAsked(argc, argv))
        return usage(true);
    float quality = 0.4f;
    std::string only;
    std::string input;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quality" && i + 1 < argc) {
            quality = std::strtof(argv[++i], nullptr);
            // Written as a negated range test so that nan, which fails both comparisons, is
            // refused too.
            if (!(quality >= -0.1f && quality <= 1.0f))
                return usage();
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (input.empty()) {
            // The first two plain arguments are the description and the output folder, and a third
            // is an error.
            input = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            return usage();
        }
    }
    if (input.empty() || output.empty())
        return usage();
    try {
        std::ifstream file(input, std::ios::binary);
        if (!file)
            throw std::runtime_error("cannot read " + input);
        std::stringstream text;
        text << file.rdbuf();
        int32_t written = 0;
        // The whole description is parsed before the first file is written, so a syntax error
        // leaves the output folder untouched. A failure while rendering or writing stops the run
        // but keeps the files already finished.
        for (const soundgen::SoundDescription& sound : soundgen::parseDescriptions(text.str())) {
            if (!only.empty() && sound.name != only)
                continue;
            const std::vector<float> samples = soundgen::render(sound);
            media::VorbisSettings settings;
            settings.channels = sound.channels;
            settings.rate = sound.rate;
            settings.quality = quality;
            settings.serial = nameSerial(sound.name);
            std::vector<uint8_t> ogg;
            std::string error;
            if (!media::encodeVorbis(samples, settings, ogg, error))
                throw std::runtime_error(sound.name + ": " + error);
            // A name with a slash, such as ui/click, ends up in a subfolder, which has to exist
            // before the file is opened.
            const std::filesystem::path path = std::filesystem::path(output) / (sound.name + ".ogg");
            std::filesystem::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
            if (!out)
                throw std::runtime_error("cannot write " + path.string());
            // The sample count covers both channels in stereo: 88200 samples at 44100 Hz are 1.00
            // s.
            std::printf("%s (%.2f s)\n", path.string().c_str(),
                static_cast<double>(samples.size()) / sound.channels / sound.rate);
            ++written;
        }
        // Reported as an error, since a misspelled name would otherwise end in success with
        // nothing written.
        if (!only.empty() && written == 0)
            throw std::runtime_error("no sound named " + only);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s: %s\n", input.c_str(), e.what());
        return 1;
    }
    return 0;
}
