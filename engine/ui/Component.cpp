/*
 * Keeps a component's placement, look, flags and parent link, and hands mouse events on. Flags
 * climb to the parents through addFlags and removeFlags, so a container's own word tells whether
 * anything below it needs work. m_ownFlags holds bits that removeFlags must leave set, while
 * m_blockFlags masks bits only when they are tested. A mouse event fires its signal first and then
 * the overridable handlers.
 */
#include "engine/ui/Component.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/App.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/RenderContext.h"
#include "engine/graphics/WaveEffect.h"
#include "engine/ui/Container.h"

namespace engine {

Component::Component() = default;

Component::~Component()
{
    if (m_registered) {
        if (App* app = getApp())
            app->unregisterComponent(this);
    }
    clearEffects();
}

void Component::setPosition(const Vec2& position)
{
    m_position = position;
    addFlags(BoundsDirty);
}

void Component::setPositionXY(float x, float y)
{
    m_position.set(x, y);
    addFlags(BoundsDirty);
}

void Component::setScaleXY(float sx, float sy)
{
    m_scale.set(sx, sy);
    addFlags(BoundsDirty);
}

void Component::setFont(Font* font)
{
    m_font = font;
    addFlags(BoundsDirty);
}

void Component::setRenderObject(WaveEffect* effect)
{
    m_renderObject = effect;
}

// A component renamed to the empty name stays registered under it, so the entry is dropped whenever one
// was made, not only while the name is non-empty: otherwise the registry would keep a pointer to a
// destroyed component.
void Component::setName(const std::string& name)
{
    App* app = getApp();
    // Unregister while m_name is still the name the entry was made under.
    if (m_registered && app)
        app->unregisterComponent(this);
    m_name = name;
    m_registered = app != nullptr;
    if (app)
        app->registerComponent(this);
}

void Component::applyRenderState(RenderContext& context)
{
    // The position is multiplied by the scale the context has before this component's own is
    // applied: position 10 under a context scale of 2 moves by 20.
    context.translate(context.getScaleX() * m_position.x, context.getScaleY() * m_position.y);
    context.scale(m_scale.x, m_scale.y);
    context.rotate(m_rotation);
    context.multiplyAlpha(m_alpha);
    // Font, colour, smoothing and effect are set only when the component has its own; otherwise
    // the context keeps what the parents put there.
    if (m_font)
        context.setFont(m_font.get());
    if (m_colorMode != ColorMode::None) {
        context.setColorRGB(m_color.r, m_color.g, m_color.b);
        context.setColorMode(m_colorMode);
    }
    if (m_smoothType != 0)
        context.setSmoothing(static_cast<uint32_t>(m_smoothType));
    if (m_renderObject)
        context.setEffect(m_renderObject.get());
}

bool Component::containsPoint(const Vec2& point)
{
    return m_bounds.containsPoint(point.x, point.y);
}

// The point is in the parent's coordinates, because Container::hitTest subtracts its own position
// before asking its children.
Component* Component::hitTest(uint32_t flags, Vec2& point)
{
    return testFlags(flags) && containsPoint(point) ? this : nullptr;
}

// Works from the top down, subtracting positions only; the topmost component's own position is not
// subtracted. A point (100, 50), for a component at (30, 10) in a container at (20, 5) below the
// root, becomes (50, 35).
void Component::toLocal(Vec2& point)
{
    if (!m_parent)
        return;
    m_parent->toLocal(point);
    point -= m_position;
}

void Component::toParentLocal(Vec2& point)
{
    if (m_parent)
        m_parent->toLocal(point);
}

// Works on the block mask alone, so m_flags and the parents' flags do not change. Unblocking shows
// the component only if Visible is set in m_flags.
void Component::setVisible(bool visible)
{
    if (visible)
        unblockFlags(Visible);
    else
        blockFlags(Visible);
}

void Component::setInputEnabled(bool enabled)
{
    if (enabled)
        setOwnFlags(Input);
    else
        clearOwnFlags(Input);
}

void Component::update(FrameEvent& event)
{
    // event.origin is the sum of the ancestors' positions, which Container::update adds up on the
    // way down.
    m_absolutePosition = event.origin + m_position;
    updateEffects(event);
}

std::string Component::debugLine()
{
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
        "\" flags=\"%x\" refCount=\"%d\" bounds=\"(%.2f,%.2f),(%.2f,%.2f)\" />", m_flags, refCount(),
        static_cast<double>(m_bounds.left), static_cast<double>(m_bounds.top),
        static_cast<double>(m_bounds.right), static_cast<double>(m_bounds.bottom));
    std::string line = "<";
    line += getTypeName();
    line += " name=\"";
    line += m_name.empty() ? std::string_view("[unknown]") : std::string_view(m_name);
    line += "\" ";
    line += (m_ownFlags & Delete) ? "DELETE" : "";
    line += " visible=\"";
    line += isVisible() ? "true" : "false";
    line += numbers;
    return line;
}

void Component::debugDump(int32_t depth)
{
    App* app = getApp();
    if (!app)
        return;
    // A negative depth would turn into a huge size_t, hence the clamp to zero.
    const std::string line = std::string(static_cast<size_t>(std::max(depth, 0)), '\t') + debugLine() + "\n";
    app->log("%s", line.c_str());
}

