/*
 * Turns a PNG stream into the pixels of a locked bitmap. The calls have a fixed order: open checks
 * the signature, creates the libpng structures and reads the header; then one of the read methods
 * registers its transformations, lets readImage decode the whole picture into a buffer and copies
 * the part that overlaps the bitmap. Decoding consumes the stream, so each open serves one read.
 * Errors travel from libpng's callback by longjmp to guarded, which throws with the text that fail
 * stored.
 */
#include "engine/graphics/PngReader.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

#include "engine/core/Exception.h"
#include "engine/io/InputStream.h"

namespace engine {

namespace {

// libpng requires that an error handler does not return. The message is copied first, because the
// jump abandons libpng's frames, where the text may live.
void pngErrorCallback(png_structp png, png_const_charp message)
{
    static_cast<PngReader*>(png_get_error_ptr(png))->fail(message);
    png_longjmp(png, 1);
}

// Warnings are dropped, so a picture that libpng can still decode loads without a message.
void pngWarningCallback(png_structp, png_const_charp) {}

void pngReadCallback(png_structp png, png_bytep buffer, size_t length)
{
    static_cast<PngReader*>(png_get_io_ptr(png))->readBytes(buffer, length);
}

} // namespace

PngReader::~PngReader()
{
    close();
}

void PngReader::fail(const char* message)
{
    m_error = message ? message : "";
}

// Loops because the stream may deliver fewer bytes than requested; a result of zero or less counts
// as the end of the data. A C++ exception must not pass through libpng's C frames, so it becomes a
// flag here and a libpng error below.
void PngReader::readBytes(uint8_t* buffer, size_t length)
{
    size_t done = 0;
    bool failed = false;
    try {
        while (done < length) {
            // The stream takes a signed 32-bit count, so a larger request is split into pieces of
            // at most 1 GiB.
            const size_t chunk = length - done > 0x40000000 ? 0x40000000 : length - done;
            const int32_t got = m_stream->read(buffer + done, static_cast<int32_t>(chunk));
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
    } catch (const std::exception&) {
        failed = true;
    }
    // Raised outside the handler: libpng leaves by longjmp.
    if (failed)
        png_error(m_png, "read error");
    if (done < length)
        png_error(m_png, "unexpected end of PNG data");
}

// Runs libpng calls so that an error longjmps back here, out of libpng's frames only, and is thrown from
// this frame. The steps hold no objects that need destruction.
template <typename Step>
void PngReader::guarded(Step&& step)
{
    // setjmp gives 0 on the direct call and non-zero when the error callback jumps back. The jump
    // target dies with this frame, so libpng calls that can raise an error belong inside a step.
    if (setjmp(png_jmpbuf(m_png)))
        throw Exception(m_error.empty() ? std::string("PngReader - libpng failed without a reason") : m_error);
    step();
}

void PngReader::open(InputStream* stream)
{
    close();
    m_stream = stream;
    if (!m_stream)
        throw Exception("PngReader::open - no stream to read");
    uint8_t signature[8];
    int32_t got = 0;
    // Eight attempts are enough even if each read delivers a single byte.
    for (int32_t attempt = 0; attempt < 8 && got < 8; ++attempt) {
        const int32_t n = m_stream->read(signature + got, 8 - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got != 8)
        throw Exception("PngReader::open - not a PNG file: shorter than the 8-byte PNG signature");
    if (png_sig_cmp(signature, 0, 8) != 0)
        throw Exception("PngReader::open - not a PNG file: it does not begin with the PNG signature");
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, pngErrorCallback, pngWarningCallback);
    if (!m_png)
        throw Exception("PngReader::open - libpng could not create its read structure");
    m_info = png_create_info_struct(m_png);
    m_endInfo = png_create_info_struct(m_png);
    if (!m_info || !m_endInfo)
        throw Exception("PngReader::open - libpng could not create its info structures");
    png_set_read_fn(m_png, this, pngReadCallback);
    // The signature has already been taken from the stream; without this libpng would look for it
    // in the bytes that follow.
    png_set_sig_bytes(m_png, 8);
    guarded([this] {
        png_read_info(m_png, m_info);
        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colorType = 0;
        png_get_IHDR(m_png, m_info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
        m_width = static_cast<int32_t>(width);
        m_height = static_cast<int32_t>(height);
        m_bitDepth = bitDepth;
        m_colorType = colorType;
    });
    // The product is taken in 64 bits so that two large sides cannot overflow and slip under the
    // limit.
    if (m_width <= 0 || m_height <= 0 || int64_t(m_width) * m_height > kMaxPicturePixels)
        throw Exception("PngReader::open - bad image size");
}

int32_t PngReader::getAlphaType() const
{
    // Colour types 4 and 6 carry alpha: 6 >> 1 is 3, and 3 & 2 is 2. A palette is type 3, and 3 >>
    // 1 is 1, which gives 0.
    return (m_colorType >> 1) & 2;
}

// Pointers are nulled and buffers emptied, so the destructor may follow an explicit close. The
// size and colour type keep their last values.
void PngReader::close()
{
    if (m_png)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, m_endInfo ? &m_endInfo : nullptr);
    m_png = nullptr;
    m_info = nullptr;
    m_endInfo = nullptr;
    m_stream.reset();
    m_image.clear();
    m_rows.clear();
}

void PngReader::expandToEightBits()
{
    // Palette entries become RGB, grey of fewer than 8 bits is widened to 8, and a tRNS chunk
    // turns into an alpha channel. This only registers the work; it is carried out while rows are
    // read.
    png_set_expand(m_png);
    if (m_bitDepth == 16)
        png_set_strip_16(m_png);
}

// Reads every pass of the picture into one image buffer (interlaced rows are refined in place), with the
// row size and channel count that the transformations really give.
void PngReader::readImage()
{
    // Every transformation has to be registered before this step, since png_read_update_info fixes
    // the output layout. The channel count and row size describe the decoded rows only after it.
    guarded([this] {
        png_set_interlace_handling(m_png);
        png_read_update_info(m_png, m_info);
        m_channels = png_get_channels(m_png, m_info);
        m_rowBytes = png_get_rowbytes(m_png, m_info);
    });
    // The copy loops read width times channels bytes from each row, so a shorter row would take
    // them past its end.
    if (m_channels < 1 || m_rowBytes < static_cast<size_t>(m_width) * m_channels)
        throw Exception("PngReader - unexpected row layout");
    m_image.assign(m_rowBytes * static_cast<size_t>(m_height), 0);
    m_rows.resize(static_cast<size_t>(m_height));
    // The rows point into m_image, which must not be resized while they are in use.
    for (int32_t y = 0; y < m_height; ++y)
        m_rows[static_cast<size_t>(y)] = m_image.data() + m_rowBytes * static_cast<size_t>(y);
    guarded([this] {
        png_read_image(m_png, m_rows.data());
        // Reading on to the end chunk makes a file that is cut off after its pixels fail as well.
        png_read_end(m_png, m_endInfo);
    });
}

void PngReader::readRgba(const LockInfo& bitmap)
{
    guarded([this] {
        expandToEightBits();
        if (m_colorType == PNG_COLOR_TYPE_GRAY || m_colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(m_png);
        // Pictures without alpha get a fourth byte of 255. With the BGR order, bytes 10 20 30 FF
        // form the word 0xFF302010 on a little-endian machine, which is the bitmap's own layout,
        // so rows can be copied whole.
        png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(m_png);
    });
    readImage();
    if (!bitmap.pixels || m_channels != 4)
        return;
    const int32_t width = bitmap.width < m_width ? bitmap.width : m_width;
    const int32_t height = bitmap.height < m_height ? bitmap.height : m_height;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bitmap.row(y), m_rows[static_cast<size_t>(y)], static_cast<size_t>(width) * 4);
}

void PngReader::readRgb(const LockInfo& bitmap)
{
    guarded([this] {
        expandToEightBits();
        if (m_colorType == PNG_COLOR_TYPE_GRAY || m_colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(m_png);
        if (m_colorType & PNG_COLOR_MASK_ALPHA)
            png_set_strip_alpha(m_png);
    });
    readImage();
    if (!bitmap.pixels || m_channels < 3)
        return;
    const int32_t width = bitmap.width < m_width ? bitmap.width : m_width;
    const int32_t height = bitmap.height < m_height ? bitmap.height : m_height;
    // A tRNS chunk expands to a fourth channel that the strip above does not cover, as it goes by
    // the colour type alone. Stepping by the real channel count skips that byte.
    const size_t step = static_cast<size_t>(m_channels);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = m_rows[static_cast<size_t>(y)];
        uint32_t* target = bitmap.row(y);
        for (int32_t x = 0; x < width; ++x, source += step)
            target[x] = 0xFF000000u | (uint32_t(source[0]) << 16) | (uint32_t(source[1]) << 8) | source[2];
    }
}

// Arranges for the last channel to be the mask value: real alpha where the file has it, otherwise
// the grey level. Colour without transparency is first reduced to grey, so a white mask pixel
// gives 255 and a black one 0.
void PngReader::readAlpha(const LockInfo& bitmap)
{
    guarded([this] {
        const bool hasTransparency = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
        png_set_expand(m_png);
        if ((m_colorType == PNG_COLOR_TYPE_PALETTE && !hasTransparency) || m_colorType == PNG_COLOR_TYPE_RGB)
            png_set_rgb_to_gray_fixed(m_png, 1, -1, -1);
        if (m_bitDepth == 16)
            png_set_strip_16(m_png);
    });
    readImage();
    if (!bitmap.pixels)
        return;
    // Pixels beyond a smaller mask keep the alpha they had.
    const int32_t width = bitmap.width < m_width ? bitmap.width : m_width;
    const int32_t height = bitmap.height < m_height ? bitmap.height : m_height;
    const size_t step = static_cast<size_t>(m_channels);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = m_rows[static_cast<size_t>(y)] + step - 1;
        uint32_t* target = bitmap.row(y);
        for (int32_t x = 0; x < width; ++x, source += step)
            target[x] = (target[x] & 0x00FFFFFFu) | (uint32_t(*source) << 24);
    }
}

} // namespace engine
