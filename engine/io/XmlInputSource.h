#pragma once
// The character sources the XML parser reads: XmlInputSource delivers one byte at a time (-1 at the end) or
// the block of bytes it holds ahead; StreamXmlInputSource reads it from any InputStream through a buffer,
// so a parse costs one stream read per few kilobytes rather than one per byte.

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
    // The bytes held ahead of the next one, filled first when none are; count is 0 at the end. They stay
    // (and the pointer valid) until consumed or read otherwise.
    virtual const unsigned char* buffered(int32_t& count) = 0;
    // Takes count of the buffered bytes as read.
    virtual void consume(int32_t count) = 0;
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

    const unsigned char* buffered(int32_t& count) override;
    void consume(int32_t count) override;

    InputStream* stream() const { return m_stream.get(); }

private:
    int32_t refill();
    bool fill();

    static constexpr int32_t kBufferSize = 32768;

    Ref<InputStream> m_stream;
    int32_t m_next = 0;
    int32_t m_end = 0;
    unsigned char m_buffer[kBufferSize];
};

} // namespace engine
