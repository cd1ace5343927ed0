/*
 * Runs the hero's behaviour one state at a time: the hero forwards its calls to the current state,
 * which moves it, scales or tints its image and hands over to the next state through setState. The
 * blink and zapper states undo in exit what they changed on the hero, since their successor does
 * not know what came before. Appearing, dying and being trapped choose no successor; they raise a
 * flag on the hero when their time is up. A warp takes a running zapper along as a number of
 * seconds, from which a new zapper state is built at the far hole.
 */
#include "game/creatures/HeroStates.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundHandle.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"
#include "game/world/Theme.h"
#include "game/world/TrappedPlayerPickup.h"
#include "game/world/WarpHole.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kZapperWarning = 3.0f;

// Does nothing without an owner or a creature theme, so the states can ask for sounds
// unconditionally.
void playCreatureSound(HeroWimbit& hero, const char* name)
{
    if (Theme* theme = hero.getOwner() ? hero.getOwner()->getCreatureTheme() : nullptr)
        theme->playSound(name, 1.0f, 1.0f);
}

Theme* levelTheme(HeroWimbit& hero)
{
    return hero.getOwner() ? hero.getOwner()->getTheme() : nullptr;
}

// The hero may have no image; the scale is then simply dropped.
void setImageScale(HeroWimbit& hero, float x, float y)
{
    if (engine::Container* image = hero.getImage())
        image->setScaleXY(x, y);
}

} // namespace

void HeroState::stop()
{
    m_hero.setState(new HeroIdleState(m_hero));
}

void HeroSpawnState::enter()
{
    m_hero.setSpawnedFlag(false);
    if (engine::Container* image = m_hero.getImage()) {
        image->setVisible(true);
        image->setAlpha(1.0f);
    }
    // The image is visible but has no size during the delay, while the spawn effect already runs.
    setImageScale(m_hero, 0.0f, 0.0f);
    const engine::Vec2 centre = m_hero.cellCentre(m_cell);
    m_hero.restartPath(centre);
    m_delay = 1.6f;
    if (engine::ParticleSystem* effect = m_hero.getSpawnEffect())
        effect->start();
    // The hero keeps one spawn state for all its spawns, so the keys of the previous spawn have to
    // go before new ones are added.
    m_scale.curve().clear();
    // Grows to 1.3 in 0.25 s, is still 1.3 at 0.65 s and settles at 1.0 at 0.75 s, counted from
    // the end of the delay.
    m_scale.addKey(0.0f, 0.0f);
    m_scale.addKey(0.25f, 1.3f);
    m_scale.addKey(0.65f, 1.3f);
    m_scale.addKey(0.75f, 1.0f);
    m_scale.rewind();
    playCreatureSound(m_hero, "heroSpawn");
    m_hero.clearChainColors();
}

void HeroSpawnState::update(engine::FrameEvent& event)
{
    if (m_hero.isSpawned())
        return;
    m_delay = std::max(m_delay - event.elapsed, 0.0f);
    // The clamp above makes the delay exactly 0, so the comparison holds. Appearing takes about
    // 1.6 + 0.75 = 2.35 s in all.
    if (m_delay == 0.0f) {
        m_scale.advance(event.elapsed);
        const float scale = m_scale.getValue();
        setImageScale(m_hero, scale, scale);
        if (m_scale.isFinished())
            m_hero.setSpawnedFlag(true);
    }
    m_hero.updateFacing();
}

void HeroMoveState::update(engine::FrameEvent& event)
{
    m_squash = std::max(m_squash - event.elapsed, 0.0f);
    if (!m_hero.isMaster()) {
        float phase;
        float amplitude;
        if (m_hero.getDirection() == Direction::None) {
            // While the hero stands, the phase runs from 1 down to 0 in a second and starts over.
            // The sine is 0 at both ends, so the restart does not show.
            if (m_squash == 0.0f)
                m_squash = 1.0f;
            phase = m_squash;
            amplitude = 0.075f;
        } else {
            // While it walks, each cell gives one full wave.
            phase = m_hero.getProgress();
            amplitude = 0.1f;
        }
        // Width and height change in opposite directions: a quarter of the way through a cell s is
        // 0.1, which gives 0.9 by 1.1, and at three quarters it is -0.1, which gives 1.1 by 0.9.
        const float s = amplitude * std::sin(2.0f * kPi * phase);
        setImageScale(m_hero, 1.0f - s, 1.0f + s);
    }
    m_hero.advance(event);
    m_hero.updateFacing();
    if (ChargeController* charges = m_hero.getCharges())
        charges->update(event);
}

