#pragma once
// The base of everything drawn on screen: placement, look, the three flag words that decide whether it is
// drawn, updated and hit by the mouse, its bounds, attached per-frame effects and seven mouse signals.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/graphics/ColorMode.h"
#include "engine/ui/ComponentBounds.h"

namespace engine {

class Component;
class Container;
class Font;
class RenderContext;
class Scene;
class WaveEffect;

// The one record the scene fills for every mouse event; handlers must not keep it past their return.
struct MouseEvent {
    Component* target = nullptr;
    Vec2 point { 0.0f, 0.0f };
    int32_t buttons = 0; // 1 left held, 2 right held
    Scene* scene = nullptr;
};

// A per-frame modifier attached to a component (faders, slides, wobbles).
class ComponentEffect : public Object {
public:
    virtual void update(FrameEvent& event, Component& component) = 0;
};

class Component : public Object, public SignalReceiver {
public:
    enum Flag : uint32_t {
        Visible = 1,
        Input = 2,
        Update = 4,
        BoundsDirty = 8,
        Delete = 16,
    };

    Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual float getX() { return m_position.x; }
    virtual float getY() { return m_position.y; }
    virtual const Vec2& getPosition() { return m_position; }
    virtual const Vec2& getAbsolutePosition() { return m_absolutePosition; }
    virtual void setPosition(const Vec2& position);
    virtual void setPositionXY(float x, float y);
    virtual void setScaleXY(float sx, float sy);
    virtual void setScale(float s) { setScaleXY(s, s); }
    virtual const Vec2& getScale() { return m_scale; }
    virtual void setRotation(float rotation) { m_rotation = rotation; }
    virtual const RectF& getBounds() { return m_bounds; }
    virtual void setAlpha(float alpha) { m_alpha = alpha; }
    virtual float getAlpha() { return m_alpha; }
    virtual void setFont(Font* font);
    virtual void setColorRGB(float r, float g, float b) { m_color.setRGB(r, g, b); }
    virtual void setColor(const Color& color) { m_color = color; }
    virtual const Color& getColor() { return m_color; }
    virtual void setColorMode(ColorMode mode) { m_colorMode = mode; }
    virtual ColorMode getColorMode() { return m_colorMode; }
    virtual void setSmoothType(int32_t type) { m_smoothType = type; }
    virtual void setRenderObject(WaveEffect* effect);
    virtual void setName(const std::string& name);
    virtual const std::string& getName() { return m_name; }
    virtual std::string getTypeName() { return "Component"; }
    virtual void applyRenderState(RenderContext& context);
    virtual bool containsPoint(const Vec2& point);
    virtual Component* hitTest(uint32_t flags, Vec2& point);
    virtual void toLocal(Vec2& point);
    virtual void toParentLocal(Vec2& point);
    virtual void setVisible(bool visible);
    virtual bool isVisible() { return testFlags(Visible); }
    virtual void setInputEnabled(bool enabled);
    virtual bool isInputEnabled() { return testOwnFlags(Input); }
    virtual void activate() { }
    virtual void deactivate() { }
    virtual void draw(RenderContext& context) = 0;
    virtual void update(FrameEvent& event);
    virtual void recalcBounds() = 0;
    virtual void debugDump(int32_t depth);

    virtual void leftButtonDown(MouseEvent& event);
    virtual void onLeftButtonDownAt(Vec2& point);
    virtual void onLeftButtonDown() { }
    virtual void leftButtonUp(MouseEvent& event);
    virtual void onLeftButtonUpAt(Vec2& point);
    virtual void onLeftButtonUp() { }
    virtual void rightButtonDown(MouseEvent& event);
    virtual void onRightButtonDownAt(Vec2& point);
    virtual void onRightButtonDown() { }
    virtual void rightButtonUp(MouseEvent& event);
    virtual void onRightButtonUpAt(Vec2& point);
    virtual void onRightButtonUp() { }
    virtual void mouseMove(MouseEvent& event);
    virtual void onMouseMove(Vec2&) { }
    virtual void mouseEnter(MouseEvent& event);
    virtual void onMouseEnterAt(Vec2& point);
    virtual void onMouseEnter() { }
    virtual void mouseLeave(MouseEvent& event);
    virtual void onMouseLeaveAt(Vec2& point);
    virtual void onMouseLeave() { }

    virtual void setParent(Container* parent);
    // May destroy this component: the reference it held on itself while it had a parent is given back.
    virtual void clearParent(Container* parent);
    virtual Container* getParent() { return m_parent; }
    virtual void addFlags(uint32_t bits);
    virtual void removeFlags(uint32_t bits);
    virtual void updateEffects(FrameEvent& event);

    void setOwnFlags(uint32_t bits);
    void clearOwnFlags(uint32_t bits);
    void blockFlags(uint32_t bits) { m_blockFlags |= bits; }
    void unblockFlags(uint32_t bits) { m_blockFlags &= ~bits; }
    bool testFlags(uint32_t bits) const { return (m_flags & ~m_blockFlags & bits) != 0; }
    bool testOwnFlags(uint32_t bits) const { return (m_ownFlags & ~m_blockFlags & bits) != 0; }
    uint32_t getFlags() const { return m_flags; }
    uint32_t getOwnFlags() const { return m_ownFlags; }
    uint32_t getBlockFlags() const { return m_blockFlags; }
    Font* getFont() const { return m_font.get(); }

    void addEffect(ComponentEffect* effect);
    void removeEffect(ComponentEffect* effect);
    void clearEffects();
    bool hasEffect(const ComponentEffect* effect) const;

protected:
    // The debug-dump line without indentation or line end.
    std::string debugLine();
    // Drops every connection of this component to the signal (a plain disconnect would leave the signal in
    // this receiver's sender list).
    void disconnectFrom(SignalBase& signal);

    Container* m_parent = nullptr;
    std::string m_name;
    Vec2 m_position { 0.0f, 0.0f };
    Vec2 m_absolutePosition { 0.0f, 0.0f };
    Vec2 m_scale { 1.0f, 1.0f };
    float m_rotation = 0.0f;
    float m_alpha = 1.0f;
    Ref<Font> m_font;
    Color m_color { 1.0f, 1.0f, 1.0f, 1.0f };
    ColorMode m_colorMode = ColorMode::None;
    int32_t m_smoothType = 0;
    Ref<WaveEffect> m_renderObject;
    uint32_t m_ownFlags = 0;
    uint32_t m_flags = 0;
    uint32_t m_blockFlags = 0;
    ComponentBounds m_bounds { this };
    std::vector<Ref<ComponentEffect>> m_effects;

private:
    friend class ComponentBounds;
    friend class Container;

    // The component's place in its parent's list as the parent last numbered it; the parent checks it
    // before trusting it.
    size_t m_slot = 0;
    bool m_registered = false;

public:
    // Last, so that the fields a frame reads of every component share its first cache lines.
    Signal<MouseEvent*> leftDownSignal;
    Signal<MouseEvent*> leftUpSignal;
    Signal<MouseEvent*> rightDownSignal;
    Signal<MouseEvent*> rightUpSignal;
    Signal<MouseEvent*> moveSignal;
    Signal<MouseEvent*> enterSignal;
    Signal<MouseEvent*> leaveSignal;
};

} // namespace engine
