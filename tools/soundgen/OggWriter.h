#pragma once
// Encodes float samples as an Ogg Vorbis stream with libvorbisenc. The same samples, quality and serial
// number give the same bytes.

#include <cstdint>
#include <vector>

namespace soundgen {

// Throws std::runtime_error when the encoder refuses the settings.
std::vector<uint8_t> encodeVorbis(
    const std::vector<float>& interleaved, int32_t channels, int32_t rate, float quality, uint32_t serial);

} // namespace soundgen
