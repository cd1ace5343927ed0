/*
 * Checks sound handles against an offline mixer whose output is recorded, so samples, cursors and
 * buffer volumes can be compared exactly. make() registers a generated counter sound and opens a
 * handle on it; a test then sets loop, fades or volume, calls play and advances time.
 * sound.frame() mixes and updates, while render() and updateAll() do one half each, which
 * separates what the mixer did from what the handle has noticed.
 */
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/SoundHandleDX.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "support/FakeApp.h"

namespace {

using engine::SoundHandleDX;
using test::CounterSource;

struct HandleFixture : ::testing::Test {
    test::FakeApp app;
    test::OfflineSound sound;

    SoundHandleDX* make(const std::string& name, float seconds, bool software = true, int32_t group = 0)
    {
        // A name that is already loaded keeps its first source, so a repeated call opens another
        // handle on the same sound and ignores seconds.
        if (!sound.system().isLoaded(name))
            sound.system().addSource(
                name, std::make_unique<CounterSource>(static_cast<uint32_t>(seconds * 44100)));
        return static_cast<SoundHandleDX*>(sound.system().createHandle(name, software, group));
    }

    // Frames of the recording from start whose left channel is the counter from firstFrame on.
    void expectCounter(size_t start, size_t frames, uint32_t soundFrames)
    {
        for (size_t i = 0; i < frames; ++i) {
            // Samples are interleaved, left then right, and the right channel is the negated
            // counter. i counts from 0 whatever start is: with start 4410, the entry at 8820 is
            // compared with left(0). A failed ASSERT leaves this helper but not the calling test.
            ASSERT_EQ(
                sound.recording[2 * (start + i)], CounterSource::left(static_cast<uint32_t>(i % soundFrames)))
                << "frame " << i;
            ASSERT_EQ(sound.recording[2 * (start + i) + 1],
                -CounterSource::left(static_cast<uint32_t>(i % soundFrames)));
        }
    }
};

TEST_F(HandleFixture, StaticUpToTwoSecondsStreamingBeyond)
{
    SoundHandleDX* exactly = make("two", 2.0f);
    SoundHandleDX* longer = make("longer", 2.01f);
    ASSERT_NE(exactly, nullptr);
    ASSERT_NE(longer, nullptr);
    EXPECT_TRUE(exactly->isStatic());
    EXPECT_FALSE(longer->isStatic());
    // One frame is 4 bytes, so the static buffer holds the whole 2 seconds in 352800 bytes. The
    // ring comes to the same size: 176400 bytes a second times 2.
    EXPECT_EQ(exactly->buffer()->sizeBytes(), 88200u * 4);
    EXPECT_EQ(longer->buffer()->sizeBytes(), 176400u * 2);
    EXPECT_EQ(sound.system().createHandle("missing", true, 0), nullptr);
    EXPECT_EQ(sound.system().handleCount(), 2u);
    exactly->release();
    longer->release();
    EXPECT_EQ(sound.system().handleCount(), 0u);
}

TEST_F(HandleFixture, NonLoopingRingPlaysTheCounterInOrderThenStopsInSilence)
{
    // These 133534 frames end 45334 frames into the second pass of the 88200-frame ring, so the
    // data stops inside the buffer and not on its edge.
    const uint32_t frames = 3 * 44100 + 1234;
    SoundHandleDX* handle = make("count", float(frames) / 44100.0f);
    ASSERT_NE(handle, nullptr);
    ASSERT_FALSE(handle->isStatic());
    ASSERT_TRUE(handle->play());
    int32_t steps = 0;
    while (handle->isPlaying() && steps < 300) {
        sound.frame(33);
        ++steps;
    }
    EXPECT_FALSE(handle->isPlaying());
    const size_t recorded = sound.recording.size() / 2;
    ASSERT_GT(recorded, frames);
    EXPECT_LT(recorded, frames + 44100 + 2000) << "stops within a second after the last byte";
    expectCounter(0, frames, frames);
    for (size_t i = frames; i < recorded; ++i)
        ASSERT_EQ(sound.recording[2 * i], 0) << "the tail is silent at frame " << i;
    handle->release();
}

TEST_F(HandleFixture, LoopingRingWrapsTheCounterAndNeverEnds)
{
    // The sound is 5000 frames longer than the ring, so its seam lands at a different ring
    // position on each pass. The 250 frames of 33 ms give 8.25 seconds, which crosses the seam
    // three times.
    const uint32_t frames = 2 * 44100 + 5000;
    SoundHandleDX* handle = make("loop", float(frames) / 44100.0f);
    ASSERT_NE(handle, nullptr);
    handle->setLoop(true);
    handle->play();
    for (int i = 0; i < 250; ++i)
        sound.frame(33);
    EXPECT_TRUE(handle->isPlaying());
    expectCounter(0, sound.recording.size() / 2, frames);
    handle->stop();
    EXPECT_FALSE(handle->isPlaying());
    uint32_t cursor = 1;
    handle->buffer()->getCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 0u);
    handle->release();
}

