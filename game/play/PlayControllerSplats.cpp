// The play controller's score splats: their points rise and fade over the maze while the HUD's score counts
// them, each placed clear of the popups shown with it.

#include <algorithm>

#include "engine/core/StringUtils.h"
#include "game/play/PlayController.h"
#include "game/world/PopupPlacement.h"

namespace game {

namespace {

// What a score splat carries to the HUD when it has faded.
class SplatAward : public engine::Object {
public:
    SplatAward(int32_t points, GameHud* hud)
        : m_points(points)
        , m_hud(hud)
    {
    }

    static void arrive(engine::Object* data)
    {
        auto* award = dynamic_cast<SplatAward*>(data);
        if (award && award->m_hud)
            award->m_hud->addToScore(award->m_points);
    }

private:
    int32_t m_points;
    engine::Ref<GameHud> m_hud;
};

} // namespace

void PlayController::showZapSplat(int32_t points, const engine::Vec2& point)
{
    m_playerState->addScore(points, false);
    createScoreSplat("zoogZapSplat", points, point);
}

void PlayController::showScoreSplat(int32_t points, const engine::Vec2& point, int32_t colorIndex)
{
    m_playerState->addScore(points, colorIndex != 4);
    createScoreSplat("scoreSplat", points, point);
}

engine::Vec2 PlayController::popupPlace(const engine::Vec2& point) const
{
    // Half the width of the widest popup text ("CHAIN BONUS!"), and room for the first line above.
    constexpr float kHalfWidth = 60.0f;
    constexpr float kRise = 20.0f;
    const Maze* maze = getMaze();
    if (!maze || maze->getWidth() <= 0)
        return point;
    const engine::Point offset = maze->getGridOffset();
    const float left = static_cast<float>(offset.x), top = static_cast<float>(offset.y);
    const float right = left + static_cast<float>(maze->getWidth() * maze->getCellSize());
    if (right - left < 2.0f * kHalfWidth)
        return point;
    return engine::Vec2 { std::clamp(point.x, left + kHalfWidth, right - kHalfWidth), std::max(point.y, top + kRise) };
}

engine::Splat* PlayController::createScoreSplat(
    const std::string& definition, int32_t points, const engine::Vec2& point)
{
    if (!m_splats)
        return nullptr;
    engine::Splat* splat = m_splats->createSplat(
        definition, point.x, point.y, &SplatAward::arrive, new SplatAward(points, m_hud.get()));
    if (!splat)
        return nullptr;
    splat->setText(engine::formatChecked("%d", { points }));
    settlePopup(*m_splats, getMaze(), *splat);
    return splat;
}

void PlayController::showComboSplat(int32_t count, const engine::Vec2& point, int32_t colorIndex)
{
    showBadge(getSplats(), getMaze(), engine::formatChecked("Combo\\n%dX", { count }), point, colorIndex);
}

} // namespace game
