/*
 * Runs a monster through its life: it grows in at its spawn cell, walks, flees from the zapper, is
 * knocked out, or sits in ice. The states work on one shared ZoogData and hand over to each other
 * through its state holder. While the monster walks or flees, a mover works out cell, position and
 * direction, and the state copies them to the monster. The state objects are entered again and
 * again, so entering resets what the last run left; the spawn delay is the exception, as it is
 * handed over beforehand.
 */
#include "game/creatures/ZoogStates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/MonsterMover.h"
#include "game/world/GameScreen.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

// Indices into the scared selector; the knocked-out monster blinks by switching between these two.
constexpr int32_t kScaredFwd = 4;
constexpr int32_t kScaredBlink = 5;

// An effect that is missing counts as finished: nothing would ever end it.
bool isFinished(engine::ParticleSystem* effect)
{
    return !effect || effect->isDone();
}

// The flag has to be set before the reset, which clears the pointer. With the reference empty, the
// next run makes a new effect.
void dropComponent(engine::Ref<engine::ParticleSystem>& effect)
{
    if (effect) {
        effect->setOwnFlags(engine::Component::Delete);
        effect.reset();
    }
}

// Without a controller the monster runs at normal speed, 1.
float gameSpeed(const ZoogData& data)
{
    return data.controller ? data.controller->getSpeed() : 1.0f;
}

engine::Vec2 spawnCentre(const ZoogData& data)
{
    const Maze* maze = data.getMaze();
    return maze ? maze->cellToPixel(data.spawnCell) : engine::Vec2 { 0.0f, 0.0f };
}

void logNoMover(const ZoogData& data)
{
    engine::getApp()->log("Undefined movement type in monster definition encountered (%s); the monster stands\n",
        data.type ? data.type->getName().c_str() : "no type");
}

} // namespace

void ZoogState::switchTo(ZoogState* next)
{
    m_data.states.setState(next);
}

void ZoogSpawnState::enter()
{
    m_data.spawned = false;
    if (m_data.root) {
        m_data.root->setVisible(true);
        m_data.root->setAlpha(0.0f);
    }
    const engine::Vec2 centre = spawnCentre(m_data);
    m_zoog.setPosition(centre);
    if (engine::ParticleSystem* fx = m_zoog.getSpawnFx()) {
        fx->setPosition(centre);
        fx->start();
    }
    // The tracks outlive a spawn, so old keys go first, or each return would add the same keys
    // again.
    m_alphaTrack.curve().clear();
    m_alphaTrack.addKey(0.0f, 0.0f);
    m_alphaTrack.addKey(0.2f, 1.0f);
    m_scaleTrack.curve().clear();
    // Swells to 1.3 times its size in 0.2 s, holds until 0.55 s and settles at 1.0 by 0.65 s.
    m_scaleTrack.addKey(0.0f, 0.0f);
    m_scaleTrack.addKey(0.2f, 1.3f);
    m_scaleTrack.addKey(0.55f, 1.3f);
    m_scaleTrack.addKey(0.65f, 1.0f);
    m_alphaTrack.rewind();
    m_scaleTrack.rewind();
    m_started = false;
}

void ZoogSpawnState::update(engine::FrameEvent& frame)
{
    const float dt = frame.elapsed;
    engine::ParticleSystem* spawnFx = m_zoog.getSpawnFx();
    // The delay is counted only with a spawn effect to show meanwhile; without one the monster
    // appears at once, whatever delay was set.
    if (m_appearDelay > 0.0f && spawnFx) {
        m_appearDelay -= dt;
        return;
    }
    const engine::Vec2 centre = spawnCentre(m_data);
    // Until the start, each frame tests the hero's distance again, so a hero who stays close holds
    // the monster back. With cells of 40 pixels, the hero must be at least 60 pixels from the
    // centre. Once started, the distance no longer matters.
    if (!m_started) {
        const HeroWimbit* hero = m_data.controller ? m_data.controller->getHero() : nullptr;
        const Maze* maze = m_data.getMaze();
        if (hero && maze) {
            const engine::Vec2 at = hero->getPosition();
            const float distance = std::hypot(at.x - centre.x, at.y - centre.y);
            if (distance < 1.5f * static_cast<float>(maze->getCellSize()))
                return;
        }
        m_started = true;
        m_zoog.playSound("zoogSpawn", 1.0f, 1.0f);
        if (spawnFx)
            spawnFx->stop();
        if (engine::Ref<engine::ParticleSystem> burst = m_zoog.makeEffect("monsterSpawnBurstFx")) {
            burst->setPosition(centre);
            m_zoog.addToLayer(ScreenLayer::Effects, burst.get());
            burst->start();
            burst->setDeleteWhenDone(true);
            burst->setAutoStopTime(0.4f);
        }
    }
    m_alphaTrack.advance(dt);
    m_scaleTrack.advance(dt);
    if (m_data.root) {
        m_data.root->setAlpha(m_alphaTrack.getValue());
        m_data.root->setScale(m_scaleTrack.getValue());
    }
    m_zoog.setDirection(Direction::South);
    // The scale track is the longer one (0.65 s against 0.2 s for alpha), so its end means both
    // are through.
    if (m_scaleTrack.isFinished()) {
        m_data.spawned = true;
        // The pause flag is set anew at the end of each spawn, so a monster that starts paused is
        // paused again after every return.
        m_data.paused = m_data.startPaused;
        switchTo(m_data.moveState.get());
    }
}