TEST_F(HandleFixture, VolumeTable)
{
    SoundHandleDX* handle = make("v", 0.5f);
    struct Case {
        float volume;
        int32_t millibels;
    };
    // The expected values are 2000 times the natural logarithm of the volume, cut to a whole
    // number: ln 0.5 is -0.6931, giving -1386. For 0.006 the result would be about -10232, so the
    // floor of -10000 applies; 2.0 is held at 0.
    const Case cases[] = { { 1.0f, 0 }, { 0.5f, -1386 }, { 0.1f, -4605 }, { 0.0f, -10000 },
        { 0.006f, -10000 }, { 2.0f, 0 } };
    for (const Case& c : cases) {
        handle->applyVolume(c.volume);
        EXPECT_EQ(handle->buffer()->getVolume(), c.millibels) << c.volume;
    }
    sound.system().setGroupVolume(0, 0.0f);
    handle->setVolume(1.0f);
    handle->play();
    sound.frame(33);
    EXPECT_EQ(handle->buffer()->getVolume(), -10000) << "group 0 at 0 silences every effect";
    sound.system().setGroupVolume(0, 1.0f);
    sound.system().setMasterVolume(0.5f);
    // play() works out the volume again from handle, group and master, 1 x 1 x 0.5, so the new
    // master value counts without a frame in between.
    handle->stop();
    handle->play();
    EXPECT_EQ(handle->buffer()->getVolume(), -1386);
    handle->release();
}

TEST_F(HandleFixture, GroupAndMasterVolumesAreClampedAndBounded)
{
    engine::SimpleSoundDX& system = sound.system();
    // Indexes 64 and -1 are out of range: reading them gives 1, and the write to 64 is ignored.
    system.setGroupVolume(64, 0.5f);
    EXPECT_FLOAT_EQ(system.getGroupVolume(64), 1.0f);
    EXPECT_FLOAT_EQ(system.getGroupVolume(-1), 1.0f);
    system.setGroupVolume(3, 2.0f);
    EXPECT_FLOAT_EQ(system.getGroupVolume(3), 1.0f);
    system.setGroupVolume(3, -1.0f);
    EXPECT_FLOAT_EQ(system.getGroupVolume(3), 0.0f);
    system.setMasterVolume(7.0f);
    EXPECT_FLOAT_EQ(system.getMasterVolume(), 1.0f);
}

