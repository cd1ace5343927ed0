#pragma once
// The byte-stream interfaces every resource is read and written through. A stream closes itself when its
// last reference goes.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class InputStream : public virtual Interface {
public:
    // Bytes delivered; 0 at the end.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    virtual bool close() = 0;
};

class SeekableInputStream : public InputStream {
public:
    enum Origin : int32_t { Start = 0, Current = 1, End = 2 };

    virtual bool seek(int32_t offset, int32_t origin) = 0;
    // Wider than seek: a file on disk can end farther than 32 bits reach, and its size must still read true.
    virtual int64_t tell() = 0;
};

class OutputStream : public virtual Interface {
public:
    // 0 on success.
    virtual int32_t close() = 0;
    virtual int32_t write(const void* data, int32_t count) = 0;
};

} // namespace engine
