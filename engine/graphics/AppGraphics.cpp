// App's construction, its picture and font caches and its picture, font and graphics-context factories.
// The constructor and destructor live here because the caches they build and clear hold pictures and fonts.

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/FileSystem.h"
#include "engine/graphics/Bitmap.h"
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
        // Nothing holds a reference yet, so a failed load has to free the object here before the
        // exception goes on to the caller.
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

App::App() : m_fileSystem(new FileSystem)
{
    // Registered last, once the file system exists.
    setApp(this);
}

App::~App()
{
    // The caches are emptied while getApp can still return this object. Clearing drops only the
    // cache's own references; a picture or font held elsewhere outlives it.
    m_fileSystem.reset();
    m_components.clear();
    m_fontCache.clear();
    m_imageCache.clear();
    // An App constructed later has taken the registration over and must keep it.
    if (getApp() == this)
        setApp(nullptr);
}

Bitmap* App::getImage(const std::string& name)
{
    // An entry that holds null counts as a miss and is loaded again. If the load throws, the cache
    // stays as it was.
    auto it = m_imageCache.find(name);
    if (it != m_imageCache.end() && it->second)
        return it->second.get();
    Bitmap* image = loadImage(name);
    if (image)
        m_imageCache[name] = image;
    return image;
}

// Shares its cache with getImage under the same names: whichever loads a name first decides the
// picture both return until it is purged.
Bitmap* App::getDiskImage(const std::string& name)
{
    auto it = m_imageCache.find(name);
    if (it != m_imageCache.end() && it->second)
        return it->second.get();
    Bitmap* image = loadDiskImage(name);
    if (image)
        m_imageCache[name] = image;
    return image;
}

Font* App::getFont(const std::string& name)
{
    auto it = m_fontCache.find(name);
    if (it != m_fontCache.end() && it->second)
        return it->second.get();
    Font* font = loadFont(name);
    if (font)
        m_fontCache[name] = font;
    return font;
}

// As with the pictures, a name already cached by getFont is returned without touching the disk.
Font* App::getDiskFont(const std::string& name)
{
    auto it = m_fontCache.find(name);
    if (it != m_fontCache.end() && it->second)
        return it->second.get();
    Font* font = loadDiskFont(name);
    if (font)
        m_fontCache[name] = font;
    return font;
}

bool App::addImage(Bitmap* image, const std::string& name)
{
    // The name is taken even when its entry holds null. On false no reference was added, so the
    // image remains the caller's concern.
    if (!image || m_imageCache.count(name))
        return false;
    m_imageCache[name] = image;
    return true;
}

// Looks only in the cache and never loads; null means the name is absent or its entry is empty.
Bitmap* App::findImage(const std::string& name)
{
    auto it = m_imageCache.find(name);
    return it == m_imageCache.end() ? nullptr : it->second.get();
}

void App::dumpImageCache()
{
    log("name\twidth\theight\t#components\tbytes\n");
    for (auto& [name, image] : m_imageCache) {
        if (!image)
            continue;
        const int32_t width = image->getWidth();
        const int32_t height = image->getHeight();
        // The byte count is worked out from the size, not measured: a 64 by 32 picture with any
        // alpha type but 0 is listed with 4 components and 8192 bytes.
        const int32_t components = image->getAlphaType() != 0 ? 4 : 3;
        log("%s\t%d\t%d\t%d\t%d\n", name.c_str(), width, height, components, width * height * components);
    }
}

void App::purgeImages()
{
    for (auto it = m_imageCache.begin(); it != m_imageCache.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the picture. A caller
        // that keeps a pointer from getImage across a purge therefore needs its own reference. The
        // loop goes on from erase's result because the erased iterator is no longer valid.
        if (!it->second || it->second->refCount() == 1)
            it = m_imageCache.erase(it);
        else
            ++it;
    }
}

void App::purgeFonts()
{
    for (auto it = m_fontCache.begin(); it != m_fontCache.end();) {
        // The same rule as for pictures: a font survives only while something besides the cache
        // refers to it.
        if (!it->second || it->second->refCount() == 1)
            it = m_fontCache.erase(it);
        else
            ++it;
    }
}


Bitmap* App::loadImage(const std::string& path)
{
    return loadBitmap(path, false);
}

Bitmap* App::loadDiskImage(const std::string& path)
{
    return loadBitmap(path, true);
}

// The new picture does not enter the cache, so purgeImages does not reach it unless addImage gives
// it a name.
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
