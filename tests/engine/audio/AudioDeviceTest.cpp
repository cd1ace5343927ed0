/*
 * Opens the sound system on SDL's audio drivers: once on the dummy driver, where the device must
 * mix on its own, and once with a driver that does not exist, where the game must carry on without
 * sound.
 */
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "AudioFixtures.h"
#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundHandleDX.h"

namespace {

// ctest runs every test with SDL's dummy audio driver.
TEST(AudioDevice, OpensPlaysAndClosesUnderTheDummyDriver)
{
    test::FakeApp app;
    engine::SimpleSoundDX* system = engine::createSimpleSoundDX(nullptr);
    ASSERT_NE(system, nullptr) << "no audio driver; SDL_AUDIODRIVER=dummy is expected";
    EXPECT_EQ(engine::getSoundSystem(), system);
    ASSERT_FALSE(system->device()->isOffline());
    system->addSource("tone", std::make_unique<test::CounterSource>(44100));
    auto* handle = static_cast<engine::SoundHandleDX*>(system->createHandle("tone", true, 0));
    ASSERT_NE(handle, nullptr);
    // Looping keeps the one-second source from running out during the wait below.
    handle->setLoop(true);
    handle->play();
    const uint64_t start = system->device()->mixer().framesRendered();
    // Polls for up to 200 * 10 ms = 2 s, because the device's callback runs in its own time.
    for (int i = 0; i < 200 && system->device()->mixer().framesRendered() == start; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(system->device()->mixer().framesRendered(), start) << "the device's callback mixes";
    system->updateAll(33);
    // The system goes first on purpose: the handle must survive it and still be releasable.
    delete system;
    EXPECT_EQ(engine::getSoundSystem(), nullptr);
    handle->release();
}

TEST(AudioDevice, NoDriverLeavesTheGameSilent)
{
    test::FakeApp app;
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::SimpleSoundDX* system = engine::createSimpleSoundDX(nullptr);
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(engine::getSoundSystem(), nullptr);
    EXPECT_TRUE(app.logContains("SimpleSoundDX::init - no sound device"));
    EXPECT_FALSE(app.loadSound("x", "x.ogg"));
    EXPECT_EQ(app.createSoundHandle("x", true, 0), nullptr);
}

} // namespace
