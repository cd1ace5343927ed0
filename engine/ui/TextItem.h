#pragma once
// Text in a bitmap font: one or more lines aligned about the position, with optional underline,
// strikethrough and drop shadow, and setters that print grouped numbers and clock times.

#include <string>
#include <vector>

#include "engine/ui/Component.h"

namespace engine {

class TextItem : public Component {
public:
    static constexpr uint8_t Underline = 1;
    static constexpr uint8_t Strikethrough = 2;
    static constexpr uint8_t Shadow = 4;

    TextItem();
    ~TextItem() override;

    std::string getTypeName() override { return "TextItem"; }
    void draw(RenderContext& context) override;
    void recalcBounds() override;
    virtual void drawLines(RenderContext& context);

    void setText(const std::string& text);
    std::string getText() const { return m_text; }
    const std::vector<std::string>& getLines() const { return m_lines; }
    void setXAlign(int32_t align);
    void setYAlign(int32_t align);
    int32_t getXAlign() const { return m_xAlign; }
    int32_t getYAlign() const { return m_yAlign; }
    void setFontName(const std::string& name);
    void setShadow(float opacity, float offsetX, float offsetY);
    void addStyle(uint8_t bits) { m_style |= bits; }
    uint8_t getStyle() const { return m_style; }
    void setNumber(int32_t value, const std::string& prefix);
    void setZeroPaddedNumber(uint32_t value, int32_t padMode);
    void setTime(int32_t seconds, bool showHours);

    // Puts a "," before every group of three digits that has more digits before it; a leading minus sign
    // is not a digit.
    static std::string groupDigits(const std::string& digits);

private:
    void setSingleLine(const std::string& text);

    std::string m_text;
    std::vector<std::string> m_lines;
    int32_t m_xAlign = 0;
    int32_t m_yAlign = 0;
    uint8_t m_style = 0;
    float m_shadowOpacity = 0.5f;
    Vec2 m_shadowOffset { 2.0f, 2.0f };
};

} // namespace engine
