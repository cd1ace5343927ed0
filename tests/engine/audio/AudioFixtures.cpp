#include "AudioFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vorbis/vorbisenc.h>

#include "engine/audio/SoundStreamAdapter.h"
#include "engine/core/Exception.h"

namespace test {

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
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(m_data.size()))
        return false;
    m_position = static_cast<size_t>(target);
    return true;
}

int32_t MemoryStream::tell()
{
    return seekable ? static_cast<int32_t>(m_position) : -1;
}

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

std::vector<uint8_t> encodeOgg(const std::vector<int16_t>& pcm, int32_t channels, int32_t rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    std::vector<uint8_t> out;
    ogg_page page;
    auto appendPage = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page);

    const size_t frames = pcm.size() / channels;
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int32_t c = 0; c < channels; ++c)
                    buffer[c][i] = pcm[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout_fill(&stream, &page, 1024) != 0) {
                    appendPage(page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
        if (chunk == 0 && !finished) {
            while (ogg_stream_flush(&stream, &page) != 0)
                appendPage(page);
            finished = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> sineOgg(int32_t channels, int32_t rate, float seconds)
{
    return encodeOgg(sinePcm(channels, rate, seconds, 440.0f), channels, rate);
}

namespace {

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

engine::SoundStreamAdapter* adapterOver(MemoryStream* stream)
{
    return new engine::SoundStreamAdapter(stream);
}

CounterSource::CounterSource(uint32_t frames, int32_t rate)
    : m_frames(frames)
    , m_format(engine::makePcmFormat(2, rate))
{
}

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
    const auto frames = static_cast<uint32_t>(int64_t(ms) * 44100 / 1000);
    const size_t start = recording.size();
    recording.resize(start + frames * 2);
    mixer().render(recording.data() + start, frames);
}

void OfflineSound::frame(int32_t ms)
{
    render(ms);
    m_system->updateAll(ms);
}

} // namespace test