TEST_F(HandleFixture, FrequencyAndPan)
{
    SoundHandleDX* handle = make("f", 1.0f);
    struct Case {
        float pitch;
        uint32_t hz;
    };
    // The rate is pitch times 44100, held between 100 and 100000 Hz: 3.0 would give 132300, 0.001
    // would give 44, and a negative pitch also lands on the lower bound.
    const Case cases[]
        = { { 2.0f, 88200 }, { 3.0f, 100000 }, { 0.001f, 100 }, { -1.0f, 100 }, { 0.5f, 22050 } };
    for (const Case& c : cases) {
        handle->setFrequency(c.pitch);
        EXPECT_EQ(handle->buffer()->getFrequency(), c.hz) << c.pitch;
    }
    EXPECT_FLOAT_EQ(handle->getFrequency(), 0.5f);

    // The handle's pan and the buffer's have opposite signs: the pan is held to -1..1 and
    // multiplied by -10000, so 0.25 gives -2500.
    handle->setPan(1.0f);
    EXPECT_EQ(handle->buffer()->getPan(), -10000) << "+1 is full left";
    handle->setPan(-3.0f);
    EXPECT_FLOAT_EQ(handle->getPan(), -1.0f);
    EXPECT_EQ(handle->buffer()->getPan(), 10000);
    handle->setPan(0.25f);
    EXPECT_EQ(handle->buffer()->getPan(), -2500);
    handle->release();

    SoundHandleDX* music = make("music", 3.0f, false);
    ASSERT_FALSE(music->isStatic());
    music->setFrequency(2.0f);
    EXPECT_EQ(music->buffer()->getFrequency(), 44100u) << "a hardware stream has no frequency control";
    music->release();
}

TEST_F(HandleFixture, FadeInReachesHalfAfterHalfTheTime)
{
    SoundHandleDX* handle = make("fade", 1.5f);
    handle->setLoop(true);
    handle->setFadeInTime(1.0f);
    handle->play();
    EXPECT_EQ(handle->buffer()->getVolume(), -10000);
    // Five frames cover half of the 1-second fade, so the gain is 0.5. Six more bring the total to
    // 1.1 seconds, past its end.
    for (int i = 0; i < 5; ++i)
        sound.frame(100);
    EXPECT_EQ(handle->buffer()->getVolume(), -1386);
    for (int i = 0; i < 6; ++i)
        sound.frame(100);
    EXPECT_EQ(handle->fadeState(), SoundHandleDX::Steady);
    EXPECT_EQ(handle->buffer()->getVolume(), 0);
    handle->release();
}

TEST_F(HandleFixture, StopFadesOutLinearlyThenRewinds)
{
    for (float seconds : { 1.5f, 4.0f }) {
        SCOPED_TRACE(seconds);
        SoundHandleDX* handle = make(seconds < 2 ? "short" : "long", seconds);
        handle->setLoop(true);
        handle->setFadeOutTime(2.0f);
        handle->play();
        sound.frame(100);
        handle->stop();
        EXPECT_TRUE(handle->isPlaying());
        // The gain falls by a quarter every 500 ms: 0.75 gives 2000 x ln 0.75 = -575, 0.5 gives
        // -1386 and 0.25 gives -2772. At 1800 ms it is 0.1, or -4605.
        const int32_t expected[] = { -575, -1386, -2772, -4605, -10000 };
        const int32_t after[] = { 500, 1000, 1500, 1800, 2000 };
        int32_t elapsed = 0;
        for (int i = 0; i < 5; ++i) {
            while (elapsed < after[i]) {
                sound.frame(100);
                elapsed += 100;
            }
            EXPECT_EQ(handle->buffer()->getVolume(), expected[i]) << elapsed;
            EXPECT_EQ(handle->isPlaying(), i < 4) << elapsed;
            // Another stop during the fade must neither restart it nor cut it short; the values of
            // the next round would show either.
            handle->stop();
        }
        uint32_t cursor = 1;
        handle->buffer()->getCurrentPosition(&cursor, nullptr);
        EXPECT_EQ(cursor, 0u);
        handle->release();
    }
}

TEST_F(HandleFixture, UnmovedCursorIsNoProgress)
{
    SoundHandleDX* handle = make("idle", 3.0f);
    handle->setFadeOutTime(1.0f);
    handle->play();
    // The mixer does not run: the cursor stays where it is.
    for (int i = 0; i < 100; ++i)
        sound.system().updateAll(33);
    // The updates claim 3.3 seconds, more than the sound's length, yet progress is taken from the
    // cursor and not from elapsed time.
    EXPECT_EQ(handle->bytesPlayed(), 0u);
    EXPECT_EQ(handle->fadeState(), SoundHandleDX::Steady);
    handle->release();
}

