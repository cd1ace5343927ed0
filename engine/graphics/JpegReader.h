#pragma once
// Decodes one JPEG picture from an engine stream with libjpeg. The library's fatal errors come back to this
// reader and leave it as engine::Exception; its warnings go to the application's log.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/graphics/Surface.h"

namespace engine {

class InputStream;
struct JpegState;

class JpegReader {
public:
    JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader();

    void open(InputStream* stream);
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    void decodeInto(const LockInfo& bitmap);

private:
    std::unique_ptr<JpegState> m_state;
    Ref<InputStream> m_stream;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace engine
