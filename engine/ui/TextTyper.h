#pragma once
// Text that appears as if typed: a few characters at a time at a set rate, halting after each full stop,
// with the words wrapped to a line width and an optional first-line or hanging indent.

#include <string>
#include <vector>

#include "engine/ui/Component.h"

namespace engine {

class TextTyper : public Component {
public:
    TextTyper();
    ~TextTyper() override;

    std::string getTypeName() override { return "TextTyper"; }
    void draw(RenderContext& context) override;
    void update(FrameEvent& event) override;
    void recalcBounds() override { }

    virtual void setText(const std::string& text);
    virtual void setTypingParams(float lineWidth, float charactersPerSecond, float fullStopPause);
    virtual void setTextOffset(float firstLineX, float lineStartX);
    virtual void reset();
    virtual void resume();
    virtual void pause();
    virtual void finish();
    virtual bool isDone();
    virtual void splitWords(const std::string& text);
    virtual int32_t findSentenceEnd(int32_t from, int32_t to);

    const std::vector<std::string>& getWords() const { return m_words; }
    int32_t getRevealed() const { return m_revealed; }

private:
    std::vector<std::string> m_words;
    std::string m_text;
    int32_t m_revealed = 0;
    int32_t m_searchStart = 0;
    int32_t m_length = 0;
    float m_lineWidth;
    float m_charactersPerSecond = 30.0f;
    float m_fullStopPause = 0.0f;
    float m_countdown = 0.0f;
    float m_firstLineX = 0.0f;
    float m_lineStartX = 0.0f;
};

} // namespace engine
