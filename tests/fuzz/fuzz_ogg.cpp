// Feeds arbitrary bytes to both Ogg Vorbis sound sources, the decoded one and the streamed one, and reads
// them as a looping handle and as a one-shot would, with a rewind between. No leak is suppressed, the
// libraries' included: the decoder keeps the Vorbis file library off the road of a damaged chained file on
// which it loses what it read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzApp.h"
#include "engine/audio/FileStream.h"
#include "engine/audio/SoundStreamAdapter.h"
#include "engine/audio/WaveBufferSource.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/MemoryInputStream.h"

namespace {

void play(engine::SoundDataSource& source, const uint8_t* data, size_t size)
{
    engine::Ref<engine::SoundStreamAdapter> adapter
        = new engine::SoundStreamAdapter(new engine::MemoryInputStream(data, size));
    try {
        if (!source.open(adapter.get()))
            return;
    } catch (const engine::Exception&) {
        return;
    }
    ++fuzz::reached();
    std::vector<uint8_t> buffer(4096);
    for (const bool loop : { true, false }) {
        uint32_t position = 0;
        // Enough reads to wrap a short sound a few times, bounded for a long one.
        for (int32_t i = 0; i < 64; ++i) {
            if (source.getBytes(static_cast<uint32_t>(buffer.size()), buffer.data(), loop, position) && !loop)
                break;
        }
        source.rewind();
    }
    source.getDuration();
    source.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzApp app(data, size);
    engine::WaveBufferSource decoded;
    play(decoded, data, size);
    engine::FileStream streamed;
    play(streamed, data, size);
    return 0;
}
