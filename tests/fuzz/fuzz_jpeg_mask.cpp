// Feeds arbitrary bytes to the JPEG decoder with a PNG alpha mask: the first four bytes (little-endian)
// give the length of the JPEG part, the rest of the input is the mask. Then draws what it decoded.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzApp.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/io/MemoryInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t claimed = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    const size_t jpegSize = std::min(claimed, size - 4);
    fuzz::FuzzApp app(data, size);
    engine::Ref<engine::MemoryBitmap> bitmap = new engine::MemoryBitmap;
    engine::Ref<engine::MemoryInputStream> picture = new engine::MemoryInputStream(data + 4, jpegSize);
    engine::Ref<engine::MemoryInputStream> mask
        = new engine::MemoryInputStream(data + 4 + jpegSize, size - 4 - jpegSize);
    try {
        bitmap->decode(picture.get(), true, mask.get());
    } catch (const engine::Exception&) {
    }
    fuzz::touchEveryPixel(*bitmap);
    return 0;
}