TEST_F(HandleFixture, LongFadeOutAtTheEndOfDataStillEnds)
{
    SoundHandleDX* handle = make("tail", 2.5f);
    handle->setFadeOutTime(3.0f);
    handle->play();
    int32_t steps = 0;
    while (handle->isPlaying() && steps < 400) {
        sound.frame(33);
        ++steps;
    }
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_LT(steps, 200);
    handle->release();
}

TEST_F(HandleFixture, FadeOutTimeZeroDuringAFadeStopsWithoutDividing)
{
    SoundHandleDX* handle = make("zero", 1.0f);
    handle->setLoop(true);
    handle->setFadeOutTime(1.0f);
    handle->play();
    handle->stop();
    sound.frame(33);
    // Set after stop(), while the fade is running, so the next update meets a fade length of 0 and
    // has to end it in plain silence.
    handle->setFadeOutTime(0.0f);
    handle->setFadeInTime(0.0f);
    sound.frame(33);
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_EQ(handle->buffer()->getVolume(), -10000);
    handle->release();
}

TEST_F(HandleFixture, StaticOneShotReadsPlayingUntilTheUpdateAfterItEnded)
{
    SoundHandleDX* handle = make("blip", 0.05f);
    handle->play();
    // render() mixes without updating: the 50 ms sound is over and the buffer's status is 0, but
    // the handle learns this in updateAll().
    sound.render(100);
    EXPECT_TRUE(handle->isPlaying());
    EXPECT_EQ(handle->buffer()->getStatus(), 0u);
    sound.system().updateAll(100);
    EXPECT_FALSE(handle->isPlaying());
    handle->play();
    sound.render(10);
    // The first render took 4410 frames, so the second play starts there; its 441 frames must
    // count from 0 again.
    expectCounter(4410, 441, 2205);
    handle->release();
}

TEST_F(HandleFixture, StaticHandleKeepsNoSourceSoItsSoundCanBeUnloaded)
{
    SoundHandleDX* fixed = make("fixed", 1.0f);
    // A static handle has its samples in a buffer and does not hold the source, so unload takes
    // effect while the handle is alive.
    sound.system().unload("fixed");
    EXPECT_FALSE(sound.system().isLoaded("fixed"));
    fixed->release();

    SoundHandleDX* streamed = make("streamed", 3.0f);
    sound.system().unload("streamed");
    EXPECT_TRUE(sound.system().isLoaded("streamed")) << "a live streaming handle keeps its sound";
    streamed->release();
    sound.system().purgeUnused();
    EXPECT_EQ(sound.system().getSoundCount(), 0);
}

TEST_F(HandleFixture, OneStaticSoundServesSeveralHandlesEachFromItsOwnPosition)
{
    std::vector<SoundHandleDX*> handles;
    // Starts are one 100 ms frame apart, so after the loop the handles have played about 300, 200
    // and 100 ms, and no cursor has wrapped in the 1.5-second sound.
    for (int i = 0; i < 3; ++i) {
        handles.push_back(make("shared", 1.5f));
        ASSERT_NE(handles.back(), nullptr);
        handles.back()->play();
        sound.frame(100);
    }
    uint32_t cursors[3] = { 0, 0, 0 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(handles[i]->isPlaying());
        handles[i]->buffer()->getCurrentPosition(&cursors[i], nullptr);
    }
    EXPECT_GT(cursors[0], cursors[1]);
    EXPECT_GT(cursors[1], cursors[2]);
    for (SoundHandleDX* h : handles)
        h->release();
}

