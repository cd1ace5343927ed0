#pragma once
// The character sources the XML parser reads: XmlInputSource delivers one byte at a time (-1 at the end);
// StreamXmlInputSource reads it from any InputStream through a buffer, so a parse costs one stream read per
// few kilobytes rather than one per byte.

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/InputStream.h"

namespace engine {

class XmlInputSource : public virtual Interface {
public:
    virtual ~XmlInputSource() = default;
    virtual bool close() = 0;
    virtual int32_t read(void* buffer, int32_t count) = 0;
    // The next byte as 0..255, or -1 when the source has no more.
    virtual int32_t readChar() = 0;
};

class StreamXmlInputSource : public XmlInputSource, public Object {
public:
    // Takes its own reference to the stream and releases it when destroyed.
    explicit StreamXmlInputSource(InputStream* stream);

    // Forwards to the stream; an archive entry runs its integrity check here and throws when it fails.
    bool close() override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readChar() override
    {
        if (m_next < m_end)
            return m_buffer[m_next++];
        return refill();
    }

    InputStream* stream() const { return m_stream.get(); }

private:
    int32_t refill();

    static constexpr int32_t kBufferSize = 4096;

    Ref<InputStream> m_stream;
    int32_t m_next = 0;
    int32_t m_end = 0;
    unsigned char m_buffer[kBufferSize];
};

} // namespace engine
