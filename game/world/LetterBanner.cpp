/*
 * Builds a row of letter tiles and plays them in and out. The banner must be given its text before
 * it is shown; showing places the tiles and starts their delays, and each tile then advances
 * itself on its own updates through waiting, growing and shown. Bursting hides the letters and
 * starts their particles.
 */
#include "game/world/LetterBanner.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/ui/ParticleSystemDef.h"
#include "engine/ui/SineWobble.h"

namespace game {

LetterTile::LetterTile() = default;

LetterTile::~LetterTile() = default;

// Has to run before show, which uses the text item created here.
void LetterTile::setup(char letter, engine::Font* font, const engine::ParticleSystemDef* definition, float delay)
{
    m_text = new engine::TextItem();
    if (font)
        m_text->setFont(font);
    m_text->setXAlign(1);
    m_text->setYAlign(1);
    m_text->setText(std::string(1, letter));
    m_text->setPositionXY(-3.0f, 0.0f);
    addChild(m_text.get());
    m_burst = new engine::ParticleSystem();
    if (definition)
        m_burst->setDefinition(*definition);
    addChild(m_burst.get());
    setVisible(false);
    m_delay = delay;
    m_space = letter == ' ';
}

void LetterTile::show(const engine::Vec2& position)
{
    // A space never leaves the hidden state, so burst passes it over too.
    if (m_space)
        return;
    setPosition(position);
    setOwnFlags(Update);
    m_text->setVisible(true);
    setScaleXY(0.0f, 0.0f);
    setVisible(true);
    if (m_delay > 0.0f) {
        m_timer = m_delay;
        m_state = Waiting;
    } else {
        m_timer = m_popTime;
        m_state = Growing;
    }
}

// Acts only on a tile that is growing or shown. The tile itself stays visible and just its text is
// hidden, because the particles are its child.
void LetterTile::burst()
{
    if (m_state != Growing && m_state != Shown)
        return;
    m_burst->stop();
    m_burst->start();
    m_text->setVisible(false);
    m_state = Hidden;
}

void LetterTile::update(engine::FrameEvent& event)
{
    if (m_state == Growing) {
        m_timer = std::max(m_timer - event.elapsed, 0.0f);
        // The scale rises evenly over the pop time of 0.2 seconds: with 0.15 left it is 0.25. The
        // clamp above makes the timer end at exactly zero, so the equality test below is reliable.
        const float s = 1.0f - m_timer / m_popTime;
        setScaleXY(s, s);
        if (m_timer == 0.0f)
            m_state = Shown;
    } else if (m_state == Waiting) {
        m_timer -= event.elapsed;
        if (m_timer < 0.0f) {
            m_state = Growing;
            m_timer = m_popTime;
        }
    }
    Container::update(event);
}

LetterBanner::LetterBanner() = default;

LetterBanner::~LetterBanner() = default;

void LetterBanner::setText(const std::string& text, float delayStep, float spacing, engine::Font* font,
    const engine::ParticleSystemDef* definition, float baseDelay)
{
    for (size_t i = 0; i < text.size(); ++i) {
        engine::Ref<LetterTile> tile = new LetterTile();
        addChild(tile.get());
        // With a step of 0.1 and a base of 0.5, the third character waits 0.7 seconds. Spaces use
        // up a step as well, which leaves a pause between words.
        tile->setup(text[i], font, definition, static_cast<float>(i) * delayStep + baseDelay);
        // Started ahead by a random time so that the letters bob out of step.
        const float period = engine::randomFloat(2.5f, 3.5f);
        tile->addEffect(new engine::SineWobble(0.0f, period, 0.0f, 5.0f, engine::randomFloat(0.0f, 2.0f)));
        m_tiles.push_back(tile);
    }
    m_spacing = spacing;
    setSmoothType(1);
}

void LetterBanner::show(const engine::Vec2& position)
{
    setPosition(position);
    float x = 0.0f;
    for (const engine::Ref<LetterTile>& tile : m_tiles) {
        // Advances before placing, so with a spacing of 40 the letters stand at 40, 80 and 120
        // from the banner's position. A space takes up its width although it shows nothing.
        x += m_spacing;
        tile->show(engine::Vec2 { x, 0.0f });
    }
}

void LetterBanner::burst()
{
    for (const engine::Ref<LetterTile>& tile : m_tiles)
        tile->burst();
}

} // namespace game
