#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iomanip>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/audio/MixerKernels.h"

namespace {

using namespace os;

WaveFormat pcm(uint16_t channels, uint32_t rate)
{
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * 2);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

constexpr uint32_t kAllControls = kCapsCtrlVolume | kCapsCtrlPan | kCapsCtrlFrequency;

// One voice of a scene: its buffer and how it plays.
struct VoiceCase {
    uint16_t channels;
    uint32_t frames;
    uint32_t frequency;
    bool looping;
    int32_t volume;
    int32_t pan;
    int32_t amplitude;
};

// The case's samples, drawn at random within its amplitude.
std::vector<int16_t> voiceSamples(const VoiceCase& c)
{
    std::vector<int16_t> samples(size_t(c.frames) * c.channels);
    for (int16_t& sample : samples)
        sample = static_cast<int16_t>(engine::randomInt(-c.amplitude - 1, c.amplitude));
    return samples;
}

// The case's buffer on a 44,100 Hz mixer, holding the samples and playing from the frame; none when any step
// is refused.
std::unique_ptr<SoundBuffer> playVoice(
    Mixer& mixer, const VoiceCase& c, const std::vector<int16_t>& samples, uint32_t startFrame = 0)
{
    const WaveFormat format = pcm(c.channels, 44100);
    BufferDesc desc;
    desc.flags = kAllControls;
    desc.bufferBytes = c.frames * format.blockAlign;
    desc.format = &format;
    std::unique_ptr<SoundBuffer> buffer = mixer.createBuffer(desc);
    void* a = nullptr;
    void* b = nullptr;
    uint32_t na = 0;
    uint32_t nb = 0;
    if (!buffer || !buffer->lock(0, 0, &a, &na, &b, &nb))
        return nullptr;
    std::memcpy(a, samples.data(), std::min<size_t>(na, samples.size() * 2));
    const bool ready = buffer->unlock(a, na, b, nb) && buffer->setFrequency(c.frequency)
        && buffer->setVolume(c.volume) && buffer->setPan(c.pan)
        && (startFrame == 0 || buffer->setCurrentPosition(startFrame * format.blockAlign))
        && buffer->play(c.looping ? kPlayLooping : 0);
    return ready ? std::move(buffer) : nullptr;
}

struct MixerFixture : ::testing::Test {
    std::shared_ptr<Mixer> mixer = Mixer::create(44100);

    std::unique_ptr<SoundBuffer> makeBuffer(
        uint16_t channels, uint32_t rate, uint32_t frames, uint32_t flags = kAllControls)
    {
        const WaveFormat format = pcm(channels, rate);
        BufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = frames * format.blockAlign;
        desc.format = &format;
        return mixer->createBuffer(desc);
    }

    void write(SoundBuffer& buffer, const std::vector<int16_t>& samples)
    {
        void* a = nullptr;
        void* b = nullptr;
        uint32_t na = 0;
        uint32_t nb = 0;
        ASSERT_TRUE(buffer.lock(0, static_cast<uint32_t>(samples.size() * 2), &a, &na, &b, &nb));
        std::memcpy(a, samples.data(), na);
        ASSERT_TRUE(buffer.unlock(a, na, b, nb));
    }

    std::vector<int16_t> render(uint32_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        mixer->render(out.data(), frames);
        return out;
    }
};

std::vector<int16_t> stereoRamp(uint32_t frames)
{
    std::vector<int16_t> s(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(i + 1);
        s[2 * i + 1] = static_cast<int16_t>(-int32_t(i + 1));
    }
    return s;
}

TEST_F(MixerFixture, LockWrapsIntoTwoRegionsAndUnlockWritesBoth)
{
    auto buffer = makeBuffer(2, 44100, 100);
    void* a = nullptr;
    void* b = nullptr;
    uint32_t na = 0;
    uint32_t nb = 0;
    ASSERT_TRUE(buffer->lock(360, 80, &a, &na, &b, &nb));
    EXPECT_EQ(na, 40u);
    EXPECT_EQ(nb, 40u);
    ASSERT_NE(b, nullptr);
    std::memset(a, 0x11, na);
    std::memset(b, 0x22, nb);
    EXPECT_FALSE(buffer->lock(0, 4, &a, &na, &b, &nb)) << "a locked buffer cannot be locked again";
    ASSERT_TRUE(buffer->unlock(a, na, b, nb));

    ASSERT_TRUE(buffer->lock(0, 0, &a, &na, &b, &nb));
    EXPECT_EQ(na, 400u);
    EXPECT_EQ(nb, 0u);
    const auto* bytes = static_cast<const uint8_t*>(a);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[39], 0x22);
    EXPECT_EQ(bytes[40], 0x00);
    EXPECT_EQ(bytes[359], 0x00);
    EXPECT_EQ(bytes[360], 0x11);
    EXPECT_EQ(bytes[399], 0x11);
    EXPECT_TRUE(buffer->unlock(a, na, b, nb));
    EXPECT_FALSE(buffer->lock(400, 4, &a, &na, &b, &nb)) << "offset past the end";
}

TEST_F(MixerFixture, OneShotPlaysInOrderThenStopsWithPositionZero)
{
    auto buffer = makeBuffer(2, 44100, 1000);
    write(*buffer, stereoRamp(1000));
    ASSERT_TRUE(buffer->play(0));
    EXPECT_EQ(buffer->getStatus(), kStatusPlaying);
    const std::vector<int16_t> out = render(1500);
    for (uint32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(out[2 * i], int16_t(i + 1)) << i;
        ASSERT_EQ(out[2 * i + 1], int16_t(-int32_t(i + 1))) << i;
    }
    for (uint32_t i = 1000; i < 1500; ++i)
        ASSERT_EQ(out[2 * i], 0) << i;
    EXPECT_EQ(buffer->getStatus(), 0u);
    uint32_t play = 1;
    uint32_t write = 1;
    ASSERT_TRUE(buffer->getCurrentPosition(&play, &write));
    EXPECT_EQ(play, 0u);
}

