/*
 * Compresses interleaved float samples into a complete Ogg Vorbis stream held in memory. Samples
 * go to the encoder in chunks, come back as blocks, become packets and then pages, and append
 * copies each page into the result. The three header packets have to go out before the audio, and
 * the encoder is drained after each chunk until the last page has been copied.
 */
#include "tools/soundgen/OggWriter.h"

#include <algorithm>
#include <stdexcept>
#include <vorbis/vorbisenc.h>

namespace soundgen {

std::vector<uint8_t> encodeVorbis(
    const std::vector<float>& interleaved, int32_t channels, int32_t rate, float quality, uint32_t serial)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refuses these settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));

    std::vector<uint8_t> out;
    ogg_page page;
    // Copied at once, as a page only points into the stream's own buffers, which later calls
    // reuse.
    auto append = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing closes the page here even if it is not full, because Vorbis audio must begin on a
    // new page.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool atEnd = false;
    bool wroteEnd = false;
    while (!atEnd) {
        // For 2500 frames the chunks are 1024, 1024, 452 and then 0; the empty one tells the
        // encoder that the input is over.
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            wroteEnd = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int32_t c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(page);
                    if (ogg_page_eos(&page))
                        atEnd = true;
                }
            }
        }
        // Ends the loop even if no page marked as last came out above; whatever the stream still
        // holds is flushed first.
        if (wroteEnd && !atEnd) {
            while (ogg_stream_flush(&stream, &page) != 0)
                append(page);
            atEnd = true;
        }
    }
    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace soundgen
