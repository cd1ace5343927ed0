/*
 * Runs the soundgen tool as a separate process on small text descriptions and checks its exit
 * status and the Ogg files it writes. Each run rewrites the same input file in a temporary
 * directory and renders into a named subdirectory, and the results are then decoded with the
 * engine's own WaveBufferSource.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

#include "AudioFixtures.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/audio/WaveBufferSource.h"

namespace {

namespace fs = std::filesystem;

struct SoundgenFixture : ::testing::Test {
    test::FakeApp app;
    // The process id keeps test programs that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("soundgen-test-" + std::to_string(::getpid()));

    SoundgenFixture() { fs::create_directories(dir); }
    ~SoundgenFixture() override { fs::remove_all(dir); }

    // Finds the tool beside the running test program, so the build must put both in one directory.
    // The /proc link exists on Linux.
    static fs::path tool() { return fs::read_symlink("/proc/self/exe").parent_path() / "soundgen"; }

    int run(const std::string& description, const std::string& out)
    {
        const fs::path input = dir / "sounds.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(input) << description;
        const std::string command = "'" + tool().string() + "' '" + input.string() + "' '"
            + (dir / out).string() + "' >/dev/null 2>&1";
        // This is the raw status of system, not the tool's exit code, so compare it only with
        // zero.
        return std::system(command.c_str());
    }

    // A file that cannot be opened gives an empty vector. Two missing files would thus compare
    // equal, and it is the decoding that shows they exist.
    std::vector<uint8_t> bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

// The tune lasts 2 s: at tempo 120 a beat is 0.5 s, a quarter of it is 0.125 s, eight steps make 1
// s and repeat doubles that. The effect's 0.5 s is its length line.
const char* kDescription = R"(
# an effect and a tune
sound fx/zap
  length 0.5
  layer square freq=880:220 dur=0.3 duty=0.3 release=0.1 vol=0.5
  layer noise freq=4000 start=0.1 dur=0.1 lowpass=3000:500 vol=0.3
end
music tune
  channels 2
  tempo 120
  steps-per-beat 4
  repeat 2
  voice triangle notes="C4 - E4 . G4 - C5 ." vol=0.4 pan=-0.5   # eight steps of 0.125 s
  voice noise notes="x . x . x . x x" decay=0.03 sustain=0 vol=0.2
end
)";

TEST_F(SoundgenFixture, RendersDecodableOggOfTheDescribedLengthsDeterministically)
{
    ASSERT_TRUE(fs::exists(tool())) << tool();
    ASSERT_EQ(run(kDescription, "a"), 0);
    ASSERT_EQ(run(kDescription, "b"), 0);
    EXPECT_EQ(bytes(dir / "a/fx/zap.ogg"), bytes(dir / "b/fx/zap.ogg"));
    EXPECT_EQ(bytes(dir / "a/tune.ogg"), bytes(dir / "b/tune.ogg"));

    struct Case {
        const char* file;
        int32_t channels;
        float seconds;
    };
    for (const Case& c : { Case { "a/fx/zap.ogg", 1, 0.5f }, Case { "a/tune.ogg", 2, 2.0f } }) {
        SCOPED_TRACE(c.file);
        engine::Ref<test::MemoryStream> stream(new test::MemoryStream(bytes(dir / c.file)));
        engine::Ref<engine::SoundStreamAdapter> adapter(test::adapterOver(stream));
        engine::WaveBufferSource source;
        ASSERT_TRUE(source.open(adapter));
        EXPECT_EQ(source.getFormat().channels, c.channels);
        EXPECT_EQ(source.getFormat().samplesPerSec, 44100u);
        EXPECT_NEAR(source.getDuration(), c.seconds, 0.001f);
    }
}

TEST_F(SoundgenFixture, RefusesDescriptionsItDoesNotUnderstand)
{
    // In order: an unknown layer kind, a number that is not one, a missing end, an unknown note
    // and a name that would climb out of the output directory.
    const char* bad[] = {
        "sound x\n  layer kazoo\nend\n",
        "sound x\n  layer sine freq=abc\nend\n",
        "sound x\n  layer sine\n",
        "music y\n  voice sine notes=\"H4\"\nend\n",
        "sound ../escape\n  layer sine\nend\n",
    };
    for (const char* description : bad)
        EXPECT_NE(run(description, "bad"), 0) << description;
}

} // namespace