// Replaces the current mover, if there is one. Without parameters or a matching mover m_mover is
// null, and callers must test it before they go on.
void ZoogMoveState::startMover(const MonsterParamSet* params)
{
    m_mover = params ? m_zoog.createMover(*params) : nullptr;
    if (!m_mover) {
        logNoMover(m_data);
        return;
    }
    m_mover->setSpeedFactor(gameSpeed(m_data));
}

void ZoogMoveState::enter()
{
    startMover(m_data.type ? m_data.type->pickMoveParams() : nullptr);
    m_bob = 1.0f;
}

void ZoogMoveState::onZapper(bool scared)
{
    if (scared)
        switchTo(m_data.fleeState.get());
}

// One sine wave a second, with width and height changing in opposite ways. At m_bob 0.75 a walking
// monster has a sine of -1, so s is -0.1 and the scale is 1.1 wide and 0.9 high. The sine is zero
// at both 0 and 1, so starting over makes no jump.
void ZoogMoveState::bobBody(float dt)
{
    m_bob = std::max(m_bob - dt, 0.0f);
    const float amount = (!m_mover || m_mover->getDirection() == Direction::None) ? 0.075f : 0.1f;
    const float s = amount * std::sin(2.0f * std::numbers::pi_v<float> * m_bob);
    if (m_data.blobs)
        m_data.blobs->setScaleXY(1.0f - s, 1.0f + s);
    if (m_bob <= 0.0f)
        m_bob = 1.0f;
}

// Needs a mover. The qualified call goes straight to GridObject and passes by any setCell of the
// monster's own class; setCell true takes the monster's own.
void ZoogMoveState::followMover(bool setCell)
{
    if (setCell)
        m_zoog.setCell(m_mover->getCell());
    else
        m_zoog.GridObject::setCell(m_mover->getCell());
    m_zoog.setPosition(m_mover->getPosition());
    m_zoog.setDirection(m_mover->getDirection());
}

// Call it after the mover's update and followMover. A limit of zero or less means that the mover
// is never exchanged.
void ZoogMoveState::swapAtLimit(bool readBackDirection)
{
    if (m_mover->getCellLimit() <= 0 || m_mover->getCellsMoved() < m_mover->getCellLimit())
        return;
    // The overshoot is a part of a cell: the new mover walks the time the old one would have needed.
    const float speed = m_mover->getSpeedFactor() > 0.0f ? m_mover->getSpeedFactor() : 1.0f;
    // An overshoot of 0.25 cells at 0.4 s per cell and speed 2 gives 0.05 s. All of this is read
    // here because startMover lets go of the old mover.
    const float seconds = std::max(m_mover->getOvershoot(), 0.0f) * m_mover->getSecondsPerCell() / speed;
    m_data.direction = m_mover->getDirection();
    startMover(m_data.type ? m_data.type->pickMoveParams() : nullptr);
    if (!m_mover)
        return;
    // The new mover stands on the cell where the old one stopped: it chooses its first step there without
    // counting that cell, else a limit of one cell would end every new mover where it begins.
    const int32_t limit = m_mover->getCellLimit();
    m_mover->setCellLimit(0);
    m_mover->setDirection(m_data.direction);
    engine::FrameEvent now;
    m_mover->update(now);
    // Put back before the remaining time is walked, so cells reached in that time count towards
    // the new limit.
    m_mover->setCellLimit(limit);
    engine::FrameEvent rest;
    rest.elapsed = seconds;
    m_mover->update(rest);
    // The new mover keeps the way of the step it is on, so the eyes look where the monster goes.
    if (readBackDirection)
        m_data.direction = m_mover->getDirection();
    followMover(readBackDirection);
}