TEST_F(MixerFixture, LoopingCursorMovesForwardModuloTheSizeAndStopKeepsIt)
{
    auto buffer = makeBuffer(2, 44100, 1000);
    write(*buffer, stereoRamp(1000));
    ASSERT_TRUE(buffer->play(kPlayLooping));
    EXPECT_EQ(buffer->getStatus(), kStatusPlaying | kStatusLooping);
    const std::vector<int16_t> out = render(2500);
    for (uint32_t i = 0; i < 2500; ++i)
        ASSERT_EQ(out[2 * i], int16_t(i % 1000 + 1)) << i;
    uint32_t play = 0;
    buffer->getCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 500u * 4);
    buffer->stop();
    render(300);
    buffer->getCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 500u * 4) << "stop keeps the position";
    EXPECT_TRUE(buffer->setCurrentPosition(803)); // not block aligned
    buffer->getCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 800u);
    EXPECT_FALSE(buffer->setCurrentPosition(4000));
}

TEST_F(MixerFixture, VolumeIsTenToTheMillibelsOverTwoThousand)
{
    struct Case {
        int32_t millibels;
        float gain;
    };
    const Case cases[]
        = { { 0, 1.0f }, { -600, 0.501187f }, { -2000, 0.1f }, { -6000, 0.001f }, { -10000, 0.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.millibels);
        auto buffer = makeBuffer(1, 44100, 100);
        write(*buffer, std::vector<int16_t>(100, 30000));
        ASSERT_TRUE(buffer->setVolume(c.millibels));
        buffer->play(kPlayLooping);
        const std::vector<int16_t> out = render(10);
        EXPECT_NEAR(out[0], 30000.0f * c.gain, 1.0f);
        EXPECT_EQ(out[0], out[1]) << "mono reaches both channels alike";
    }
    EXPECT_NEAR(gainFromMillibels(-1386), 0.2028f, 0.0005f);
}

TEST_F(MixerFixture, PanAttenuatesTheFarChannel)
{
    struct Case {
        int32_t pan;
        float left;
        float right;
    };
    const Case cases[] = { { 0, 1.0f, 1.0f }, { -10000, 1.0f, 0.0f }, { 10000, 0.0f, 1.0f },
        { 2000, 0.1f, 1.0f }, { -600, 1.0f, 0.501187f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        auto buffer = makeBuffer(1, 44100, 100);
        write(*buffer, std::vector<int16_t>(100, 20000));
        ASSERT_TRUE(buffer->setPan(c.pan));
        buffer->play(kPlayLooping);
        const std::vector<int16_t> out = render(4);
        EXPECT_NEAR(out[0], 20000.0f * c.left, 1.0f);
        EXPECT_NEAR(out[1], 20000.0f * c.right, 1.0f);
    }
}

TEST_F(MixerFixture, FrequencyResamplesLinearly)
{
    auto buffer = makeBuffer(1, 22050, 100);
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i)
        ramp[i] = static_cast<int16_t>(i * 100);
    write(*buffer, ramp);
    buffer->play(0);
    std::vector<int16_t> out = render(8);
    const int16_t half[] = { 0, 50, 100, 150, 200, 250, 300, 350 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[2 * i], half[i]) << i;

    ASSERT_TRUE(buffer->setFrequency(88200));
    out = render(4);
    EXPECT_EQ(out[0], 400);
    EXPECT_EQ(out[2], 600);
    EXPECT_EQ(out[4], 800);
    EXPECT_EQ(buffer->getFrequency(), 88200u);

    EXPECT_FALSE(buffer->setFrequency(99));
    EXPECT_FALSE(buffer->setFrequency(100001));
    EXPECT_TRUE(buffer->setFrequency(kFrequencyOriginal));
    EXPECT_EQ(buffer->getFrequency(), 22050u);
}

TEST_F(MixerFixture, ControlsNeedTheirCapability)
{
    auto buffer = makeBuffer(2, 44100, 100, kCapsCtrlVolume);
    EXPECT_TRUE(buffer->setVolume(-100));
    EXPECT_FALSE(buffer->setPan(100));
    EXPECT_FALSE(buffer->setFrequency(22050));
    EXPECT_FALSE(buffer->setVolume(1));
    EXPECT_FALSE(buffer->setVolume(-10001));
}

TEST_F(MixerFixture, RefusesFormatsItCannotPlay)
{
    WaveFormat eightBit = pcm(2, 44100);
    eightBit.bitsPerSample = 8;
    WaveFormat surround = pcm(2, 44100);
    surround.channels = 6;
    WaveFormat inconsistent = pcm(2, 44100);
    inconsistent.avgBytesPerSec = 1;
    for (const WaveFormat* f : { &eightBit, &surround, &inconsistent }) {
        BufferDesc desc;
        desc.bufferBytes = 400;
        desc.format = f;
        EXPECT_EQ(mixer->createBuffer(desc), nullptr);
    }
    BufferDesc tooSmall;
    const WaveFormat ok = pcm(2, 44100);
    tooSmall.format = &ok;
    tooSmall.bufferBytes = 2;
    EXPECT_EQ(mixer->createBuffer(tooSmall), nullptr);
    BufferDesc wrongSize;
    wrongSize.size = 20;
    wrongSize.format = &ok;
    wrongSize.bufferBytes = 400;
    EXPECT_EQ(mixer->createBuffer(wrongSize), nullptr);

    BufferDesc primary;
    primary.flags = kCapsPrimaryBuffer;
    auto p = mixer->createBuffer(primary);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->setFormat(ok));
    EXPECT_FALSE(p->setFormat(eightBit));
    EXPECT_EQ(mixer->bufferCount(), 0u) << "the primary buffer is not mixed";
}

