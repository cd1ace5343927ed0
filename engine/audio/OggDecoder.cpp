#include "engine/audio/OggDecoder.h"

#include <climits>
#include <cstdio>
#include <vorbis/vorbisfile.h>

#include "engine/core/App.h"
#include "engine/io/MemoryTracker.h"

namespace engine {

namespace {

size_t readCallback(void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    const size_t wanted = count > size_t(INT32_MAX) / size ? size_t(INT32_MAX) / size * size : size * count;
    const int32_t got = static_cast<SoundStreamAdapter*>(source)->read(buffer, static_cast<int32_t>(wanted));
    return got <= 0 ? 0 : static_cast<size_t>(got) / size;
}

int seekCallback(void* source, ogg_int64_t offset, int origin)
{
    // Our streams address 32 bits; a farther seek cannot succeed.
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    return static_cast<SoundStreamAdapter*>(source)->seek(static_cast<int32_t>(offset), origin);
}

int closeCallback(void* source)
{
    return static_cast<SoundStreamAdapter*>(source)->close();
}

long tellCallback(void* source)
{
    return static_cast<SoundStreamAdapter*>(source)->tell();
}

// Whether a link of the stream begins after another's data: a chained file. Read page by page as the
// library reads it, skipping what is not a whole page with a good checksum; the stream is back at its
// start after.
enum class Chaining { Single, Chained, Unreadable };

Chaining chainingOf(SoundStreamAdapter* stream)
{
    // The library reads a stream it cannot seek straight through and never looks for its later links.
    if (stream->seek(0, SEEK_CUR) != 0)
        return Chaining::Single;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool pastHeaders = false;
    bool chained = false;
    while (!chained) {
        char* buffer = ogg_sync_buffer(&sync, 4096);
        const int32_t got = buffer ? stream->read(buffer, 4096) : 0;
        if (got <= 0)
            break;
        ogg_sync_wrote(&sync, got);
        ogg_page page;
        while (!chained && ogg_sync_pageout(&sync, &page) != 0) {
            if (!ogg_page_bos(&page))
                pastHeaders = true;
            else if (pastHeaders)
                chained = true;
        }
    }
    ogg_sync_clear(&sync);
    if (stream->seek(0, SEEK_SET) != 0)
        return Chaining::Unreadable;
    return chained ? Chaining::Chained : Chaining::Single;
}

void logEngine(const char* text)
{
    if (App* app = getApp())
        app->logEngine("%s", text);
}

} // namespace

OggDecoder::OggDecoder() = default;

OggDecoder::~OggDecoder()
{
    close();
}

bool OggDecoder::open(SoundStreamAdapter* stream)
{
    close();
    if (!stream)
        return false;
    Ref<SoundStreamAdapter> keep(stream);
    // libvorbisfile loses the headers of a link it has read when a later link of a chained file fails to
    // open, so such a file never reaches it: the game's sounds are single links.
    if (const Chaining chaining = chainingOf(stream); chaining != Chaining::Single) {
        stream->close();
        logEngine(chaining == Chaining::Chained ? "OggDecoder::open: a chained Ogg stream is not played\n"
                                                : "OggDecoder::open: the stream cannot go back to its start\n");
        return false;
    }
    auto file = std::make_unique<OggVorbis_File>();
    const ov_callbacks callbacks { &readCallback, &seekCallback, &closeCallback, &tellCallback };
    if (ov_open_callbacks(stream, file.get(), nullptr, 0, callbacks) < 0) {
        stream->close();
        logEngine("OggDecoder::open: not an Ogg Vorbis stream\n");
        return false;
    }
    const vorbis_info* info = ov_info(file.get(), -1);
    const ogg_int64_t samples = ov_pcm_total(file.get(), -1);
    const ogg_int64_t raw = ov_raw_total(file.get(), -1);
    const char* problem = nullptr;
    if (!info || info->channels < 1 || info->channels > 2)
        problem = "OggDecoder::open: only mono and stereo sounds are played\n";
    else if (info->rate < 100 || info->rate > 100000)
        problem = "OggDecoder::open: unplayable sample rate\n";
    else if (samples < 0 || raw < 0)
        problem = "OggDecoder::open: the stream's length is unknown\n";
    else if (samples > ogg_int64_t(kMaxDecodedSize) / (info->channels * 2))
        problem = "OggDecoder::open: the stream claims an absurd length\n";
    if (problem) {
        // ov_clear closes the stream through the close callback.
        ov_clear(file.get());
        logEngine(problem);
        return false;
    }
    m_sampleRate = static_cast<int32_t>(info->rate);
    m_channels = info->channels;
    m_rawSize = static_cast<uint32_t>(raw);
    m_decodedSize = static_cast<uint32_t>(samples * m_channels * 2);
    m_file = std::move(file);
    m_stream = stream;
    m_open = true;
    return true;
}

bool OggDecoder::close()
{
    if (!m_open)
        return true;
    ov_clear(m_file.get());
    m_file.reset();
    m_stream.reset();
    m_open = false;
    m_rawSize = 0;
    m_decodedSize = 0;
    m_sampleRate = 0;
    m_channels = 0;
    return true;
}

int32_t OggDecoder::read(void* buffer, int32_t count)
{
    if (!m_open || !buffer || count <= 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    int32_t delivered = 0;
    int bitstream = 0;
    while (delivered < count) {
        const long got = ov_read(m_file.get(), out + delivered, count - delivered, 0, 2, 1, &bitstream);
        if (got <= 0)
            break;
        delivered += static_cast<int32_t>(got);
    }
    return delivered;
}

bool OggDecoder::rewind()
{
    return m_open && ov_raw_seek(m_file.get(), 0) == 0;
}

std::unique_ptr<OggDecoder> openOggDecoder(SoundStreamAdapter* stream)
{
    MemoryTracker::setAllocationSite(__FILE__, __LINE__);
    auto decoder = std::make_unique<OggDecoder>();
    if (!decoder->open(stream))
        return nullptr;
    return decoder;
}

} // namespace engine
