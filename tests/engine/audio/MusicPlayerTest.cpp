/*
 * Drives a music player frame by frame over an offline sound device and checks which track sounds,
 * at which volume and for how long. A typical test queues a track, calls start() and then frame(),
 * which advances the sound system first and the player second. Results are read from the player's
 * state, from the handle it currently holds and from the sound system's counters. Time passes in
 * steps of 100 ms, so fades are checked to within a couple of frames.
 */
#include "engine/audio/MusicPlayer.h"

#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/SoundHandleDX.h"

namespace {

using engine::MusicPlayer;
using engine::MusicTrack;
using engine::Ref;

struct MusicFixture : ::testing::Test {
    test::SoundFileApp app;
    test::OfflineSound sound;
    // Declared last, so it is destroyed first, while the sound system and the app still exist.
    Ref<MusicPlayer> player { new MusicPlayer };

    MusicFixture()
    {
        const std::vector<uint8_t> music = test::sineOgg(1, 22050, 3.0f);
        for (const char* name : { "music/a.ogg", "music/b.ogg", "music/c.ogg" })
            app.files[name] = music;
    }

    // One game frame: the sound system's update, then the player's.
    void frame(int32_t ms = 100)
    {
        sound.frame(ms);
        engine::FrameEvent event;
        event.elapsed = ms * 0.001f;
        player->update(event);
    }

    // Queueing enters playing, whose first update enters switching, whose first update starts the track.
    void start()
    {
        frame();
        frame();
    }

    engine::SoundHandleDX* handle() const { return static_cast<engine::SoundHandleDX*>(player->handle()); }
    std::string playingName() const { return handle() ? handle()->getName() : std::string(); }
};

TEST_F(MusicFixture, QueueingStartsAStreamedLoopingTrackInTheMusicGroup)
{
    // The arguments after the name are fade-in seconds, fade-out seconds and volume.
    player->queueTrack(new MusicTrack("music/a.ogg", 0.0f, 0.0f, 0.5f));
    EXPECT_TRUE(player->isPlaying());
    start();
    ASSERT_NE(handle(), nullptr);
    EXPECT_EQ(playingName(), "music/a.ogg");
    EXPECT_FALSE(handle()->isStatic());
    EXPECT_TRUE(handle()->getLoop());
    EXPECT_EQ(handle()->getGroup(), 1);
    EXPECT_FLOAT_EQ(handle()->getVolume(), 0.5f);
    EXPECT_TRUE(sound.system().isLoaded("music/a.ogg"));
    ASSERT_NE(player->currentTrack(), nullptr);
    EXPECT_EQ(player->currentTrack()->getName(), "music/a.ogg");
}

TEST_F(MusicFixture, ThreeQueuedInOneFramePlayOnlyTheThird)
{
    player->queueTrack(new MusicTrack("music/a.ogg", 0.0f, 0.0f, 1.0f));
    player->queueTrack(new MusicTrack("music/b.ogg", 0.0f, 0.0f, 1.0f));
    player->queueTrack(new MusicTrack("music/c.ogg", 0.0f, 0.0f, 1.0f));
    start();
    EXPECT_EQ(playingName(), "music/c.ogg");
    EXPECT_TRUE(player->queue().empty());
    // Skipped tracks are not even loaded, so a is absent from the sound system.
    EXPECT_FALSE(sound.system().isLoaded("music/a.ogg"));
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(playingName(), "music/c.ogg");
}

TEST_F(MusicFixture, CrossFadeTimeline)
{
    player->queueTrack(new MusicTrack("music/a.ogg", 0.0f, 1.0f, 1.0f));
    start();
    frame();
    engine::SoundHandleDX* first = handle();
    ASSERT_NE(first, nullptr);

    // The old track's own fade-out of 1 second sets the length of the change; b's fade-in of 0.5
    // seconds begins after that.
    player->queueTrack(new MusicTrack("music/b.ogg", 0.5f, 1.0f, 1.0f));
    std::vector<int32_t> firstVolumes;
    int32_t elapsed = 0;
    while (playingName() != "music/b.ogg" && elapsed < 3000) {
        EXPECT_TRUE(player->isPlaying()) << elapsed;
        // first is compared before it is used, since the player may let go of that handle during
        // the switch.
        if (handle() == first)
            firstVolumes.push_back(first->buffer()->getVolume());
        frame();
        elapsed += 100;
    }
    EXPECT_GE(elapsed, 1000);
    EXPECT_LE(elapsed, 1200) << "the old track's fade-out, then at most one frame";
    ASSERT_GE(firstVolumes.size(), 8u);
    for (size_t i = 1; i < firstVolumes.size(); ++i)
        EXPECT_LE(firstVolumes[i], firstVolumes[i - 1]);

    engine::SoundHandleDX* second = handle();
    // b was started by the player's update, which follows the sound update in frame(), so its fade
    // has not advanced yet. Five frames of 100 ms then make up its 0.5 seconds.
    EXPECT_EQ(second->buffer()->getVolume(), -10000) << "the new track fades in from silence";
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(player->isPlaying());
        frame();
    }
    EXPECT_EQ(second->buffer()->getVolume(), 0);
}