TEST_F(HandleFixture, LoadingANameTwiceKeepsTheFirstAndReadsNothing)
{
    engine::Ref<test::MemoryStream> first(new test::MemoryStream(test::sineOgg(1, 22050, 0.3f)));
    // These bytes are no valid Ogg file: success with the stream still at position 0 shows that
    // the known name alone settled the call.
    engine::Ref<test::MemoryStream> second(new test::MemoryStream(std::vector<uint8_t>(100, 'x')));
    engine::Ref<engine::SoundStreamAdapter> a(test::adapterOver(first));
    engine::Ref<engine::SoundStreamAdapter> b(test::adapterOver(second));
    ASSERT_TRUE(sound.system().loadStatic("twice", a));
    EXPECT_TRUE(sound.system().loadStatic("twice", b));
    EXPECT_TRUE(sound.system().loadStreamed("twice", b));
    EXPECT_EQ(second->tell(), 0);
    EXPECT_NEAR(sound.system().findSource("twice")->getDuration(), 0.3f, 0.001f);
}

TEST_F(HandleFixture, MusicOffSilencesAPlayingMusicHandleAtItsNextUpdate)
{
    SoundHandleDX* music = make("tune", 3.0f, false, engine::kSoundGroupMusic);
    music->setLoop(true);
    music->play();
    sound.frame(33);
    EXPECT_EQ(music->buffer()->getVolume(), 0);
    sound.system().setGroupVolume(engine::kSoundGroupMusic, 0.0f);
    EXPECT_EQ(music->buffer()->getVolume(), 0);
    sound.frame(33);
    EXPECT_EQ(music->buffer()->getVolume(), -10000);
    music->release();
}

class Releaser : public engine::SoundHandleListener {
public:
    void looped(engine::SoundHandle*) override { }
    void stopped(engine::SoundHandle*) override
    {
        ++stops;
        // Entries are cleared after release, so a further call would not release a handle twice.
        // One of the victims may be the handle that is reporting.
        for (engine::SoundHandle*& victim : victims) {
            if (victim) {
                victim->release();
                victim = nullptr;
            }
        }
    }
    std::vector<engine::SoundHandle*> victims;
    int32_t stops = 0;
};

TEST_F(HandleFixture, UpdateAllSurvivesHandlesReleasedOnTheWay)
{
    SoundHandleDX* a = make("a", 0.5f);
    SoundHandleDX* b = make("b", 0.5f);
    SoundHandleDX* c = make("c", 0.5f);
    SoundHandleDX* d = make("d", 3.0f);
    for (SoundHandleDX* h : { a, b, c, d }) {
        h->setLoop(true);
        h->play();
    }
    Releaser releaser;
    // b releases itself and a (already visited) and c (not yet visited) when its fade ends.
    releaser.victims = { a, b, c };
    b->setListener(&releaser);
    // The short fade delays the end of b until updateAll() runs, so the releases happen while it
    // walks over the handles. The 100 ms frame covers the 50 ms fade.
    b->setFadeOutTime(0.05f);
    b->stop();
    sound.frame(100);
    EXPECT_EQ(releaser.stops, 1);
    EXPECT_EQ(sound.system().handleCount(), 1u);
    sound.frame(100);
    EXPECT_TRUE(d->isPlaying());
    d->release();
}

TEST_F(HandleFixture, TheSystemGoingFirstLeavesHandlesSafe)
{
    // The new system takes the place of the fixture's as the global one and belongs to this test,
    // which deletes it while a handle is playing.
    auto* system = engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline());
    ASSERT_EQ(engine::getSoundSystem(), system);
    system->addSource("s", std::make_unique<CounterSource>(4 * 44100));
    engine::SoundHandle* handle = system->createHandle("s", true, 0);
    ASSERT_NE(handle, nullptr);
    handle->play();
    delete system;
    EXPECT_EQ(engine::getSoundSystem(), nullptr);
    EXPECT_FALSE(handle->isPlaying());
    // With its system gone the handle reads as stopped but is still a live object: update must do
    // no harm, and release still has to be called.
    handle->update(33);
    handle->release();
}

} // namespace

