/*
 * Drives the in-game display from a layout file and the level's state. bindLayout has to run
 * first: it looks up the named components, builds the portrait and keeps the player state and
 * controller that update reads in each frame. Most parts may be absent from the layout, so the
 * methods test each pointer before using it. Score changes move a target, which the shown number
 * then follows over several frames.
 */
#include "game/world/GameHud.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameServices.h"
#include "game/world/Theme.h"

namespace game {

namespace {

// Appended to the hero's name to form the image names. The order must match the kPortrait
// constants, because the selector picks its children by index.
const char* const kPortraitFacings[] = { "North0", "East0", "South0", "West0" };

} // namespace

GameHud::GameHud() = default;

GameHud::~GameHud() = default;

void GameHud::bindLayout(const std::string& file, Level* controller)
{
    // Loading comes first because the lookups below search the loaded components; a failure throws
    // before any of them is bound.
    if (!loadLayout(file))
        throw engine::Exception("HUD parse error");
    if (controller)
        m_playerState = controller->getPlayerState();

    if (auto* group = find<engine::Container>("heroWimbitHudGroup")) {
        buildPortrait(*group, controller);
        group->setSmoothType(0);
        group->setOwnFlags(Update);
        group->addEffect(new engine::SineWobble(0.0f, 2.0f, 0.0f, 2.0f, 0.0f));
    }
    m_portraitTimer = engine::randomFloat(3.0f, 8.0f);

    m_scoreText = find<engine::TextItem>("scoreText");
    m_livesText = find<engine::TextItem>("cloneCountText");
    m_timerGroup = getComponent("timerGroup");
    m_timerText = find<engine::TextItem>("timerText");
    m_bonusLetterGroup = getComponent("bonusLetterGroup");
    m_specialMeter = find<engine::Image>("specialMeter");
    m_levelText = find<engine::TextItem>("levelText");
    if (m_timerGroup)
        m_timerGroup->setVisible(false);
    // Looks up "letter0" to "letter4"; a letter the layout lacks stays null and is skipped later.
    for (int32_t i = 0; i < kLetterCount; ++i)
        m_letters[static_cast<size_t>(i)] = getComponent("letter" + std::to_string(i));

    m_controller = controller;

    m_fpsOverlay = new engine::FpsOverlay("res/fonts/ArialNarrow14.xml");
    m_fpsOverlay->setPositionXY(20.0f, 20.0f);
    m_fpsOverlay->setVisible(false);
    m_fpsOverlay->setOwnFlags(Update);
    addChild(m_fpsOverlay.get());
}

void GameHud::buildPortrait(engine::Container& group, Level* controller)
{
    m_portrait = new engine::Selector;
    group.addChild(m_portrait.get());
    GameServices* game = GameServices::instance();
    const std::string hero = game ? game->getHeroName() : std::string();
    Theme* creatures = controller ? controller->getCreatureTheme() : nullptr;
    for (const char* facing : kPortraitFacings) {
        engine::Bitmap* bitmap = creatures ? creatures->getImage(hero + facing) : nullptr;
        // An image is added even when its bitmap is null, so there are always four children and
        // the indices stay valid.
        m_portrait->addChild(new engine::Image(bitmap));
    }
    m_portrait->select(kPortraitSouth, 0.0f, true);
}

void GameHud::update(engine::FrameEvent& event)
{
    TransitionScreen::update(event);
    updateScoreCounter(event);
    updateLivesText();
    updateLevelText();
    updatePortrait(event);
    updateBonusLetters();
    updateSpecialMeter();
}

void GameHud::updateLivesText()
{
    if (m_livesText && m_playerState)
        m_livesText->setText(engine::formatChecked("%02d", { m_playerState->getLives() }));
}

void GameHud::updateLevelText()
{
    GameServices* game = GameServices::instance();
    if (!m_levelText || !m_controller || !game)
        return;
    if (m_controller->getType() != LevelType::Bonus)
        m_levelText->setText(
            engine::formatChecked(game->getString("hudLevelTextFormat"), { game->getLevelNumber() }));
    else
        m_levelText->setText(engine::formatChecked(game->getString("hudBonusTextFormat"), {}));
}

// Sets target and shown score together, so the number jumps at once instead of counting up.
void GameHud::setScore(int32_t points)
{
    m_targetScore = m_shownScore = points;
    if (m_scoreText)
        m_scoreText->setZeroPaddedNumber(static_cast<uint32_t>(std::max(m_shownScore, 0)), 1);
}

int32_t GameHud::addToScore(int32_t points)
{
    // Only the target moves here; updateScoreCounter brings the display after it.
    m_targetScore += points;
    return points;
}

void GameHud::updateScoreCounter(engine::FrameEvent& event)
{
    if (m_shownScore == m_targetScore)
        return;
    m_stepTimer -= event.elapsed;
    if (m_stepTimer < 0.0f) {
        // The step shrinks as the gap closes. From 0 to 1000 it takes 5 steps of 100, then 8 of 50
        // from 500, then 10 of 10 from 900. 64-bit sums avoid overflow, and the minimum stops at
        // the target; a target below the shown score is therefore reached in one step.
        const int64_t difference = int64_t(m_targetScore) - m_shownScore;
        const int32_t step = difference > 500 ? 100 : (difference <= 100 ? 10 : 50);
        m_shownScore = static_cast<int32_t>(std::min<int64_t>(int64_t(m_shownScore) + step, m_targetScore));
        // The timer is reset rather than topped up, so a long frame still makes just one step.
        m_stepTimer = 0.01f;
    }
    // The display has no minus sign: a score below zero shows as zero rather than wrapping round.
    if (m_scoreText)
        m_scoreText->setZeroPaddedNumber(static_cast<uint32_t>(std::max(m_shownScore, 0)), 1);
}

void GameHud::updatePortrait(engine::FrameEvent& event)
{
    if (!m_portrait)
        return;
    m_portraitTimer -= event.elapsed;
    if (!(m_portraitTimer < 0.0f))
        return;
    // The portrait looks south for 3 to 8 seconds, glances east or west for 0.6 to 1.2, then turns
    // back. North is not chosen here.
    if (m_portrait->getSelectedIndex() == kPortraitSouth) {
        const bool east = engine::randomFloat(0.0f, 1.0f) > 0.5f;
        m_portrait->select(east ? kPortraitEast : kPortraitWest, 0.0f, true);
        m_portraitTimer = engine::randomFloat(0.6f, 1.2f);
    } else {
        m_portrait->select(kPortraitSouth, 0.0f, true);
        m_portraitTimer = engine::randomFloat(3.0f, 8.0f);
    }
}

void GameHud::updateBonusLetters()
{
    for (int32_t i = 0; i < kLetterCount; ++i) {
        engine::Component* letter = m_letters[static_cast<size_t>(i)].get();
        // Without a player state all letters are hidden.
        if (letter)
            letter->setVisible(m_playerState && m_playerState->hasLetter(i));
    }
}

void GameHud::updateSpecialMeter()
{
    if (!m_specialMeter)
        return;
    const int32_t charges = m_controller ? m_controller->getHeroDashCharges() : 0;
    // The meter shows 11 pixels a charge: 3 charges give 33, and 7 are clamped to 5 and give 55.
    const int32_t units = std::clamp(charges, 0, kMaxMeterCharges);
    m_specialMeter->setSourceRect(
        engine::Rect(1, 0, kMeterUnitWidth * units, m_specialMeter->getBitmapHeight()));
    m_specialMeter->setUseSourceRect(true);
}

// Timer and bonus letters take turns: showing one hides the other.
void GameHud::setTimerVisible(bool visible)
{
    if (m_timerGroup)
        m_timerGroup->setVisible(visible);
    if (m_bonusLetterGroup)
        m_bonusLetterGroup->setVisible(!visible);
}

void GameHud::setBonusTime(int32_t seconds)
{
    if (m_timerText) {
        m_timerText->setZeroPaddedNumber(static_cast<uint32_t>(std::max(seconds, 0)), 0);
        // The warning sounds when a visible timer falls to a new value of 10 or less. Going from
        // 11 to 10 plays it; a repeated 10 does not, nor does a first call, as the last value
        // starts at 0.
        const bool warn
            = m_timerGroup && m_timerGroup->isVisible() && seconds < 11 && seconds < m_lastTimerSeconds;
        Theme* theme = m_controller ? m_controller->getTheme() : nullptr;
        if (warn && theme)
            theme->playSound("bonusWarningSound", 1.0f, 1.0f);
    }
    // Kept even when there is no timer text, so that the next call compares with the latest time.
    m_lastTimerSeconds = seconds;
}

engine::Vec2 GameHud::getHeroGroupPosition()
{
    engine::Component* group = getComponent("heroWimbitHudGroup");
    // A layout without the group yields the origin.
    return group ? group->getAbsolutePosition() : engine::Vec2(0.0f, 0.0f);
}

void GameHud::toggleFpsOverlay()
{
    if (m_fpsOverlay)
        m_fpsOverlay->setVisible(!m_fpsOverlay->isVisible());
}

} // namespace game
