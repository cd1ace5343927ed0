#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/FileStream.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/audio/WaveBufferSource.h"
#include "support/FakeApp.h"
#include "tools/media/VorbisWriter.h"

namespace {

using engine::Ref;
using test::MemoryStream;

struct SourceFixture : ::testing::Test {
    test::FakeApp app;

    Ref<MemoryStream> stream(std::vector<uint8_t> bytes)
    {
        return Ref<MemoryStream>(new MemoryStream(std::move(bytes)));
    }
    Ref<engine::SoundStreamAdapter> adapter(MemoryStream* s)
    {
        return Ref<engine::SoundStreamAdapter>(test::adapterOver(s));
    }
};

TEST_F(SourceFixture, DecoderReportsFormatAndSizesAndClosesTheStream)
{
    const std::vector<uint8_t> ogg = test::sineOgg(2, 44100, 1.5f);
    Ref<MemoryStream> s = stream(ogg);
    {
        auto decoder = engine::openOggDecoder(adapter(s));
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->getChannels(), 2);
        EXPECT_EQ(decoder->getSampleRate(), 44100);
        EXPECT_EQ(decoder->getBitsPerSample(), 16);
        EXPECT_GT(decoder->getRawSize(), 0u);
        EXPECT_LE(decoder->getRawSize(), ogg.size());
        EXPECT_EQ(decoder->getDecodedSize(), 66150u * 4);
        std::vector<uint8_t> pcm(decoder->getDecodedSize() + 100);
        EXPECT_EQ(decoder->read(pcm.data(), static_cast<int32_t>(pcm.size())), 66150 * 4);
        EXPECT_EQ(decoder->read(pcm.data(), 0), 0);
        EXPECT_EQ(s->closeCount, 0);
    }
    EXPECT_EQ(s->closeCount, 1);
    EXPECT_EQ(s->refCount(), 1) << "the decoder gave back its reference";
}

TEST_F(SourceFixture, RefusesWhatItCannotPlay)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool seekable;
        const char* logged;
    };
    std::vector<uint8_t> absurd = test::sineOgg(1, 22050, 3.0f);
    test::setLastGranule(absurd, int64_t(1) << 40);
    std::vector<uint8_t> riff(400, 0);
    std::memcpy(riff.data(), "RIFF\x10\x01\x00\x00WAVEfmt ", 16);
    const Case cases[] = {
        { "a wave file", riff, true, "not an Ogg Vorbis stream" },
        { "an empty file", {}, true, "not an Ogg Vorbis stream" },
        { "an absurd length", absurd, true, "absurd length" },
        { "no known length", test::sineOgg(1, 22050, 0.5f), false, "length is unknown" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<MemoryStream> s = stream(c.bytes);
        s->seekable = c.seekable;
        engine::WaveBufferSource wave;
        EXPECT_FALSE(wave.open(adapter(s)));
        EXPECT_EQ(wave.getSize(), 0u);
        EXPECT_TRUE(app.logContains(c.logged));
        EXPECT_GE(s->closeCount, 1);
        app.takeLog();
    }
}

TEST_F(SourceFixture, WaveBufferSourceDecodesWholeAndServesPositions)
{
    Ref<MemoryStream> s = stream(test::sineOgg(1, 44100, 1.0f));
    engine::WaveBufferSource wave;
    ASSERT_TRUE(wave.open(adapter(s)));
    EXPECT_EQ(wave.getSize(), 88200u);
    EXPECT_FLOAT_EQ(wave.getDuration(), 1.0f);
    EXPECT_EQ(wave.getFormat().blockAlign, 2);
    EXPECT_EQ(wave.getFormat().avgBytesPerSec, 88200u);
    EXPECT_FALSE(wave.isStreamed());
    EXPECT_EQ(s->closeCount, 1) << "a wave source keeps no stream";
}

TEST_F(SourceFixture, WaveBufferGetBytesAtTheEnd)
{
    // 100 bytes of sound: 50 frames of mono.
    std::vector<int16_t> pcm(50);
    for (int i = 0; i < 50; ++i)
        pcm[i] = static_cast<int16_t>(i * 300 - 7000);
    Ref<MemoryStream> s = stream(test::encodeOgg(pcm, 1, 8000));
    engine::WaveBufferSource wave;
    ASSERT_TRUE(wave.open(adapter(s)));
    ASSERT_EQ(wave.getSize(), 100u);
    std::vector<uint8_t> all(100);
    uint32_t p = 0;
    ASSERT_FALSE(wave.getBytes(100, all.data(), false, p));
    EXPECT_EQ(p, 100u);

    std::vector<uint8_t> out(100, 0xEE);
    p = 60;
    EXPECT_TRUE(wave.getBytes(100, out.data(), false, p));
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(std::memcmp(out.data(), all.data() + 60, 40), 0);
    EXPECT_EQ(std::count(out.begin() + 40, out.end(), 0), 60);

    p = 60;
    EXPECT_FALSE(wave.getBytes(100, out.data(), true, p));
    EXPECT_EQ(p, 60u);
    EXPECT_EQ(std::memcmp(out.data(), all.data() + 60, 40), 0);
    EXPECT_EQ(std::memcmp(out.data() + 40, all.data(), 60), 0);

    std::vector<uint8_t> longer(250);
    p = 0;
    EXPECT_FALSE(wave.getBytes(250, longer.data(), true, p)) << "a request longer than the sound wraps again";
    EXPECT_EQ(std::memcmp(longer.data() + 200, all.data(), 50), 0);
    EXPECT_EQ(p, 50u);
}

