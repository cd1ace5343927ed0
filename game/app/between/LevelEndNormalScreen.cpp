/*
 * Tallies an ordinary level in timed steps: the longest chain is counted up with an icon for each
 * follower, its bonus grows in, the total rises by it and the medal pops with its tags. The screen
 * finds its parts and fixes the bonus in start, then each step reads them and puts the next step
 * in its place. The player's score is changed only by the closing action, after which the host is
 * told which unlock, if any, comes next.
 */
#include "game/app/between/LevelEndNormalScreen.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "engine/ui/TextItem.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"
#include "game/world/Theme.h"

namespace game {

namespace {

constexpr const char* kNoChainHead = "res/monsters/gmZoog/gmzHeadNorth.jpg";
// Widest the row of chain icons may get; longer chains are squeezed to fit.
constexpr float kIconRowLimit = 300.0f;

// Accepts a missing text. Negative values become 0, since the unsigned cast would turn them into
// huge numbers.
void setNumber(engine::TextItem* text, int32_t value)
{
    if (text)
        text->setZeroPaddedNumber(static_cast<uint32_t>(std::max(value, 0)), 0);
}

} // namespace

LevelEndNormalScreen::LevelEndNormalScreen(LevelEndHost& host)
    : LevelEndScreen(host)
{
}

LevelEndNormalScreen::~LevelEndNormalScreen() = default;

void LevelEndNormalScreen::start(Level* playController, int32_t chainBonusPerFollower)
{
    hold(playController);
    m_chainCountText = require<engine::TextItem>("longChainCountText");
    m_chainBonusText = require<engine::TextItem>("longChainBonusText");
    m_totalScoreText = require<engine::TextItem>("totalScoreText");
    m_medalNameText = require<engine::TextItem>("heroRankText");
    m_chainIconGroup = require<engine::Container>("longChainImageGroup");
    m_medalGroup = require<engine::Component>("heroMedalGroup");
    m_bestMedalGroup = require<engine::Component>("bestMedalGroup");
    m_medalHeader = require<engine::Component>("heroMedalHeader");
    m_recordTag = require<engine::Component>("newRecordTag");
    m_perfectTag = require<engine::Component>("perfectScoreTag");
    // Reset for each level, so a missing icon is logged once per tally and not at every tick.
    m_iconMissingLogged = false;

    PlayerState* player = getPlayerState();
    const int32_t bestChain = player ? player->getBestChain() : 0;
    setNumber(m_chainCountText, 0);
    setNumber(m_chainBonusText, 0);
    // This is the score without the chain bonus; the later score step counts up from here on
    // screen.
    setNumber(m_totalScoreText, player ? player->getScore() : 0);
    // The product is formed in 64 bits so it cannot wrap before boundedBonus receives it: 100
    // points per follower and a chain of 12 give 1200.
    m_chainBonus = boundedBonus(bestChain >= 1 ? int64_t(chainBonusPerFollower) * bestChain
                                               : int64_t(host().heroScoreTarget()));
    // Icons are added one by one during the count, so those of an earlier level have to go first.
    if (m_chainIconGroup)
        m_chainIconGroup->removeAllChildren();

    showIfPresent(m_chainBonusText, false);
    showIfPresent(m_chainCountText, true);
    for (engine::Component* hidden :
        { static_cast<engine::Component*>(m_medalNameText), m_medalGroup, m_bestMedalGroup, m_medalHeader,
            m_recordTag, m_perfectTag })
        showIfPresent(hidden, false);
    // The steps use the controller unchecked for themes and sounds, so none is started without
    // one.
    if (playController)
        setStep(new ChainCountStep(this));
}

void LevelEndNormalScreen::onScreenAction(const std::string& action)
{
    // With no controller held the action is ignored, which keeps the bonus from being added
    // without a level.
    if (action != "levelEndDone" || !getPlayController())
        return;
    PlayerState* player = getPlayerState();
    // Pays the full stored bonus even if the screen is closed while the numbers are still
    // counting.
    if (player)
        player->addScore(m_chainBonus, false);
    if (m_chainIconGroup)
        m_chainIconGroup->removeAllChildren();
    // These pointers are looked up again by the next start; until then the null checks in the
    // steps skip them.
    m_chainCountText = nullptr;
    m_chainBonusText = nullptr;
    m_totalScoreText = nullptr;
    m_chainIconGroup = nullptr;
    dropPlayController();
    // Only one command is sent, and a retro unlock comes before a hero unlock when the player has
    // both. It is sent last because the answer moves the flow on.
    if (player && player->isRetroUnlocked())
        host().onCommand("levelEndScrDoneRetroUnlock");
    else if (player && !player->getUnlockedHero().empty())
        host().onCommand("levelEndScrDoneHeroUnlock");
    else
        host().onCommand("levelEndScrDone");
}

void ChainCountStep::enter()
{
    m_timer = 1.0f;
    m_count = 0;
}

// Waits a second, then adds one follower per tick until the best chain is reached. The timer is
// set afresh at each tick, so a long frame still adds just one icon.
void ChainCountStep::update(float dt)
{
    m_timer -= dt;
    if (m_timer >= 0.0f)
        return;
    LevelEndNormalScreen* screen = m_screen;
    PlayerState* player = screen->getPlayerState();
    const int32_t bestChain = player ? player->getBestChain() : 0;
    // Also covers a missing player, whose chain counts as 0. Leaving here matters because addIcon
    // uses the player without a check.
    if (bestChain < 1) {
        setNumber(screen->m_chainCountText, 1);
        engine::Bitmap* head = screen->host().loadPicture(kNoChainHead);
        if (head && screen->m_chainIconGroup) {
            auto* image = new engine::Image(head);
            image->setSmoothType(1);
            image->setScale(1.5f);
            image->setPositionXY(0.0f, 6.0f);
            screen->m_chainIconGroup->addChild(image);
        }
        screen->host().playSound(screen->getPlayController()->getTheme(), "gmzOw1");
        screen->setStep(new ChainBonusStep(screen));
        return;
    }
    // The count is raised before addIcon, which takes it as the icon's place in the row, starting
    // at 1.
    m_count = std::min(m_count + 1, bestChain);
    setNumber(screen->m_chainCountText, m_count);
    screen->host().playSound(screen->host().getMenuTheme(), "menuBloop");
    addIcon();
    if (m_count == bestChain) {
        screen->setStep(new ChainBonusStep(screen));
        return;
    }
    // Retro mode ticks five times as fast: after the first icon, a chain of 20 needs 19 waits,
    // about 0.6 seconds instead of nearly 2.9.
    m_timer = screen->host().getMode() == GameMode::Retro ? 0.03f : 0.15f;
}

// Places the icon for the current count in a row centred on the group's origin. The final chain
// length sets the spacing from the start, so icons already placed never have to move.
void ChainCountStep::addIcon()
{
    PlayerState* player = m_screen->getPlayerState();
    Theme* creatures = m_screen->getPlayController()->getCreatureTheme();
    const std::string name = std::string("follow") + colorName(player->getBestChainColor()) + "S";
    engine::Bitmap* bitmap = creatures ? creatures->getImage(name) : nullptr;
    if (!bitmap) {
        if (!m_screen->m_iconMissingLogged) {
            if (engine::App* app = engine::getApp())
                app->log("Level end screen: the creature theme has no image \"%s\"\n", name.c_str());
            m_screen->m_iconMissingLogged = true;
        }
        return;
    }
    if (!m_screen->m_chainIconGroup)
        return;
    const int32_t n = player->getBestChain();
    float spacing = static_cast<float>(bitmap->getWidth());
    float rowWidth = spacing * static_cast<float>(n);
    // Icons that would overrun the limit are moved closer and overlap. Ten icons 40 wide would
    // need 400, so the spacing drops to 30 and the row is 300 wide.
    if (rowWidth > kIconRowLimit) {
        spacing = kIconRowLimit / static_cast<float>(n);
        rowWidth = kIconRowLimit;
    }
    auto* icon = new engine::Image(bitmap);
    icon->setSmoothType(1);
    // Subtracting half the row plus half a step centres the icons. With three icons 40 wide,
    // counts 1, 2 and 3 land at -40, 0 and 40. The small random height and the wobble's random
    // value keep the row from looking uniform.
    icon->setPositionXY(static_cast<float>(m_count) * spacing - (rowWidth + spacing) / 2.0f,
        engine::randomFloat(0.0f, 5.0f));
    icon->addEffect(new engine::SineWobble(0.5f, engine::randomFloat(0.8f, 5.0f), 0.0f, 2.0f, 0.0f));
    m_screen->m_chainIconGroup->addChild(icon);
}

void ChainBonusStep::enter()
{
    if (engine::TextItem* text = m_screen->m_chainBonusText) {
        // Scaled to nothing before being made visible, so the text does not flash at full size
        // during the pause.
        text->setScaleXY(0.0f, 0.0f);
        text->setVisible(true);
        setNumber(text, m_screen->m_chainBonus);
    }
    m_growTime = 0.15f;
    m_delay = 0.3f;
}

void ChainBonusStep::update(float dt)
{
    // The frame that uses up the pause does no growing; that begins with the next update.
    if (m_delay > 0.0f) {
        m_delay -= dt;
        return;
    }
    // Once the growth is over nothing more happens, so the sound and the next step come only once.
    if (m_growTime <= 0.0f)
        return;
    // Stopping at 0 makes the last scale exactly 1. With 0.05 seconds left the text is at about
    // two thirds of its size.
    m_growTime = std::max(m_growTime - dt, 0.0f);
    if (engine::TextItem* text = m_screen->m_chainBonusText)
        text->setScale(1.0f - m_growTime / 0.15f);
    if (m_growTime <= 0.0f) {
        // The screen pointer is copied so that nothing is read from this step once setStep has
        // replaced it.
        LevelEndNormalScreen* screen = m_screen;
        screen->host().playSound(screen->getPlayController()->getCreatureTheme(), "wimbitFreed3");
        screen->setStep(new NormalScoreStep(screen));
    }
}

NormalScoreStep::NormalScoreStep(LevelEndNormalScreen* screen)
    : ScoreCountStep(screen, screen->getChainBonus())
{
}

LevelEndScreen::Step* NormalScoreStep::makeNextStep()
{
    // The cast is valid because this step can only be constructed with a normal level-end screen.
    return new NormalMedalStep(static_cast<LevelEndNormalScreen*>(m_screen));
}

void NormalMedalStep::enter()
{
    m_delay = 0.3f;
    // The medal overshoots to 1.15 at 0.2 seconds and settles at full size by 0.28, once the delay
    // has passed.
    m_scale.addKey(0.0f, 0.0f);
    m_scale.addKey(0.2f, 1.15f);
    m_scale.addKey(0.28f, 1.0f);
    m_scale.rewind();
    PlayerState* player = m_screen->getPlayerState();
    const Medal medal = player ? player->getMedal() : Medal::None;
    if (m_screen->m_medalNameText)
        m_screen->m_medalNameText->setText(medalName(medal));
    showIfPresent(m_screen->m_medalHeader, true);
    Theme* menu = m_screen->host().getMenuTheme();
    showMedalImage(m_screen->emptiedContainer("medalImageGroup"), menu, std::string("medal") + medalName(medal));
    // The stored medal comes from the host and fills the smaller personal-best picture; the large
    // one shows the medal the player state holds for this play.
    const Medal stored = m_screen->host().getCurrentLevelMedal();
    // Only the closing bracket is added to the medal's name here.
    if (auto* best = m_screen->find<engine::TextItem>("medalPersonalBestText"))
        best->setText(std::string(medalName(stored)) + ")");
    showMedalImage(m_screen->emptiedContainer("medalImageGroupSm"), menu,
        std::string("medal") + medalName(stored) + "Sm");
    showIfPresent(m_screen->m_medalGroup, true);
    showIfPresent(m_screen->m_medalNameText, true);
    // Applies the curve's starting scale of 0, so the medal stays unseen through the delay
    // although its group is visible.
    if (m_screen->m_medalGroup)
        m_screen->m_medalGroup->setScale(m_scale.getValue());
    m_done = false;
}

void NormalMedalStep::update(float dt)
{
    m_delay -= dt;
    if (m_delay >= 0.0f)
        return;
    m_scale.advance(dt);
    if (m_screen->m_medalGroup)
        m_screen->m_medalGroup->setScale(m_scale.getValue());
    // The tags and the sound wait until the pop has ended, and the flag keeps later updates from
    // repeating them.
    if (m_done || !m_scale.isFinished())
        return;
    // The personal best appears only after the new medal has settled.
    showIfPresent(m_screen->m_bestMedalGroup, true);
    PlayerState* player = m_screen->getPlayerState();
    const Medal medal = player ? player->getMedal() : Medal::None;
    const Medal previous = player ? player->getPreviousMedal() : Medal::None;
    const char* sound = "wimbitFreed1";
    // Platinum gets the perfect tag each time, but the record tag only when the previous medal was
    // lower. Other medals get the record tag and its sound only when they beat the previous one;
    // an equal medal gets no tag. The comparisons rely on Medal values rising with better medals.
    if (medal == Medal::Platinum) {
        showIfPresent(m_screen->m_perfectTag, true);
        if (previous < medal)
            showIfPresent(m_screen->m_recordTag, true);
        sound = "wimbitFreed6";
    } else if (medal > previous) {
        showIfPresent(m_screen->m_recordTag, true);
        sound = "wimbitFreed6";
    }
    m_screen->host().playSound(m_screen->getPlayController()->getCreatureTheme(), sound);
    m_done = true;
}

} // namespace game
