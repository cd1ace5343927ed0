#pragma once
// A button with a text label whose font and add colour follow the button's state.

#include "engine/ui/Button.h"

namespace engine {

class TextItem;

class TextButton : public Button {
public:
    TextButton() = default;
    ~TextButton() override;

    std::string getTypeName() override { return "TextButton"; }
    void showState() override;

    virtual void setText(const std::string& text);
    virtual void setXAlign(int32_t align);
    virtual void setYAlign(int32_t align);
    virtual void addTextStyle(uint8_t bits);
    virtual std::string getText();
    // False without an up or an over font name.
    virtual bool setFonts(const std::string& up, const std::string& over, const std::string& active);
    virtual void setAddColors(const Color& up, const Color& over, const Color& active);

    TextItem* getLabel() const { return m_label; }

private:
    std::string m_upFont;
    std::string m_overFont;
    std::string m_activeFont;
    TextItem* m_label = nullptr;
    Color m_upColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_overColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_activeColor { 1.0f, 1.0f, 1.0f, 1.0f };
};

} // namespace engine
