/*
 * Turns the elements of a font definition into calls on one font, where the picture and metrics
 * must come before the glyphs because each glyph is placed using them.
 */
#include "engine/graphics/FontHandler.h"

#include "engine/core/App.h"
#include "engine/graphics/Font.h"
#include "engine/io/AttributeSet.h"

namespace engine {

void FontHandler::startElement(const std::string& name, const AttributeSet& attributes)
{
    if (name == "font") {
        attributes.getString("face", "");
        const std::string imageName = attributes.getString("image", "");
        FontMetrics metrics;
        metrics.height = attributes.getInt("height", 0);
        metrics.spaceWidth = attributes.getInt("spaceWidth", 0);
        metrics.gap = attributes.getInt("gap", 0);
        metrics.leftOverlap = attributes.getInt("leftOverlap", 0);
        metrics.rightOverlap = attributes.getInt("rightOverlap", 0);
        metrics.topOverlap = attributes.getInt("topOverlap", 0);
        metrics.bottomOverlap = attributes.getInt("bottomOverlap", 0);
        m_font->setImage(m_font->getOwner()->getImage(imageName), metrics);
    } else if (name == "glyph") {
        const int32_t c = attributes.getInt("char", 0);
        // The font's tables hold 256 entries, and placing a glyph needs the picture's width. A
        // skipped glyph takes no cell, so the following ones are laid out as if it were absent.
        if (c < 0 || c > 255 || !m_font->getImage())
            return;
        m_font->addGlyph(static_cast<uint8_t>(c), attributes.getInt("a", 0), attributes.getInt("b", 0),
                         attributes.getInt("c", 0));
    }
}

} // namespace engine
