#include "engine/audio/OggDecoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>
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

// libvorbisfile 1.3.7 opens a chained file (whole streams one after another) by fetching each later link's
// headers in turn, and when a fetch fails it drops the headers it already holds of the links between
// without freeing them. So once the library has read the first link, and before it looks for later ones,
// the decoder finds the later links as the library will and has the library's header reader (which frees
// what it read when it fails) read each alone: a chain with a link the library would fail on is refused,
// a sound one is the library's to play.
enum class Chain { Sound, Damaged, TooLong, Unreadable };

struct LaterLink {
    int32_t start = 0;
    // Whether a page of its own after its first pages carries a sample position. Past the headers of a
    // later link the library reads on to such a page, or else into the next link's first page, and then
    // takes the page after that for the next link's start.
    bool placed = false;
};

// The links after the first, as the library finds them: a link's streams are those whose first pages it
// begins with, and the first page of any other stream begins the next link. Pages are whole pages with a
// good checksum; what lies between them is skipped. The search stops at the limit'th.
std::vector<LaterLink> laterLinks(SoundStreamAdapter* stream, size_t limit)
{
    std::vector<LaterLink> links;
    std::vector<long> serials;
    bool atLinkHead = true;
    int32_t offset = 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    for (;;) {
        ogg_page page;
        const long taken = ogg_sync_pageseek(&sync, &page);
        if (taken < 0) {
            offset += static_cast<int32_t>(-taken);
            continue;
        }
        if (taken == 0) {
            char* buffer = ogg_sync_buffer(&sync, 4096);
            const int32_t got = buffer ? stream->read(buffer, 4096) : 0;
            if (got <= 0 || ogg_sync_wrote(&sync, got) != 0)
                break;
            continue;
        }
        const long serial = ogg_page_serialno(&page);
        const bool opensStream = ogg_page_bos(&page) != 0;
        if (!(atLinkHead && opensStream)
            && std::find(serials.begin(), serials.end(), serial) == serials.end()) {
            if (links.size() == limit)
                break;
            links.push_back({ offset, false });
            serials.clear();
            atLinkHead = true;
        }
        if (atLinkHead && opensStream) {
            serials.push_back(serial);
        } else {
            atLinkHead = false;
            if (!links.empty() && ogg_page_granulepos(&page) > 0)
                links.back().placed = true;
        }
        offset += static_cast<int32_t>(taken);
    }
    ogg_sync_clear(&sync);
    return links;
}

// Whether the library reads the headers of the link that begins there.
bool linkReads(SoundStreamAdapter* stream, int32_t start)
{
    if (stream->seek(start, SEEK_SET) != 0)
        return false;
    // Without a seek callback the library reads the link's headers straight on and looks no further.
    const ov_callbacks headersOnly { &readCallback, nullptr, nullptr, nullptr };
    auto file = std::make_unique<OggVorbis_File>();
    if (ov_test_callbacks(stream, file.get(), nullptr, 0, headersOnly) < 0)
        return false;
    ov_clear(file.get());
    return true;
}

// Leaves the stream where the library left it.
Chain checkChain(SoundStreamAdapter* stream)
{
    // The library reads a stream it cannot seek or tell straight through and never looks for later links.
    const int32_t resume = stream->tell();
    if (stream->seek(0, SEEK_CUR) != 0 || resume < 0 || stream->seek(0, SEEK_SET) != 0)
        return Chain::Sound;
    // Each link costs the library a read of its headers at every open, so a chain of many tiny links is
    // refused before either the check or the library reads them.
    const std::vector<LaterLink> links = laterLinks(stream, OggDecoder::kMaxChainLinks);
    const bool tooLong = links.size() >= OggDecoder::kMaxChainLinks;
    bool sound = !tooLong;
    for (size_t i = 0; i < links.size() && sound; ++i)
        sound = (links[i].placed || i + 1 == links.size()) && linkReads(stream, links[i].start);
    if (stream->seek(resume, SEEK_SET) != 0)
        return Chain::Unreadable;
    if (tooLong)
        return Chain::TooLong;
    return sound ? Chain::Sound : Chain::Damaged;
}

// A chain plays at its first link's format, so every later link must share it.
bool linksShareTheFormat(OggVorbis_File* file)
{
    const vorbis_info* first = ov_info(file, 0);
    for (long link = 1; link < ov_streams(file); ++link) {
        const vorbis_info* info = ov_info(file, link);
        if (!first || !info || info->channels != first->channels || info->rate != first->rate)
            return false;
    }
    return true;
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
    auto file = std::make_unique<OggVorbis_File>();
    const ov_callbacks callbacks { &readCallback, &seekCallback, &closeCallback, &tellCallback };
    // Opened in the library's two steps, the first link's headers and then the rest, with the check of the
    // later links between.
    if (ov_test_callbacks(stream, file.get(), nullptr, 0, callbacks) < 0) {
        stream->close();
        logEngine("OggDecoder::open: not an Ogg Vorbis stream\n");
        return false;
    }
    if (const Chain chain = checkChain(stream); chain != Chain::Sound) {
        // ov_clear closes the stream through the close callback.
        ov_clear(file.get());
        logEngine(chain == Chain::Damaged ? "OggDecoder::open: a link of the chained Ogg stream is damaged\n"
                : chain == Chain::TooLong ? "OggDecoder::open: the chained Ogg stream has too many links\n"
                                          : "OggDecoder::open: the stream does not seek back\n");
        return false;
    }
    if (ov_test_open(file.get()) < 0) {
        stream->close();
        logEngine("OggDecoder::open: not an Ogg Vorbis stream\n");
        return false;
    }
    // The library leaves a chain it has opened past its first link when that link's sound fits one page.
    if (ov_streams(file.get()) > 1)
        ov_raw_seek(file.get(), 0);
    const vorbis_info* info = ov_info(file.get(), -1);
    const ogg_int64_t samples = ov_pcm_total(file.get(), -1);
    const ogg_int64_t raw = ov_raw_total(file.get(), -1);
    const char* problem = nullptr;
    if (!info || info->channels < 1 || info->channels > 2)
        problem = "OggDecoder::open: only mono and stereo sounds are played\n";
    else if (info->rate < 100 || info->rate > 100000)
        problem = "OggDecoder::open: unplayable sample rate\n";
    else if (!linksShareTheFormat(file.get()))
        problem = "OggDecoder::open: the links of the chained Ogg stream differ in channels or rate\n";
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
