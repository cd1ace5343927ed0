#pragma once
// A seekable stream over bytes held in memory: decoders and parsers read test data and in-memory documents
// through it exactly as they read files and archive entries.

#include <cstddef>
#include <string>

#include "engine/core/Object.h"
#include "engine/io/InputStream.h"

namespace engine {

class MemoryInputStream : public SeekableInputStream, public Object {
public:
    explicit MemoryInputStream(std::string bytes);
    MemoryInputStream(const void* data, size_t size);

    int32_t read(void* buffer, int32_t count) override;
    // True when the stream was open; reads after close deliver nothing.
    bool close() override;
    // A target before the start is refused; one past the end is accepted and reads there deliver 0.
    bool seek(int32_t offset, int32_t origin) override;
    int64_t tell() override;

    size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
    int64_t m_position = 0;
    bool m_open = true;
};

} // namespace engine
