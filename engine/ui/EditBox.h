#pragma once
// A single-line text entry: a background image, the entered text and a blinking cursor, driven directly by
// the application's key-down, key-repeat and character signals while active (there is no keyboard focus).
// Characters are Windows-1252 bytes; only printable ones (space to "~") are taken, typed or pasted.

#include <functional>
#include <string>

#include "engine/ui/Container.h"

namespace engine {

class Font;
class TextItem;

class EditBox : public Container {
public:
    // Fills the text with what the clipboard holds and returns true, or returns false when it holds no
    // text. By default it reads the system clipboard; tests replace it.
    using ClipboardReader = std::function<bool(std::string& text)>;
    static void setClipboardReader(ClipboardReader reader);

    static constexpr int32_t kBackspace = 8;
    static constexpr int32_t kEnd = 35;
    static constexpr int32_t kHome = 36;
    static constexpr int32_t kLeft = 37;
    static constexpr int32_t kRight = 39;
    static constexpr int32_t kDelete = 46;
    static constexpr int32_t kV = 86;

    EditBox();
    ~EditBox() override;

    std::string getTypeName() override { return "EditBox"; }
    void activate() override;
    void deactivate() override;
    void update(FrameEvent& event) override;

    void setParts(const std::string& background, const std::string& cursorImage, const std::string& fontName);
    void setMaxLength(int32_t length) { m_maxLength = length; }
    void setBlinkTime(float seconds);
    void setTextOffset(const Vec2& offset);
    void setCursorOffset(const Vec2& offset);
    const std::string& getText() const { return m_text; }
    // Replaces the text (printable characters only, cut at the maximum length), cursor at its end.
    void setText(const std::string& text);
    int32_t getCursorIndex() const { return m_cursorIndex; }
    Component* getCursor() const { return m_cursor.get(); }
    TextItem* getTextItem() const { return m_textItem.get(); }

    void onKeyDown(int32_t key);
    void onKeyRepeat(int32_t key, int32_t count);
    void onChar(int32_t character);

    static bool isPrintable(int32_t character) { return character >= 0x20 && character <= 0x7E; }

    // Fired with the new text after every change, typed, pasted or set.
    Signal<const std::string&> textSignal;

private:
    void paste();
    void restartBlink();
    void placeCursor();
    void textChanged();

    std::string m_text;
    int32_t m_maxLength = 12;
    Ref<Component> m_cursor;
    Ref<TextItem> m_textItem;
    Ref<Font> m_textFont;
    int32_t m_cursorIndex = 0;
    Vec2 m_cursorOffset { 0.0f, 0.0f };
    float m_blinkPeriod = 1.0f;
    float m_blinkCountdown = 1.0f;
};

} // namespace engine
