#include "engine/ui/TextButton.h"

#include "engine/ui/TextItem.h"

namespace engine {

TextButton::~TextButton() = default;

// The label tints additively, so the add colours show; with their defaults (0, 0, 0) it looks untinted.
bool TextButton::setFonts(const std::string& up, const std::string& over, const std::string& active)
{
    if (up.empty() || over.empty())
        return false;
    m_upFont = up;
    m_overFont = over;
    m_activeFont = active.empty() ? over : active;
    if (!m_label) {
        m_label = new TextItem;
        m_label->setColorMode(ColorMode::Additive);
        addChild(m_label);
    }
    m_label->setFontName(m_upFont);
    setOwnFlags(Input | Update);
    recalcBounds();
    m_upColor.setRGB(0.0f, 0.0f, 0.0f);
    m_overColor.setRGB(0.0f, 0.0f, 0.0f);
    m_activeColor.setRGB(0.0f, 0.0f, 0.0f);
    showState();
    return true;
}

void TextButton::setAddColors(const Color& up, const Color& over, const Color& active)
{
    m_upColor = up;
    m_overColor = over;
    m_activeColor = active;
    // The label shows the colour of the state it is in from the start, not only after the first change:
    // left at the component's white, the additive tint would paint the whole label white.
    showState();
}

void TextButton::showState()
{
    if (!m_label)
        return;
    switch (getState()) {
    case ButtonState::Up:
    case ButtonState::PressedOutside:
        m_label->setFontName(m_upFont);
        m_label->setColor(m_upColor);
        break;
    case ButtonState::Over:
        m_label->setFontName(m_overFont);
        m_label->setColor(m_overColor);
        break;
    case ButtonState::Pressed:
        m_label->setFontName(m_activeFont);
        m_label->setColor(m_activeColor);
        break;
    }
}

void TextButton::setText(const std::string& text)
{
    if (m_label)
        m_label->setText(text);
}

void TextButton::setXAlign(int32_t align)
{
    if (m_label)
        m_label->setXAlign(align);
}

void TextButton::setYAlign(int32_t align)
{
    if (m_label)
        m_label->setYAlign(align);
}

void TextButton::addTextStyle(uint8_t bits)
{
    if (m_label)
        m_label->addStyle(bits);
}

std::string TextButton::getText()
{
    return m_label ? m_label->getText() : std::string();
}

} // namespace engine