// An override that does not call this version silences the signal and both onLeftButtonDown
// handlers.
void Component::leftButtonDown(MouseEvent& event)
{
    leftDownSignal.fire(&event);
    onLeftButtonDownAt(event.point);
}

void Component::onLeftButtonDownAt(Vec2&)
{
    onLeftButtonDown();
}

void Component::leftButtonUp(MouseEvent& event)
{
    leftUpSignal.fire(&event);
    onLeftButtonUpAt(event.point);
}

void Component::onLeftButtonUpAt(Vec2&)
{
    onLeftButtonUp();
}

void Component::rightButtonDown(MouseEvent& event)
{
    rightDownSignal.fire(&event);
    onRightButtonDownAt(event.point);
}

void Component::onRightButtonDownAt(Vec2&)
{
    onRightButtonDown();
}

void Component::rightButtonUp(MouseEvent& event)
{
    rightUpSignal.fire(&event);
    onRightButtonUpAt(event.point);
}

void Component::onRightButtonUpAt(Vec2&)
{
    onRightButtonUp();
}

void Component::mouseMove(MouseEvent& event)
{
    moveSignal.fire(&event);
    onMouseMove(event.point);
}

void Component::mouseEnter(MouseEvent& event)
{
    enterSignal.fire(&event);
    onMouseEnterAt(event.point);
}

void Component::onMouseEnterAt(Vec2&)
{
    onMouseEnter();
}

void Component::mouseLeave(MouseEvent& event)
{
    leaveSignal.fire(&event);
    onMouseLeaveAt(event.point);
}

void Component::onMouseLeaveAt(Vec2&)
{
    onMouseLeave();
}

// The parent keeps count of its linked children's flags; both ends of a link are told.
void Component::setParent(Container* parent)
{
    if (m_parent)
        m_parent->childUnlinked(this);
    m_parent = parent;
    if (m_parent)
        m_parent->childLinked(this);
    // Each call takes one reference and clearParent gives one back, so a component listed in two
    // containers holds two.
    addRef();
}

void Component::clearParent(Container*)
{
    if (m_parent)
        m_parent->childUnlinked(this);
    m_parent = nullptr;
    // Must stay last: it may destroy this object.
    release();
}

void Component::addFlags(uint32_t bits)
{
    // With nothing new to add, the climb stops here.
    if ((bits & ~m_flags) == 0)
        return;
    const uint32_t before = m_flags;
    m_flags |= bits;
    if (m_parent) {
        m_parent->childFlagsChanged(before, m_flags);
        m_parent->addFlags(bits);
    }
}

void Component::removeFlags(uint32_t bits)
{
    if ((m_flags & bits & ~m_ownFlags) == 0)
        return;
    const uint32_t before = m_flags;
    // Own bits survive: with flags 5 and own flags 1, removing 5 leaves 1.
    m_flags = (m_flags & ~bits) | m_ownFlags;
    if (m_parent) {
        // The parent's counts must change before its flags, because Container::removeFlags puts
        // back every bit that the counts still show on a child.
        m_parent->childFlagsChanged(before, m_flags);
        m_parent->removeFlags(bits);
    }
}

void Component::updateEffects(FrameEvent& event)
{
    if (m_effects.empty())
        return;
    // An effect may detach itself or others; the copy keeps each alive while it runs.
    const std::vector<Ref<ComponentEffect>> effects = m_effects;
    for (const Ref<ComponentEffect>& effect : effects)
        effect->update(event, *this);
}

void Component::setOwnFlags(uint32_t bits)
{
    m_ownFlags |= bits;
    addFlags(bits);
}

void Component::clearOwnFlags(uint32_t bits)
{
    // Cleared first, since removeFlags keeps whatever is in m_ownFlags.
    m_ownFlags &= ~bits;
    removeFlags(bits);
}

void Component::addEffect(ComponentEffect* effect)
{
    if (effect && !hasEffect(effect))
        m_effects.emplace_back(effect);
    // Container::update passes over children without Update or Delete, so an effect would not run
    // without this flag. removeEffect leaves it set.
    setOwnFlags(Update);
}

void Component::removeEffect(ComponentEffect* effect)
{
    auto it = std::find_if(m_effects.begin(), m_effects.end(),
        [effect](const Ref<ComponentEffect>& e) { return e.get() == effect; });
    if (it != m_effects.end())
        m_effects.erase(it);
}

void Component::clearEffects()
{
    // Swapped out first, so m_effects is already empty if destroying an effect leads back here.
    std::vector<Ref<ComponentEffect>> effects;
    effects.swap(m_effects);
}

bool Component::hasEffect(const ComponentEffect* effect) const
{
    return std::any_of(m_effects.begin(), m_effects.end(),
        [effect](const Ref<ComponentEffect>& e) { return e.get() == effect; });
}

void Component::disconnectFrom(SignalBase& signal)
{
    // The guard bounds the loop even if the connection never reads as gone: three delegates allow
    // at most four passes.
    for (size_t guard = signal.delegateCount() + 1; guard > 0 && isConnectedTo(&signal); --guard)
        signal.disconnectOne(this);
}

} // namespace engine