TEST_F(MixerFixture, VoicesAddAndLoudSumsAreLimitedAndBuffersOutliveTheirMixer)
{
    auto a = makeBuffer(1, 44100, 10);
    auto b = makeBuffer(1, 44100, 10);
    write(*a, std::vector<int16_t>(10, 20000));
    write(*b, std::vector<int16_t>(10, 20000));
    a->play(0);
    b->play(0);
    const std::vector<int16_t> out = render(2);
    EXPECT_NEAR(out[0], MixerLimiter::kCeiling, 1.0) << "40,000 is brought down below full scale, not clipped";
    EXPECT_LT(mixer->limiterGain(), 1.0f);
    mixer.reset();
    a->play(0);
    EXPECT_EQ(a->getStatus(), kStatusPlaying);
}

// Runs of two or more samples of one channel at full scale, heard as crackle.
size_t clippedRuns(const std::vector<int16_t>& stereo)
{
    size_t runs = 0;
    for (size_t channel = 0; channel < 2; ++channel) {
        size_t length = 0;
        for (size_t i = channel; i < stereo.size(); i += 2) {
            const bool clipped = stereo[i] == 32767 || stereo[i] == -32768;
            length = clipped ? length + 1 : 0;
            runs += length == 2 ? 1 : 0;
        }
    }
    return runs;
}

std::vector<float> randomSums(size_t frames, float amplitude)
{
    std::vector<float> sums(frames * 2);
    for (float& sum : sums)
        sum = engine::randomFloat(-amplitude, amplitude);
    return sums;
}

TEST(MixerLimiter, SumsWithinFullScalePassToTheBitBeforeAndAfterALoudMoment)
{
    engine::seedRandom(11);
    MixerLimiter limiter(44100);
    const auto passesUntouched = [&limiter](std::vector<float> sums) {
        const std::vector<float> before = sums;
        limiter.process(sums.data(), uint32_t(sums.size() / 2));
        return std::memcmp(before.data(), sums.data(), sums.size() * sizeof(float)) == 0;
    };
    // Both ends of what a 16-bit sample holds, alone in a frame, in both channels and in a run.
    std::vector<float> atFullScale = randomSums(1024, 32767.0f);
    atFullScale[100] = 32767.0f;
    atFullScale[101] = -32767.0f;
    atFullScale[203] = -32768.0f;
    atFullScale[400] = -32768.0f;
    atFullScale[401] = 32767.0f;
    std::fill(atFullScale.begin() + 600, atFullScale.begin() + 700, -32768.0f);
    EXPECT_TRUE(passesUntouched(atFullScale));
    EXPECT_TRUE(passesUntouched(std::vector<float>(2048, -32768.0f)));
    std::vector<float> loud = randomSums(1024, 60000.0f);
    limiter.process(loud.data(), 1024);
    EXPECT_LT(limiter.gain(), 0.6f);
    // The gain rises back within the release time; from then on every block is the mixer's own again.
    for (int block = 0; block < 8; ++block)
        limiter.process(randomSums(1024, 20000.0f).data(), 1024);
    EXPECT_EQ(limiter.gain(), 1.0f);
    EXPECT_TRUE(passesUntouched(randomSums(1024, 32767.0f)));
}

// A sum is heard as the sample it rounds to (to nearest, a tie to the even sample): a sum that rounds into
// -32768..32767 passes untouched, in either channel, and the first sums beyond either end are limited.
TEST(MixerLimiter, OnlySumsThatRoundOutsideASampleAreLimited)
{
    const struct {
        float sum;
        bool limited;
    } cases[] = {
        { 32767.0f, false },
        { 32767.4f, false },
        { std::nextafter(32767.5f, 0.0f), false },
        { 32767.5f, true },
        { 32768.0f, true },
        { -32768.0f, false },
        { -32768.4f, false },
        { -32768.5f, false },
        { std::nextafter(-32768.5f, -40000.0f), true },
        { -32769.0f, true },
    };
    for (const auto& c : cases) {
        for (size_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(testing::Message() << std::setprecision(9) << c.sum << " in channel " << channel);
            MixerLimiter limiter(44100);
            std::vector<float> sums(2 * 256, 1000.0f);
            const size_t at = 2 * 100 + channel;
            sums[at] = c.sum;
            const std::vector<float> before = sums;
            limiter.process(sums.data(), 256);
            const bool untouched = std::memcmp(before.data(), sums.data(), sums.size() * sizeof(float)) == 0;
            EXPECT_EQ(untouched, !c.limited);
            int16_t sample = 0;
            kernels::toSamples(&sums[at], &sample, 1);
            if (c.limited)
                EXPECT_LE(std::fabs(sums[at]), MixerLimiter::kCeiling + 0.5f);
            else
                EXPECT_EQ(sample, std::lrintf(c.sum)) << "the sum rounds to a sample of its own";
        }
    }
}