void ZoogMoveState::update(engine::FrameEvent& frame)
{
    bobBody(frame.elapsed);
    if (!m_mover)
        return;
    m_mover->update(frame);
    followMover(false);
    m_data.direction = m_mover->getDirection();
    swapAtLimit(false);
}

void SimpleZoogMoveState::enter()
{
    startMover(m_data.type ? m_data.type->getMoveParams(0) : nullptr);
    m_bob = 1.0f;
}

void SimpleZoogMoveState::update(engine::FrameEvent& frame)
{
    // The body bobs even while the monster is paused or has no mover.
    bobBody(frame.elapsed);
    if (m_data.paused || !m_mover)
        return;
    m_mover->update(frame);
    // Stored before followMover, so the monster's own setCell already finds the new direction in
    // the shared data.
    m_data.direction = m_mover->getDirection();
    followMover(true);
    swapAtLimit(true);
}

void ZoogFleeState::enter()
{
    if (m_data.scaredSelector)
        m_data.scaredSelector->setVisible(true);
    if (m_data.eyeSelector)
        m_data.eyeSelector->setVisible(false);
    Maze* maze = m_data.getMaze();
    // Dropped before the test, so that a flight without a maze or type stands still and does not
    // go on with the last flight's mover.
    m_mover.reset();
    if (!maze || !m_data.type)
        return;
    // The flight begins at the exact pixel position, which may lie between two cells, so the
    // monster does not jump.
    m_mover = createFleeMover(m_data.type->getFleeParams(), *maze, &m_data.heroes,
        MonsterPlace { m_zoog.getPosition(), m_data.direction }, gameSpeed(m_data));
}

void ZoogFleeState::exit()
{
    if (m_data.scaredSelector) {
        m_data.scaredSelector->setVisible(false);
        if (m_data.eyeSelector)
            m_data.eyeSelector->setVisible(true);
    }
}

void ZoogFleeState::update(engine::FrameEvent& frame)
{
    if (!m_mover)
        return;
    m_mover->update(frame);
    m_zoog.GridObject::setCell(m_mover->getCell());
    m_zoog.setPosition(m_mover->getPosition());
    m_zoog.setDirection(m_mover->getDirection());
    m_data.direction = m_mover->getDirection();
}

void ZoogFleeState::onZapper(bool scared)
{
    if (!scared)
        switchTo(m_data.moveState.get());
}

// Shared start of both knock-outs. The callers set the respawn timer and the zapper flag
// themselves.
void ZoogZappedState::knockOut()
{
    m_fx = m_zoog.makeEffect("genericZoogZappedFx");
    if (m_fx) {
        m_fx->setPosition(m_zoog.getPosition());
        m_zoog.addToLayer(ScreenLayer::Effects, m_fx.get());
        m_fx->start();
    }
    m_eyeScaleTrack.curve().clear();
    m_eyeScaleTrack.addKey(0.0f, 1.0f);
    m_eyeScaleTrack.addKey(1.0f, 0.0f);
    m_eyeScaleTrack.rewind();
    m_overlayTrack.curve().clear();
    m_overlayTrack.rewind();
    // Without an overlay the track stays empty, and update does not read it.
    if (m_data.overlay) {
        m_overlayTrack.addKey(0.0f, engine::Vec2 { 0.0f, 0.0f });
        m_overlayTrack.addKey(0.8f, engine::Vec2 { 0.0f, -480.0f });
    }
    if (m_data.trail)
        m_data.trail->stop();
    // Leaving the flee state may just have shown the eyes again.
    if (m_data.eyeSelector)
        m_data.eyeSelector->setVisible(false);
    if (m_data.blobs)
        m_data.blobs->setVisible(false);
    // From the forward picture, the blinks come after 1.5 s and run 0.2, 0.3 and 0.2 s; then the
    // eyes shrink for 1 s. That makes about 3.2 s, longer than either respawn timer.
    m_blinkCount = 0;
    m_blinkTimer = 1.5f;
}

void ZoogZappedState::enter()
{
    m_waitForZapperEnd = true;
    m_respawnTimer = 2.0f;
    m_zoog.playSound("zapperStart", 1.0f, 2.0f);
    knockOut();
    if (m_data.controller)
        m_data.controller->onMonsterZapped(&m_zoog);
}

void ZoogBombedState::enter()
{
    m_zoog.resetVisuals();
    m_zoog.playSound("zoogBombed", 1.0f, engine::randomFloat(0.8f, 1.0f));
    // A bomb needs no zapper, so the return does not wait for one. If a zapper starts meanwhile,
    // the inherited onZapper sets the flag and the monster waits for its end after all.
    m_waitForZapperEnd = false;
    m_respawnTimer = 3.0f;
    knockOut();
    if (m_data.controller)
        m_data.controller->onMonsterBombed(&m_zoog);
}

