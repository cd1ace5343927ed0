// App's picture, font and graphics-context factories.

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"

namespace engine {

namespace {

// The new object has no holder yet: the caller's Ref (or the cache) takes the first reference.
Bitmap* loadBitmap(const std::string& path, bool fromDisk)
{
    MemoryBitmap* bitmap = new MemoryBitmap;
    try {
        bitmap->load(path, fromDisk);
    } catch (...) {
        delete bitmap;
        throw;
    }
    return bitmap;
}

Font* loadFontFrom(App* app, const std::string& path, bool fromDisk)
{
    Font* font = new Font(app);
    try {
        if (fromDisk)
            font->loadFromFile(path);
        else
            font->load(path);
    } catch (...) {
        delete font;
        throw;
    }
    return font;
}

} // namespace

Bitmap* App::loadImage(const std::string& path)
{
    return loadBitmap(path, false);
}

Bitmap* App::loadDiskImage(const std::string& path)
{
    return loadBitmap(path, true);
}

Bitmap* App::createImage(int32_t width, int32_t height)
{
    MemoryBitmap* bitmap = new MemoryBitmap;
    bitmap->allocate(width, height);
    return bitmap;
}

RenderContext* App::createGraphics(Surface* surface)
{
    return new SoftRenderContext(surface);
}

Font* App::loadFont(const std::string& path)
{
    return loadFontFrom(this, path, false);
}

Font* App::loadDiskFont(const std::string& path)
{
    return loadFontFrom(this, path, true);
}

} // namespace engine
