#pragma once
// A surface with its pixels in ordinary memory; decodes PNG and JPEG pictures from the engine's streams,
// with an optional alpha mask "_name.png" beside the picture.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/Surface.h"

namespace engine {

class InputStream;

class MemoryBitmap : public Surface {
public:
    MemoryBitmap() = default;
    ~MemoryBitmap() override = default;

    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    void fill(const Color& color) override;
    void forEachPixel(PixelFilter& filter) override;

    LockInfo lockRect(const Rect& rect) override;
    LockInfo lock() override;
    void unlock() override { m_lock = LockInfo(); }

    // Contents undefined; a failed allocation leaves the bitmap without pixels.
    void allocate(int32_t width, int32_t height);
    // Throws engine::Exception when the picture cannot be opened or decoded.
    void load(const std::string& path, bool fromDisk);
    // Decodes an already opened picture (JPEG when `isJpeg`, else PNG) and an optional mask.
    void decode(InputStream* picture, bool isJpeg, InputStream* mask);

    uint32_t* pixels() const { return m_pixels.get(); }

    // The mask that goes with a picture path: "dir/_name.png" for "dir/name.ext".
    static std::string maskPath(const std::string& path);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<uint32_t[]> m_pixels;
};

} // namespace engine
