/*
 * Checks how Ogg Vorbis data is opened, decoded, looped and refused, from a bare decoder up to
 * sounds loaded by name from an archive. Bytes encoded in the test go into a MemoryStream, which a
 * SoundStreamAdapter wraps for the decoder, for a WaveBufferSource, which decodes the whole sound
 * at open, or for a FileStream, which decodes as it is read. Vorbis is lossy, so expected samples
 * come from another decode of the same bytes and not from the generated tone. The fake app gathers
 * log lines and takeLog empties them, so tests that compare the log exactly must drain it between
 * cases.
 */
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/FileStream.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/audio/WaveBufferSource.h"
#include "engine/io/ArchiveBuilder.h"
#include "engine/io/IoTestSupport.h"
#include "support/FakeApp.h"

namespace {

using engine::Ref;
using test::MemoryStream;

struct SourceFixture : ::testing::Test {
    test::FakeApp app;

    Ref<MemoryStream> stream(std::vector<uint8_t> bytes)
    {
        return Ref<MemoryStream>(new MemoryStream(std::move(bytes)));
    }
    // Takes a plain pointer, to which a Ref converts, so a test can keep its own Ref and look at
    // counters such as closeCount afterwards.
    Ref<engine::SoundStreamAdapter> adapter(MemoryStream* s)
    {
        return Ref<engine::SoundStreamAdapter>(test::adapterOver(s));
    }
};

TEST_F(SourceFixture, DecoderReportsFormatAndSizesAndClosesTheStream)
{
    // 1.5 s at 44100 Hz is 66150 frames, and a stereo frame of 16-bit samples takes 4 bytes, which
    // gives the 264600 decoded bytes expected below.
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
        // The 100 spare bytes make the request larger than the sound: the read has to stop at the
        // end and return 264600, not the 264700 asked for.
        std::vector<uint8_t> pcm(decoder->getDecodedSize() + 100);
        EXPECT_EQ(decoder->read(pcm.data(), static_cast<int32_t>(pcm.size())), 66150 * 4);
        EXPECT_EQ(decoder->read(pcm.data(), 0), 0);
        EXPECT_EQ(s->closeCount, 0);
    }
    // Leaving the scope destroyed the decoder, which must close the stream exactly once and not
    // earlier. The one reference left is s itself.
    EXPECT_EQ(s->closeCount, 1);
    EXPECT_EQ(s->refCount(), 1) << "the decoder gave back its reference";
}

TEST_F(SourceFixture, RefusesWhatItCannotPlay)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool seekable;
        // Only a piece of the expected line, looked up with logContains, so the wording around it
        // may change without breaking the test.
        const char* logged;
    };
    std::vector<uint8_t> absurd = test::sineOgg(1, 22050, 3.0f);
    // Makes the last page claim 2^40 frames. At 2 bytes each that is 2^41 bytes, more than the
    // 32-bit size of a source can hold.
    test::setLastGranule(absurd, int64_t(1) << 40);
    std::vector<uint8_t> riff(400, 0);
    // The length is given because the text contains zero bytes: a string copy would stop after 6
    // of the 16. The rest of the 400 bytes stays zero.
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
        // The last case is a valid Ogg file, and being unable to seek is its only flaw: the total
        // length is found at the end of the data, which cannot be visited.
        s->seekable = c.seekable;
        engine::WaveBufferSource wave;
        EXPECT_FALSE(wave.open(adapter(s)));
        EXPECT_EQ(wave.getSize(), 0u);
        EXPECT_TRUE(app.logContains(c.logged));
        // A refused open must still let go of the stream. The exact number of closes is left open,
        // as a failure may pass through more than one step that closes.
        EXPECT_GE(s->closeCount, 1);
        // The first two cases expect the same text, so a line left over from one would let the
        // next pass without logging anything.
        app.takeLog();
    }
}

