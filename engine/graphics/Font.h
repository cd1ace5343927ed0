#pragma once
// A bitmap font of up to 256 glyphs cut from one picture. The glyph rectangles are not stored in the
// definition: they are laid out left to right, in the order the glyphs are defined, wrapping at the
// picture's width, each in a cell of its width plus a gap on every side.

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/graphics/Bitmap.h"

namespace engine {

class App;

struct FontMetrics {
    int32_t height = 0;
    int32_t spaceWidth = 0;
    int32_t gap = 0;
    int32_t leftOverlap = 0;
    int32_t rightOverlap = 0;
    int32_t topOverlap = 0;
    int32_t bottomOverlap = 0;
};

class Font : public Object {
public:
    explicit Font(App* owner);

    bool hasGlyph(uint8_t c) const { return !m_rects[c].isEmpty(); }
    int32_t getStringWidth(const char* text) const;
    int32_t getStringWidth(const std::string& text) const { return getStringWidth(text.c_str()); }
    int32_t getHeight() const { return m_metrics.height; }
    int32_t getSpaceWidth() const { return m_metrics.spaceWidth; }
    int32_t getTopOffset() const { return -m_metrics.topOverlap; }
    int32_t getLineHeight() const { return m_metrics.height - m_metrics.bottomOverlap - m_metrics.topOverlap; }
    int32_t getGlyphOffset(uint8_t c) const { return m_a[c] - m_metrics.leftOverlap; }
    int32_t getGlyphAdvance(uint8_t c) const { return m_b[c] + m_c[c] - m_metrics.rightOverlap; }
    const Rect& getGlyphRect(uint8_t c) const { return m_rects[c]; }
    Bitmap* getImage() const { return m_image.get(); }

    // What a "font" element gives: the glyph picture and the metrics; the layout starts again at the top left.
    void setImage(Bitmap* image, const FontMetrics& metrics);
    void addGlyph(uint8_t c, int32_t a, int32_t b, int32_t cAfter);

    // Reads a definition through the application (archive or disk), or from a disk file.
    void load(const std::string& name);
    void loadFromFile(const std::string& path);

    App* getOwner() const { return m_owner; }

private:
    App* m_owner;
    Ref<Bitmap> m_image;
    int32_t m_a[256] = {};
    int32_t m_b[256] = {};
    int32_t m_c[256] = {};
    Rect m_rects[256] = {};
    FontMetrics m_metrics;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
};

} // namespace engine
