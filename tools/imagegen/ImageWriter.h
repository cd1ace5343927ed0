#pragma once
// Writes pictures as files with libpng and libjpeg, with fixed settings and no time stamps, so the same
// pixels always give the same bytes.

#include <string>

#include "engine/graphics/MemoryBitmap.h"

namespace imagegen {

// Throw engine::Exception when the file cannot be written. Folders on the way are created.
void writePng(const std::string& path, engine::MemoryBitmap& bitmap);
// The alpha channel alone, as an 8-bit grey picture: the mask the engine reads beside a JPEG.
void writeAlphaPng(const std::string& path, engine::MemoryBitmap& bitmap);
// The colour alone; pixels that are not opaque are flattened onto black unless `keepColour` (the picture
// has a mask, which supplies the alpha).
void writeJpeg(const std::string& path, engine::MemoryBitmap& bitmap, int quality, bool keepColour);

} // namespace imagegen
