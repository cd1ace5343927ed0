#pragma once
// One level on the map: a selector of four looks (plain, ticked, the current-level animation, the medal
// dot), a level label and a tooltip with the level's medal that fades in while the pointer is over the pin.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Container.h"
#include "game/world/GameMode.h"
#include "game/world/Medal.h"

namespace engine {
class Selector;
class TextItem;
} // namespace engine

namespace game {

class LevelManifest;
class MapPinHost;

class MapPin : public engine::Container {
public:
    enum Look : int32_t { Plain = 0, Checked = 1, Current = 2, MedalDot = 3 };
    enum class TooltipState { Hidden, FadingOut, FadingIn, Shown };
    // A full fade takes 0.3 seconds.
    static constexpr float kFadeRate = 3.3333f;

    explicit MapPin(MapPinHost& host);
    ~MapPin() override;

    std::string getTypeName() override { return "MapPin"; }
    void update(engine::FrameEvent& event) override;

    virtual void build(int32_t level, const LevelManifest& manifest);
    virtual void setLook(int32_t look);
    virtual void setLabelVisible(bool visible);
    virtual void showTooltip();
    virtual void hideTooltip();
    virtual engine::Container* getTooltip() { return m_tooltip.get(); }
    virtual int32_t getLevel() { return m_level; }

    int32_t getLook() const;
    engine::TextItem* getLabel() const { return m_label.get(); }
    TooltipState getTooltipState() const { return m_tooltipState; }
    float getTooltipAlpha() const { return m_tooltipAlpha; }

private:
    void buildTooltip(const engine::Vec2& mapPos, Medal medal);

    MapPinHost& m_host;
    int32_t m_level = 0;
    TooltipState m_tooltipState = TooltipState::Hidden;
    float m_tooltipAlpha = 0.0f;
    engine::Ref<engine::Selector> m_looks;
    engine::Ref<engine::TextItem> m_label;
    engine::Ref<engine::Container> m_tooltip;
};

// The mode whose saved medals a manifest's map shows: normal when its path holds "Normal", else retro.
GameMode manifestMode(const LevelManifest& manifest);

} // namespace game
