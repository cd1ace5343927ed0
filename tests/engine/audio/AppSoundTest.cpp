#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AudioFixtures.h"
#include "engine/audio/SoundHandle.h"

namespace {

TEST(AppSound, WithoutSoundSystemNothingLoadsAndNoHandleIsMade)
{
    test::SoundFileApp app;
    app.files["s.ogg"] = test::sineOgg(1, 22050, 0.2f);
    ASSERT_EQ(engine::getSoundSystem(), nullptr);
    EXPECT_FALSE(app.loadSound("s", "s.ogg"));
    EXPECT_FALSE(app.loadStreamedSound("s", "s.ogg"));
    EXPECT_EQ(app.createSoundHandle("s", true, 0), nullptr);
    EXPECT_EQ(app.opens, 0);
}

TEST(AppSound, WithoutStreamNothingLoads)
{
    test::FakeApp app;
    test::OfflineSound sound;
    EXPECT_FALSE(app.loadSound("s", "res/sounds/s.ogg"));
    EXPECT_FALSE(app.loadStreamedSound("s", "res/sounds/s.ogg"));
    EXPECT_FALSE(sound.system().isLoaded("s"));
}

TEST(AppSound, LoadsOnceAndForwardsHandles)
{
    test::SoundFileApp app;
    test::OfflineSound sound;
    app.files["s.ogg"] = test::sineOgg(1, 22050, 0.2f);
    app.files["t.ogg"] = test::sineOgg(2, 44100, 2.5f);
    EXPECT_TRUE(app.loadSound("s", "s.ogg"));
    EXPECT_TRUE(app.loadSound("s", "t.ogg"));
    EXPECT_EQ(app.opens, 1) << "a loaded name is not opened again";
    EXPECT_TRUE(app.loadStreamedSound("t", "t.ogg"));
    EXPECT_EQ(sound.system().getSoundCount(), 2);

    engine::SoundHandle* effect = app.createSoundHandle("s", true, 0);
    engine::SoundHandle* music = app.createSoundHandle("t", false, 1);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(effect->isStatic());
    EXPECT_FALSE(music->isStatic());
    EXPECT_EQ(music->getGroup(), 1);
    EXPECT_EQ(app.createSoundHandle("t", false, 1), nullptr) << "a streamed sound serves one handle";
    music->release();
    engine::SoundHandle* again = app.createSoundHandle("t", false, 1);
    ASSERT_NE(again, nullptr);
    again->release();
    effect->release();
}

TEST(AppSound, UndecodableOrThrowingOpensFail)
{
    test::SoundFileApp app;
    test::OfflineSound sound;
    app.files["bad.ogg"] = std::vector<uint8_t>(64, 'x');
    app.throwOnMissing = true;
    EXPECT_FALSE(app.loadSound("bad", "bad.ogg"));
    EXPECT_FALSE(app.loadStreamedSound("bad", "bad.ogg"));
    EXPECT_FALSE(app.loadSound("gone", "gone.ogg"));
    EXPECT_TRUE(app.logContains("Failed to open file: gone.ogg"));
    EXPECT_EQ(sound.system().getSoundCount(), 0);
}

TEST(AppSound, LoadsThroughTheFileSystemInBothModes)
{
    test::FakeApp app;
    test::OfflineSound sound;
    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / ("app-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> ogg = test::sineOgg(1, 22050, 0.25f);
    std::ofstream(dir / "blip.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), ogg.size());
    app.setBaseDirectory(dir.string() + "/");

    app.setUseDiskFiles(true);
    EXPECT_TRUE(app.loadSound("blip", "blip.ogg"));
    EXPECT_FALSE(app.loadSound("gone", "gone.ogg"));
    EXPECT_TRUE(app.logContains("Failed to open file"));

    app.setUseDiskFiles(false);
    EXPECT_FALSE(app.loadStreamedSound("blip2", "blip.ogg")) << "no archive holds it";
    EXPECT_TRUE(app.logContains("Unable to find file in archive: blip.ogg"));
    EXPECT_TRUE(app.loadSound("blip", "anything.ogg")) << "a loaded name needs no file";
    std::filesystem::remove_all(dir);
}

} // namespace