TEST_F(SourceFixture, WaveBufferSourceDecodesWholeAndServesPositions)
{
    Ref<MemoryStream> s = stream(test::sineOgg(1, 44100, 1.0f));
    engine::WaveBufferSource wave;
    ASSERT_TRUE(wave.open(adapter(s)));
    // One second of mono is 44100 samples of 2 bytes. The same product is the average byte rate
    // below.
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
    // The samples climb from -7000 to 7700 in steps of 300, so bytes served from a wrong offset do
    // not look like the right ones.
    for (int i = 0; i < 50; ++i)
        pcm[i] = static_cast<int16_t>(i * 300 - 7000);
    Ref<MemoryStream> s = stream(test::encodeOgg(pcm, 1, 8000));
    engine::WaveBufferSource wave;
    ASSERT_TRUE(wave.open(adapter(s)));
    ASSERT_EQ(wave.getSize(), 100u);
    std::vector<uint8_t> all(100);
    uint32_t p = 0;
    // A request that ends exactly at the end is not short: the answer is false, and the position
    // stays at 100 instead of going back to 0.
    ASSERT_FALSE(wave.getBytes(100, all.data(), false, p));
    EXPECT_EQ(p, 100u);

    std::vector<uint8_t> out(100, 0xEE);
    // From 60 only 40 bytes are left. Without looping they are followed by 60 zeros, the position
    // returns to 0 and true reports the end. The 0xEE fill proves that the zeros were written and
    // not merely found there.
    p = 60;
    EXPECT_TRUE(wave.getBytes(100, out.data(), false, p));
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(std::memcmp(out.data(), all.data() + 60, 40), 0);
    EXPECT_EQ(std::count(out.begin() + 40, out.end(), 0), 60);

    // The same request with looping takes the 40 bytes of the tail and then 60 from the start, so
    // the position comes out at 60 again and the answer is false.
    p = 60;
    EXPECT_FALSE(wave.getBytes(100, out.data(), true, p));
    EXPECT_EQ(p, 60u);
    EXPECT_EQ(std::memcmp(out.data(), all.data() + 60, 40), 0);
    EXPECT_EQ(std::memcmp(out.data() + 40, all.data(), 60), 0);

    // 250 bytes from position 0 are two whole passes and 50 bytes of a third, so the bytes from
    // 200 on equal the start of the sound.
    std::vector<uint8_t> longer(250);
    p = 0;
    EXPECT_FALSE(wave.getBytes(250, longer.data(), true, p)) << "a request longer than the sound wraps again";
    EXPECT_EQ(std::memcmp(longer.data() + 200, all.data(), 50), 0);
    EXPECT_EQ(p, 50u);
}

TEST_F(SourceFixture, LoopingFileStreamIsContinuousAcrossTheEnd)
{
    // 0.25 s at 8000 Hz is 2000 mono frames, hence the 4000 bytes asserted below.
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

    // Two and a half passes, 10000 bytes, in one call, so the wrap happens twice inside a single
    // read. A gap or a lost sample at a seam would break the comparison with once[i % size].
    std::vector<uint8_t> out(size * 2 + size / 2);
    uint32_t unused = 0;
    // FileStream answers true here although it loops, while WaveBufferSource answers false for a
    // request that wraps, so the result does not mean the same for both.
    EXPECT_TRUE(file.getBytes(static_cast<uint32_t>(out.size()), out.data(), true, unused));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], once[i % size]) << i;

    // The looped read stopped half way through the sound. From the start again, one pass fills
    // 4000 bytes and the 10 beyond it must be silence.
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
    // Set only after open, which needs the data for the headers and the length. From here on the
    // stream gives nothing, and a looping read that kept starting over would never return.
    s->starved = true;
    // The sound is 8000 bytes, so this asks for five passes. Only the second half is checked for
    // silence, which leaves room for sound decoded from data read before the stream ran dry.
    std::vector<uint8_t> out(40000, 0xEE);
    uint32_t unused = 0;
    EXPECT_TRUE(file.getBytes(40000, out.data(), true, unused));
    EXPECT_TRUE(file.isExhausted());
    EXPECT_EQ(std::count(out.begin() + 20000, out.end(), 0), 20000);
}

TEST_F(SourceFixture, FileStreamTakesOneHandleAndReleaseWaitsForHandles)
{
    auto* file = new engine::FileStream;
    // The two handles are mere addresses with no object behind them, so adding and removing a
    // handle must compare the pointers and not follow them.
    auto* first = reinterpret_cast<engine::SoundHandle*>(0x10);
    auto* second = reinterpret_cast<engine::SoundHandle*>(0x20);
    EXPECT_EQ(file->addHandle(first), 1);
    EXPECT_EQ(file->addHandle(second), -1);
    EXPECT_EQ(file->getHandleCount(), 1);
    // A refused release must leave the object usable, as the calls after it show. Only the last
    // one, with no handle left, answers true, and the test neither touches nor deletes the object
    // after that.
    EXPECT_FALSE(file->release());
    EXPECT_EQ(file->removeHandle(first), 0);
    EXPECT_EQ(file->addHandle(second), 1);
    EXPECT_EQ(file->removeHandle(second), 0);
    EXPECT_TRUE(file->release());
}