namespace {

// Counts what a handle tells its listener.
class CountingListener : public engine::SoundHandleListener {
public:
    void looped(engine::SoundHandle*) override { ++loops; }
    void stopped(engine::SoundHandle*) override { ++stops; }
    int32_t loops = 0;
    int32_t stops = 0;
};

struct ListenerCase {
    // Serves as the sound's name and as the suffix of the test's name, so it has to be unique and
    // made of letters, digits or underscores.
    const char* title;
    float seconds; // up to two seconds a sound is static, beyond it is streamed
    bool loop;
    float fadeOut;
    // What happens after play: frames of 33 ms, then an optional stop or rewind, then more frames.
    int32_t framesBefore;
    enum { Nothing, Stop, Rewind, RewindTwice } action;
    int32_t framesAfter;
    int32_t loops;
    int32_t stops;
};

class ListenerCalls : public HandleFixture, public ::testing::WithParamInterface<ListenerCase> { };

TEST_P(ListenerCalls, ComeOnceForEachWrapAndEachStop)
{
    const ListenerCase& c = GetParam();
    SoundHandleDX* handle = make(c.title, c.seconds);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->isStatic(), c.seconds <= 2.0f);
    CountingListener listener;
    handle->setListener(&listener);
    handle->setLoop(c.loop);
    handle->setFadeOutTime(c.fadeOut);
    ASSERT_TRUE(handle->play());
    for (int32_t i = 0; i < c.framesBefore; ++i)
        sound.frame(33);
    if (c.action == ListenerCase::Stop)
        handle->stop();
    if (c.action == ListenerCase::Rewind || c.action == ListenerCase::RewindTwice)
        handle->rewind();
    if (c.action == ListenerCase::RewindTwice)
        handle->rewind();
    for (int32_t i = 0; i < c.framesAfter; ++i)
        sound.frame(33);
    EXPECT_EQ(listener.loops, c.loops);
    EXPECT_EQ(listener.stops, c.stops);
    handle->clearListener();
    handle->release();
}

INSTANTIATE_TEST_SUITE_P(Handles, ListenerCalls,
    ::testing::Values(
        // 6.5 seconds of a 3-second tune: its data wraps at 3 and 6 seconds (read ahead by at most one
        // second), so twice.
        ListenerCase{"StreamedLoopWraps", 3.0f, true, 0.0f, 197, ListenerCase::Nothing, 0, 2, 0},
        // A one-second static loop over 3.5 seconds: its cursor wraps three times.
        ListenerCase{"StaticLoopWraps", 1.0f, true, 0.0f, 106, ListenerCase::Nothing, 0, 3, 0},
        ListenerCase{"StreamedStop", 3.0f, true, 0.0f, 15, ListenerCase::Stop, 10, 0, 1},
        ListenerCase{"StaticStop", 1.0f, true, 0.0f, 10, ListenerCase::Stop, 10, 0, 1},
        // A fade-out stops once, when it ends; the rewind that follows is no second stop.
        ListenerCase{"StreamedFadeOut", 3.0f, true, 0.2f, 15, ListenerCase::Stop, 30, 0, 1},
        ListenerCase{"StaticFadeOut", 1.0f, true, 0.2f, 10, ListenerCase::Stop, 30, 0, 1},
        // Rewinding a playing handle stops it; rewinding a stopped one is no stop.
        ListenerCase{"StreamedRewind", 3.0f, true, 0.0f, 15, ListenerCase::RewindTwice, 5, 0, 1},
        ListenerCase{"StaticRewind", 1.0f, false, 0.0f, 5, ListenerCase::RewindTwice, 5, 0, 1},
        // A streamed one-shot that plays to its end stops once and never wraps.
        ListenerCase{"StreamedOneShotEnds", 2.5f, false, 0.0f, 150, ListenerCase::Nothing, 0, 0, 1}),
    [](const ::testing::TestParamInfo<ListenerCase>& info) { return std::string(info.param.title); });

} // namespace