void ZoogZappedState::exit()
{
    dropComponent(m_fx);
}

void ZoogZappedState::update(engine::FrameEvent& frame)
{
    const float dt = frame.elapsed;
    if (m_data.overlay) {
        m_overlayTrack.advance(dt);
        m_data.overlay->setPosition(m_overlayTrack.getValue());
    }
    engine::Selector* scared = m_data.scaredSelector.get();
    if (scared) {
        if (m_blinkCount < 2) {
            m_blinkTimer -= dt;
            if (m_blinkTimer < 0.0f) {
                if (scared->getSelectedIndex() == kScaredFwd) {
                    scared->select(kScaredBlink, 0.0f, true);
                    m_blinkTimer = 0.2f;
                } else {
                    // A blink counts when the eyes are back on the forward picture; after the
                    // second the shrinking begins.
                    scared->select(kScaredFwd, 0.0f, true);
                    ++m_blinkCount;
                    m_blinkTimer = 0.3f;
                }
            }
        } else {
            m_eyeScaleTrack.advance(dt);
            scared->setScale(m_eyeScaleTrack.getValue());
        }
    }
    m_respawnTimer -= dt;
    // The timer, the zapper, the effect and the eyes must all be through. Without a scared
    // selector the eye track never advances, so it is left out of the test, or the monster would
    // never return.
    if (m_respawnTimer < 0.0f && !m_waitForZapperEnd && isFinished(m_fx.get())
        && (!scared || m_eyeScaleTrack.isFinished())) {
        // Must come before spawn, as the spawn state only counts the delay down and does not set
        // it on entering. It is 2 s after a zap and 4 s after a bomb.
        if (auto* spawn = dynamic_cast<ZoogSpawnState*>(m_data.spawnState.get()))
            spawn->setAppearDelay(appearDelay());
        m_zoog.spawn(m_data.controller, m_data.spawner, false);
    }
}

void ZoogIcedState::enter()
{
    m_scared = false;
    freezeBody();
}

// Also called for a second freeze within the same stay, so image and effect are made only if they
// are not there yet. The effect is placed now but started only by breakFree.
void ZoogIcedState::freezeBody()
{
    if (!m_iceImage) {
        m_iceImage = m_zoog.makeImage(m_data.iceImage);
        if (m_data.root)
            m_data.root->addChild(m_iceImage.get());
    }
    if (!m_breakFx) {
        m_breakFx = m_zoog.makeEffect("frozenZoogBreakFreeFx");
        if (m_breakFx)
            m_zoog.addToLayer(ScreenLayer::Effects, m_breakFx.get());
    }
    m_iceImage->setVisible(true);
    if (m_breakFx)
        m_breakFx->setPosition(m_zoog.getPosition());
    m_phase = Phase::Frozen;
    m_refreezePending = false;
}

void ZoogIcedState::breakFree()
{
    if (m_iceImage)
        m_iceImage->setVisible(false);
    if (m_breakFx)
        m_breakFx->start();
    m_zoog.playSound("zoogUnfreeze", 1.0f, 1.0f);
    m_zoog.onUnfreeze();
    m_phase = Phase::Breaking;
}

// Handles one phase a frame, so the holding time starts to run on the frame after it was drawn.
void ZoogIcedState::update(engine::FrameEvent& frame)
{
    switch (m_phase) {
    case Phase::Frozen:
        m_timer = m_data.iceTime.random();
        m_phase = Phase::Holding;
        break;
    case Phase::Holding:
        m_timer -= frame.elapsed;
        if (m_timer < 0.0f)
            breakFree();
        break;
    case Phase::Breaking:
        if (!isFinished(m_breakFx.get()))
            break;
        // A waiting refreeze goes before fleeing and walking; freezeBody clears the request, so it
        // counts once.
        if (m_refreezePending)
            freezeBody();
        else if (m_scared && m_data.fleeState)
            switchTo(m_data.fleeState.get());
        else
            switchTo(m_data.moveState.get());
        break;
    }
}

// Before the ice breaks, a new time replaces the rest of the old one and is not added to it. While
// it breaks, the request is kept until the effect has ended.
void ZoogIcedState::refreeze()
{
    if (m_phase != Phase::Breaking) {
        m_timer = m_data.iceTime.random();
        m_phase = Phase::Holding;
    } else {
        m_refreezePending = true;
    }
}

void ZoogIcedState::exit()
{
    if (m_iceImage) {
        m_iceImage->setOwnFlags(engine::Component::Delete);
        m_iceImage.reset();
    }
    dropComponent(m_breakFx);
}

} // namespace game
