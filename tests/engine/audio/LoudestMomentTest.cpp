// The game's loudest moment, mixed from the shipped sounds in the build's data tree as the device asks for
// it: a delivery of several followers, the level clear and a hero's death at once. The mix comes out
// limited, without a run of clipped samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AudioFixtures.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundRegistry.h"

namespace {

namespace fs = std::filesystem;

fs::path dataTree()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" / "tree";
}

std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Play {
    const char* name;
    const char* file;
    float volume;
    float pitch;
};

// As the follower's freeing, the play's level clear and the hero's dying play them.
const Play kLoudestMoment[] = {
    {"wimbitFreeChime", "res/sounds/play/wimbitFreeChime.ogg", 0.5f, 1.5f},
    {"comboChime", "res/sounds/followers/comboChime.ogg", 1.2f, 1.3f},
    {"wimbitFreed1", "res/sounds/play/wimbitFreed1.ogg", 0.75f, 1.0f},
    {"wimbitFreed3", "res/sounds/play/wimbitFreed3.ogg", 0.75f, 1.1f},
    {"wimbitFreed5", "res/sounds/play/wimbitFreed5.ogg", 0.75f, 1.25f},
    {"levelClear", "res/sounds/play/levelClear.ogg", 1.0f, 1.0f},
    {"heroDie", "res/sounds/play/heroDie.ogg", 1.0f, 1.0f},
};

} // namespace

TEST(LoudestMoment, DeliveriesLevelClearAndDeathTogetherHaveNoRunOfClippedSamples)
{
    ASSERT_TRUE(fs::exists(dataTree() / kLoudestMoment[0].file)) << "build ottum_data first";
    test::SoundFileApp app;
    test::OfflineSound sound;
    engine::Ref<engine::SoundRegistry> registry{new engine::SoundRegistry};
    for (const Play& play : kLoudestMoment) {
        app.files[play.file] = fileBytes(dataTree() / play.file);
        ASSERT_TRUE(registry->loadSound(play.name, play.file, 1, 1.0f, 1.0f, 0)) << play.name;
    }
    for (const Play& play : kLoudestMoment)
        ASSERT_TRUE(registry->play(play.name, play.volume, play.pitch)) << play.name;
    constexpr uint32_t kDeviceBlock = 1024;
    std::vector<int16_t> block(kDeviceBlock * 2);
    float lowestGain = 1.0f;
    size_t loudest = 0;
    for (int i = 0; i < 60; ++i) {
        sound.mixer().render(block.data(), kDeviceBlock);
        sound.recording.insert(sound.recording.end(), block.begin(), block.end());
        lowestGain = std::min(lowestGain, sound.mixer().limiterGain());
        sound.system().updateAll(23);
    }
    for (int16_t sample : sound.recording)
        loudest = std::max<size_t>(loudest, size_t(std::abs(int32_t(sample))));
    EXPECT_LT(lowestGain, 1.0f) << "the moment sums beyond full scale";
    EXPECT_GT(loudest, 20000u);
    size_t runs = 0;
    for (size_t channel = 0; channel < 2; ++channel) {
        size_t length = 0;
        for (size_t i = channel; i < sound.recording.size(); i += 2) {
            const int16_t s = sound.recording[i];
            length = s == 32767 || s == -32768 ? length + 1 : 0;
            runs += length == 2 ? 1 : 0;
        }
    }
    EXPECT_EQ(0u, runs);
}