// Appends the parts in order with nothing between them. It serves Ogg bytes and decoded samples
// alike, so a chain and its expected sound are built the same way.
std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The links of a chain: tones of their own pitch and stream serial, each with its samples decoded alone.
struct ChainLinks {
    std::vector<uint8_t> ogg[3];
    std::vector<uint8_t> pcm[3];
};

ChainLinks chainLinks(float seconds)
{
    ChainLinks links;
    // The links get 440, 880 and 1320 Hz and the serials 1, 2 and 3, so one that is skipped,
    // repeated or swapped yields other samples.
    for (uint32_t i = 0; i < 3; ++i) {
        links.ogg[i]
            = test::encodeOgg(test::sinePcm(1, 22050, seconds, 440.0f * float(i + 1)), 1, 22050, i + 1);
        engine::WaveBufferSource alone;
        Ref<MemoryStream> s(new MemoryStream(links.ogg[i]));
        // EXPECT and not ASSERT: an ASSERT leaves with a bare return, which does not compile in a
        // function that returns a value.
        EXPECT_TRUE(alone.open(test::adapterOver(s)));
        links.pcm[i].resize(alone.getSize());
        uint32_t position = 0;
        alone.getBytes(alone.getSize(), links.pcm[i].data(), false, position);
    }
    return links;
}

// A chained file (whole streams one after another, as cat joins them) plays link after link: both sources
// deliver the first link's samples and then the second's, for links of one page of sound and of several.
TEST_F(SourceFixture, AChainPlaysLinkAfterLink)
{
    for (const float seconds : { 0.3f, 2.0f }) {
        SCOPED_TRACE(seconds);
        const ChainLinks links = chainLinks(seconds);
        // Guards the choice of lengths: the short link must have at most three pages, the long one
        // more, or the loop would not cover both one page of sound and several.
        ASSERT_EQ(test::oggPageStarts(links.ogg[0]).size() > 3, seconds > 1.0f);
        const std::vector<uint8_t> chain = joined({ links.ogg[0], links.ogg[1] });
        const std::vector<uint8_t> bothLinks = joined({ links.pcm[0], links.pcm[1] });
        engine::WaveBufferSource wave;
        ASSERT_TRUE(wave.open(adapter(stream(chain))));
        // 100 bytes more than both links hold, so the read comes up short, answers true and puts
        // the position back to 0 before the stream is read with it.
        std::vector<uint8_t> played(bothLinks.size() + 100, 0xEE);
        uint32_t position = 0;
        EXPECT_TRUE(wave.getBytes(static_cast<uint32_t>(played.size()), played.data(), false, position));
        EXPECT_EQ(wave.getSize(), bothLinks.size());
        EXPECT_TRUE(std::equal(bothLinks.begin(), bothLinks.end(), played.begin()));
        engine::FileStream streamed;
        ASSERT_TRUE(streamed.open(adapter(stream(chain))));
        EXPECT_EQ(streamed.getSize(), bothLinks.size());
        // Wipes what the wave source delivered, or its bytes could pass for those of the stream.
        std::fill(played.begin(), played.end(), 0xEE);
        EXPECT_TRUE(streamed.getBytes(static_cast<uint32_t>(played.size()), played.data(), false, position));
        EXPECT_TRUE(std::equal(bothLinks.begin(), bothLinks.end(), played.begin()));
        EXPECT_EQ(app.takeLog(), std::vector<std::string>());
    }
}

