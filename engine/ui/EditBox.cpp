/*
 * Keeps a printable string and a cursor index in step with two child components, one showing the
 * text and one drawn as the blinking cursor. While the box is active, the application's key and
 * character signals reach the handlers, which edit the string at the index; textChanged then hands
 * it to the text item and fires textSignal, and placeCursor moves the cursor image. The index
 * stays between 0 and the text's length, which every insert and erase relies on. Before setParts
 * has run, edits still work on the string but nothing is shown.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/os/Desktop.h"
#include "engine/ui/ControlKey.h"
#include "engine/graphics/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextItem.h"

namespace engine {

namespace {

EditBox::ClipboardReader& clipboardReader()
{
    static EditBox::ClipboardReader reader = [](std::string& text) {
        text = os::clipboardText();
        return !text.empty();
    };
    return reader;
}

} // namespace

void EditBox::setClipboardReader(ClipboardReader reader)
{
    clipboardReader() = std::move(reader);
}

EditBox::EditBox() = default;

EditBox::~EditBox()
{
    // Goes first because it hides the cursor and disconnects the handlers, so it needs the parts
    // that are released below.
    deactivate();
    m_cursor.reset();
    m_textItem.reset();
    m_textFont.reset();
}

void EditBox::setParts(
    const std::string& background, const std::string& cursorImage, const std::string& fontName)
{
    App* app = getApp();
    if (!app)
        return;
    addChild(new Image(app->getImage(background)));
    m_textItem = new TextItem;
    m_textItem->setFontName(fontName);
    m_textItem->setXAlign(0);
    addChild(m_textItem.get());
    m_cursor = new Image(app->getImage(cursorImage));
    addChild(m_cursor.get());
    m_textFont = app->getFont(fontName);
    placeCursor();
}

void EditBox::setBlinkTime(float seconds)
{
    // The countdown is set as well, so the new period starts now instead of after the old one runs
    // out.
    m_blinkPeriod = m_blinkCountdown = seconds;
}

void EditBox::setTextOffset(const Vec2& offset)
{
    if (m_textItem)
        m_textItem->setPosition(offset);
}

void EditBox::setCursorOffset(const Vec2& offset)
{
    m_cursorOffset = offset;
    placeCursor();
}

void EditBox::restartBlink()
{
    if (m_cursor)
        m_cursor->setVisible(true);
    m_blinkCountdown = m_blinkPeriod;
}

void EditBox::placeCursor()
{
    if (!m_cursor || !m_textFont)
        return;
    // The cursor stands after the width of the text before it: at index 3 in "Hello" it is the
    // width of "Hel" plus the offset.
    const std::string before = m_text.substr(0, static_cast<size_t>(m_cursorIndex));
    m_cursor->setPositionXY(
        m_cursorOffset.x + static_cast<float>(m_textFont->getStringWidth(before)), m_cursorOffset.y);
}

void EditBox::textChanged()
{
    if (m_textItem)
        m_textItem->setText(m_text);
    textSignal.fire(m_text);
}

void EditBox::setText(const std::string& text)
{
    m_text.clear();
    // Characters that are filtered out use up no length: with a maximum of 3, an "a", a tab and
    // "bcd" give "abc".
    for (char c : text) {
        if (static_cast<int32_t>(m_text.size()) >= m_maxLength)
            break;
        if (isPrintable(static_cast<unsigned char>(c)))
            m_text += c;
    }
    m_cursorIndex = static_cast<int32_t>(m_text.size());
    textChanged();
    placeCursor();
}

void EditBox::onChar(int32_t character)
{
    // Compared as signed numbers, so a negative maximum refuses every character instead of turning
    // into a huge limit.
    if (static_cast<int64_t>(m_text.size()) >= m_maxLength)
        return;
    if (!isPrintable(character))
        return;
    m_text.insert(static_cast<size_t>(m_cursorIndex), 1, static_cast<char>(character));
    ++m_cursorIndex;
    restartBlink();
    textChanged();
    placeCursor();
}

void EditBox::onKeyDown(int32_t key)
{
    const int32_t length = static_cast<int32_t>(m_text.size());
    bool edited = false;
    switch (key) {
    case kBackspace:
        if (m_cursorIndex > 0) {
            m_text.erase(static_cast<size_t>(m_cursorIndex - 1), 1);
            --m_cursorIndex;
            edited = true;
        }
        break;
    case kEnd:
        m_cursorIndex = length;
        break;
    case kHome:
        m_cursorIndex = 0;
        break;
    case kLeft:
        m_cursorIndex = std::max(m_cursorIndex - 1, 0);
        break;
    case kRight:
        m_cursorIndex = std::min(m_cursorIndex + 1, length);
        break;
    case kDelete:
        if (m_cursorIndex < length) {
            m_text.erase(static_cast<size_t>(m_cursorIndex), 1);
            edited = true;
        }
        break;
    case kV:
        // paste reports its own change, so edited stays false here and textSignal does not fire
        // twice.
        if (ControlKey::isHeld())
            paste();
        break;
    default:
        // Keys the box does not handle leave before the blink restarts, so they do not disturb the
        // cursor.
        return;
    }
    // Text and index are both final by now, so a listener of textSignal that reads them sees the
    // finished edit.
    restartBlink();
    if (edited)
        textChanged();
    placeCursor();
}

// The pasted text goes into player names, the registry and score requests: it passes the same filter as
// typed characters, and no more of it is taken than there is room for.
void EditBox::paste()
{
    std::string clipboard;
    if (!clipboardReader() || !clipboardReader()(clipboard))
        return;
    // Negative when the maximum was lowered below the present length, since setMaxLength does not
    // cut the text: maximum 5 with 8 characters gives -3, and nothing is pasted.
    const int64_t room = static_cast<int64_t>(m_maxLength) - static_cast<int64_t>(m_text.size());
    if (room <= 0)
        return;
    std::string accepted;
    for (char c : clipboard) {
        if (c == '\0' || static_cast<int64_t>(accepted.size()) >= room)
            break;
        if (isPrintable(static_cast<unsigned char>(c)))
            accepted += c;
    }
    if (accepted.empty())
        return;
    m_text.insert(static_cast<size_t>(m_cursorIndex), accepted);
    m_cursorIndex += static_cast<int32_t>(accepted.size());
    textChanged();
    placeCursor();
}

void EditBox::onKeyRepeat(int32_t key, int32_t count)
{
    // Each repeat is a full key press, so three repeats of Backspace can fire textSignal three
    // times.
    for (int32_t i = 0; i < count; ++i)
        onKeyDown(key);
}

void EditBox::update(FrameEvent& event)
{
    Component::update(event);
    m_blinkCountdown -= event.elapsed;
    // Toggles at most once per update and drops the overshoot, so a long frame does not make the
    // cursor flicker to catch up.
    if (m_blinkCountdown < 0.0f) {
        if (m_cursor)
            m_cursor->setVisible(!m_cursor->isVisible());
        m_blinkCountdown = m_blinkPeriod;
    }
}

void EditBox::activate()
{
    if (m_cursor)
        restartBlink();
    App* app = getApp();
    // The three signals are connected and disconnected together, so testing one is enough to keep
    // a second activate from connecting the handlers twice.
    if (app && !isConnectedTo(&app->keyDownSignal)) {
        app->keyDownSignal.connect(this, &EditBox::onKeyDown);
        app->keyRepeatSignal.connect(this, &EditBox::onKeyRepeat);
        app->characterSignal.connect(this, &EditBox::onChar);
    }
    setOwnFlags(Update);
}

void EditBox::deactivate()
{
    if (m_cursor)
        m_cursor->setVisible(false);
    if (App* app = getApp()) {
        disconnectFrom(app->keyDownSignal);
        disconnectFrom(app->keyRepeatSignal);
        disconnectFrom(app->characterSignal);
    }
    clearOwnFlags(Update);
}

} // namespace engine
