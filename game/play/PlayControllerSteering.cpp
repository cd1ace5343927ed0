// Mouse steering: the mouse works as a virtual joystick held in a square around the anchor (the saved
// cursor point); its offset becomes the held directions, four arrows around the hero show it, and the
// cursor is pulled back toward the anchor once the hero goes the pushed way.

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "game/creatures/HeroWimbit.h"
#include "game/play/PlayController.h"
#include "game/world/GameServices.h"

namespace game {

namespace {

// The offset on each axis stays within 80 pixels of the anchor either way.
constexpr int32_t kSquareHalfSize = 80;
// This is 1/80, so an arrow reaches its full scale of 1.0 just at the square's edge.
constexpr float kArrowPerPixel = 0.0125f;
constexpr float kArrowFullAlpha = 0.8f;
constexpr float kDirectionThreshold = 50.0f;
// It must stay above kDirectionThreshold: the pull along the hero's heading stops at 60, where the
// offset still counts as a push.
constexpr float kPullThreshold = 60.0f;
constexpr float kPullSpeed = 20.0f;
// About 1/28 of the offset: 70 pixels give 2.5, which pullBy cuts to 2.
constexpr float kPullFraction = 0.035714287f;

// The theme image of each direction's arrow.
constexpr const char* kArrowImages[]
    = { "moveArrowNorth", "moveArrowEast", "moveArrowSouth", "moveArrowWest" };
// The arrows are drawn north and south first, east and west over them.
constexpr Direction kArrowDrawOrder[]
    = { Direction::North, Direction::South, Direction::East, Direction::West };

engine::Point anchorOf(const PlayController& owner)
{
    const engine::Vec2& saved = owner.getSavedCursor();
    return engine::Point(static_cast<int32_t>(saved.x), static_cast<int32_t>(saved.y));
}

// Negative values become 0, so the arrow opposite to the push vanishes. With dy at -40 the north
// arrow gets scale 0.5 and alpha 0.4, and the south arrow gets 0 for both.
void showArrow(engine::Image* arrow, float scaleX, float scaleY, float extent)
{
    if (!arrow)
        return;
    arrow->setScaleXY(std::max(0.0f, scaleX), std::max(0.0f, scaleY));
    arrow->setAlpha(std::max(0.0f, kArrowFullAlpha * extent));
}

// The result has no sign; the caller adds or subtracts it to move toward the anchor.
int32_t pullBy(float offset)
{
    return static_cast<int32_t>(std::fabs(offset * kPullFraction));
}

} // namespace

void PlayController::putCursor(const engine::Point& point)
{
    if (engine::App* app = engine::getApp())
        app->setCursorPosition(point);
}

void PlayController::restoreCursorPos()
{
    putCursor(anchorOf(*this));
}

bool PlayController::isAnyDirectionHeld() const
{
    return std::any_of(m_heldFlags.begin(), m_heldFlags.end(), [](bool held) { return held; });
}

engine::Image* PlayController::getSteerArrow(Direction direction) const
{
    if (!m_steerCursor || !isHeading(direction))
        return nullptr;
    return m_steerArrows[directionIndex(direction)].get();
}

void PlayController::setSystemCursor(bool useSystemCursor)
{
    engine::App* app = engine::getApp();
    if (useSystemCursor) {
        if (m_steerCursor) {
            m_steerCursor->setOwnFlags(engine::Component::Delete);
            m_steerCursor->removeAllChildren();
            m_steerCursor.reset();
            // The arrows are referenced here as well as by the container, so both sets of
            // references have to go.
            for (engine::Ref<engine::Image>& arrow : m_steerArrows)
                arrow.reset();
        }
        if (app)
            app->showSystemCursor(true);
        return;
    }
    // An existing container is kept with its arrows, so repeated calls don't build a second set.
    if (!m_steerCursor) {
        m_steerCursor = new engine::Container();
        Theme* theme = getTheme();
        for (const Direction direction : kArrowDrawOrder) {
            // The index comes from the direction, not from the loop's position, so kArrowImages
            // must follow directionIndex while the draw order is free to differ.
            const size_t i = directionIndex(direction);
            engine::Bitmap* picture = theme ? theme->getImage(kArrowImages[i]) : nullptr;
            m_steerArrows[i] = new engine::Image(picture);
            m_steerCursor->addChild(m_steerArrows[i].get());
        }
    }
    // The arrows stay hidden until steerWithMouse decides whether to show them.
    m_steerCursor->setVisible(false);
    if (m_gameScreen)
        m_gameScreen->addToLayer(ScreenLayer::Overlay, m_steerCursor.get());
    if (app)
        app->showSystemCursor(false);
}

// Reads the mouse offset, turns it into arrows and held directions, then moves the cursor back for
// the next frame. dx and dy keep the offset as read, so the pull-back at the end changes only x
// and y.
void PlayController::steerWithMouse(engine::FrameEvent& event)
{
    engine::Container* cursor = getSteerCursor();
    const engine::Point anchor = anchorOf(*this);
    // Directions flagged as held, as pressDirection does for keys, win over the mouse. Pinning the
    // cursor to the anchor leaves no old offset to steer with after the release.
    if (isAnyDirectionHeld()) {
        putCursor(anchor);
        if (cursor)
            cursor->setVisible(false);
        return;
    }
    GameServices* game = GameServices::instance();
    // Steering switched off in the options: the mouse is the player's again and no arrows show.
    if (game && !game->isMouseEnabled()) {
        if (cursor)
            cursor->setVisible(false);
        return;
    }
    engine::App* app = engine::getApp();
    // Without an App the mouse counts as resting on the anchor, so both offsets are 0.
    const engine::Point mouse = app ? app->getMousePosition() : anchor;
    int32_t x = std::clamp(mouse.x, anchor.x - kSquareHalfSize, anchor.x + kSquareHalfSize);
    int32_t y = std::clamp(mouse.y, anchor.y - kSquareHalfSize, anchor.y + kSquareHalfSize);
    // The real cursor is held to the square too, so moving back takes effect at once. With the
    // anchor at x 300, a mouse at 450 is put at 380 and dx is 80.
    putCursor(engine::Point(x, y));
    const float dx = static_cast<float>(x - anchor.x);
    const float dy = static_cast<float>(y - anchor.y);

    // Screen y grows downward, so a push to the north has a negative dy and needs the sign turned.
    showArrow(getSteerArrow(Direction::North), 1.0f, -kArrowPerPixel * dy, -kArrowPerPixel * dy);
    showArrow(getSteerArrow(Direction::South), 1.0f, kArrowPerPixel * dy, kArrowPerPixel * dy);
    showArrow(getSteerArrow(Direction::East), kArrowPerPixel * dx, 1.0f, kArrowPerPixel * dx);
    showArrow(getSteerArrow(Direction::West), -kArrowPerPixel * dx, 1.0f, -kArrowPerPixel * dx);
    if (cursor) {
        const bool arrows = !game || game->isHelperArrowsEnabled();
        cursor->setVisible(arrows);
        if (arrows)
            for (const engine::Ref<engine::Image>& arrow : m_steerArrows)
                arrow->setSmoothType(1);
    }

    // The comparison is strict: an offset of exactly 50 is still no push.
    const Direction horizontal = dx > kDirectionThreshold ? Direction::East
        : dx < -kDirectionThreshold                       ? Direction::West
                                                          : Direction::None;
    const Direction vertical = dy > kDirectionThreshold ? Direction::South
        : dy < -kDirectionThreshold                     ? Direction::North
                                                        : Direction::None;
    // The order matters: dx 70 with dy -60 gives North, East, so East is tried first. On equal
    // offsets the vertical direction goes last and leads.
    std::vector<Direction> directions;
    if (horizontal != Direction::None && vertical != Direction::None) {
        // The hero tries the most recent entry first: the larger offset leads, the other is its fallback.
        if (std::fabs(dx) > std::fabs(dy))
            directions = { vertical, horizontal };
        else
            directions = { horizontal, vertical };
    } else if (horizontal != Direction::None) {
        directions = { horizontal };
    } else if (vertical != Direction::None) {
        directions = { vertical };
    }
    // An empty list is passed on too, so a mouse near the anchor asks for no direction.
    setHeldDirections(std::move(directions));

    HeroWimbit* hero = getHero();
    if (!hero)
        return;
    const Direction heading = hero->getDirection();
    // At least one pixel, since short frames would otherwise round to no movement: 0.02 elapsed
    // gives 0.4, raised to 1, and 0.125 gives 2.5, cut to 2.
    const int32_t step = static_cast<int32_t>(std::max(kPullSpeed * event.elapsed, 1.0f));
    // When the hero already heads north, the cursor eases back only while it is more than 60
    // pixels out. A northward push he isn't following shrinks by a fraction each frame until it is
    // no longer beyond 50. The other three headings mirror this.
    if (heading == Direction::North) {
        if (dy < -kPullThreshold)
            y += step;
    } else if (y < anchor.y && dy < -kDirectionThreshold) {
        y += pullBy(dy);
    }
    if (heading == Direction::South) {
        if (dy > kPullThreshold)
            y -= step;
    } else if (y > anchor.y && dy > kDirectionThreshold) {
        y -= pullBy(dy);
    }
    // The horizontal pair works on x alone, so a diagonal push is pulled back on both axes in the
    // same frame.
    if (heading == Direction::East) {
        if (dx > kPullThreshold)
            x -= step;
    } else if (x > anchor.x && dx > kDirectionThreshold) {
        x -= pullBy(dx);
    }
    if (heading == Direction::West) {
        if (dx < -kPullThreshold)
            x += step;
    } else if (x < anchor.x && dx < -kDirectionThreshold) {
        x += pullBy(dx);
    }
    putCursor(engine::Point(x, y));
}

} // namespace game
