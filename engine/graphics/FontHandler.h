#pragma once
// Reads a font definition into one Font: a "font" element with the glyph picture and metrics, then one
// "glyph" element per character with its three widths.

#include "engine/io/XmlContentHandler.h"

namespace engine {

class Font;

class FontHandler : public XmlDefaultHandler {
public:
    explicit FontHandler(Font* font) : m_font(font) {}

    void startElement(const std::string& name, const AttributeSet& attributes) override;

private:
    Font* m_font;
};

} // namespace engine