// A sum at twice full scale that sets in and ends in the middle of the device's blocks, over a quieter sound
// that a sample holds: every sample stays below full scale, and the gain moves by at most its attack step
// between neighbouring frames everywhere, ahead of the onset too (the block shows the limiter the loud sound
// coming, so it is brought down gradually, not in one step); once the sound is gone the gain climbs back to
// 1 at its release rate, 1 in 0.15 s, neither faster nor slower.
TEST(MixerLimiter, LouderSumsComeDownSmoothlyWithoutOneSampleAtFullScale)
{
    MixerLimiter limiter(44100);
    constexpr uint32_t kBlock = 1024;
    constexpr size_t kOnset = kBlock + 500;
    constexpr size_t kEnd = 10 * kBlock + 300;
    std::vector<float> sums(kBlock * 2 * 20);
    for (size_t i = 0; i < sums.size() / 2; ++i) {
        // One channel of the two is always at 0.7 of the loudness or more, so every frame shows its gain.
        const float loudness = i >= kOnset && i < kEnd ? 65534.0f : 20000.0f;
        sums[2 * i] = loudness * std::sin(float(i) * 0.0627f);
        sums[2 * i + 1] = loudness * std::cos(float(i) * 0.0627f);
    }
    std::vector<float> limited = sums;
    for (size_t at = 0; at < limited.size(); at += kBlock * 2)
        limiter.process(limited.data() + at, kBlock);
    float worst = 0.0f, largestStep = 0.0f, lastGain = 1.0f;
    std::vector<float> gains;
    for (size_t i = 0; i < sums.size(); i += 2) {
        worst = std::max({ worst, std::fabs(limited[i]), std::fabs(limited[i + 1]) });
        const size_t louder = std::fabs(sums[i]) > std::fabs(sums[i + 1]) ? i : i + 1;
        const float gain = limited[louder] / sums[louder];
        largestStep = std::max(largestStep, std::fabs(gain - lastGain));
        lastGain = gain;
        gains.push_back(gain);
    }
    EXPECT_LE(worst, MixerLimiter::kCeiling + 0.5f);
    EXPECT_LT(largestStep, 1.2f / (0.002f * 44100.0f));
    EXPECT_EQ(limiter.gain(), 1.0f);
    const float releaseStep = 1.0f / (0.15f * 44100.0f);
    const float lowest = gains[kEnd - 1];
    ASSERT_LT(lowest, 0.9f) << "the loud sound ends with the gain well down";
    size_t back = kEnd;
    float smallestRise = 1.0f, largestRise = 0.0f;
    for (; back < gains.size() && gains[back] < 1.0f; ++back) {
        smallestRise = std::min(smallestRise, gains[back] - gains[back - 1]);
        largestRise = std::max(largestRise, gains[back] - gains[back - 1]);
    }
    EXPECT_NEAR(smallestRise, releaseStep, 0.02f * releaseStep);
    EXPECT_NEAR(largestRise, releaseStep, 0.02f * releaseStep);
    EXPECT_NEAR(double(back - kEnd), (1.0f - lowest) / releaseStep, 2.0) << "frames back to a gain of 1";
    std::vector<int16_t> out(sums.size());
    kernels::toSamples(limited.data(), out.data(), uint32_t(out.size()));
    EXPECT_EQ(0u, clippedRuns(out));
    EXPECT_EQ(0, std::count(out.begin(), out.end(), int16_t(32767)));
}

// The instruction sets this processor runs, the scalar loop first.
std::vector<kernels::Isa> isasToTest()
{
    std::vector<kernels::Isa> isas;
    for (auto isa = kernels::Isa::Scalar; isa <= kernels::supportedIsa();
         isa = static_cast<kernels::Isa>(static_cast<int>(isa) + 1))
        isas.push_back(isa);
    return isas;
}

const char* isaName(kernels::Isa isa)
{
    static const char* const names[] = { "scalar", "SSE2", "AVX2", "AVX-512" };
    return names[static_cast<int>(isa)];
}

// What a render gives with each instruction set's loops, against what it gives with the scalar loop.
template <typename Render>
void expectEveryIsaMatchesScalar(Render renderAll)
{
    const std::vector<int16_t> scalar = renderAll(kernels::Isa::Scalar);
    for (kernels::Isa isa : isasToTest()) {
        SCOPED_TRACE(isaName(isa));
        const std::vector<int16_t> vector = renderAll(isa);
        ASSERT_EQ(scalar.size(), vector.size());
        for (size_t i = 0; i < scalar.size(); ++i)
            ASSERT_EQ(scalar[i], vector[i]) << "sample " << i;
    }
    kernels::setIsaLimit(kernels::Isa::Avx512);
}

// The vector loops give what the scalar loop gives, to the last bit.
TEST(MixerKernels, VectorAndScalarLoopsAgree)
{
    auto renderAll = [](kernels::Isa isa) {
        kernels::setIsaLimit(isa);
        engine::seedRandom(11);
        std::shared_ptr<Mixer> mixer = Mixer::create(44100);
        std::vector<std::unique_ptr<SoundBuffer>> buffers;
        for (int v = 0; v < 12; ++v) {
            const WaveFormat format = pcm(static_cast<uint16_t>(1 + v % 2), 44100);
            BufferDesc desc;
            desc.flags = kAllControls;
            desc.bufferBytes = static_cast<uint32_t>(engine::randomInt(3, 3000)) * format.blockAlign;
            desc.format = &format;
            auto buffer = mixer->createBuffer(desc);
            void* a = nullptr;
            void* b = nullptr;
            uint32_t na = 0;
            uint32_t nb = 0;
            buffer->lock(0, 0, &a, &na, &b, &nb);
            auto* s = static_cast<int16_t*>(a);
            for (uint32_t i = 0; i < na / 2; ++i)
                s[i] = static_cast<int16_t>(engine::randomInt(-32768, 32767));
            buffer->unlock(a, na, b, nb);
            buffer->setFrequency(static_cast<uint32_t>(engine::randomInt(100, 100000)));
            buffer->setVolume(engine::randomInt(-4000, 0));
            buffer->setPan(engine::randomInt(-3000, 3000));
            buffer->play(v % 3 == 0 ? 0 : kPlayLooping);
            buffers.push_back(std::move(buffer));
        }
        std::vector<int16_t> out(44100 * 2);
        mixer->render(out.data(), 44100);
        return out;
    };
    const std::vector<kernels::Isa> isas = isasToTest();
    const std::vector<int16_t> scalar = renderAll(kernels::Isa::Scalar);
    for (kernels::Isa isa : isas) {
        SCOPED_TRACE(isaName(isa));
        const std::vector<int16_t> vector = renderAll(isa);
        for (size_t i = 0; i < scalar.size(); ++i)
            ASSERT_EQ(scalar[i], vector[i]) << "sample " << i;
    }
    kernels::setIsaLimit(kernels::Isa::Avx512);
}

