/*
 * Provides the sound tests with bytes, sources and a mixer that run without a sound device or
 * shipped files. Sine waves are encoded to Ogg Vorbis in memory, SoundFileApp hands them out as
 * MemoryStreams, and OfflineSound renders what the sound system plays into a recording. Time
 * passes there only when a test calls render or frame.
 */
#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/SoundStreamAdapter.h"
#include "engine/core/Exception.h"
#include "tools/media/VorbisWriter.h"

namespace test {

// Delivers what is left when less than count remains, and 0 at the end, when starved or for a
// count of zero or less.
int32_t MemoryStream::read(void* buffer, int32_t count)
{
    if (starved || count <= 0 || m_position >= m_data.size())
        return 0;
    const size_t n = std::min<size_t>(count, m_data.size() - m_position);
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return static_cast<int32_t>(n);
}

bool MemoryStream::close()
{
    ++closeCount;
    return true;
}

bool MemoryStream::seek(int32_t offset, int32_t origin)
{
    if (!seekable)
        return false;
    int64_t base = 0;
    if (origin == Current)
        base = static_cast<int64_t>(m_position);
    else if (origin == End)
        base = static_cast<int64_t>(m_data.size());
    // Computed in 64 bits and checked before it is stored, so a refused seek leaves the position
    // alone. The end itself is a valid target.
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(m_data.size()))
        return false;
    m_position = static_cast<size_t>(target);
    return true;
}

int64_t MemoryStream::tell()
{
    return seekable ? static_cast<int64_t>(m_position) : -1;
}

// The frame count is cut to a whole number: 0.25 s at 22,050 Hz gives 5512 frames. The channels
// all carry the same value.
std::vector<int16_t> sinePcm(int32_t channels, int32_t rate, float seconds, float frequency)
{
    const auto frames = static_cast<size_t>(seconds * static_cast<float>(rate));
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const double v = 12000.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        for (int32_t c = 0; c < channels; ++c)
            pcm[i * channels + c] = static_cast<int16_t>(v);
    }
    return pcm;
}

std::vector<uint8_t> encodeOgg(
    const std::vector<int16_t>& pcm, int32_t channels, int32_t rate, uint32_t serial)
{
    std::vector<float> samples(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        samples[i] = pcm[i] / 32768.0f;
    media::VorbisSettings settings;
    settings.channels = channels;
    settings.rate = rate;
    settings.serial = serial;
    settings.pageFill = 1024;
    std::vector<uint8_t> out;
    std::string error;
    if (!media::encodeVorbis(samples, settings, out, error))
        ADD_FAILURE() << error;
    return out;
}

std::vector<uint8_t> sineOgg(int32_t channels, int32_t rate, float seconds)
{
    return encodeOgg(sinePcm(channels, rate, seconds, 440.0f), channels, rate);
}

namespace {

// The Ogg page checksum: highest bit first, starting from zero and with no final inversion. The
// page's own checksum field must be zero while it is computed.
uint32_t oggCrc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

} // namespace

// Needs at least one page in the data. The last page is taken to run to the end of the file, and
// the number is stored lowest byte first.
void setLastGranule(std::vector<uint8_t>& ogg, int64_t granule)
{
    size_t last = 0;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i) {
        if (std::memcmp(ogg.data() + i, "OggS", 4) == 0)
            last = i;
    }
    uint8_t* page = ogg.data() + last;
    for (int i = 0; i < 8; ++i)
        page[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
    std::memset(page + 22, 0, 4);
    const uint32_t crc = oggCrc(page, ogg.size() - last);
    for (int i = 0; i < 4; ++i)
        page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// A page is 27 bytes, its segment table and the sum of that table: two segments of 255 and 10
// bytes make 27 + 2 + 265 = 294. The walk ends at the first place without a page mark.
std::vector<size_t> oggPageStarts(const std::vector<uint8_t>& ogg)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at + 27 <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0;) {
        const size_t segments = ogg[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments && at + 27 + i < ogg.size(); ++i)
            body += ogg[at + 27 + i];
        starts.push_back(at);
        at += 27 + segments + body;
    }
    return starts;
}

engine::SoundStreamAdapter* adapterOver(MemoryStream* stream)
{
    return new engine::SoundStreamAdapter(stream);
}

CounterSource::CounterSource(uint32_t frames, int32_t rate)
    : m_frames(frames)
    , m_format(engine::makePcmFormat(2, rate))
{
}

// The end is noticed only when a frame beyond it is asked for. With 10 frames, a first request for
// 40 bytes returns false and leaves the position at 40; the next one-shot request gives silence,
// resets the position to 0 and returns true.
bool CounterSource::getBytes(uint32_t count, void* destination, bool loop, uint32_t& readPosition)
{
    auto* out = static_cast<int16_t*>(destination);
    const uint32_t size = getSize();
    bool ended = false;
    for (uint32_t i = 0; i < count / 4; ++i) {
        if (readPosition >= size) {
            ended = true;
            if (!loop) {
                std::fill(out + 2 * i, out + count / 2, int16_t(0));
                readPosition = 0;
                return true;
            }
            readPosition = 0;
        }
        const uint32_t frame = readPosition / 4;
        out[2 * i] = left(frame);
        out[2 * i + 1] = static_cast<int16_t>(-left(frame));
        readPosition += 4;
    }
    // As the real sources do: the end was met, also when a loop wrapped round it.
    return ended;
}

engine::SeekableInputStream* SoundFileApp::openFile(const std::string& path)
{
    // Counted before the lookup, so attempts on missing files count too.
    ++opens;
    auto it = files.find(path);
    if (it != files.end())
        return new MemoryStream(it->second);
    if (throwOnMissing) {
        logEngine("Failed to open file: %s\n", path.c_str());
        throw engine::IOException(2);
    }
    return nullptr;
}

OfflineSound::OfflineSound()
{
    m_system = engine::createSimpleSoundDX(nullptr, os::SoundDevice::createOffline());
}

OfflineSound::~OfflineSound()
{
    delete m_system;
}

void OfflineSound::render(int32_t ms)
{
    // Widened before the multiplication, which would overflow 32 bits above 48,695 ms. A part of a
    // frame is dropped: 40 ms is 1764 frames, 33 ms is 1455.
    const auto frames = static_cast<uint32_t>(int64_t(ms) * 44100 / 1000);
    const size_t start = recording.size();
    recording.resize(start + frames * 2);
    // The pointer is taken after the resize, which may have moved the samples.
    mixer().render(recording.data() + start, frames);
}

void OfflineSound::frame(int32_t ms)
{
    render(ms);
    m_system->updateAll(ms);
}

} // namespace test
