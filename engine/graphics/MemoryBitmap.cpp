/*
 * Holds a picture as one 32-bit word per pixel, alpha in the top byte, then red, green and blue,
 * with the rows packed without gaps. Loading picks the decoder from the path, opens the picture
 * and its optional mask, and passes both to decode, which sizes the buffer from the picture's
 * header, lets the reader write through a lock and then lays the mask over the alpha bytes. The
 * buffer can be null while the size is not, so pixel operations test the buffer first.
 */
#include "engine/graphics/MemoryBitmap.h"

#include <new>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/graphics/JpegReader.h"
#include "engine/graphics/PngReader.h"
#include "engine/io/InputStream.h"

namespace engine {

// The old buffer is released before the new one is requested, so the two never take up memory
// together. Negative sides count as 0.
void MemoryBitmap::allocate(int32_t width, int32_t height)
{
    m_pixels.reset();
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32. The largest area accepted
    // is 2^28 pixels, for example 16384 x 16384.
    const uint64_t count = static_cast<uint64_t>(m_width) * static_cast<uint64_t>(m_height);
    if (count == 0 || count > (uint64_t(1) << 28))
        return;
    m_pixels.reset(new (std::nothrow) uint32_t[count]);
}

void MemoryBitmap::fill(const Color& color)
{
    if (!m_pixels)
        return;
    const uint32_t pixel = colorToPixel(color);
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    for (size_t i = 0; i < count; ++i)
        m_pixels[i] = pixel;
}

void MemoryBitmap::forEachPixel(PixelFilter& filter)
{
    if (!m_pixels)
        return;
    uint32_t* pixel = m_pixels.get();
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x, ++pixel) {
            const uint32_t v = *pixel;
            // These start uninitialised, so the filter has to set all four on every call.
            uint8_t r, g, b, a;
            filter.filterPixel(x, y, uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24), r, g, b, a);
            *pixel = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        }
    }
}

LockInfo MemoryBitmap::lock()
{
    if (!m_pixels)
        return m_lock = LockInfo();
    m_lock = LockInfo{m_width, m_height, m_width, m_pixels.get()};
    return m_lock;
}

LockInfo MemoryBitmap::lockRect(const Rect& rect)
{
    Rect r;
    r.setIntersection(rect, Rect(0, 0, m_width, m_height));
    if (!m_pixels || r.isEmpty())
        return m_lock = LockInfo();
    // The pitch stays the full bitmap width, so stepping down a row skips the pixels outside the
    // rectangle. In a bitmap 100 wide, left 10 and top 2 start at pixel 2 * 100 + 10 = 210.
    m_lock = LockInfo{r.width(), r.height(), m_width,
                      m_pixels.get() + static_cast<size_t>(r.top) * m_width + r.left};
    return m_lock;
}

// Only the last dot of the file name is cut, and dots in directories are left alone:
// "a.b/hero.v2.jpg" gives "a.b/_hero.v2.png".
std::string MemoryBitmap::maskPath(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameStart);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return path.substr(0, nameStart) + "_" + name + ".png";
}

void MemoryBitmap::decode(InputStream* picture, bool isJpeg, InputStream* mask)
{
    if (isJpeg) {
        JpegReader reader;
        reader.open(picture);
        allocate(reader.getWidth(), reader.getHeight());
        setAlphaType(kAlphaNone, 0);
        reader.decodeInto(lock());
    } else {
        PngReader reader;
        reader.open(picture);
        allocate(reader.getWidth(), reader.getHeight());
        // With a mask the picture's own alpha is ignored, and the alpha type is set once the mask
        // has been read.
        if (mask) {
            reader.readRgb(lock());
        } else {
            setAlphaType(reader.getAlphaType(), 0);
            reader.readRgba(lock());
        }
        reader.close();
    }
    unlock();
    // The mask comes second because readAlpha replaces only the top byte of pixels that already
    // hold their colour.
    if (mask) {
        PngReader reader;
        reader.open(mask);
        reader.readAlpha(lock());
        unlock();
        setAlphaType(kAlphaBlend, 0);
        reader.close();
    }
}

void MemoryBitmap::load(const std::string& path, bool fromDisk)
{
    App* app = getApp();
    const bool isJpeg = path.find(".jpg") != std::string::npos;
    // Any other path leaves the bitmap as it was, without an exception.
    if (!isJpeg && path.find(".png") == std::string::npos)
        return;
    const std::string mask = maskPath(path);
    Ref<InputStream> picture = fromDisk ? app->openDiskFile(path) : app->openFile(path);
    if (!picture)
        throw Exception("MemoryBitmap::load - cannot open " + path + "\n");
    // A mask is optional: if it is absent the picture loads alone, and if it exists but does not
    // open, that is only logged.
    const bool hasMask = fromDisk ? app->diskFileExists(mask) : app->fileExists(mask);
    Ref<InputStream> maskStream;
    if (hasMask) {
        maskStream = fromDisk ? app->openDiskFile(mask) : app->openFile(mask);
        if (!maskStream)
            app->log("MemoryBitmap::load - mask %s could not be opened\n", mask.c_str());
    }
    decode(picture, isJpeg, maskStream);
    // Closed here rather than by the destructors, so that an archive entry failing its check fails the load.
    picture->close();
    if (maskStream)
        maskStream->close();
}

} // namespace engine
