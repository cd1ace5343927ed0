/*
 * Decodes a JPEG stream through libjpeg into 32-bit pixels. Opening reads the header, checks the
 * size and starts decompression; decoding then pulls the rows and must follow a successful open.
 * libjpeg gets its bytes through callbacks that refill a small buffer from the stream. Its fatal
 * errors jump back to whichever of the two methods is running, which throws them as exceptions.
 */
#include "engine/graphics/JpegReader.h"

#include <csetjmp>
#include <cstdio>
#include <exception>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/InputStream.h"

namespace engine {

namespace {

constexpr size_t kSourceBufferSize = 4096;

} // namespace

// Holds everything the callbacks need. They are handed only the decompressor, so it must stay a
// direct member from whose address the whole state can be found.
struct JpegState {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf escape{};
    char message[JMSG_LENGTH_MAX] = {};
    InputStream* stream = nullptr;
    JOCTET* buffer = nullptr;
    bool startOfFile = true;
    bool created = false;
    bool streamFailed = false;
};

namespace {

JpegState* stateOf(j_common_ptr info)
{
    return reinterpret_cast<JpegState*>(reinterpret_cast<char*>(info) - offsetof(JpegState, decompressor));
}

JpegState* stateOf(j_decompress_ptr info)
{
    return stateOf(reinterpret_cast<j_common_ptr>(info));
}

// libjpeg requires this hook not to return. The text is saved before the jump because the landing
// point throws it.
void errorExit(j_common_ptr info)
{
    JpegState* state = stateOf(info);
    info->err->format_message(info, state->message);
    std::longjmp(state->escape, 1);
}

void outputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    if (App* app = getApp())
        app->log("JpegReader - %s\n", text);
}

void initSource(j_decompress_ptr info)
{
    stateOf(info)->startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr info)
{
    JpegState* state = stateOf(info);
    int32_t got = 0;
    // A C++ exception must not pass through libjpeg's C frames, so it becomes a flag. The error is
    // raised after the catch block, because jumping out of the handler would skip its clean-up.
    try {
        got = state->stream->read(state->buffer, static_cast<int32_t>(kSourceBufferSize));
    } catch (const std::exception&) {
        state->streamFailed = true;
        got = 0;
    }
    if (state->streamFailed)
        ERREXIT(info, JERR_FILE_READ);
    if (got <= 0) {
        // No data at the very start is an error. Later it means a truncated picture: an
        // end-of-image marker is supplied, so the decoder finishes with what it has.
        if (state->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        state->buffer[0] = 0xFF;
        state->buffer[1] = JPEG_EOI;
        got = 2;
    }
    info->src->next_input_byte = state->buffer;
    info->src->bytes_in_buffer = static_cast<size_t>(got);
    state->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // Each refill delivers at least two bytes, so this ends.
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        fillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

} // namespace

JpegReader::JpegReader() : m_state(new JpegState) {}

JpegReader::~JpegReader()
{
    // This also frees the read buffer, which comes from the decompressor's permanent pool.
    if (m_state->created)
        jpeg_destroy_decompress(&m_state->decompressor);
}

void JpegReader::open(InputStream* stream)
{
    m_stream = stream;
    if (!m_stream)
        throw Exception("JpegReader::open - no stream to read");
    JpegState* state = m_state.get();
    state->stream = stream;
    // The error hooks must be in place before the decompressor is created, since creating it can
    // already fail.
    state->decompressor.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = errorExit;
    state->errors.output_message = outputMessage;
    // Returns 0 when first passed and 1 after an error. decodeInto sets its own landing point,
    // because this one is valid only while this method runs.
    if (setjmp(state->escape))
        throw Exception(state->message);
    jpeg_create_decompress(&state->decompressor);
    state->created = true;
    state->buffer = static_cast<JOCTET*>((*state->decompressor.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&state->decompressor), JPOOL_PERMANENT, kSourceBufferSize));
    state->source.init_source = initSource;
    state->source.fill_input_buffer = fillInputBuffer;
    state->source.skip_input_data = skipInputData;
    state->source.resync_to_restart = jpeg_resync_to_restart;
    state->source.term_source = termSource;
    state->decompressor.src = &state->source;
    jpeg_read_header(&state->decompressor, TRUE);
    // Set after the header is read, because reading it fills in the default output format.
    state->decompressor.out_color_space = JCS_RGB;
    // Checked before decompression starts and allocates its working memory. The product is formed
    // in 64 bits so that large dimensions cannot wrap.
    if (int64_t(state->decompressor.image_width) * state->decompressor.image_height > kMaxPicturePixels)
        throw Exception("JpegReader::open - bad image size");
    jpeg_start_decompress(&state->decompressor);
    // The row buffer and the pixel loop rely on three bytes per pixel.
    if (state->decompressor.output_components != 3)
        ERREXIT(&state->decompressor, JERR_CONVERSION_NOTIMPL);
    m_width = static_cast<int32_t>(state->decompressor.output_width);
    m_height = static_cast<int32_t>(state->decompressor.output_height);
}

void JpegReader::decodeInto(const LockInfo& bitmap)
{
    JpegState* state = m_state.get();
    if (setjmp(state->escape))
        throw Exception(state->message);
    jpeg_decompress_struct* info = &state->decompressor;
    JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                info->output_width * 3, 1);
    const int32_t width = bitmap.width < m_width ? bitmap.width : m_width;
    while (info->output_scanline < info->output_height) {
        const int32_t y = static_cast<int32_t>(info->output_scanline);
        if (jpeg_read_scanlines(info, row, 1) != 1)
            break;
        // Rows below the bitmap are still read and dropped, because jpeg_finish_decompress reports
        // an error if rows are left over.
        if (!bitmap.pixels || y >= bitmap.height)
            continue;
        const JSAMPLE* source = row[0];
        uint32_t* target = bitmap.row(y);
        for (int32_t x = 0; x < width; ++x, source += 3)
            target[x] = 0xFF000000u | (uint32_t(source[0]) << 16) | (uint32_t(source[1]) << 8) | source[2];
    }
    jpeg_finish_decompress(info);
}

} // namespace engine
