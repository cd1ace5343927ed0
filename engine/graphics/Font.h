#pragma once
// A bitmap font of up to 256 glyphs cut from one picture.

#include "engine/core/Object.h"

namespace engine {

class Font : public Object {
};

} // namespace engine
