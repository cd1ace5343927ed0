/*
 * Tallies a bonus level as a chain of timed steps: the seconds left, the bonus they earn, the
 * total score, then the medal. The screen looks up its parts and works out the bonus once in
 * start, and each step creates the next when it finishes. The steps only animate numbers; the
 * player's score changes when the closing action arrives. That action also clears the held parts
 * and tells the host whether a hero unlock follows.
 */
#include "game/app/between/LevelEndBonusScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/Container.h"
#include "engine/ui/TextItem.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"
#include "game/world/Theme.h"

namespace game {

LevelEndBonusScreen::LevelEndBonusScreen(LevelEndHost& host)
    : LevelEndScreen(host)
{
}

LevelEndBonusScreen::~LevelEndBonusScreen() = default;

// Fractions are cut off, so 7.9 seconds count as 7. No player gives 0.
int32_t LevelEndBonusScreen::getTimeLeft() const
{
    PlayerState* player = getPlayerState();
    const float seconds = player ? player->getBonusTime() : 0.0f;
    // The time limit comes from the level file: a huge one must not wrap the count.
    if (!(seconds > 0.0f))
        return 0;
    // The limit as a float rounds up to 2147483648, so any value below it fits the integer and the
    // cast further down is well defined.
    if (seconds >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(seconds));
}

void LevelEndBonusScreen::start(Level* playController)
{
    hold(playController);
    m_timeText = require<engine::TextItem>("timeLeftText");
    m_timeBonusText = require<engine::TextItem>("timeBonusText");
    m_medalGroup = require<engine::Component>("heroMedalGroup");
    m_totalScoreText = require<engine::TextItem>("totalScoreText");
    m_medalHeader = require<engine::Component>("heroMedalHeader");

    PlayerState* player = getPlayerState();
    // A negative score is raised to 0 before the unsigned cast, which would otherwise turn -1 into
    // 4294967295.
    if (m_totalScoreText)
        m_totalScoreText->setZeroPaddedNumber(static_cast<uint32_t>(std::max(player ? player->getScore() : 0, 0)), 0);
    for (engine::Component* hidden :
        { static_cast<engine::Component*>(m_timeText), static_cast<engine::Component*>(m_timeBonusText),
            m_medalGroup, m_medalHeader })
        showIfPresent(hidden, false);
    // The product is formed in 64 bits so it cannot wrap before boundedBonus receives it. With 7
    // seconds left it is 7 * 500 = 3500.
    m_timeBonus = boundedBonus(int64_t(getTimeLeft()) * kPointsPerSecond);
    // Without a level no step starts, because the medal step uses the controller unchecked.
    if (playController)
        setStep(new TimeLeftStep(this));
}

void LevelEndBonusScreen::onScreenAction(const std::string& action)
{
    // With no controller held the action is ignored, so the bonus is not added to the score.
    if (action != "levelEndDone" || !getPlayController())
        return;
    PlayerState* player = getPlayerState();
    // The whole bonus is paid from the stored value, not from the number on screen, so closing in
    // the middle of a count loses nothing.
    if (player)
        player->addScore(m_timeBonus, false);
    m_timeText = nullptr;
    m_timeBonusText = nullptr;
    m_medalGroup = nullptr;
    dropPlayController();
    // The host hears about the result only after the score is added and the controller dropped,
    // since its command moves the flow on. The hero path returns without dropping the player
    // state.
    if (player && !player->getUnlockedHero().empty()) {
        host().onCommand("levelEndScrDoneHeroUnlock");
        return;
    }
    dropPlayerState();
    host().onCommand("levelEndScrDone");
}

TickCountStep::TickCountStep(LevelEndBonusScreen* screen, float firstWait, int32_t increment)
    : m_screen(screen)
    , m_firstWait(firstWait)
    , m_increment(increment)
{
}

void TickCountStep::startAt(int32_t target)
{
    m_timer = m_firstWait;
    m_count = 0;
    m_target = std::max(target, 0);
}

// Makes at most one tick per call, however long the frame, because the timer is set afresh instead
// of carrying the remainder. A bonus of 3500 at 250 a tick takes 14 ticks. A target of 0 still
// gets one tick with its click, then hands over.
void TickCountStep::update(float dt)
{
    m_timer -= dt;
    if (m_timer >= 0.0f)
        return;
    // Adding in 64 bits avoids overflow near the integer limit, and the minimum makes the last
    // tick land exactly on the target even when the increment does not divide it.
    m_count = static_cast<int32_t>(std::min<int64_t>(int64_t(m_count) + m_increment, m_target));
    m_screen->host().playSound(m_screen->host().getMenuTheme(), "menuClick");
    showCount(m_count);
    if (m_count == m_target) {
        m_screen->setStep(makeNextStep());
        // The step has just been replaced, so none of its members may be touched after this.
        return;
    }
    m_timer = 0.02f;
}

void TimeLeftStep::enter()
{
    startAt(m_screen->getTimeLeft());
    // The text is set to 0 before it is shown, so a value from an earlier level never appears.
    showCount(0);
    showIfPresent(m_screen->m_timeText, true);
}

void TimeLeftStep::showCount(int32_t count)
{
    if (engine::TextItem* text = m_screen->m_timeText)
        text->setTime(count, true);
}

LevelEndScreen::Step* TimeLeftStep::makeNextStep()
{
    return new TimeBonusStep(m_screen);
}

void TimeBonusStep::enter()
{
    startAt(m_screen->getTimeBonus());
    showCount(0);
    showIfPresent(m_screen->m_timeBonusText, true);
}

void TimeBonusStep::showCount(int32_t count)
{
    if (engine::TextItem* text = m_screen->m_timeBonusText)
        text->setNumber(count, "");
}

LevelEndScreen::Step* TimeBonusStep::makeNextStep()
{
    return new BonusScoreStep(m_screen);
}

// Reads the bonus at construction, so start must already have worked it out.
BonusScoreStep::BonusScoreStep(LevelEndBonusScreen* screen)
    : ScoreCountStep(screen, screen->getTimeBonus())
{
}

LevelEndScreen::Step* BonusScoreStep::makeNextStep()
{
    // The base step holds the general screen type; the cast is valid because the constructor
    // accepts only a bonus screen.
    return new BonusMedalStep(static_cast<LevelEndBonusScreen*>(m_screen));
}

void BonusMedalStep::enter()
{
    // The medal grows from nothing to 1.1 times its size in 0.2 seconds, then settles at full size
    // by 0.25.
    m_scale.addKey(0.0f, 0.0f);
    m_scale.addKey(0.2f, 1.1f);
    m_scale.addKey(0.25f, 1.0f);
    m_scale.rewind();
    showIfPresent(m_screen->m_medalHeader, true);
    showIfPresent(m_screen->m_medalGroup, true);
    // The starting scale of 0 is applied at once, or the medal could be drawn at full size before
    // the first update.
    if (m_screen->m_medalGroup)
        m_screen->m_medalGroup->setScale(m_scale.getValue());
    PlayerState* player = m_screen->getPlayerState();
    const Medal medal = player ? player->getMedal() : Medal::None;
    if (auto* name = m_screen->find<engine::TextItem>("heroRankText"))
        name->setText(medalName(medal));
    showMedalImage(m_screen->emptiedContainer("medalImageGroup"), m_screen->host().getMenuTheme(),
        std::string("medal") + medalName(medal));
    m_done = false;
}

void BonusMedalStep::update(float dt)
{
    m_scale.advance(dt);
    // The flag lets the sound play once, though updates go on after the curve has ended.
    if (!m_done && m_scale.isFinished()) {
        PlayerState* player = m_screen->getPlayerState();
        const bool platinum = player && player->getMedal() == Medal::Platinum;
        m_screen->host().playSound(
            m_screen->getPlayController()->getCreatureTheme(), platinum ? "wimbitFreed1" : "wimbitFreed6");
        m_done = true;
    }
    if (m_screen->m_medalGroup)
        m_screen->m_medalGroup->setScale(m_scale.getValue());
}

} // namespace game
