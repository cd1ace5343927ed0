#include "game/world/PopupPlacement.h"

#include <algorithm>
#include <vector>

#include "game/world/GridObject.h"
#include "game/world/Maze.h"

namespace game {

namespace {

// How far a popup rises over its life, and the gap kept between two popups shown at once.
constexpr float kPopupRise = 30.0f;
constexpr float kPopupGap = 2.0f;

// The popup's extent about its own position, at its full size.
engine::RectF extentOf(engine::Splat& popup)
{
    engine::RectF extent(0.0f, 0.0f, 0.0f, 0.0f);
    bool first = true;
    for (size_t i = 0; i < popup.getChildCount(); ++i) {
        engine::Component* part = popup.getChild(i);
        part->recalcBounds();
        if (first)
            extent = part->getBounds();
        else
            extent.unite(part->getBounds());
        first = false;
    }
    return extent;
}

engine::RectF placedAt(const engine::RectF& extent, const engine::Vec2& at)
{
    return engine::RectF(at.x + extent.left, at.y + extent.top, at.x + extent.right, at.y + extent.bottom);
}

// Popups settled that their factory still holds for its next update, where its children do not show them
// yet: popups made in one frame must see each other.
std::vector<std::pair<engine::SplatFactory*, engine::Ref<engine::Splat>>>& waitingPopups()
{
    static std::vector<std::pair<engine::SplatFactory*, engine::Ref<engine::Splat>>> waiting;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                      [](const auto& entry) { return entry.second->getParent() || entry.second->refCount() == 1; }),
        waiting.end());
    return waiting;
}

bool crosses(const engine::RectF& a, const engine::RectF& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

} // namespace

void settlePopup(engine::SplatFactory& splats, const Maze* maze, engine::Splat& popup, engine::Splat* partner)
{
    if (!maze || maze->getWidth() <= 0)
        return;
    const engine::Point offset = maze->getGridOffset();
    const float cell = static_cast<float>(maze->getCellSize());
    const engine::RectF area(static_cast<float>(offset.x), static_cast<float>(offset.y),
        static_cast<float>(offset.x) + cell * static_cast<float>(maze->getWidth()),
        static_cast<float>(offset.y) + cell * static_cast<float>(maze->getHeight()));
    const engine::RectF extent = extentOf(popup);
    const float lowest = area.left - extent.left, highest = area.right - extent.right;
    const float top = area.top + kPopupRise - extent.top, bottom = area.bottom - extent.bottom;
    if (lowest > highest || top > bottom)
        return;
    std::vector<engine::RectF> shown;
    std::vector<engine::Splat*> others;
    for (size_t i = 0; i < splats.getChildCount(); ++i)
        if (auto* other = dynamic_cast<engine::Splat*>(splats.getChild(i)))
            others.push_back(other);
    auto& waiting = waitingPopups();
    for (const auto& [factory, other] : waiting)
        if (factory == &splats)
            others.push_back(other.get());
    for (engine::Splat* other : others)
        if (other != &popup && other != partner)
            shown.push_back(placedAt(extentOf(*other), other->getPosition()));
    const engine::Vec2 from = popup.getPosition();
    const engine::Vec2 start { std::clamp(from.x, lowest, highest), std::clamp(from.y, top, bottom) };
    const float step = extent.height() + kPopupGap;
    const auto clear = [&](const engine::Vec2& at) {
        const engine::RectF rect = placedAt(extent, at);
        return std::none_of(shown.begin(), shown.end(), [&](const engine::RectF& r) { return crosses(r, rect); });
    };
    engine::Vec2 place = start;
    const auto tries = static_cast<int32_t>((bottom - top) / step) + 1;
    for (int32_t k = 0; k <= tries; ++k) {
        const engine::Vec2 above { start.x, start.y - step * static_cast<float>(k) };
        const engine::Vec2 below { start.x, start.y + step * static_cast<float>(k) };
        if (above.y >= top && clear(above)) {
            place = above;
            break;
        }
        if (below.y <= bottom && clear(below)) {
            place = below;
            break;
        }
    }
    popup.setPositionXY(place.x, place.y);
    waiting.emplace_back(&splats, &popup);
    if (partner) {
        partner->setPositionXY(partner->getPosition().x + place.x - from.x, partner->getPosition().y + place.y - from.y);
        waiting.emplace_back(&splats, partner);
    }
}

void showBadge(engine::SplatFactory* splats, const Maze* maze, const std::string& text, const engine::Vec2& point,
    int32_t colorIndex)
{
    if (!splats)
        return;
    engine::Splat* badge = splats->createSplat("comboBg", point.x, point.y, nullptr, nullptr);
    if (badge) {
        const engine::Color tint = colorValue(colorIndex);
        badge->setColorMode(1);
        badge->setColorRGB(tint.r - 0.9f, tint.g - 0.9f, tint.b - 0.9f);
    }
    engine::Splat* label = splats->createSplat("comboText", point.x, point.y, nullptr, nullptr);
    if (label)
        label->setText(text);
    if (badge)
        settlePopup(*splats, maze, *badge, label);
    else if (label)
        settlePopup(*splats, maze, *label);
}

} // namespace game
