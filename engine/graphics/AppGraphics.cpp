// App's picture, font and graphics-context factories.

#include "engine/core/App.h"

namespace engine {

Bitmap* App::loadImage(const std::string&) { return nullptr; }
Bitmap* App::loadDiskImage(const std::string&) { return nullptr; }
Bitmap* App::createImage(int32_t, int32_t) { return nullptr; }
RenderContext* App::createGraphics(Surface*) { return nullptr; }
Font* App::loadFont(const std::string&) { return nullptr; }
Font* App::loadDiskFont(const std::string&) { return nullptr; }

} // namespace engine