TEST_F(SourceFixture, LoopingFileStreamIsContinuousAcrossTheEnd)
{
    std::vector<int16_t> pcm = test::sinePcm(1, 8000, 0.25f, 300.0f);
    const std::vector<uint8_t> ogg = test::encodeOgg(pcm, 1, 8000);
    Ref<MemoryStream> s = stream(ogg);
    engine::FileStream file;
    ASSERT_TRUE(file.open(adapter(s)));
    const uint32_t size = file.getSize();
    ASSERT_EQ(size, 4000u);

    engine::WaveBufferSource reference;
    Ref<MemoryStream> s2 = stream(ogg);
    ASSERT_TRUE(reference.open(adapter(s2)));
    std::vector<uint8_t> once(size);
    uint32_t p = 0;
    reference.getBytes(size, once.data(), false, p);

    std::vector<uint8_t> out(size * 2 + size / 2);
    uint32_t unused = 0;
    EXPECT_TRUE(file.getBytes(static_cast<uint32_t>(out.size()), out.data(), true, unused));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], once[i % size]) << i;

    file.rewind();
    std::vector<uint8_t> tail(size + 10, 0xEE);
    EXPECT_TRUE(file.getBytes(static_cast<uint32_t>(tail.size()), tail.data(), false, unused));
    EXPECT_EQ(std::count(tail.begin() + size, tail.end(), 0), 10);
}

TEST_F(SourceFixture, LoopingFileStreamThatDecodesNothingEnds)
{
    Ref<MemoryStream> s = stream(test::sineOgg(1, 8000, 0.5f));
    engine::FileStream file;
    ASSERT_TRUE(file.open(adapter(s)));
    s->starved = true;
    std::vector<uint8_t> out(40000, 0xEE);
    uint32_t unused = 0;
    EXPECT_TRUE(file.getBytes(40000, out.data(), true, unused));
    EXPECT_TRUE(file.isExhausted());
    EXPECT_EQ(std::count(out.begin() + 20000, out.end(), 0), 20000);
}

TEST_F(SourceFixture, FileStreamTakesOneHandleAndReleaseWaitsForHandles)
{
    auto* file = new engine::FileStream;
    auto* first = reinterpret_cast<engine::SoundHandle*>(0x10);
    auto* second = reinterpret_cast<engine::SoundHandle*>(0x20);
    EXPECT_EQ(file->addHandle(first), 1);
    EXPECT_EQ(file->addHandle(second), -1);
    EXPECT_EQ(file->getHandleCount(), 1);
    EXPECT_FALSE(file->release());
    EXPECT_EQ(file->removeHandle(first), 0);
    EXPECT_EQ(file->addHandle(second), 1);
    EXPECT_EQ(file->removeHandle(second), 0);
    EXPECT_TRUE(file->release());
}

// A chained file (whole streams one after another) never reaches the Vorbis file library, which loses the
// headers of a link it has read when a later link fails to open: whole or with a damaged last link, both
// sources refuse it with the reason, and nothing leaks (the sanitised tree checks at the program's end).
TEST_F(SourceFixture, AChainedFileIsRefusedBeforeTheLibraryReadsItsLinks)
{
    const auto link = [](uint32_t serial) {
        const std::vector<int16_t> pcm = test::sinePcm(1, 22050, 0.3f, 440.0f);
        std::vector<float> samples(pcm.begin(), pcm.end());
        for (float& sample : samples)
            sample /= 32768.0f;
        media::VorbisSettings settings;
        settings.rate = 22050;
        settings.serial = serial;
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(media::encodeVorbis(samples, settings, out, error)) << error;
        return out;
    };
    std::vector<uint8_t> whole = link(1);
    const std::vector<uint8_t> second = link(2);
    whole.insert(whole.end(), second.begin(), second.end());
    // The last link ends after its first page: its other headers never come.
    std::vector<uint8_t> damaged = whole;
    const std::vector<uint8_t> third = link(3);
    const auto nextPage = std::search(third.begin() + 4, third.end(), "OggS", "OggS" + 4);
    damaged.insert(damaged.end(), third.begin(), nextPage);
    for (const auto& [what, bytes] : {std::pair{"whole", whole}, std::pair{"a damaged last link", damaged}}) {
        SCOPED_TRACE(what);
        engine::WaveBufferSource wave;
        EXPECT_FALSE(wave.open(adapter(stream(bytes).get())));
        engine::FileStream streamed;
        EXPECT_FALSE(streamed.open(adapter(stream(bytes).get())));
        EXPECT_EQ(app.takeLog(), std::vector<std::string>(2, "OggDecoder::open: a chained Ogg stream is not played\n"));
    }
    Ref<MemoryStream> single = stream(link(4));
    EXPECT_NE(engine::openOggDecoder(adapter(single.get())), nullptr) << "one link plays";
}

TEST_F(SourceFixture, AdapterForwardsAndReportsFailures)
{
    Ref<MemoryStream> s = stream({ 1, 2, 3, 4 });
    Ref<engine::SoundStreamAdapter> a = adapter(s);
    uint8_t buffer[8];
    EXPECT_EQ(a->read(buffer, 8), 4);
    EXPECT_EQ(a->tell(), 4);
    EXPECT_EQ(a->seek(1, engine::SeekableInputStream::Start), 0);
    EXPECT_EQ(a->seek(10, engine::SeekableInputStream::Start), -1);
    EXPECT_EQ(a->close(), 0);
    Ref<engine::SoundStreamAdapter> none(new engine::SoundStreamAdapter(nullptr));
    EXPECT_EQ(none->read(buffer, 8), 0);
    EXPECT_EQ(none->seek(0, 0), -1);
    EXPECT_EQ(none->close(), -1);
}

} // namespace