void HeroMoveState::warp(WarpHole* from, WarpHole* to)
{
    m_hero.setState(new HeroWarpState(m_hero, from, to, 0.0f));
}

void HeroMoveState::trap()
{
    m_hero.setState(new HeroTrappedState(m_hero));
}

void HeroMoveState::dash()
{
    ChargeController* charges = m_hero.getCharges();
    if (charges && charges->hasCharge()) {
        charges->tryDash();
        playCreatureSound(m_hero, "playerDash");
    }
}

void HeroMoveState::startZapper(float seconds)
{
    // Not marked as carried, so the new state divides the seconds by the level's speed.
    m_hero.setState(new HeroZapperState(m_hero, seconds, true));
}

void HeroBlinkState::enter()
{
    HeroMoveState::enter();
    m_toggle = 0.1f;
    m_blink = 2.5f;
    m_highlight = false;
}

void HeroBlinkState::exit()
{
    // A warp, a trap or a zapper can end the blink early, while the highlight is on, so the tint
    // is cleared here and not where the time runs out.
    if (engine::Container* image = m_hero.getImage()) {
        image->setColorMode(engine::ColorMode::None);
        image->setColorRGB(0.0f, 0.0f, 0.0f);
    }
}

void HeroBlinkState::update(engine::FrameEvent& event)
{
    m_blink -= event.elapsed;
    if (m_blink < 0.0f) {
        m_hero.setState(m_hero.getMoveState());
        // This state has just been replaced, so it must not go on to move the hero; the move state
        // does that from the next frame.
        return;
    }
    m_toggle -= event.elapsed;
    // Toggles every 0.1 s, about 25 times in the 2.5 s.
    if (m_toggle < 0.0f) {
        m_toggle = 0.1f;
        m_highlight = !m_highlight;
        if (engine::Container* image = m_hero.getImage()) {
            image->setColorMode(m_highlight ? engine::ColorMode::Additive : engine::ColorMode::None);
            if (m_highlight)
                image->setColorRGB(0.4f, 0.4f, 0.4f);
            else
                image->setColorRGB(0.0f, 0.0f, 0.0f);
        }
    }
    HeroMoveState::update(event);
}

HeroZapperState::HeroZapperState(HeroWimbit& hero, float seconds, bool startSound, bool carried)
    : HeroMoveState(hero)
    , m_startSound(startSound)
    , m_duration(seconds)
    , m_carried(carried)
{
}

void HeroZapperState::enter()
{
    HeroMoveState::enter();
    m_hero.resetZapScore();
    if (Theme* creatures = m_hero.getOwner() ? m_hero.getOwner()->getCreatureTheme() : nullptr)
        m_effect = creatures->createParticleEffect("heroChargeFx");
    if (m_effect && m_hero.getImage()) {
        m_hero.getImage()->addChild(m_effect.get());
        m_effect->start();
        m_effect->setVisible(true);
    }
    if (Theme* theme = levelTheme(m_hero)) {
        m_warning = theme->getSound("zapperWarning");
        m_loop = theme->getSound("zapperLoop");
    }
    if (m_loop) {
        m_loop->setFadeInTime(0.4f);
        m_loop->setLoop(true);
    }
    if (engine::Container* image = m_hero.getImage()) {
        image->setColorRGB(0.2f, 0.2f, 0.3f);
        image->setColorMode(engine::ColorMode::Additive);
    }
    m_hero.setRadius(HeroWimbit::kZapperRadius);
    const float speed = m_hero.getController() ? m_hero.getController()->getSpeed() : 1.0f;
    // A carried time was already divided by the speed when the zapper began. At speed 2 a new
    // zapper of 8 s lasts 4 s, while one that enters a hole with 3.5 s left comes out with 3.5 s.
    m_timeLeft = m_carried ? m_duration : m_duration / speed;
    m_blink = 0.05f;
    // A new zapper starts with the loop even if it is short; update then changes to the warning.
    // One that comes out of a hole goes straight to the sound its time left calls for.
    if (m_startSound) {
        if (Theme* theme = levelTheme(m_hero))
            theme->playSound("zapperStart", 1.0f, 1.0f);
        if (m_loop)
            m_loop->play();
    } else if (m_timeLeft < kZapperWarning) {
        if (m_warning) {
            m_warning->setLoop(true);
            m_warning->play();
        }
    } else if (m_loop) {
        m_loop->play();
    }
    m_startSound = false;
}

