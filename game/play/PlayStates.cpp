/*
 * Carries a level from the first frame of play to its end, as states held by the owner's flow.
 * Each frame reaches the current state through update, and control moves on when a state hands a
 * successor to flow().setState. Play leads to the boss's death or straight to the level-clear
 * state, and a lost life leads to a new hero or to game over. The end states share one pattern
 * from BannerState: m_wait counts down while the banner stands, leave() bursts it and restarts the
 * wait, and the Game is then told once, guarded by m_sent.
 */
#include "game/play/PlayStates.h"

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/os/VirtualKeys.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/play/LevelStartStates.h"
#include "game/play/PlayStateContext.h"
#include "game/world/GameServices.h"

namespace game {

// Walks the owner's list without taking a copy, so the operation must not add or remove monsters.
// BossDefeatedState copies the list first for that reason.
void eachMonster(PlayStateContext& owner, void (Monster::*operation)())
{
    for (const engine::Ref<Monster>& monster : owner.getMonsters())
        (monster.get()->*operation)();
}

void PlayingState::enter()
{
    // An end state may have paused the monsters, as when a game goes on after game over; here they
    // move again.
    eachMonster(m_owner, &Monster::resumeMovement);
    m_owner.restoreCursorPos();
    m_buttonHeld = false;
}

void PlayingState::exit()
{
    m_owner.restoreCursorPos();
}

void PlayingState::update(engine::FrameEvent& event)
{
    playFrame(event);
}

// Both kinds of play end their update here. The frame's work is finished before a true result
// changes the state, and onLevelCleared is virtual, so a derived state can choose another ending.
void PlayingState::playFrame(engine::FrameEvent& event)
{
    if (m_owner.runPlayFrame(event))
        onLevelCleared();
}

void PlayingState::steerWithMouse(engine::FrameEvent& event)
{
    m_owner.steerWithMouse(event);
}

void PlayingState::onLevelCleared()
{
    // A boss that is not dying (the level was cleared by its followers) would never finish.
    for (const engine::Ref<Monster>& boss : m_owner.getMonsters()) {
        if (boss->isBoss() && boss->isDying()) {
            m_owner.flow().setState(new BossDefeatedState(m_owner, boss.get()));
            // Without this return the level-clear state would be set over the boss's death.
            return;
        }
    }
    m_owner.flow().setState(new LevelClearState(m_owner));
}

void PlayingState::onCommand(const std::string& action)
{
    if (action == "killHero") {
        m_owner.killHero(false);
    } else if (action == "levelInterrupted") {
        if (HeroWimbit* hero = m_owner.getHero())
            hero->stop();
    }
}

// The space key and the left button both end up here, so the tests for a running game and an
// existing hero are made once for the two.
void PlayingState::dash()
{
    GameServices* game = GameServices::instance();
    HeroWimbit* hero = m_owner.getHero();
    if (game && game->isInGamePlay() && hero)
        hero->dash();
}

void PlayingState::keyDown(int32_t key)
{
    // Keys go to the owner unfiltered, space and pause keys included; sorting out the directions
    // is left to it.
    m_owner.pressDirection(key);
    if (key == os::VK_SPACE)
        dash();
    else if (isPauseKey(key))
        m_owner.handlePauseKeys();
}

void PlayingState::leftButtonDown()
{
    m_buttonHeld = true;
    dash();
}

// The display gets whole seconds: the cast cuts the fraction, so 59.9 shows as 59.
void TimedPlayingState::enter()
{
    if (GameHud* hud = m_owner.getHud())
        hud->setBonusTime(static_cast<int32_t>(m_owner.getBonusTime()));
    PlayingState::enter();
}

void TimedPlayingState::update(engine::FrameEvent& event)
{
    // The chain-shrink timer runs here and again inside the frame of play: twice as fast on a timed level.
    m_owner.updateShrinkTimer(event);
    // The time is counted down before the frame of play. With 0.01 s left and a frame of 0.016 s
    // the result is -0.006, and the time is up.
    const float left = m_owner.getBonusTime() - event.elapsed;
    m_owner.setBonusTime(left);
    if (GameHud* hud = m_owner.getHud())
        hud->setBonusTime(static_cast<int32_t>(left));
    m_owner.level().getPlayerState()->setBonusTime(left);
    if (left <= 0.0f) {
        m_owner.onBonusTimeUp();
        // No frame of play follows once the time is up, so a level cannot be cleared in that same
        // frame.
        return;
    }
    playFrame(event);
}

void TimedPlayingState::onFollowerLost()
{
    m_owner.showBonusFailed();
}

// The life is taken on entry, so the test of getLives in update sees the count after the loss.
void HeroLostState::enter()
{
    m_owner.level().getPlayerState()->loseLife();
    m_owner.endChainShrink();
}

void HeroLostState::update(engine::FrameEvent& event)
{
    HeroWimbit* hero = m_owner.getHero();
    // The objects keep moving until the hero's death has played out. A missing hero counts as
    // dead, so the state cannot hang waiting for one.
    if (hero && !hero->hasDied()) {
        m_owner.updateObjects(event);
        return;
    }
    // A new state is set just below, so this point is passed once and the laugh does not repeat.
    if (m_laugh)
        if (Theme* theme = m_owner.level().getTheme())
            theme->playSound(engine::formatChecked("zoogLaugh%d", { engine::randomInt(1, 4) }), 1.0f, 1.0f);
    if (m_owner.level().getPlayerState()->getLives() > 0)
        m_owner.flow().setState(new HeroSpawnWaitState(m_owner));
    else
        m_owner.flow().setState(new GameOverState(m_owner));
}

void ChainShrinkState::enter()
{
    if (Theme* theme = m_owner.level().getTheme())
        theme->playSound("shrinkPickup", 1.0f, 1.0f);
    m_owner.startShrinkLoop();
    const Maze* maze = m_owner.level().getMaze();
    // Half the maze's size serves as its centre; with no maze the notice goes to a fixed point.
    m_banner = m_owner.showNotice(
        "Chain\\nShrink!", maze ? maze->getHalfSize() : engine::Vec2 { 320.0f, 240.0f }, true);
    m_banner->show();
    m_wait = 1.0f;
}

// For about one second this state updates the followers alone, so the hero and the monsters get no
// frame from it. The owner supplies the play state to go back to, so the code here need not know
// which kind of play was interrupted.
void ChainShrinkState::update(engine::FrameEvent& event)
{
    m_owner.updateFollowers(event);
    m_wait -= event.elapsed;
    if (m_wait < 0.0f) {
        m_banner->hide();
        m_owner.flow().setState(m_owner.getPlayState());
    }
}

// The screen's layer also has the banner, so dropping the reference is not enough: the flag asks
// for its removal. The banner is null if showBanner never ran.
BannerState::~BannerState()
{
    if (m_banner)
        m_banner->setOwnFlags(engine::Component::Delete);
}

// Must run before leave(), which uses m_banner without a test. A missing theme costs the font or
// the effect, not the banner.
void BannerState::showBanner(const std::string& text, float delay, float spacing, const engine::Vec2& point)
{
    m_banner = new LetterBanner();
    Theme* theme = m_owner.level().getTheme();
    Theme* creatures = m_owner.level().getCreatureTheme();
    engine::Font* font = theme ? theme->getFont("levelClearFont") : nullptr;
    m_banner->setText(text, delay, spacing, font,
        creatures ? creatures->getParticleEffectDef("freeFxYellow") : nullptr, 0.0f);
    if (GameScreen* screen = m_owner.getGameScreen())
        screen->addToLayer(ScreenLayer::Overlay, m_banner.get());
    m_banner->show(point);
    m_left = false;
    m_wait = 2.5f;
}

// Can be called early by a command and again by the countdown. The flag makes the second call do
// nothing, otherwise the letters would burst twice and the two seconds would start over.
void BannerState::leave()
{
    if (m_left)
        return;
    m_banner->burst();
    m_left = true;
    m_wait = 2.0f;
}

void BannerState::pauseMonsters()
{
    eachMonster(m_owner, &Monster::pauseMovement);
}

// Each special follower goes off in turn; one that never leaves the list cannot hold the state.
bool BannerState::triggerNextSpecial()
{
    for (const engine::Ref<Follower>& follower : m_owner.getSpecialFollowers()) {
        if (!follower->isTriggered()) {
            follower->trigger();
            // Returning at once also ends the walk, so it does not matter if trigger() changes the
            // list.
            return true;
        }
    }
    return false;
}

void BannerState::onCommand(const std::string& action)
{
    if (action == "levelInterrupted")
        leave();
}

void LevelClearState::enter()
{
    PlayerState* player = m_owner.level().getPlayerState();
    // The medal must be set before the result is recorded, since the record is made from the
    // player state.
    player->setMedal(m_owner.rateLevel());
    if (GameServices* game = GameServices::instance())
        game->recordLevelResult(*player);
    showBanner("ALL CLEAR!", 0.1f, 36.0f, engine::Vec2 { 80.0f, 200.0f });
    pauseMonsters();
    if (HeroWimbit* hero = m_owner.getHero())
        hero->stop();
    m_owner.endChainShrink();
    if (Theme* theme = m_owner.level().getTheme())
        theme->playSound("levelClear", 1.0f, 1.0f);
    PlayStateContext::sendToGame("levelClearPreNotify");
}

// The banner stands for 2.5 s, then followers may hold it for up to 10 s more, and after leave()
// another 2 s pass before the message. With nobody to wait for that makes about 4.5 s, with a
// stuck follower about 14.5 s.
void LevelClearState::update(engine::FrameEvent& event)
{
    m_wait -= event.elapsed;
    if (!m_left && m_wait < 0.0f) {
        m_followerWait -= event.elapsed;
        // A bonus level does not wait for its followers.
        const bool waitForFollowers = !m_owner.isBonusLevel() && !m_owner.getFollowers().empty();
        if (waitForFollowers && m_followerWait < 0.0f)
            engine::getApp()->log("LevelClearState: %d followers still out after %.0f s; the level ends without them\n",
                static_cast<int32_t>(m_owner.getFollowers().size()), static_cast<double>(kFollowerWait));
        if (!waitForFollowers || m_followerWait < 0.0f) {
            if (Theme* creatures = m_owner.level().getCreatureTheme())
                for (int32_t i = 0; i < 3; ++i)
                    creatures->playSound(engine::formatChecked("wimbitFreed%d", { engine::randomInt(1, 6) }), 1.0f, 1.0f);
            leave();
        }
    } else if (m_left && m_wait < 0.0f && !m_sent) {
        // The wait stays below zero in later frames, so without the flag the message would go out
        // again in each of them.
        m_sent = true;
        PlayStateContext::sendToGame("gameLevelClear");
    }
    // Objects must go on updating here, or the followers being waited for would never get home.
    m_owner.updateObjects(event);
}

void GameOverState::enter()
{
    PlayStateContext::sendToGame("gameOverPreNotify");
    if (Theme* theme = m_owner.level().getTheme())
        theme->playSound("gameOver", 1.0f, 1.0f);
    m_owner.endChainShrink();
    showBanner("GAME OVER!", 0.1f, 36.0f, engine::Vec2 { 80.0f, 200.0f });
    pauseMonsters();
    if (GameServices* game = GameServices::instance())
        game->reportEvent(game->getLevelNumber(), static_cast<int32_t>(m_owner.getLevelTime()), "GameOver",
            m_owner.level().getPlayerState()->getScore(), ".");
}

void GameOverState::update(engine::FrameEvent& event)
{
    if (!m_left) {
        m_wait -= event.elapsed;
        if (m_wait < 0.0f)
            leave();
    } else if (m_wait > 0.0f) {
        m_wait -= event.elapsed;
        if (m_wait <= 0.0f && !m_sent) {
            m_sent = true;
            // No new state is set here: the level stays in this one, and "gameContinue" can still
            // bring it back to play.
            PlayStateContext::sendToGame("gameOver");
        }
    }
    m_owner.updateObjects(event);
}

void GameOverState::onCommand(const std::string& action)
{
    if (action != "gameContinue") {
        BannerState::onCommand(action);
        return;
    }
    PlayerState* player = m_owner.level().getPlayerState();
    // Read before reset(), so that the score to carry over does not depend on what the reset
    // clears.
    const int32_t score = player->getScore();
    player->reset();
    // Going on costs kContinueScore points; a score at or below that price becomes 0, not
    // negative.
    player->addScore(score - kContinueScore > 0 ? score - kContinueScore : 0, false);
    GameServices* game = GameServices::instance();
    player->beginLevel(game ? game->getCurrentLevelMedal() : Medal::None);
    if (GameHud* hud = m_owner.getHud())
        hud->setScore(player->getScore());
    // Recorded last, so the Game gets the reduced score and the level's medal.
    if (game)
        game->recordLevelResult(*player);
    m_owner.flow().setState(new HeroSpawnWaitState(m_owner));
}

void BonusFailedState::enter()
{
    PlayStateContext::sendToGame("gameOverPreNotify");
    if (Theme* theme = m_owner.level().getTheme())
        theme->playSound("gameOver", 1.0f, 1.0f);
    m_owner.endChainShrink();
    showBanner("SORRY!", 0.15f, 42.0f, engine::Vec2 { 120.0f, 200.0f });
    pauseMonsters();
    m_phase = Phase::Triggering;
}

void BonusFailedState::update(engine::FrameEvent& event)
{
    m_owner.updateFollowers(event);
    // Updating the followers can set another state; this one must then do nothing more.
    if (m_owner.flow().hasChanged())
        return;
    m_owner.sweepDeadObjects();
    switch (m_phase) {
    case Phase::Triggering:
    {
        if (triggerNextSpecial()) {
            m_phase = Phase::BetweenSpecials;
            m_wait = 0.3f;
        } else {
            m_wait = 2.0f;
            m_phase = Phase::Lingering;
        }
        break;
    }
    case Phase::BetweenSpecials:
        m_wait -= event.elapsed;
        if (m_wait < 0.0f)
            m_phase = Phase::Triggering;
        break;
    case Phase::Lingering:
        m_wait -= event.elapsed;
        if (m_wait < 0.0f) {
            m_phase = Phase::Leaving;
            leave();
        }
        break;
    case Phase::Leaving:
        m_wait -= event.elapsed;
        if (m_wait < 0.0f && !m_sent) {
            m_sent = true;
            PlayStateContext::sendToGame("bonusLevelFailed");
        }
        break;
    }
}

void BossDefeatedState::enter()
{
    m_owner.shakeScreen(3.0f, 5.0f);
    // The copy keeps the walk valid and its monsters alive should blast() take one off the owner's
    // list. The boss is left out, as its own death is playing.
    for (const engine::Ref<Monster>& monster : PlayStateContext::ListOf<Monster>(m_owner.getMonsters())) {
        if (monster == m_boss)
            continue;
        monster->blast();
        monster->pauseMovement();
    }
    if (HeroWimbit* hero = m_owner.getHero())
        hero->stop();
}

void BossDefeatedState::update(engine::FrameEvent& event)
{
    for (const engine::Ref<Monster>& monster : PlayStateContext::ListOf<Monster>(m_owner.getMonsters()))
        monster->update(event);
    for (const engine::Ref<Projectile>& projectile : PlayStateContext::ListOf<Projectile>(m_owner.getProjectiles()))
        projectile->update(event);
    // The state's own reference keeps the boss readable here even after it has left the monster
    // list.
    if (m_boss->isDead())
        m_owner.flow().setState(new LevelClearState(m_owner));
}

} // namespace game
