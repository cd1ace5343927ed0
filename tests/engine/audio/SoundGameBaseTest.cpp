/*
 * Starts sound through a minimal game object and checks the global sound system it creates, once
 * with a working audio driver and once with a driver name that cannot open. The first test follows
 * the music and effects switches to the group volumes, then destroys the game and finds the global
 * system gone.
 */
#include "engine/audio/SoundGameBase.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "engine/audio/SimpleSoundDX.h"
#include "support/FakeApp.h"

namespace {

class Game : public engine::SoundGameBase {
public:
    void getConfig(engine::AppConfig&) override { }
    void init(engine::App*) override { }
    void startScreenSaver(engine::App*) override { }
    void configureScreenSaver(engine::InstanceHandle, uintptr_t) override { }
    void terminate() override { }
};

TEST(SoundGameBase, StartsTheSoundAndSwitchesTheGroups)
{
    test::FakeApp app;
    engine::Ref<Game> game(new Game);
    EXPECT_FALSE(game->isSoundAvailable());
    game->initSound();
    ASSERT_TRUE(game->isSoundAvailable()) << "SDL_AUDIODRIVER=dummy is expected";
    engine::SimpleSoundDX* system = engine::getSoundSystem();
    ASSERT_NE(system, nullptr);
    // The two switches are independent: music goes to 0 with effects still at 1, and later returns
    // to 1 while effects are at 0.
    game->setMusicEnabled(false);
    EXPECT_FLOAT_EQ(system->getGroupVolume(engine::kSoundGroupMusic), 0.0f);
    EXPECT_FLOAT_EQ(system->getGroupVolume(engine::kSoundGroupEffects), 1.0f);
    game->setSoundEnabled(false);
    EXPECT_FLOAT_EQ(system->getGroupVolume(engine::kSoundGroupEffects), 0.0f);
    game->setMusicEnabled(true);
    EXPECT_FLOAT_EQ(system->getGroupVolume(engine::kSoundGroupMusic), 1.0f);
    game.reset();
    EXPECT_EQ(engine::getSoundSystem(), nullptr);
}

TEST(SoundGameBase, WithoutDeviceTheGameRunsSilent)
{
    test::FakeApp app;
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer from getenv.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::Ref<Game> game(new Game);
    game->initSound();
    // The variable belongs to the whole process, so it is put back at once for the tests that
    // follow; unset and empty are kept apart.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(game->isSoundAvailable());
    EXPECT_EQ(engine::getSoundSystem(), nullptr);
    game->setMusicEnabled(true);
    game->setSoundEnabled(false);
    EXPECT_FALSE(app.loadSound("s", "s.ogg"));
}

} // namespace