TEST_F(MusicFixture, MissingFileEndsStoppedWithoutTrack)
{
    // The same player goes through both rounds, so a failure must also leave it able to accept the
    // next track.
    for (bool throwing : { false, true }) {
        app.throwOnMissing = throwing;
        player->queueTrack(new MusicTrack("music/none.ogg", 0.0f, 0.0f, 1.0f));
        start();
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->currentTrack(), nullptr);
        EXPECT_EQ(player->handle(), nullptr);
    }
}

TEST_F(MusicFixture, StopFadesForItsFadeOutThenStops)
{
    player->queueTrack(new MusicTrack("music/a.ogg", 0.0f, 2.0f, 1.0f));
    start();
    player->stop();
    int32_t elapsed = 0;
    // Twenty frames cover the 2-second fade; the 5000 ms limit ends the loop if the player stays
    // in its playing state.
    while (player->isPlaying() && elapsed < 5000) {
        frame();
        elapsed += 100;
    }
    EXPECT_GE(elapsed, 2000);
    EXPECT_LE(elapsed, 2200);
    EXPECT_EQ(player->handle(), nullptr);
    EXPECT_EQ(sound.system().handleCount(), 0u);
}

TEST_F(MusicFixture, StopNowPausesAndResumeContinues)
{
    player->queueTrack(new MusicTrack("music/a.ogg", 0.0f, 0.0f, 1.0f));
    start();
    frame();
    engine::SoundHandleDX* h = handle();
    player->stopNow();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(h->isPlaying());
    uint32_t before = 0;
    h->buffer()->getCurrentPosition(&before, nullptr);
    EXPECT_GT(before, 0u);
    // A frame passes while paused, so the cursor would move if the buffer were still being mixed.
    // The second reading comes straight after resume, before any mixing, which makes exact
    // equality right.
    frame();
    player->resume();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(h->isPlaying());
    uint32_t after = 0;
    h->buffer()->getCurrentPosition(&after, nullptr);
    EXPECT_EQ(after, before) << "continues where it paused";
}

TEST_F(MusicFixture, ResumeWithoutTrackReportsPlayingSilently)
{
    player->resume();
    EXPECT_TRUE(player->isPlaying());
    frame();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->handle(), nullptr);
}

TEST_F(MusicFixture, NullTrackChangesNothing)
{
    player->queueTrack(nullptr);
    EXPECT_FALSE(player->isPlaying());
    frame();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(MusicFixture, DestroyingThePlayerSilencesAtOnce)
{
    // With a 3-second fade-out set, an empty mixer directly after reset shows that destruction
    // does not wait for the fade.
    player->queueTrack(new MusicTrack("music/a.ogg", 0.0f, 3.0f, 1.0f));
    start();
    ASSERT_EQ(sound.mixer().bufferCount(), 1u);
    player.reset();
    EXPECT_EQ(sound.mixer().bufferCount(), 0u);
    EXPECT_EQ(sound.system().handleCount(), 0u);
}

} // namespace

namespace {

TEST_F(MusicFixture, ATuneThatEndsByItselfLeavesThePlayingState)
{
    player->queueTrack(new MusicTrack("music/a.ogg", 0.0f, 0.0f, 1.0f));
    start();
    ASSERT_NE(handle(), nullptr);
    // The player started the handle looping; clearing that lets the data run out. The 100 frames
    // allow 10 seconds for it.
    handle()->setLoop(false);
    for (int i = 0; i < 100 && handle()->isPlaying(); ++i)
        frame();
    ASSERT_FALSE(handle()->isPlaying()) << "a tune of 3 seconds without its loop ends";
    EXPECT_FALSE(player->isPlaying());
}

} // namespace
