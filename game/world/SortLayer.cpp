#include "game/world/SortLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/RenderContext.h"

namespace game {

using engine::Component;

namespace {

// Closer than this many pixels to a foreground character drawn before it, a sprite is faded.
constexpr float kFadeDistance = 12.0f;
// Characters further above than this cannot be near anything later in the list.
constexpr float kFadeReach = 144.0f;
constexpr float kFadedAlpha = 0.3f;

} // namespace

SortLayer::~SortLayer() = default;

size_t SortLayer::insertionPoint(const engine::RectF& bounds) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        const engine::RectF& other = m_children[i]->getBounds();
        if (bounds.bottom < other.bottom || (bounds.bottom == other.bottom && other.right < bounds.right))
            return i;
    }
    return m_children.size();
}

void SortLayer::addChild(Component* child)
{
    if (!child || hasChild(child))
        return;
    child->recalcBounds();
    const size_t at = insertionPoint(child->getBounds());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), child);
    addFlags(child->getFlags() | BoundsDirty);
    child->setParent(this);
    onChildAdded(child);
}

void SortLayer::resortChild(Component* child)
{
    if (!child)
        return;
    child->recalcBounds();
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    const size_t current = static_cast<size_t>(it - m_children.begin());
    if (insertionPoint(child->getBounds()) == current + 1)
        return;
    m_children.erase(it);
    const size_t at = insertionPoint(child->getBounds());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), child);
}

void SortLayer::draw(engine::RenderContext& context)
{
    std::vector<Component*> characters;
    for (Component* child : m_children) {
        const std::string& name = child->getName();
        if (name == kForegroundCharacter) {
            characters.push_back(child);
            continue;
        }
        if (name == kBackgroundCharacter)
            continue;
        child->setAlpha(1.0f);
        const engine::Vec2 position = child->getPosition();
        for (size_t i = 0; i < characters.size();) {
            const engine::Vec2 other = characters[i]->getPosition();
            const float dx = other.x - position.x;
            const float dy = other.y - position.y;
            if (std::abs(dy) > kFadeReach) {
                characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (dx * dx + dy * dy < kFadeDistance * kFadeDistance)
                child->setAlpha(kFadedAlpha);
            ++i;
        }
    }
    Container::draw(context);
}

} // namespace game
