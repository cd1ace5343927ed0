/*
 * Reveals a text character by character and wraps its words while drawing. setText() splits the
 * text into words and leaves the typer blocked with nothing shown, so resume() has to follow
 * before anything appears. update() raises m_revealed at the set rate and halts after full stops.
 * draw() lays the words out from the beginning each time and spends m_revealed on them until it is
 * used up.
 */
#include "engine/ui/TextTyper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/graphics/Font.h"
#include "engine/graphics/RenderContext.h"

namespace engine {

// The largest float as line width means no wrapping until setTypingParams() sets a real one.
TextTyper::TextTyper()
    : m_lineWidth(std::numeric_limits<float>::max())
{
    setOwnFlags(Visible | Update);
    addFlags(BoundsDirty);
}

TextTyper::~TextTyper() = default;

void TextTyper::setText(const std::string& text)
{
    m_text = text;
    m_length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    splitWords(text);
    reset();
}

void TextTyper::setTypingParams(float lineWidth, float charactersPerSecond, float fullStopPause)
{
    m_lineWidth = lineWidth;
    m_charactersPerSecond = charactersPerSecond;
    m_fullStopPause = fullStopPause;
}

void TextTyper::setTextOffset(float firstLineX, float lineStartX)
{
    m_firstLineX = firstLineX;
    m_lineStartX = lineStartX;
}

void TextTyper::reset()
{
    m_revealed = 0;
    m_searchStart = 0;
    blockFlags(Update);
}

void TextTyper::resume()
{
    // Also covers an empty text, which has nothing to type.
    if (m_revealed >= m_length)
        return;
    setOwnFlags(Update);
    unblockFlags(Update);
    // With the countdown at zero, the first update that has any elapsed time reveals something at
    // once.
    m_countdown = 0.0f;
}

void TextTyper::pause()
{
    blockFlags(Update);
}

void TextTyper::finish()
{
    m_revealed = m_length;
}

bool TextTyper::isDone()
{
    return m_revealed >= m_length;
}

void TextTyper::splitWords(const std::string& text)
{
    m_words.clear();
    std::string word;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            // Spaces become words of their own so that draw() can drop one at a line break. Two
            // spaces in a row leave an empty word between them, which draws nothing.
            m_words.push_back(word);
            m_words.emplace_back(" ");
            word.clear();
        } else if (c == '\\' && i + 1 < text.size()) {
            // Backslash and n make a line break word; before any other character the backslash is
            // dropped and that character kept. A lone backslash at the end of the text stays as it
            // is.
            ++i;
            if (text[i] == 'n') {
                m_words.push_back(word);
                m_words.emplace_back("\n");
                word.clear();
            } else {
                word += text[i];
            }
        } else {
            word += c;
        }
    }
    m_words.push_back(word);
}

// Searches from "from" up to but not including "to", and returns -1 if there is no full stop in
// that range.
int32_t TextTyper::findSentenceEnd(int32_t from, int32_t to)
{
    if (from < 0)
        from = 0;
    const size_t at = m_text.find('.', static_cast<size_t>(from));
    return at != std::string::npos && static_cast<int64_t>(at) < to ? static_cast<int32_t>(at) : -1;
}

void TextTyper::update(FrameEvent& event)
{
    const float dt = event.elapsed;
    m_countdown -= dt;
    if (m_countdown >= 0.0f)
        return;
    // A rate of 0 or less (or no rate at all) has no interval to wait: everything shows at once.
    if (!(m_charactersPerSecond > 0.0f) || !std::isfinite(m_charactersPerSecond)) {
        m_revealed = m_length;
    } else {
        const float interval = 1.0f / m_charactersPerSecond;
        const float steps = dt / interval;
        // At least one character per step, and more when the frame was longer than the interval:
        // at 10 per second, a frame of 0.25 s gives 2.5 steps and so 2 characters. The cap keeps
        // the conversion to an integer in range.
        int64_t n = steps >= 1.0f ? static_cast<int64_t>(std::min(steps, 2147483647.0f)) : 1;
        m_revealed = static_cast<int32_t>(std::min<int64_t>(m_revealed + n, m_length));
        const int32_t p = findSentenceEnd(m_searchStart, m_revealed);
        if (p >= 0) {
            // Characters beyond the full stop are taken back. In "Hi. Yes", a step from 2 to 5
            // finds the stop at 2 and leaves 3 revealed for the length of the pause.
            m_revealed = p + 1;
            m_countdown = m_fullStopPause;
        } else {
            m_countdown = interval;
        }
    }
    // Lies past the full stop just found, so the next search does not halt at it again.
    m_searchStart = m_revealed;
    if (isDone())
        blockFlags(Update);
}

void TextTyper::draw(RenderContext& context)
{
    Font* font = context.getFont();
    if (!font)
        return;
    // Words are placed relative to this translation, which is put back at the end.
    const Vec2 origin = context.getTranslation();
    const float lineHeight = static_cast<float>(font->getLineHeight());
    Vec2 pen(m_firstLineX, 0.0f);
    int32_t count = 0;
    auto drawAt = [&](const std::string& text) {
        context.setTranslation(origin.x + pen.x, origin.y + pen.y);
        context.drawTextAtOrigin(text.c_str());
        pen.x += static_cast<float>(font->getStringWidth(text));
    };
    for (size_t i = 0; i < m_words.size() && count < m_revealed; ++i) {
        const std::string& word = m_words[i];
        if (word == "\n") {
            pen.set(m_lineStartX, pen.y + lineHeight);
            continue;
        }
        const int32_t length = static_cast<int32_t>(word.size());
        const float w = static_cast<float>(font->getStringWidth(word));
        // A word is moved to a new line at most once: one that does not fit there either (the indent of
        // later lines may leave less room than the first) can never fit.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The full width of the word is tested, not that of the part shown, so a word starts
            // on the line where it will end and does not jump while being typed.
            if (pen.x + w <= m_lineWidth) {
                const int32_t shown = std::min(length, m_revealed - count);
                drawAt(word.substr(0, static_cast<size_t>(shown)));
                count += shown;
                break;
            }
            if (w > m_lineWidth || attempt == 1) {
                drawAt("...");
                // The dots use up the whole length of the word they replace, which keeps the count
                // in step with the text.
                count += length;
                break;
            }
            pen.set(m_lineStartX, pen.y + lineHeight);
            // A space that falls on the break is counted but not drawn, so the next word begins at
            // the line start.
            if (word == " ") {
                count += 1;
                break;
            }
        }
    }
    context.setTranslation(origin.x, origin.y);
}

} // namespace engine
