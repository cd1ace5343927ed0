#pragma once
// What the sound tests share: an in-memory stream, Ogg Vorbis fixtures encoded on the spot, a source
// that counts its frames, and a sound system on the offline mixer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/audio/SoundDataSource.h"
#include "engine/io/InputStream.h"
#include "engine/audio/SoundDevice.h"
#include "support/FakeApp.h"

namespace test {

class MemoryStream : public engine::SeekableInputStream, public engine::Object {
public:
    explicit MemoryStream(std::vector<uint8_t> data)
        : m_data(std::move(data))
    {
    }

    int32_t read(void* buffer, int32_t count) override;
    bool close() override;
    bool seek(int32_t offset, int32_t origin) override;
    int64_t tell() override;

    int32_t addRef() override { return Object::addRef(); }
    int32_t release() override { return Object::release(); }
    int32_t refCount() const override { return Object::refCount(); }

    bool seekable = true;
    // From then on every read delivers nothing, as a file cut short under the reader.
    bool starved = false;
    int32_t closeCount = 0;

private:
    std::vector<uint8_t> m_data;
    size_t m_position = 0;
};

// Interleaved 16-bit PCM of a sine (or silence at frequency 0).
std::vector<int16_t> sinePcm(int32_t channels, int32_t rate, float seconds, float frequency);
// Encodes PCM as Ogg Vorbis with a fixed stream serial, or the one given (the links of a chained file
// each have their own).
std::vector<uint8_t> encodeOgg(
    const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, uint32_t serial = 1234);
std::vector<uint8_t> sineOgg(int32_t channels, int32_t rate, float seconds);
// Sets the granule position of the last page and mends its checksum.
void setLastGranule(std::vector<uint8_t>& ogg, int64_t granule);
// Where each page of a well-formed Ogg file begins, read from the pages' headers.
std::vector<size_t> oggPageStarts(const std::vector<uint8_t>& ogg);

engine::SoundStreamAdapter* adapterOver(MemoryStream* stream);

// Stereo 16-bit frames whose left sample is the frame number modulo kPeriod (minus kOffset) and whose right
// sample is its negation; reads like a WaveBufferSource, each handle from its own position.
class CounterSource : public engine::SoundDataSource {
public:
    static constexpr int32_t kPeriod = 20000;
    static constexpr int32_t kOffset = 10000;

    CounterSource(uint32_t frames, int32_t rate = 44100);
    static int16_t left(uint32_t frame) { return static_cast<int16_t>(int32_t(frame % kPeriod) - kOffset); }

    bool open(engine::SoundStreamAdapter*) override { return true; }
    bool getBytes(uint32_t count, void* destination, bool loop, uint32_t& readPosition) override;
    void rewind() override { }
    bool close() override { return true; }
    uint32_t getSize() const override { return m_frames * 4; }
    const engine::PcmFormat& getFormat() const override { return m_format; }
    bool isStreamed() const override { return false; }

private:
    uint32_t m_frames;
    engine::PcmFormat m_format;
};

// A fake application whose files are Ogg Vorbis sounds held in memory.
class SoundFileApp : public FakeApp {
public:
    engine::SeekableInputStream* openFile(const std::string& path) override;

    std::map<std::string, std::vector<uint8_t>> files;
    int32_t opens = 0;
    // Opening a missing file throws, as in disk mode, instead of giving no stream.
    bool throwOnMissing = false;
};

// A sound system on an offline mixer, made the process-wide one for the test's life.
class OfflineSound {
public:
    OfflineSound();
    ~OfflineSound();

    engine::SimpleSoundDX& system() { return *m_system; }
    os::Mixer& mixer() { return m_system->device()->mixer(); }
    // Renders that many milliseconds of output (at 44.1 kHz) and appends it to the recording.
    void render(int32_t ms);
    // One game frame: the mixer runs for the frame, then the sound system updates.
    void frame(int32_t ms);

    std::vector<int16_t> recording;

private:
    engine::SimpleSoundDX* m_system = nullptr;
};

} // namespace test
