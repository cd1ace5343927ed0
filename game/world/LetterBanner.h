#pragma once
// A text spelt across the screen one letter tile at a time: each letter pops up after its own delay,
// bobs gently and bursts into particles when the banner is dismissed. The end-of-level messages use it.

#include <string>
#include <vector>

#include "engine/ui/Container.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/TextItem.h"

namespace engine {
class Font;
class ParticleSystemDef;
}

namespace game {

class LetterTile : public engine::Container {
public:
    enum State : int32_t { Growing = 0, Waiting = 1, Shown = 2, Hidden = 4 };

    LetterTile();
    ~LetterTile() override;

    std::string getTypeName() override { return "LetterTile"; }
    void update(engine::FrameEvent& event) override;

    void setup(char letter, engine::Font* font, const engine::ParticleSystemDef* definition, float delay);
    void show(const engine::Vec2& position);
    void burst();

    int32_t getState() const { return m_state; }
    bool isSpace() const { return m_space; }
    engine::TextItem* getText() const { return m_text.get(); }

private:
    engine::Ref<engine::ParticleSystem> m_burst;
    engine::Ref<engine::TextItem> m_text;
    float m_timer = 0.0f;
    float m_popTime = 0.2f;
    float m_delay = 0.0f;
    bool m_space = false;
    int32_t m_state = Hidden;
};

class LetterBanner : public engine::Container {
public:
    LetterBanner();
    ~LetterBanner() override;

    std::string getTypeName() override { return "LetterBanner"; }

    void setText(const std::string& text, float delayStep, float spacing, engine::Font* font,
        const engine::ParticleSystemDef* definition, float baseDelay);
    void show(const engine::Vec2& position);
    void burst();

    const std::vector<engine::Ref<LetterTile>>& getTiles() const { return m_tiles; }

private:
    std::vector<engine::Ref<LetterTile>> m_tiles;
    float m_spacing = 0.0f;
};

} // namespace game
