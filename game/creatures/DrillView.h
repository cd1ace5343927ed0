#pragma once
// The burrowing monster's picture: a spinning drill, one looping flip-book per direction, that can be
// clipped to a rectangle so that it seems to sink into the floor and rise out of it.

#include "engine/core/Geometry.h"
#include "engine/ui/AnimImage.h"
#include "engine/ui/Container.h"
#include "engine/ui/Selector.h"
#include "game/world/Direction.h"

namespace game {

class Theme;

class DrillView : public engine::Container {
public:
    static constexpr float kFrameRate = 20.0f;
    static constexpr const char* kFramePrefixes[4] = { "res/monsters/tunnelZoog/drillerN",
        "res/monsters/tunnelZoog/drillerE", "res/monsters/tunnelZoog/drillerS", "res/monsters/tunnelZoog/drillerW" };

    std::string getTypeName() override { return "DrillView"; }
    void draw(engine::RenderContext& context) override;

    // The four flip-books, loaded by path; the theme is not needed for them.
    void init(Theme* theme);
    // Shows the direction's drill spinning; a direction outside North..West is refused.
    void setDirection(Direction direction);
    // Moves the drill picture inside the view.
    void setOffset(const engine::Vec2& offset);
    // Screen rectangle outside which nothing of the drill is drawn.
    void setClip(const engine::Rect& rect);
    void clearClip() { m_clipOn = false; }

    bool isClipOn() const { return m_clipOn; }
    const engine::Rect& getClip() const { return m_clip; }
    engine::Selector* getSelector() const { return m_selector.get(); }
    engine::AnimImage* getShown() const;

private:
    engine::Ref<engine::Selector> m_selector;
    engine::Rect m_clip { 0, 0, 0, 0 };
    bool m_clipOn = false;
};

} // namespace game
