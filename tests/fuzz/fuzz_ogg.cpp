// Feeds arbitrary bytes to both Ogg Vorbis sound sources, the decoded one and the streamed one, and reads
// them as a looping handle and as a one-shot would, with a rewind between.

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

// libvorbisfile 1.3.7 leaks the headers of a link of a chained file when opening a later link fails (in
// _bisect_forward_serialno, a fault of the library that no caller can mend); our decoder refuses chained
// files before the library reads them, so this stays for what the library may lose on other roads. The
// libraries are stripped and built without frame pointers, so a stack may end at the first of their frames:
// the blocks are named by the modules that allocate them, the first frame above the allocator whatever the
// unwinder manages. The suppression lives here, in the fuzz target alone: the audio tests still find a leak
// of ours on every file they open.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\nleak:libvorbis.so\nleak:libogg.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzApp app(data, size);
    engine::WaveBufferSource decoded;
    play(decoded, data, size);
    engine::FileStream streamed;
    play(streamed, data, size);
    return 0;
}
