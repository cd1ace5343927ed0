/*
 * Finds places in the maze for popups so that several shown at once stay apart. A popup is
 * measured from its children's bounds, the rectangles of the other popups are gathered, and
 * clearPlace steps up and down from the wished point until the rectangle crosses none of them.
 * settlePopup moves the popup and records it in a static waiting list, which shownPopups reads
 * beside the factory's children; settleNotice only returns a place and records nothing. Y grows
 * downwards, so rising means subtracting from the top edge.
 */
#include "game/world/PopupPlacement.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "game/world/GridObject.h"
#include "game/world/Maze.h"

namespace game {

namespace {

// The gap kept between two popups shown at once.
constexpr float kPopupGap = 2.0f;
// A notice's largest scale while it can be seen: 1.2 as it enters, 1.25 as it fades out growing.
constexpr float kNoticeOvershoot = 1.25f;

// The popup's extent about its own position, at its full size.
engine::RectF extentOf(engine::Container& popup)
{
    engine::RectF extent(0.0f, 0.0f, 0.0f, 0.0f);
    bool first = true;
    for (size_t i = 0; i < popup.getChildCount(); ++i) {
        engine::Component* part = popup.getChild(i);
        part->recalcBounds();
        // The first part replaces the zero rectangle instead of joining it, which keeps the
        // popup's origin out of the extent: a single part from 10 to 30 gives a left edge of 10,
        // not 0. A popup without children keeps the zero rectangle.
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
    // Pruned on each call. An entry with a parent is dropped so that it is not counted both here
    // and among the factory's children; a count of 1 means this list holds the last reference.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                      [](const auto& entry) { return entry.second->getParent() || entry.second->refCount() == 1; }),
        waiting.end());
    return waiting;
}

bool crosses(const engine::RectF& a, const engine::RectF& b)
{
    // The comparisons are strict, so rectangles that merely share an edge do not cross.
    return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

} // namespace

std::vector<engine::RectF> shownPopups(
    engine::SplatFactory& splats, float grownUp, const engine::Splat* skip, const engine::Splat* partner)
{
    std::vector<engine::Splat*> others;
    for (size_t i = 0; i < splats.getChildCount(); ++i)
        if (auto* other = dynamic_cast<engine::Splat*>(splats.getChild(i)))
            others.push_back(other);
    for (const auto& [factory, other] : waitingPopups())
        if (factory == &splats)
            others.push_back(other.get());
    std::vector<engine::RectF> shown;
    for (engine::Splat* other : others) {
        if (other == skip || other == partner)
            continue;
        engine::RectF rect = placedAt(extentOf(*other), other->getPosition());
        rect.top -= grownUp;
        shown.push_back(rect);
    }
    return shown;
}

std::optional<engine::Vec2> clearPlace(const Maze* maze, const engine::RectF& extent, float rise, float sweep,
    const engine::Vec2& from, const std::vector<engine::RectF>& shown)
{
    if (!maze || maze->getWidth() <= 0)
        return std::nullopt;
    const engine::Point offset = maze->getGridOffset();
    const float cell = static_cast<float>(maze->getCellSize());
    const engine::RectF area(static_cast<float>(offset.x), static_cast<float>(offset.y),
        static_cast<float>(offset.x) + cell * static_cast<float>(maze->getWidth()),
        static_cast<float>(offset.y) + cell * static_cast<float>(maze->getHeight()));
    // The range of positions, not of edges, that keeps the extent within the maze. With a maze top
    // of 0, a rise of 30 and an extent top of -10, the highest position is 40: the popup's edge
    // starts at 30 and ends its rise at 0.
    const float lowest = area.left - extent.left, highest = area.right - extent.right;
    const float top = area.top + rise - extent.top, bottom = area.bottom - extent.bottom;
    // An extent too large for the maze leaves an empty range, which must be caught before
    // std::clamp, as that needs its low bound not above its high one.
    if (lowest > highest || top > bottom)
        return std::nullopt;
    const engine::Vec2 start { std::clamp(from.x, lowest, highest), std::clamp(from.y, top, bottom) };
    const float step = extent.height() + kPopupGap;
    const auto clear = [&](const engine::Vec2& at) {
        engine::RectF rect = placedAt(extent, at);
        rect.top -= sweep;
        return std::none_of(shown.begin(), shown.end(), [&](const engine::RectF& r) { return crosses(r, rect); });
    };
    // Enough steps to cross the whole range from either end: for a range of 100 and a step of 22
    // this gives 5, and 5 * 22 = 110 passes the far end.
    const auto tries = static_cast<int32_t>((bottom - top) / step) + 1;
    // Only y is varied; x keeps its clamped value. At k = 0 both candidates are the start itself,
    // and after that the upper one wins when both are clear at the same distance.
    for (int32_t k = 0; k <= tries; ++k) {
        const engine::Vec2 above { start.x, start.y - step * static_cast<float>(k) };
        const engine::Vec2 below { start.x, start.y + step * static_cast<float>(k) };
        if (above.y >= top && clear(above))
            return above;
        if (below.y <= bottom && clear(below))
            return below;
    }
    // Nothing was clear, so staying inside the maze counts for more than avoiding an overlap.
    return start;
}

void settlePopup(engine::SplatFactory& splats, const Maze* maze, engine::Splat& popup, engine::Splat* partner)
{
    const engine::Vec2 from = popup.getPosition();
    // The others are compared where they stand now, with no growth and no sweep; the rise only
    // counts against the top of the maze. The partner is left out because it is meant to lie over
    // the popup.
    const std::optional<engine::Vec2> place
        = clearPlace(maze, extentOf(popup), kPopupRise, 0.0f, from, shownPopups(splats, 0.0f, &popup, partner));
    if (!place)
        return;
    popup.setPositionXY(place->x, place->y);
    auto& waiting = waitingPopups();
    // Recorded after the move, so the next popup made in this frame sees the settled position. The
    // entry holds a reference, which keeps the popup alive while it waits.
    waiting.emplace_back(&splats, &popup);
    if (partner) {
        // Shifted by the popup's own displacement, which keeps their offset. The popup has already
        // moved, so the saved old position is needed here.
        partner->setPositionXY(partner->getPosition().x + place->x - from.x, partner->getPosition().y + place->y - from.y);
        waiting.emplace_back(&splats, partner);
    }
}

engine::Vec2 settleNotice(
    engine::SplatFactory* splats, const Maze* maze, engine::Container& notice, const engine::Vec2& point, float rise)
{
    const engine::RectF extent = extentOf(notice);
    // Scaled about the notice's position, so room is kept for its largest size: a top of -20
    // becomes -25.
    const engine::RectF grown(extent.left * kNoticeOvershoot, extent.top * kNoticeOvershoot,
        extent.right * kNoticeOvershoot, extent.bottom * kNoticeOvershoot);
    // Both flights are covered in full: the shown popups are grown by their rise here, and the
    // notice's rectangle is swept up by its own rise in clearPlace.
    const std::vector<engine::RectF> shown = splats ? shownPopups(*splats, kPopupRise) : std::vector<engine::RectF> {};
    return clearPlace(maze, grown, rise, rise, point, shown).value_or(point);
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
        // The offset can go below zero: a component of 1.0 gives 0.1, while 0.5 gives -0.4.
        badge->setColorRGB(tint.r - 0.9f, tint.g - 0.9f, tint.b - 0.9f);
    }
    engine::Splat* label = splats->createSplat("comboText", point.x, point.y, nullptr, nullptr);
    if (label)
        label->setText(text);
    // With a badge, its extent alone decides the place and the label follows as partner. Without
    // one the label is settled by itself, which is why its text is set before it is measured.
    if (badge)
        settlePopup(*splats, maze, *badge, label);
    else if (label)
        settlePopup(*splats, maze, *label);
}

} // namespace game