// Stereo voices side by side, which the mixer may take two at a time, against the scalar loop at every
// instruction set: from none to nine voices, each count starting at a different case of the table, over
// renders of odd sizes and across the mixer's chunks. The table has steps of one, just below one, between,
// just below two and of two; silent, quiet and full voices; one-sided pans; buffers of one to nine frames,
// short loops that wrap often, and long ones; one-shot ends; full-scale samples that clip, and quieter
// ones whose sums are rounded; a mono voice that splits the run.
TEST(MixerKernels, NeighbouringStereoVoicesMatchTheScalarLoop)
{
    const VoiceCase cases[] = {
        { 2, 3000, 44100, true, 0, 0, 9000 },
        { 2, 101, 44099, true, -600, 800, 8000 },
        { 2, 5000, 30011, false, 0, -4000, 32767 },
        { 2, 250, 88199, true, -20, 0, 7000 },
        { 2, 9, 60000, true, 0, 0, 12000 },
        { 2, 37, 52000, true, -300, 0, 10000 },
        { 2, 1, 44100, true, -100, 0, 32767 },
        { 2, 2600, 22050, true, kVolumeMin, 0, 32767 },
        { 2, 64, 61000, true, -900, 1000, 9000 },
        { 2, 3100, 88200, true, 0, 0, 15000 },
        { 2, 1400, 96000, true, -400, 0, 9000 },
        { 2, 180, 47000, true, -50, -700, 11000 },
        { 1, 2000, 50000, true, 0, 0, 32767 },
        { 2, 2, 33333, false, 0, kPanRight, 32767 },
        { 2, 7000, 70001, true, -1500, kPanLeft, 11000 },
        { 2, 1777, 41000, false, 0, 2000, 32767 },
        { 2, 300, 43000, false, -200, 0, 9000 },
    };
    const uint32_t renders[] = { 1, 7, 8, 9, 2047, 2048, 2049, 5003 };
    auto renderAll = [&](kernels::Isa isa, size_t voices, size_t first) {
        kernels::setIsaLimit(isa);
        engine::seedRandom(static_cast<uint32_t>(41 + voices));
        std::shared_ptr<Mixer> mixer = Mixer::create(44100);
        std::vector<std::unique_ptr<SoundBuffer>> buffers;
        for (size_t v = 0; v < voices; ++v) {
            const VoiceCase& c = cases[(first + v) % std::size(cases)];
            auto buffer = playVoice(*mixer, c, voiceSamples(c), static_cast<uint32_t>(v % c.frames));
            EXPECT_NE(buffer, nullptr);
            buffers.push_back(std::move(buffer));
        }
        std::vector<int16_t> out;
        for (uint32_t frames : renders) {
            std::vector<int16_t> part(frames * 2);
            mixer->render(part.data(), frames);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    for (size_t voices = 0; voices <= 9; ++voices) {
        const size_t first = voices * 7 % std::size(cases);
        const std::vector<int16_t> scalar = renderAll(kernels::Isa::Scalar, voices, first);
        for (kernels::Isa isa : isasToTest()) {
            SCOPED_TRACE(testing::Message() << isaName(isa) << ", " << voices << " voices");
            const std::vector<int16_t> vector = renderAll(isa, voices, first);
            ASSERT_EQ(scalar.size(), vector.size());
            for (size_t i = 0; i < scalar.size(); ++i)
                ASSERT_EQ(scalar[i], vector[i]) << "sample " << i;
        }
    }
    kernels::setIsaLimit(kernels::Isa::Avx512);
}

// Mixes the two voices with the two-voice loop over sums that start as start, then with one one-voice
// loop each over the frames it mixed, and expects the same floats to the last bit and the same positions.
void expectPairAddsAsTwoSingles(kernels::PairedVoice a, kernels::PairedVoice b, const std::vector<float>& start,
    uint32_t frames, uint32_t group)
{
    const uint64_t pa0 = a.position;
    const uint64_t pb0 = b.position;
    std::vector<float> paired = start;
    const uint32_t done = kernels::mixStereoPair(a, b, paired.data(), frames);
    if (!kernels::mixesPairs()) {
        EXPECT_EQ(done, 0u);
        return;
    }
    ASSERT_LE(done, frames);
    ASSERT_GT(done + group, frames) << "whole groups of frames";
    std::vector<float> single = start;
    uint64_t pa = pa0;
    uint64_t pb = pb0;
    ASSERT_EQ(kernels::mixStereo(a.samples, single.data(), done, pa, a.step, a.gainLeft, a.gainRight), done);
    ASSERT_EQ(kernels::mixStereo(b.samples, single.data(), done, pb, b.step, b.gainLeft, b.gainRight), done);
    EXPECT_EQ(a.position, pa);
    EXPECT_EQ(b.position, pb);
    EXPECT_EQ(std::memcmp(paired.data(), single.data(), paired.size() * sizeof(float)), 0);
}

// The two-voice loop adds to sums already there exactly as two one-voice loops do, the first voice's
// value first, to the last bit of every float, and leaves each voice where the one-voice loop leaves it.
TEST(MixerKernels, PairLoopAddsAsTwoSingleLoopsInTheirOrder)
{
    const double steps[][2]
        = { { 1.0, 1.0 }, { 0.5, 1.999 }, { 0.99, 1.25 }, { 1.5, 0.75 }, { 1.999, 0.5001 } };
    const uint32_t lengths[] = { 0, 7, 8, 9, 64, 1001 };
    engine::seedRandom(53);
    std::vector<int16_t> first(2 * 2200 + kernels::kPaddingSamples);
    std::vector<int16_t> second(first.size());
    for (size_t i = 0; i < 2 * 2200; ++i) {
        first[i] = static_cast<int16_t>(engine::randomInt(-32768, 32767));
        second[i] = static_cast<int16_t>(engine::randomInt(-32768, 32767));
    }
    std::vector<float> start(2 * 1001);
    for (float& v : start)
        v = engine::randomFloat(-30000.0f, 30000.0f);
    for (kernels::Isa isa : isasToTest()) {
        kernels::setIsaLimit(isa);
        for (const auto& step : steps) {
            for (uint32_t frames : lengths) {
                SCOPED_TRACE(testing::Message() << isaName(isa) << ", steps " << step[0] << " and " << step[1]
                                                << ", " << frames << " frames");
                const uint64_t s0 = static_cast<uint64_t>(step[0] * 4294967296.0);
                const uint64_t s1 = static_cast<uint64_t>(step[1] * 4294967296.0);
                const kernels::PairedVoice a { first.data(), (uint64_t(3) << 32) | 0x9E3779B9u, s0, 0.7071f, 0.3f };
                const kernels::PairedVoice b { second.data(), uint64_t(11) << 32, s1, 1.0f, 0.123f };
                expectPairAddsAsTwoSingles(a, b, start, frames, 8);
            }
        }
    }
    kernels::setIsaLimit(kernels::Isa::Avx512);
}

// Where the two-voice loop reads float copies of the samples, it still adds exactly what two one-voice
// loops over the 16-bit samples add.
TEST(MixerKernels, FloatPairLoopAddsAsTwoSingleLoopsOverTheSamples)
{
    const double steps[][2] = { { 1.0, 1.0 }, { 0.5, 1.999 }, { 0.99, 1.25 }, { 2.5, 0.75 }, { 1.999, 3.01 } };
    engine::seedRandom(59);
    std::vector<int16_t> first(2 * 4000 + kernels::kPaddingSamples);
    std::vector<int16_t> second(first.size());
    for (size_t i = 0; i < 2 * 4000; ++i) {
        first[i] = static_cast<int16_t>(engine::randomInt(-32768, 32767));
        second[i] = static_cast<int16_t>(engine::randomInt(-32768, 32767));
    }
    const std::vector<float> firstFloats(first.begin(), first.end());
    const std::vector<float> secondFloats(second.begin(), second.end());
    std::vector<float> start(2 * 1001);
    for (float& v : start)
        v = engine::randomFloat(-30000.0f, 30000.0f);
    for (kernels::Isa isa : isasToTest()) {
        kernels::setIsaLimit(isa);
        if (!kernels::keepsFloatSamples())
            continue;
        for (const auto& step : steps) {
            for (uint32_t frames : { 0u, 3u, 4u, 5u, 64u, 1001u }) {
                SCOPED_TRACE(testing::Message() << isaName(isa) << ", steps " << step[0] << " and " << step[1]
                                                << ", " << frames << " frames");
                const uint64_t s0 = static_cast<uint64_t>(step[0] * 4294967296.0);
                const uint64_t s1 = static_cast<uint64_t>(step[1] * 4294967296.0);
                const kernels::PairedVoice a { first.data(), (uint64_t(5) << 32) | 0x7F4A7C15u, s0, 0.7071f, 0.3f,
                    firstFloats.data() };
                const kernels::PairedVoice b { second.data(), (uint64_t(2) << 32) | 0xFFFFFFFFu, s1, 1.0f, 0.123f,
                    secondFloats.data() };
                ASSERT_TRUE(kernels::mixesPairs());
                expectPairAddsAsTwoSingles(a, b, start, frames, 4);
            }
        }
    }
    kernels::setIsaLimit(kernels::Isa::Avx512);
}

// Stereo buffers written again in parts while they play (a region that wraps past the end, regions that
// start and end in the middle of a sample) sound the same with every instruction set's loops as with the
// scalar loop: the float copies some loops read follow every write.
TEST(MixerKernels, BuffersRewrittenInPartsMatchTheScalarLoop)
{
    auto renderAll = [](kernels::Isa isa) {
        kernels::setIsaLimit(isa);
        engine::seedRandom(23);
        std::shared_ptr<Mixer> mixer = Mixer::create(44100);
        std::vector<std::unique_ptr<SoundBuffer>> buffers;
        const WaveFormat format = pcm(2, 44100);
        for (int v = 0; v < 4; ++v) {
            BufferDesc desc;
            desc.flags = kAllControls;
            desc.bufferBytes = static_cast<uint32_t>(engine::randomInt(500, 3000)) * format.blockAlign;
            desc.format = &format;
            auto buffer = mixer->createBuffer(desc);
            buffer->setFrequency(static_cast<uint32_t>(engine::randomInt(30000, 80000)));
            buffer->setVolume(engine::randomInt(-2000, 0));
            buffer->play(kPlayLooping);
            buffers.push_back(std::move(buffer));
        }
        std::vector<int16_t> out;
        for (int pass = 0; pass < 6; ++pass) {
            for (auto& buffer : buffers) {
                const uint32_t size = buffer->sizeBytes();
                const uint32_t offset = static_cast<uint32_t>(engine::randomInt(0, static_cast<int32_t>(size) - 1));
                const uint32_t bytes = static_cast<uint32_t>(engine::randomInt(1, static_cast<int32_t>(size)));
                void* a = nullptr;
                void* b = nullptr;
                uint32_t na = 0;
                uint32_t nb = 0;
                EXPECT_TRUE(buffer->lock(offset, bytes, &a, &na, &b, &nb));
                for (uint32_t i = 0; i < na; ++i)
                    static_cast<uint8_t*>(a)[i] = static_cast<uint8_t>(engine::randomInt(0, 255));
                for (uint32_t i = 0; i < nb; ++i)
                    static_cast<uint8_t*>(b)[i] = static_cast<uint8_t>(engine::randomInt(0, 255));
                EXPECT_TRUE(buffer->unlock(a, na, b, nb));
            }
            std::vector<int16_t> part(2 * 3001);
            mixer->render(part.data(), 3001);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    expectEveryIsaMatchesScalar(renderAll);
}

// A plain form of the mixing formula, one output frame at a time: each voice's 32.32 position steps by
// rate / output rate; a frame interpolates linearly towards the next one (the first one past the end of
// a looping buffer, the last one itself past the end of a one-shot buffer); each channel is scaled by its
// gain; the voices add in their order and the sum is rounded to a clamped 16-bit sample.
struct ReferenceVoice {
    std::vector<int16_t> samples;
    uint32_t channels = 1;
    uint32_t frames = 0;
    uint64_t position = 0;
    uint64_t step = 0;
    bool looping = false;
    bool playing = true;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;

    float at(uint32_t frame, uint32_t channel) const { return samples[frame * channels + channel]; }

    void addTo(float* sum)
    {
        const uint64_t end = uint64_t(frames) << 32;
        if (playing && position >= end) {
            if (looping) {
                position %= end;
            } else {
                playing = false;
                position = 0;
            }
        }
        if (!playing)
            return;
        const auto frame = static_cast<uint32_t>(position >> 32);
        const uint32_t next = frame + 1 < frames ? frame + 1 : looping ? 0 : frame;
        const float f = static_cast<float>(static_cast<uint32_t>(position)) / 4294967296.0f;
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t channel = channels == 2 ? c : 0;
            const float a = at(frame, channel);
            const float b = at(next, channel);
            const float value = a + (b - a) * f;
            sum[c] += value * (c == 0 ? gainLeft : gainRight);
        }
        position += step;
    }
};

int16_t referenceSample(float sum)
{
    if (std::isnan(sum))
        return 0;
    return static_cast<int16_t>(std::lrintf(std::min(std::max(sum, -32768.0f), 32767.0f)));
}

// A varied scene through the mixer, with each instruction set's loops, against the plain formula: mono and stereo;
// steps of one, fractional, below one, past two; tiny buffers; loops and one-shot ends; silent voices and
// full pans; full-scale samples whose sums the limiter brings down (in the mixer's chunks of 2,048 frames);
// odd render sizes across those chunks; a voice stopped in the middle and one moved.
TEST(MixerKernels, VariedSceneMatchesThePlainFormulaSampleForSample)
{
    const VoiceCase cases[] = {
        { 2, 3000, 44100, true, 0, 0, 12000 },
        { 1, 700, 22050, false, -300, 1200, 20000 },
        { 2, 2500, 96000, true, -800, -2500, 9000 },
        { 1, 4000, 100000, true, 0, 0, 32767 },
        { 2, 1500, 30011, true, 0, kPanLeft, 30000 },
        { 1, 900, 11025, true, kVolumeMin, kPanRight, 20000 },
        { 2, 1200, 50000, false, -100, 3000, 32767 },
        { 1, 3500, 44101, true, -50, -50, 25000 },
        { 2, 800, 100, true, 0, 400, 32767 },
        { 1, 2, 33333, true, 0, 0, 32767 },
        { 2, 1, 66000, true, -1000, 0, 32767 },
        { 1, 3, 43999, false, 0, kPanRight, 32767 },
        { 2, 5000, 88200, false, 0, 0, 32767 },
        { 1, 2000, 60000, true, 0, kPanLeft, 16000 },
    };
    constexpr size_t kStopped = 7;
    constexpr size_t kMoved = 0;
    const uint32_t renders[] = { 1, 7, 513, 1000, 3001, 2048, 4099, 16000, 30011 };

    for (kernels::Isa isa : isasToTest()) {
        SCOPED_TRACE(isaName(isa));
        kernels::setIsaLimit(isa);
        engine::seedRandom(29);
        std::shared_ptr<Mixer> mixer = Mixer::create(44100);
        std::vector<std::unique_ptr<SoundBuffer>> buffers;
        std::vector<ReferenceVoice> voices;
        for (const VoiceCase& c : cases) {
            ReferenceVoice voice;
            voice.channels = c.channels;
            voice.frames = c.frames;
            voice.looping = c.looping;
            voice.samples = voiceSamples(c);
            auto buffer = playVoice(*mixer, c, voice.samples);
            ASSERT_NE(buffer, nullptr);
            const float gain = gainFromMillibels(c.volume);
            voice.gainLeft = gain * (c.pan > 0 ? gainFromMillibels(-c.pan) : 1.0f);
            voice.gainRight = gain * (c.pan < 0 ? gainFromMillibels(c.pan) : 1.0f);
            voice.step = std::max<uint64_t>(1, (uint64_t(c.frequency) << 32) / 44100);
            voices.push_back(std::move(voice));
            buffers.push_back(std::move(buffer));
        }

        MixerLimiter limiter(44100);
        uint64_t frame = 0;
        for (size_t r = 0; r < std::size(renders); ++r) {
            if (r == 3) {
                buffers[kStopped]->stop();
                voices[kStopped].playing = false;
                ASSERT_TRUE(buffers[kMoved]->setCurrentPosition(1234 * 4));
                voices[kMoved].position = uint64_t(1234) << 32;
            }
            std::vector<int16_t> out(renders[r] * 2);
            mixer->render(out.data(), renders[r]);
            std::vector<float> sums(out.size(), 0.0f);
            for (uint32_t i = 0; i < renders[r]; ++i) {
                for (ReferenceVoice& voice : voices)
                    voice.addTo(&sums[2 * i]);
            }
            for (uint32_t at = 0; at < renders[r]; at += 2048)
                limiter.process(&sums[2 * at], std::min(2048u, renders[r] - at));
            for (uint32_t i = 0; i < renders[r]; ++i, ++frame) {
                ASSERT_EQ(out[2 * i], referenceSample(sums[2 * i])) << "left of frame " << frame;
                ASSERT_EQ(out[2 * i + 1], referenceSample(sums[2 * i + 1])) << "right of frame " << frame;
            }
        }
        for (size_t v = 0; v < voices.size(); ++v) {
            const ReferenceVoice& voice = voices[v];
            const bool ended = !voice.looping && voice.position >= (uint64_t(voice.frames) << 32);
            EXPECT_EQ(buffers[v]->getStatus() != 0, voice.playing && !ended) << "voice " << v;
        }
    }
    kernels::setIsaLimit(kernels::Isa::Avx512);
}

} // namespace

// Each instruction set's fraction conversion rounds as float(word) / 2^32 does. The halves it splits a word
// into decide the rounding, so the sweep takes every high half with low halves at and around each place
// where the rounding can turn (powers of two and the midpoints between them), and every low half with
// a few high halves.
TEST(MixerKernels, FractionConversionMatchesTheFormulaForEveryHalf)
{
    std::vector<uint32_t> lows;
    for (uint32_t bit = 0; bit < 16; ++bit) {
        for (const int32_t delta : { -1, 0, 1 })
            lows.push_back((uint32_t(1) << bit) + uint32_t(delta));
    }
    lows.push_back(0xFFFF);
    std::vector<uint32_t> words;
    for (uint32_t high = 0; high <= 0xFFFF; ++high) {
        for (uint32_t low : lows)
            words.push_back(high << 16 | (low & 0xFFFF));
    }
    for (const uint32_t high : { 0u, 1u, 0x7Fu, 0x80u, 0x81u, 0xFFu, 0x100u, 0x7FFFu, 0x8000u, 0xFFFFu }) {
        for (uint32_t low = 0; low <= 0xFFFF; ++low)
            words.push_back(high << 16 | low);
    }
    std::vector<float> fractions(words.size());
    for (kernels::Isa isa : isasToTest()) {
        SCOPED_TRACE(isaName(isa));
        kernels::setIsaLimit(isa);
        kernels::toFractions(words.data(), fractions.data(), static_cast<uint32_t>(words.size()));
        for (size_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(fractions[i], static_cast<float>(words[i]) / 4294967296.0f) << std::hex << words[i];
    }
    kernels::setIsaLimit(kernels::Isa::Avx512);
}

// The block conversion gives the one-value conversion's sample for every value: a sweep over the
// 16-bit range and past it in quarter steps (ties round to even), with the special values among them.
TEST(MixerKernels, BlockConversionMatchesTheSampleFormulaForEveryValue)
{
    std::vector<float> values;
    for (int32_t v = -33000 * 4; v <= 33000 * 4; ++v)
        values.push_back(static_cast<float>(v) / 4.0f);
    const float special[] = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, -0.0f, 1e30f, -1e30f,
                             32767.49f, 32767.5f, -32768.5f, -32768.49f, 2147483648.0f, -2147483904.0f};
    for (size_t start = 0; start < 8; ++start) {
        for (float v : special)
            values.insert(values.begin() + static_cast<std::ptrdiff_t>(start * 5), v);
    }
    std::vector<int16_t> block(values.size() + 3);
    // Every alignment of the vector part and the tail.
    for (uint32_t offset = 0; offset < 3; ++offset) {
        kernels::toSamples(values.data() + offset, block.data(), static_cast<uint32_t>(values.size() - offset));
        for (size_t i = offset; i < values.size(); ++i)
            ASSERT_EQ(kernels::toSample(values[i]), block[i - offset]) << values[i];
    }
    const std::pair<float, int16_t> table[] = {{0.5f, 0},       {1.5f, 2},         {-0.5f, 0},     {-1.5f, -2},
                                               {2.5f, 2},       {32767.5f, 32767}, {40000, 32767}, {-40000, -32768},
                                               {std::nanf(""), 0}, {-INFINITY, -32768}};
    for (const auto& [value, sample] : table)
        EXPECT_EQ(sample, kernels::toSample(value)) << value;
}
