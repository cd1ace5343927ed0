/*
 * Feeds the samples to libvorbis in chunks and collects the resulting Ogg pages in a byte vector.
 * Samples become blocks, blocks become packets and packets become pages; the blocks that are ready
 * are drained before the next chunk goes in. Three header packets go ahead of the sound, and a
 * write of zero frames marks its end.
 */
#include "tools/media/VorbisWriter.h"

#include <algorithm>
#include <vorbis/vorbisenc.h>

namespace media {

bool encodeVorbis(const std::vector<float>& interleaved, const VorbisSettings& settings, std::vector<uint8_t>& out,
                  std::string& error)
{
    out.clear();
    const int32_t channels = settings.channels;
    if (channels <= 0 || settings.rate <= 0) {
        error = "a sound needs channels and a rate";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, settings.rate, settings.quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refuses " + std::to_string(channels) + " channels at " +
                std::to_string(settings.rate) + " Hz, quality " + std::to_string(settings.quality);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The mask keeps the serial number from turning negative as an int.
    ogg_stream_init(&stream, static_cast<int>(settings.serial & 0x7FFFFFFF));

    ogg_page page;
    auto append = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    auto pageOut = [&]() {
        return settings.pageFill > 0 ? ogg_stream_pageout_fill(&stream, &page, settings.pageFill)
                                     : ogg_stream_pageout(&stream, &page);
    };
    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing closes the header pages, so that the sound starts on a fresh page, as Ogg Vorbis
    // requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    // Samples left over after the last whole frame are dropped.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool atEnd = false;
    bool wroteEnd = false;
    while (!atEnd) {
        // 2500 frames go in as 1024, 1024, 452 and then 0; empty input goes straight to the 0.
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            wroteEnd = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int32_t c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        // One chunk may complete no block or several, as the encoder cuts blocks to its own sizes.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (pageOut() != 0) {
                    append(page);
                    if (ogg_page_eos(&page))
                        atEnd = true;
                }
            }
        }
        // If no page carried the end flag, what the stream still holds is flushed and the loop
        // ends here instead of announcing the end again.
        if (wroteEnd && !atEnd) {
            while (ogg_stream_flush(&stream, &page) != 0)
                append(page);
            atEnd = true;
        }
    }
    // The block and the encoder state are cleared before info, which the state points to.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace media
