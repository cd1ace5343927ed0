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

SortLayer::Key SortLayer::keyOf(Component* child)
{
    const engine::RectF& bounds = child->getBounds();
    return { bounds.bottom, bounds.right };
}

namespace {

// A child with the first key goes before one with the second: it stands higher, or as high and further
// right.
bool goesBefore(float bottom, float right, float otherBottom, float otherRight)
{
    return bottom < otherBottom || (bottom == otherBottom && otherRight < right);
}

// Nothing that goes before the first can stand after the second; false whenever a key is not a number, so
// such a list is never bisected.
bool inOrder(float bottom, float right, float nextBottom, float nextRight)
{
    return bottom < nextBottom || (bottom == nextBottom && right >= nextRight);
}

} // namespace

size_t SortLayer::disorderAt(size_t left, size_t right) const
{
    const Key& a = m_keys[left];
    const Key& b = m_keys[right];
    return inOrder(a.bottom, a.right, b.bottom, b.right) ? 0 : 1;
}

size_t SortLayer::disorderAround(size_t index) const
{
    size_t count = 0;
    if (index > 0)
        count += disorderAt(index - 1, index);
    if (index + 1 < m_keys.size())
        count += disorderAt(index, index + 1);
    return count;
}

size_t SortLayer::disorderAcross(size_t index) const
{
    return index > 0 && index + 1 < m_keys.size() ? disorderAt(index - 1, index + 1) : 0;
}

bool SortLayer::keysCurrent() const
{
    return m_keysRead && isTracking() && m_keysBreaks == trackingBreaks() && m_keys.size() == m_children.size();
}

void SortLayer::readKeys()
{
    m_keys.resize(m_children.size());
    for (size_t i = 0; i < m_children.size(); ++i)
        m_keys[i] = keyOf(m_children[i]);
    m_disorder = 0;
    for (size_t i = 1; i < m_keys.size(); ++i)
        m_disorder += disorderAt(i - 1, i);
    m_keysRead = true;
    m_keysBreaks = trackingBreaks();
}

// The first child the new one goes before: in a list in order the answer splits it in two, so it is
// searched from the child's old place (or the end) in growing steps, then bisected; otherwise every key is
// looked at from the front.
size_t SortLayer::insertionPoint(const Key& key, size_t skip) const
{
    const size_t count = m_keys.size();
    const bool skipping = skip < count;
    const size_t length = skipping ? count - 1 : count;
    const auto before = [&](size_t i) {
        const Key& other = m_keys[skipping && i >= skip ? i + 1 : i];
        return goesBefore(key.bottom, key.right, other.bottom, other.right);
    };
    const size_t disorder = skipping ? m_disorder - disorderAround(skip) + disorderAcross(skip) : m_disorder;
    if (disorder == 0) {
        const size_t hint = skipping ? skip : length;
        size_t low = 0;
        size_t high = length;
        if (hint < length && !before(hint)) {
            low = hint + 1;
            for (size_t step = 1;; step *= 2) {
                const size_t probe = hint + step;
                if (probe >= length)
                    break;
                if (before(probe)) {
                    high = probe;
                    break;
                }
                low = probe + 1;
            }
        } else {
            high = hint;
            for (size_t step = 1; step <= hint; step *= 2) {
                const size_t probe = hint - step;
                if (!before(probe)) {
                    low = probe + 1;
                    break;
                }
                high = probe;
            }
        }
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (before(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }
    for (size_t i = 0; i < length; ++i) {
        if (before(i))
            return i;
    }
    return length;
}

void SortLayer::addChild(Component* child)
{
    if (!child || hasChild(child))
        return;
    child->recalcBounds();
    if (!keysCurrent())
        readKeys();
    const Key key = keyOf(child);
    const size_t at = insertionPoint(key, m_keys.size());
    const size_t split = at > 0 && at < m_keys.size() ? disorderAt(at - 1, at) : 0;
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    m_disorder = m_disorder - split + disorderAround(at);
    insertChild(at, child);
    addFlags(child->getFlags() | BoundsDirty);
    onChildAdded(child);
}

void SortLayer::resortChild(Component* child)
{
    if (!child)
        return;
    child->recalcBounds();
    const size_t from = indexOf(child);
    if (from == kNotListed)
        return;
    if (!keysCurrent())
        readKeys();
    const size_t to = insertionPoint(m_keys[from], from);
    if (to == from)
        return;
    m_disorder = m_disorder - disorderAround(from) + disorderAcross(from);
    const auto at = [this](size_t index) { return m_keys.begin() + static_cast<std::ptrdiff_t>(index); };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
    moveChild(from, to);
    m_disorder = m_disorder - disorderAcross(to) + disorderAround(to);
}

void SortLayer::onChildRemoved(Component*)
{
    m_keysRead = false;
}

void SortLayer::onChildBoundsChanged(Component* child)
{
    if (!keysCurrent())
        return;
    const size_t index = indexOf(child);
    if (index == kNotListed) {
        m_keysRead = false;
        return;
    }
    m_disorder -= disorderAround(index);
    m_keys[index] = keyOf(child);
    m_disorder += disorderAround(index);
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