// A chain with a later link the library would fail on is refused with one line, wherever that link lies,
// and nothing leaks: the library drops the headers of the links between when a later one fails, so the
// decoder has it read each later link alone first (the sanitised tree checks for leaks at the program's
// end). A link between others that lost its pages of sound counts as damaged: the library would read past
// it into the next link's first page and miss that link's start.
TEST_F(SourceFixture, AChainWithADamagedLinkIsRefusedWithoutALeak)
{
    const ChainLinks links = chainLinks(0.3f);
    // Cuts a link where its second page starts. What is left is the Vorbis identification header
    // alone: the link is announced, but its other headers and its sound are gone.
    const auto firstPage = [&links](size_t link) {
        const std::vector<size_t> pages = test::oggPageStarts(links.ogg[link]);
        return std::vector<uint8_t>(
            links.ogg[link].begin(), links.ogg[link].begin() + std::ptrdiff_t(pages.at(1)));
    };
    std::vector<uint8_t> badFirstPage = links.ogg[1];
    // Byte 40 lies past the page header, inside the identification packet. Flipping one bit there
    // leaves the stored checksum wrong, so the page is not accepted.
    badFirstPage[40] ^= 0x10;
    std::vector<uint8_t> badSound = links.ogg[1];
    // Pages 0 and 1 carry the headers and page 2 the sound. At 0.3 s it is the only page of sound,
    // so spoiling its checksum costs the link all of it while its headers stay good.
    badSound[test::oggPageStarts(badSound).at(2) + 40] ^= 0x10;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } damaged[] = {
        { "the last link cut after its first page", joined({ links.ogg[0], links.ogg[1], firstPage(2) }) },
        { "the second of three cut after its first page",
            joined({ links.ogg[0], firstPage(1), links.ogg[2] }) },
        { "the second link cut after its first page", joined({ links.ogg[0], firstPage(1) }) },
        { "a bad checksum on the second link's first page",
            joined({ links.ogg[0], badFirstPage, links.ogg[2] }) },
        { "a bad checksum on the sound of the second of three",
            joined({ links.ogg[0], badSound, links.ogg[2] }) },
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        engine::WaveBufferSource refusedWave;
        EXPECT_FALSE(refusedWave.open(adapter(stream(c.bytes))));
        engine::FileStream refusedStream;
        EXPECT_FALSE(refusedStream.open(adapter(stream(c.bytes))));
        // Two equal lines, one from each source's open. Taking the log here also leaves it empty
        // for the next case.
        EXPECT_EQ(app.takeLog(),
            std::vector<std::string>(2, "OggDecoder::open: a link of the chained Ogg stream is damaged\n"));
    }
    std::vector<uint8_t> lastSilent = joined({ links.ogg[0], badSound });
    engine::WaveBufferSource wave;
    EXPECT_TRUE(wave.open(adapter(stream(lastSilent)))) << "the last link may lose its sound";
    // The size is that of the first link alone: the last one opens but adds no samples.
    EXPECT_EQ(wave.getSize(), links.pcm[0].size());
}

// Chained sounds packed in an archive and loaded by name, whole and streamed, as the game loads them. A chain
// plays at its first link's format, so one whose links differ in channels or rate is refused with one line;
// links that agree play one after another, also with junk between them (each later link is found past it).
TEST_F(SourceFixture, ChainsInAnArchivePlayWhenTheLinksShareTheirFormatAndAreRefusedWhenNot)
{
    const float seconds = 0.3f;
    const ChainLinks links = chainLinks(seconds);
    // Each odd link differs from the others in one property only, this one in channels and the
    // next in rate, so each check is tried by itself.
    const std::vector<uint8_t> stereo
        = test::encodeOgg(test::sinePcm(2, 22050, seconds, 660.0f), 2, 22050, 7);
    const std::vector<uint8_t> faster
        = test::encodeOgg(test::sinePcm(1, 44100, seconds, 660.0f), 1, 44100, 8);
    // Neighbouring bytes differ by 13 modulo 256, so two equal ones never meet and the page mark
    // "OggS", with its double g, cannot turn up in the junk by chance.
    std::vector<uint8_t> junk(700);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i * 13 + 5);
    const char* differ = "OggDecoder::open: the links of the chained Ogg stream differ in channels or rate\n";
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // What it plays, when it loads.
        std::vector<uint8_t> pcm;
        // Null when the chain loads. Otherwise it is the one line that the whole and the streamed
        // load must each log, and pcm stays empty.
        const char* refusal;
    } cases[] = {
        { "two links alike", joined({ links.ogg[0], links.ogg[1] }), joined({ links.pcm[0], links.pcm[1] }),
            nullptr },
        { "three links alike with junk between them",
            joined({ links.ogg[0], junk, links.ogg[1], junk, links.ogg[2] }),
            joined({ links.pcm[0], links.pcm[1], links.pcm[2] }), nullptr },
        { "a stereo link after a mono one", joined({ links.ogg[0], stereo }), {}, differ },
        { "a mono link after a stereo one", joined({ stereo, links.ogg[0] }), {}, differ },
        { "a link of another rate", joined({ links.ogg[0], faster }), {}, differ },
        { "a last link of another rate past junk", joined({ links.ogg[0], junk, links.ogg[1], junk, faster }),
            {}, differ },
    };
    std::vector<test::HandEntry> entries;
    for (size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({ "res/sounds/chain" + std::to_string(i) + ".ogg",
            std::string(cases[i].bytes.begin(), cases[i].bytes.end()) });
    test::TempDir dir;
    test::writeFile(dir.path("sounds.tva"), test::buildArchive(entries).bytes);
    test::OfflineSound sound;
    app.setBaseDirectory(dir.base());
    ASSERT_TRUE(app.addArchive("sounds.tva"));
    // Drops whatever the setup logged, since each load below is compared with the complete log.
    app.takeLog();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string name = "chain" + std::to_string(i);
        const std::vector<std::string> lines
            = cases[i].refusal ? std::vector<std::string> { cases[i].refusal } : std::vector<std::string> {};
        EXPECT_EQ(app.loadSound(name, entries[i].name), !cases[i].refusal);
        EXPECT_EQ(app.takeLog(), lines);
        // The same entry is loaded again under a second name, so both sources exist side by side
        // and are looked up and played separately below.
        EXPECT_EQ(app.loadStreamedSound(name + "Streamed", entries[i].name), !cases[i].refusal);
        EXPECT_EQ(app.takeLog(), lines);
        for (const std::string& loaded : { name, name + "Streamed" }) {
            engine::SoundDataSource* source = sound.system().findSource(loaded);
            ASSERT_EQ(source != nullptr, !cases[i].refusal) << loaded;
            if (!source)
                continue;
            EXPECT_EQ(source->getSize(), cases[i].pcm.size()) << loaded;
            std::vector<uint8_t> played(cases[i].pcm.size() + 100, 0xEE);
            uint32_t position = 0;
            source->getBytes(static_cast<uint32_t>(played.size()), played.data(), false, position);
            EXPECT_TRUE(std::equal(cases[i].pcm.begin(), cases[i].pcm.end(), played.begin())) << loaded;
        }
    }
}

