#pragma once
// The sound stream a decoder reads: the engine's seekable stream behind the four operations the Vorbis
// file library calls back (read, seek, tell, close). Destroying the adapter releases the stream.

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/InputStream.h"

namespace engine {

class SoundStreamAdapter : public virtual Object {
public:
    explicit SoundStreamAdapter(SeekableInputStream* stream);

    // Bytes delivered, 0 at the end or without a stream.
    virtual int32_t read(void* buffer, int32_t count);
    // 0 on success, -1 otherwise.
    virtual int32_t seek(int32_t offset, int32_t origin);
    virtual int32_t tell();
    // 0 on success, -1 otherwise.
    virtual int32_t close();

private:
    Ref<SeekableInputStream> m_stream;
};

} // namespace engine
