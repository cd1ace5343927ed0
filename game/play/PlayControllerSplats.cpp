// The play controller's splats: score points fly from where they were earned to the HUD's score, which
// counts them when they arrive; the badges and the zap reward rise where they were shown.

#include "engine/core/StringUtils.h"
#include "game/play/PlayController.h"

namespace game {

namespace {

// Where the HUD shows the score.
const engine::Vec2 kScoreDestination { 570.0f, 130.0f };

// What a score splat carries to the HUD when its life is over.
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

void PlayController::showScoreSplat(int32_t points, const engine::Vec2& point, FollowerColor color)
{
    m_playerState->addScore(points, color != FollowerColor::None);
    if (engine::Splat* splat = createScoreSplat("scoreSplat", points, point))
        splat->setDestination(kScoreDestination.x, kScoreDestination.y);
}

engine::Splat* PlayController::createScoreSplat(
    const std::string& definition, int32_t points, const engine::Vec2& point)
{
    if (!m_splats)
        return nullptr;
    engine::Splat* splat = m_splats->createSplat(
        definition, point.x, point.y, &SplatAward::arrive, new SplatAward(points, m_hud.get()));
    if (splat)
        splat->setText(engine::formatChecked("%d", { points }));
    return splat;
}

void PlayController::showComboSplat(int32_t count, const engine::Vec2& point, FollowerColor color)
{
    showBadge(engine::formatChecked("Combo\\n%dX", { count }), point, color);
}

void PlayController::showBadge(const std::string& text, const engine::Vec2& point, FollowerColor color)
{
    if (!m_splats)
        return;
    if (engine::Splat* badge = m_splats->createSplat("comboBg", point.x, point.y, nullptr, nullptr)) {
        const engine::Color tint = colorValue(color);
        badge->setColorMode(engine::ColorMode::Additive);
        badge->setColorRGB(tint.r - 0.9f, tint.g - 0.9f, tint.b - 0.9f);
    }
    if (engine::Splat* label = m_splats->createSplat("comboText", point.x, point.y, nullptr, nullptr))
        label->setText(text);
}

} // namespace game
