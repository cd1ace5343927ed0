#pragma once
// Decodes one PNG picture from an engine stream with libpng. libpng's errors come back to this reader
// (never through the caller's frames) and leave it as engine::Exception with libpng's message; a file
// that is not a PNG says so.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/graphics/Surface.h"

struct png_struct_def;
struct png_info_def;

namespace engine {

class InputStream;

class PngReader {
public:
    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader();

    void open(InputStream* stream);
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    // 2 when the colour type carries an alpha channel, otherwise 0 (a palette's transparency does not count).
    int32_t getAlphaType() const;
    // Blue, green, red, alpha into the bitmap; alpha 255 where the file has none.
    void readRgba(const LockInfo& bitmap);
    // The colour only, for a picture whose alpha comes from a mask; alpha is set opaque.
    void readRgb(const LockInfo& bitmap);
    // The last channel of every pixel into the alpha bytes.
    void readAlpha(const LockInfo& bitmap);
    void close();

    // libpng's callbacks, reached through C.
    void fail(const char* message);
    void readBytes(uint8_t* buffer, size_t length);

private:
    template <typename Step>
    void guarded(Step&& step);
    void readImage();
    void expandToEightBits();

    Ref<InputStream> m_stream;
    png_struct_def* m_png = nullptr;
    png_info_def* m_info = nullptr;
    png_info_def* m_endInfo = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_colorType = 0;
    int32_t m_bitDepth = 0;
    int32_t m_channels = 0;
    size_t m_rowBytes = 0;
    std::vector<uint8_t> m_image;
    std::vector<uint8_t*> m_rows;
    std::string m_error;
};

} // namespace engine
