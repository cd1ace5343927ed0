/*
 * Loads sounds by name through an application, whole or streamed, and checks the result, the log
 * line and the handles that follow. In most tests a SoundFileApp or FakeApp supplies the bytes and
 * an OfflineSound supplies the process-wide sound system, which has to exist before a load can
 * succeed. Loaded names stay with that system until they are unloaded or it is destroyed, so a
 * test that repeats a load must change the name or unload it first. The later tests damage files
 * on purpose, or render a shipped sound and compare the mixer's output with its decoded samples.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AudioFixtures.h"
#include "engine/audio/SoundDataSource.h"
#include "engine/audio/SoundHandle.h"
#include "engine/io/ArchiveBuilder.h"
#include "engine/io/IoTestSupport.h"
#include "tools/media/PngWriter.h"

namespace {

TEST(AppSound, WithoutSoundSystemNothingLoadsAndNoHandleIsMade)
{
    // No OfflineSound is created here, so the process has no sound system. The count of zero opens
    // shows that a load gives up before it touches the file.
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
    // With a sound system present, the refusals come from the application, which has been given
    // neither a file nor an archive.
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
    // The second load names another file but the same sound: it succeeds without opening anything,
    // and "s" keeps the data of its first file.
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
    // Releasing the only handle frees the streamed sound for the next one; without this the
    // request below would be refused like the one above.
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
    // A missing file now makes openFile log a line and throw. The load has to turn that exception
    // into a plain false.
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
    // The process id keeps test processes that run at the same time out of each other's directory.
    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / ("app-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> ogg = test::sineOgg(1, 22050, 0.25f);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is loaded.
    std::ofstream(dir / "blip.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), ogg.size());
    app.setBaseDirectory(dir.string() + "/");

    app.setUseDiskFiles(true);
    EXPECT_TRUE(app.loadSound("blip", "blip.ogg"));
    EXPECT_FALSE(app.loadSound("gone", "gone.ogg"));
    EXPECT_TRUE(app.logContains("Failed to open file"));

    // From here files are looked up in archives. None was added, so blip.ogg is not found although
    // it still lies on disk.
    app.setUseDiskFiles(false);
    EXPECT_FALSE(app.loadStreamedSound("blip2", "blip.ogg")) << "no archive holds it";
    EXPECT_TRUE(app.logContains("Unable to find file in archive: blip.ogg"));
    EXPECT_TRUE(app.loadSound("blip", "anything.ogg")) << "a loaded name needs no file";
    std::filesystem::remove_all(dir);
}

// Works on its own copy. A non-zero mask always changes the byte, and at() throws when the place
// lies outside the file.
std::vector<uint8_t> withByteFlipped(std::vector<uint8_t> bytes, size_t at, uint8_t bits)
{
    bytes.at(at) ^= bits;
    return bytes;
}

// The size must not exceed that of the bytes, as the end of the range is not checked.
std::vector<uint8_t> cutAt(const std::vector<uint8_t>& bytes, size_t size)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
}

// A well-formed file of another format, with 8 * 8 * 4 = 256 equal samples.
std::vector<uint8_t> pngPicture()
{
    media::PngImage image;
    image.width = 8;
    image.height = 8;
    image.samples.assign(8 * 8 * 4, 200);
    std::string out, error;
    EXPECT_TRUE(media::encodePng(image, out, error)) << error;
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Damaged sound files in a packed archive, loaded by name as the game loads them, whole and streamed: a
// file the library cannot read is refused with one line and its name stays unloaded; where the library
// finds its way past the damage (junk before the first page, a damaged page of the sound, a file cut in
// its sound) the sound loads without a line and decodes no more than the whole. Of a sound of which
// nothing decodes, the whole load is refused with a line; streamed, it decodes only while playing.
TEST(AppSound, DamagedFilesInAnArchiveAreRefusedWithOneLineOrLoadWhatTheLibraryReads)
{
    const std::vector<uint8_t> ogg = test::sineOgg(2, 44100, 2.0f);
    const std::vector<size_t> pages = test::oggPageStarts(ogg);
    // With seven pages or more, pages.size() / 2 is at least 3, so the page damaged or cut in the
    // middle comes after pages[2], where the sound begins.
    ASSERT_GT(pages.size(), 6u);
    const std::vector<uint8_t> shortOgg = test::sineOgg(1, 22050, 0.1f);
    const std::vector<size_t> shortPages = test::oggPageStarts(shortOgg);
    ASSERT_EQ(shortPages.size(), 3u) << "the short sound's headers and one page of sound";
    // Neighbouring junk bytes differ by 7 modulo 256, so the two equal letters of an "OggS" mark
    // can never occur in them.
    std::vector<uint8_t> junkFirst(3000);
    for (size_t i = 0; i < junkFirst.size(); ++i)
        junkFirst[i] = static_cast<uint8_t>(i * 7 + 3);
    junkFirst.insert(junkFirst.end(), ogg.begin(), ogg.end());
    std::vector<uint8_t> wave(2044, 0);
    // The length is given because the literal holds zero bytes. The RIFF size field reads 0x07F4 =
    // 2036, which is the 2044 bytes of the file less the 8 of its opening chunk header.
    std::memcpy(wave.data(), "RIFF\xf4\x07\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00", 24);
    std::vector<uint8_t> noise(5000);
    // Computed rather than drawn at random, so each run tests the same bytes.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    const char* notOgg = "OggDecoder::open: not an Ogg Vorbis stream\n";
    const char* nothing = "WaveBufferSource::open: nothing of the sound decodes\n";
    // The flips leave the stored checksum as it was, so the page no longer matches it. An offset
    // of 40 from a page's start lies past the 27 fixed header bytes, so the page's mark stays
    // intact. The two modes differ in one case only, the short sound whose single page of sound is
    // damaged.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // The one line of a refusal, loaded whole and streamed; none when the sound loads.
        const char* refusedWhole;
        const char* refusedStreamed;
    } cases[] = {
        { "no damage", ogg, nullptr, nullptr },
        { "junk before the first page", junkFirst, nullptr, nullptr },
        { "a bad checksum on the first page", withByteFlipped(ogg, 40, 0x10), notOgg, notOgg },
        { "a bad checksum on the headers' last page", withByteFlipped(ogg, pages[2] - 5, 0x01), notOgg,
            notOgg },
        { "a bad checksum on the sound's first page", withByteFlipped(ogg, pages[2] + 40, 0x02), nullptr,
            nullptr },
        { "a bad checksum on a short sound's one page of sound",
            withByteFlipped(shortOgg, shortPages[2] + 40, 0x02), nothing, nullptr },
        { "a bad checksum on a page of the sound", withByteFlipped(ogg, pages[pages.size() / 2] + 40, 0x80),
            nullptr, nullptr },
        { "a bad checksum on the last page", withByteFlipped(ogg, ogg.size() - 3, 0x04), nullptr, nullptr },
        { "cut in its sound", cutAt(ogg, pages[pages.size() / 2] + 100), nullptr, nullptr },
        { "cut in its headers", cutAt(ogg, pages[1] + 30), notOgg, notOgg },
        { "a wave file", wave, notOgg, notOgg },
        { "a PNG picture", pngPicture(), notOgg, notOgg },
        { "noise", noise, notOgg, notOgg },
        { "an empty file", {}, notOgg, notOgg },
    };
    std::vector<test::HandEntry> entries;
    // The archive entry for case i is res/sounds/case<i>.ogg. Building the string from iterators
    // keeps the zero bytes in the data.
    for (size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({ "res/sounds/case" + std::to_string(i) + ".ogg",
            std::string(cases[i].bytes.begin(), cases[i].bytes.end()) });
    test::TempDir dir;
    test::writeFile(dir.path("sounds.tva"), test::buildArchive(entries).bytes);
    test::FakeApp app;
    test::OfflineSound sound;
    app.setBaseDirectory(dir.base());
    ASSERT_TRUE(app.addArchive("sounds.tva"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string path = entries[i].name;
        // Each case and each mode gets a name of its own, since a name already loaded would
        // succeed without its file being opened.
        const std::string name = "case" + std::to_string(i);
        const auto linesOf = [](const char* refusal) {
            return refusal ? std::vector<std::string> { refusal } : std::vector<std::string> {};
        };
        EXPECT_EQ(app.loadSound(name, path), !cases[i].refusedWhole);
        // The whole log is compared, so an extra line fails as surely as a missing one, and a
        // sound that loads must log nothing.
        EXPECT_EQ(app.takeLog(), linesOf(cases[i].refusedWhole));
        EXPECT_EQ(app.loadStreamedSound(name + "Streamed", path), !cases[i].refusedStreamed);
        EXPECT_EQ(app.takeLog(), linesOf(cases[i].refusedStreamed));
        for (const std::string& loaded : { name, name + "Streamed" }) {
            // A refused name has no source and is skipped. The limit is the undamaged sound: 2 s
            // at 44,100 Hz is 88,200 frames of 4 bytes.
            if (engine::SoundDataSource* source = sound.system().findSource(loaded)) {
                EXPECT_LE(source->getSize(), 88200u * 4);
            }
        }
    }
}

// Shipped sounds, a music loop and two effects, with one byte changed at each of a few dozen places spread
// over the file and thickest in its headers: loaded whole and streamed (and played for a few seconds, round
// the loop), each variant loads or is refused with one line, and nothing reads astray (the sanitised build
// watches every read).
TEST(AppSound, ShippedSoundsWithOneByteChangedLoadOrAreRefusedWithOneLine)
{
    // The data tree is found from the running executable, two levels up and then data/tree, so the
    // working directory does not matter.
    const std::filesystem::path tree
        = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" / "tree";
    test::SoundFileApp app;
    test::OfflineSound sound;
    int32_t refused = 0;
    int32_t loaded = 0;
    for (const char* path :
        { "res/music/musicLoop1.ogg", "res/sounds/story/storyRumble.ogg", "res/sounds/menuClick.ogg" }) {
        const std::string original = test::readFile((tree / path).string());
        ASSERT_FALSE(original.empty()) << path << ": the data tree is built with the tests";
        std::vector<size_t> places;
        // Steps of 181 bytes below 4096 give 23 places, from 0 to 3982, in a file at least that
        // long.
        for (size_t at = 0; at < 4096 && at < original.size(); at += 181)
            places.push_back(at);
        // Twenty more places divide the file into 21 parts; with the last byte that makes 44 for a
        // file of 4096 bytes or more.
        for (size_t part = 1; part <= 20; ++part)
            places.push_back(original.size() * part / 21);
        places.push_back(original.size() - 1);
        for (size_t i = 0; i < places.size(); ++i) {
            SCOPED_TRACE(std::string(path) + " changed at " + std::to_string(places[i]));
            std::vector<uint8_t> bytes(original.begin(), original.end());
            // The flipped bit moves on with the place: place 0 flips bit 0, place 9 flips bit 1.
            bytes[places[i]] ^= static_cast<uint8_t>(1u << (i % 8));
            app.files[path] = bytes;
            for (const bool whole : { true, false }) {
                const bool ok
                    = whole ? app.loadSound("whole", path) : app.loadStreamedSound("streamed", path);
                // Either outcome is accepted, but it must agree with the log: no line for a load,
                // exactly one for a refusal.
                EXPECT_EQ(app.takeLog().size(), ok ? 0u : 1u) << (whole ? "whole" : "streamed");
                (ok ? loaded : refused) += 1;
            }
            // There is no handle when the streamed load was refused. Otherwise 100 frames of 40 ms
            // play 4 s of the looping sound.
            if (engine::SoundHandle* music = app.createSoundHandle("streamed", true, 1)) {
                music->setLoop(true);
                music->play();
                for (int32_t frame = 0; frame < 100; ++frame)
                    sound.frame(40);
                music->release();
            }
            // Four seconds of stereo are 352,800 samples, which would otherwise pile up with every
            // variant.
            sound.recording.clear();
            // Without the unloading, the next variant would find both names loaded and its bytes
            // would never be read.
            sound.system().unload("whole");
            sound.system().unload("streamed");
        }
    }
    // Both outcomes must have occurred, or the sweep would have exercised only one of the two
    // paths.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// A shipped sound played alone at full volume comes out of the mixer sample for sample in both channels: the
// story rumble reaches -32768, which a sample holds, and the limiter leaves it alone.
TEST(AppSound, AShippedSoundPlayedAloneComesOutSampleForSample)
{
    const std::filesystem::path tree
        = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" / "tree";
    const char* path = "res/sounds/story/storyRumble.ogg";
    const std::string file = test::readFile((tree / path).string());
    ASSERT_FALSE(file.empty()) << path << ": the data tree is built with the tests";
    test::SoundFileApp app;
    test::OfflineSound sound;
    app.files[path] = std::vector<uint8_t>(file.begin(), file.end());
    ASSERT_TRUE(app.loadSound("rumble", path));
    engine::SoundDataSource* source = sound.system().findSource("rumble");
    // Mono at the mixer's own 44,100 Hz is what makes an exact comparison possible: nothing is
    // resampled, and each sample goes to both channels.
    ASSERT_EQ(source->getFormat().channels, 1);
    ASSERT_EQ(source->getFormat().samplesPerSec, 44100u);
    std::vector<int16_t> pcm(source->getSize() / 2);
    uint32_t position = 0;
    // Reads the whole sound once without looping, as the reference for the recording.
    source->getBytes(source->getSize(), pcm.data(), false, position);
    ASSERT_NE(std::find(pcm.begin(), pcm.end(), int16_t(-32768)), pcm.end()) << "the rumble reaches -32768";
    engine::SoundHandle* handle = app.createSoundHandle("rumble", true, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->play());
    // Stops once two output samples exist for each source sample, or after 60 * 40 ms = 2.4 s, so
    // a sound that never plays cannot hang the test.
    for (int32_t frame = 0; frame < 60 && sound.recording.size() < pcm.size() * 2; ++frame)
        sound.frame(40);
    handle->release();
    ASSERT_GE(sound.recording.size(), pcm.size() * 2);
    size_t changed = 0;
    // Each differing channel adds one, so a single frame can add two. The assertion above keeps
    // both indices within the recording.
    for (size_t i = 0; i < pcm.size(); ++i)
        changed += (sound.recording[2 * i] != pcm[i]) + (sound.recording[2 * i + 1] != pcm[i]);
    EXPECT_EQ(changed, 0u) << "of " << pcm.size() * 2;
}

} // namespace
