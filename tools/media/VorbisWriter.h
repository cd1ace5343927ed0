#pragma once
// Encodes float samples as an Ogg Vorbis stream with libvorbisenc: the sound generator writes the game's
// sounds with it, the tests make their sound files. The same samples and settings give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct VorbisSettings {
    int32_t channels = 1;
    int32_t rate = 44100;
    float quality = 0.3f; // libvorbisenc's VBR quality, -0.1 to 1
    uint32_t serial = 1;  // the Ogg stream's serial number
    // Bytes after which a page is closed early; 0 leaves the page size to libogg.
    int32_t pageFill = 0;
};

// Samples interleaved by channel, -1 to 1. False with the reason when the encoder refuses the settings.
bool encodeVorbis(const std::vector<float>& interleaved, const VorbisSettings& settings, std::vector<uint8_t>& out,
                  std::string& error);

} // namespace media
