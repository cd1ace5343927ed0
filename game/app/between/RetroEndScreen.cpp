/*
 * Runs the end of a retro game: start() fills the screen and sets CharBonusStep, which pops the
 * bonus text in and then sets RetroScoreStep for the count-up. The steps change only what is
 * displayed. The score itself changes in onScreenAction(), which books the bonus and drops the
 * level, and that also stops the steps.
 */
#include "game/app/between/RetroEndScreen.h"

#include <algorithm>
#include <limits>

#include "engine/core/App.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextItem.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"

namespace game {

namespace {

constexpr int32_t kPivotCentre = 1;

void showPortrait(GameResources& resources, engine::Container* group, const std::string& hero)
{
    if (!group)
        return;
    // Emptied first, so a hero without a picture does not leave the previous portrait standing. An
    // empty name skips the load but is logged like a missing file.
    group->removeAllChildren();
    engine::Bitmap* portrait = hero.empty() ? nullptr : resources.loadPicture("res/story/" + hero + ".jpg");
    if (!portrait) {
        if (engine::App* app = engine::getApp())
            app->log("RetroEndScreen: no portrait for hero \"%s\"\n", hero.c_str());
        return;
    }
    portrait->setPivotMode(kPivotCentre);
    group->addChild(new engine::Image(portrait));
}

} // namespace

RetroEndScreen::RetroEndScreen(LevelEndHost& host)
    : LevelEndScreen(host)
{
}

RetroEndScreen::~RetroEndScreen() = default;

void RetroEndScreen::start(Level* playController)
{
    // Comes before the rest because boundedBonus() and the score text read the player state it
    // sets.
    hold(playController);
    m_portraitGroup = require<engine::Container>("heroPortraitGrp");
    m_charBonusText = require<engine::TextItem>("charBonusText");
    m_totalScoreText = require<engine::TextItem>("totalScoreText");
    showPortrait(host(), m_portraitGroup, host().getHeroName());

    m_charBonus = boundedBonus(host().getHeroRetroBonus());
    if (m_charBonusText) {
        m_charBonusText->setNumber(m_charBonus, "");
        // Scale 0 and hidden until CharBonusStep is entered, so the number does not show early.
        m_charBonusText->setScale(0.0f);
        m_charBonusText->setVisible(false);
    }
    PlayerState* player = getPlayerState();
    // The text takes an unsigned number; a negative score would turn into a huge one, so it is
    // shown as 0.
    if (m_totalScoreText)
        m_totalScoreText->setZeroPaddedNumber(static_cast<uint32_t>(std::max(player ? player->getScore() : 0, 0)), 0);
    // Set last, since the steps work on the texts and the bonus prepared above.
    if (playController)
        setStep(new CharBonusStep(this));
}

void RetroEndScreen::onScreenAction(const std::string& action)
{
    // The references go with the first "retroEndDone": a second one finds nothing to book.
    if (action != "retroEndDone" || !getPlayController())
        return;
    // Books the full bonus and not the part counted so far, so leaving early costs the player
    // nothing.
    if (PlayerState* player = getPlayerState())
        player->addScore(m_charBonus, false);
    // Done after the booking, which needs the player state. Without a level update() no longer
    // runs the steps.
    dropPlayController();
    dropPlayerState();
    m_portraitGroup = nullptr;
    m_charBonusText = nullptr;
    m_totalScoreText = nullptr;
}

void CharBonusStep::enter()
{
    // Old keys are cleared and the track rewound, so entering the step again plays the same pop.
    m_scale.curve().clear();
    m_scale.addKey(0.0f, 0.0f);
    m_scale.addKey(0.2f, 1.1f);
    m_scale.addKey(0.25f, 1.0f);
    m_scale.rewind();
    if (engine::TextItem* text = m_screen->getCharBonusText()) {
        text->setScale(0.0f);
        text->setVisible(true);
    }
    m_delay = 2.0f;
}

void CharBonusStep::update(float dt)
{
    // The frame that uses up the wait returns as well; the pop starts with the next update, and
    // time left over is not carried into it.
    if (m_delay > 0.0f) {
        m_delay -= dt;
        return;
    }
    m_scale.advance(dt);
    if (engine::TextItem* text = m_screen->getCharBonusText())
        text->setScale(m_scale.getValue());
    // Tested after the scale is applied, so the text has its final size before the next step takes
    // over.
    if (m_scale.isFinished())
        m_screen->setStep(new RetroScoreStep(m_screen));
}

void RetroScoreStep::enter()
{
    m_delay = 0.4f;
    PlayerState* player = m_screen->getPlayerState();
    m_shown = player ? player->getScore() : 0;
    // The bonus is not booked while the count runs, so the target is the current score plus the
    // bonus, summed in 64 bits and capped at the 32-bit limit.
    m_target = static_cast<int32_t>(std::min<int64_t>(
        int64_t(m_shown) + m_screen->getCharBonus(), std::numeric_limits<int32_t>::max()));
}

void RetroScoreStep::update(float dt)
{
    // This is the last step, so it sets no other and simply rests at the target; a bonus of 0 ends
    // here at once, without a sound.
    if (m_shown >= m_target)
        return;
    m_delay -= dt;
    if (m_delay >= 0.0f)
        return;
    const int32_t left = m_target - m_shown;
    // For 1250 left it takes 500, then 100 each from 750, 650 and 550, then 50 each from 450 down
    // to 100, then 10 at a time.
    const int32_t step = left > 1000 ? 500 : left > 500 ? 100 : left > 100 ? 50 : 10;
    m_screen->host().playSound(m_screen->host().getMenuTheme(), "menuClick");
    m_shown = static_cast<int32_t>(std::min<int64_t>(int64_t(m_shown) + step, m_target));
    if (engine::TextItem* total = m_screen->getTotalScoreText())
        total->setZeroPaddedNumber(static_cast<uint32_t>(std::max(m_shown, 0)), 0);
    // One update makes at most one step, so frames longer than a hundredth of a second slow the
    // count to one step a frame.
    m_delay = 0.01f;
}

} // namespace game