void HeroZapperState::update(engine::FrameEvent& event)
{
    m_timeLeft -= event.elapsed;
    if (m_timeLeft < 0.0f) {
        if (Theme* theme = levelTheme(m_hero))
            theme->playSound("zapperEnd", 1.0f, 1.0f);
        m_hero.setState(new HeroMoveState(m_hero));
        return;
    }
    if (m_timeLeft < kZapperWarning) {
        m_blink -= event.elapsed;
        // The isPlaying test makes the change from loop to warning happen once and not on each
        // frame.
        if (m_warning && !m_warning->isPlaying()) {
            m_warning->setLoop(true);
            m_warning->play();
            if (m_loop)
                m_loop->stop();
        }
        if (m_blink < 0.0f) {
            if (m_effect)
                m_effect->setVisible(!m_effect->isVisible());
            m_blink = 0.05f;
        }
    } else {
        // Also reached when startZapper has lifted the time left out of the warning range: the
        // effect may be hidden at that moment and the warning still sounding, so both are put
        // back.
        if (m_effect)
            m_effect->setVisible(true);
        if (m_warning && m_warning->isPlaying())
            m_warning->stop();
        if (m_loop && !m_loop->isPlaying())
            m_loop->play();
    }
    HeroMoveState::update(event);
}

// Renews the time within the running state. Entering a new state would go through exit, which
// resets the zap score and tells the controller that the zapper has ended.
void HeroZapperState::startZapper(float seconds)
{
    m_timeLeft = seconds;
    if (Theme* theme = levelTheme(m_hero))
        theme->playSound("zapperStart", 1.0f, 1.0f);
}

void HeroZapperState::warp(WarpHole* from, WarpHole* to)
{
    // Has to be set before setState, because exit reads it while the states change.
    m_handedOver = true;
    m_hero.setState(new HeroWarpState(m_hero, from, to, m_timeLeft));
}

void HeroZapperState::exit()
{
    m_hero.resetZapScore();
    if (engine::Container* image = m_hero.getImage())
        image->setColorMode(engine::ColorMode::None);
    if (m_effect) {
        m_effect->setDeleteWhenDone(true);
        m_effect->stop();
    }
    // Any way out except a warp ends the zapper for the controller, whether the time ran out or
    // the hero was stopped or died.
    if (!m_handedOver && m_hero.getController())
        m_hero.getController()->endZapper();
    m_hero.setRadius(HeroWimbit::kRadius);
    stopSounds();
}

void HeroZapperState::stop()
{
    stopSounds();
    m_hero.setState(new HeroIdleState(m_hero));
}

void HeroZapperState::stopSounds()
{
    if (m_warning)
        m_warning->stop();
    if (m_loop)
        m_loop->stop();
}

HeroWarpState::HeroWarpState(HeroWimbit& hero, WarpHole* entry, WarpHole* exit, float zapperSeconds)
    : HeroPassiveState(hero)
    , m_entry(entry)
    , m_exit(exit)
    , m_zapperCollected(zapperSeconds > 0.0f)
    , m_zapperSeconds(zapperSeconds)
    , m_zapperCarried(zapperSeconds > 0.0f)
{
    // The growth is tied to the hero's pace, so it is full size as it completes the one-cell step
    // out of the hole. At 0.2 s per cell the keys lie at 0.15 s and 0.2 s.
    const float step = hero.getSecondsPerCell();
    m_scale.addKey(0.0f, 0.0f);
    m_scale.addKey(0.75f * step, 1.2f);
    m_scale.addKey(step, 1.0f);
    playCreatureSound(hero, "warpEnter");
}

