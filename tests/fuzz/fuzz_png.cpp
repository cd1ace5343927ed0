// Feeds arbitrary bytes to the PNG decoder as a picture without a mask, then draws what it decoded.

#include <cstddef>
#include <cstdint>

#include "FuzzApp.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/io/MemoryInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzApp app(data, size);
    engine::Ref<engine::MemoryBitmap> bitmap = new engine::MemoryBitmap;
    engine::Ref<engine::MemoryInputStream> picture = new engine::MemoryInputStream(data, size);
    try {
        bitmap->decode(picture.get(), false, nullptr);
    } catch (const engine::Exception&) {
    }
    fuzz::touchEveryPixel(*bitmap);
    return 0;
}