// Every link costs each open a read of its headers, so a chain of many tiny links is refused with one line,
// as the whole and the streamed source open it; one of as many links as the cap still plays.
TEST_F(SourceFixture, AChainOfMoreLinksThanTheCapIsRefusedWithOneLine)
{
    const std::vector<int16_t> tick = test::sinePcm(1, 22050, 0.05f, 880.0f);
    std::vector<uint8_t> chain;
    // Serials run from 1 to the cap. The extra link below uses 999, which differs from them all
    // only while the cap is below 999.
    for (uint32_t i = 0; i < engine::OggDecoder::kMaxChainLinks; ++i) {
        const std::vector<uint8_t> link = test::encodeOgg(tick, 1, 22050, i + 1);
        chain.insert(chain.end(), link.begin(), link.end());
    }
    engine::WaveBufferSource capped;
    ASSERT_TRUE(capped.open(adapter(stream(chain))));
    // A mono sample takes 2 bytes and every link holds the same tick, so a link dropped at the cap
    // would show in the size.
    EXPECT_EQ(capped.getSize(), tick.size() * 2 * engine::OggDecoder::kMaxChainLinks);
    EXPECT_EQ(app.takeLog(), std::vector<std::string>());
    const std::vector<uint8_t> last = test::encodeOgg(tick, 1, 22050, 999);
    chain.insert(chain.end(), last.begin(), last.end());
    engine::WaveBufferSource refusedWave;
    EXPECT_FALSE(refusedWave.open(adapter(stream(chain))));
    engine::FileStream refusedStream;
    EXPECT_FALSE(refusedStream.open(adapter(stream(chain))));
    EXPECT_EQ(app.takeLog(),
        std::vector<std::string>(2, "OggDecoder::open: the chained Ogg stream has too many links\n"));
}

// A stream told farther than 32 bits: the adapter's seek could never come back there.
class FarStream : public engine::SeekableInputStream, public engine::Object {
public:
    int32_t read(void*, int32_t) override { return 0; }
    bool close() override { return true; }
    bool seek(int32_t, int32_t) override { return false; }
    // Cut to 32 bits this would read as 4, a believable but wrong place, so only a range check in
    // the adapter can lead to the -1 expected below.
    int64_t tell() override { return (int64_t(1) << 32) + 4; }
};

TEST_F(SourceFixture, AdapterTellsAPlaceBeyondItsSeekAsUnknown)
{
    Ref<engine::SoundStreamAdapter> a(new engine::SoundStreamAdapter(new FarStream));
    EXPECT_EQ(a->tell(), -1);
}

// The adapter turns the engine's bool results into the C style its callers expect: 0 for success
// and -1 for failure. A read past the end returns the bytes there were, 4 of the 8 asked for.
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
    // With no stream behind it the adapter must still answer: a read finds nothing, while seek and
    // close report failure.
    Ref<engine::SoundStreamAdapter> none(new engine::SoundStreamAdapter(nullptr));
    EXPECT_EQ(none->read(buffer, 8), 0);
    EXPECT_EQ(none->seek(0, 0), -1);
    EXPECT_EQ(none->close(), -1);
}

} // namespace