void HeroWarpState::enter()
{
    m_phase = Phase::Entering;
    m_shrink = 0.25f;
    m_scale.rewind();
}

void HeroWarpState::update(engine::FrameEvent& event)
{
    if (m_phase == Phase::Entering) {
        // Finishes the step under way without steering or picking another, so progress stays at 1
        // on arrival.
        if (m_hero.getProgress() < 1.0f)
            m_hero.move(event, false, false);
        m_hero.updateFacing();
        m_shrink = std::max(m_shrink - event.elapsed, 0.0f);
        setImageScale(m_hero, m_shrink / 0.25f, m_shrink / 0.25f);
        // The step and the shrinking take different times, and the hero may jump to the far hole
        // only when both are over.
        if (m_hero.getProgress() >= 1.0f && m_shrink == 0.0f) {
            // Sets progress back to 0 for the step out of the far hole; that step is not taken
            // until the pause has passed.
            m_hero.beginWarpExit(*m_exit);
            m_phase = Phase::Waiting;
            m_pause = 0.2f;
        }
    } else if (m_phase == Phase::Waiting) {
        m_pause -= event.elapsed;
        if (m_pause < 0.0f) {
            m_phase = Phase::Emerging;
            playCreatureSound(m_hero, "warpExit");
        }
    } else {
        m_scale.advance(event.elapsed);
        if (m_hero.getProgress() < 1.0f)
            m_hero.move(event, false, false);
        m_hero.updateFacing();
        const float scale = m_scale.getValue();
        setImageScale(m_hero, scale, scale);
        if (m_scale.isFinished() && m_hero.getProgress() >= 1.0f) {
            m_hero.selectFacing(Direction::South);
            if (m_zapperCollected && m_zapperSeconds > 0.0f)
                m_hero.setState(new HeroZapperState(m_hero, m_zapperSeconds, m_zapperSound, m_zapperCarried));
            else
                m_hero.setState(new HeroMoveState(m_hero));
        }
    }
}

void HeroWarpState::startZapper(float seconds)
{
    // A zapper picked up in the hole lasts its own full time, measured at the level's speed.
    m_zapperSeconds = m_zapperCollected ? m_zapperSeconds + seconds : seconds;
    m_zapperCollected = true;
    m_zapperCarried = false;
    // Only noted here: the zapper and its start sound begin once the hero has emerged.
    m_zapperSound = true;
}

void HeroDieState::enter()
{
    m_timer = 0.5f;
    m_hero.setDeadFlag(false);
    playCreatureSound(m_hero, "heroDie");
}

void HeroDieState::update(engine::FrameEvent& event)
{
    // The flag is raised once; after that the state waits to be replaced.
    if (m_hero.hasDied())
        return;
    m_timer = std::max(m_timer - event.elapsed, 0.0f);
    setImageScale(m_hero, m_timer / 0.5f, m_timer / 0.5f);
    if (m_timer == 0.0f)
        m_hero.setDeadFlag(true);
}

void HeroTrappedState::enter()
{
    if (PlayEvents* controller = m_hero.getController()) {
        controller->onPlayerTrapped();
        // The bubble that gives the life back waits where the hero was caught.
        Level* level = m_hero.getOwner();
        const engine::Ref<TrappedPlayerPickup> bubble = new TrappedPlayerPickup(level);
        level->addObject(bubble.get());
        bubble->setLevel(level);
        const engine::Vec2 at = m_hero.getPosition();
        if (const Maze* maze = level->getMaze())
            bubble->spawnAt(maze->pixelToCell(at));
        // Comes after the cell is set, so the bubble ends at the exact spot even if the hero was
        // between two cells.
        bubble->setPosition(at);
    }
    m_timer = 0.5f;
    m_hero.setDeadFlag(false);
    playCreatureSound(m_hero, "heroDie");
}

void HeroTrappedState::update(engine::FrameEvent& event)
{
    // Nothing is shrunk here, unlike in dying; the timer only delays the dead flag.
    m_timer -= event.elapsed;
    if (m_timer < 0.0f)
        m_hero.setDeadFlag(true);
}

} // namespace game
