/*
 * Runs a bonus follower through three states that share its picture modes: spawning, caged and
 * breaking free. startSpawn takes the spawner and restarts the follower; the spawn state bounces
 * and blinks, then sets the spawned flag and hands over to the cage state. A touch or release goes
 * to collect, a trigger to expire, and both enter the same break-free state, which reads the
 * expire flag to choose between granting a life at once and fading out.
 */
#include "game/creatures/OneUpWimbit.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "game/world/CageSpawner.h"
#include "game/world/PlayEvents.h"
#include "game/world/Theme.h"

namespace game {

namespace {

GridObject* createOneUp(Level* owner)
{
    return new OneUpWimbit(owner);
}

OneUpWimbit& oneUp(FollowWimbit& follower)
{
    // The cast is unchecked: it holds because buildStates creates the states that use it with a
    // OneUpWimbit.
    return static_cast<OneUpWimbit&>(follower);
}

} // namespace

OneUpWimbit::OneUpWimbit(Level* owner)
    : FollowWimbit(owner)
{
}

const ClassRecord& OneUpWimbit::classRecord()
{
    static const ClassRecord record { "OneUpWimbit", &createOneUp, ObjectKind::SpecialFollower };
    return record;
}

void OneUpWimbit::startSpawn(PlayEvents* level, GridObject* source, float, float)
{
    auto* spawner = dynamic_cast<CageSpawner*>(source);
    if (!spawner)
        return;
    setSpawnSource(spawner);
    restart(level);
}

void OneUpWimbit::restart(PlayEvents* level)
{
    start(level, 1.0f, 0.15f);
    selectMode(-1);
}

void OneUpWimbit::buildStates()
{
    m_spawnState = new OneUpSpawnState(*this);
    m_cageState = new OneUpCageState(*this);
    m_breakFreeState = new OneUpBreakFreeState(*this);
}

void OneUpWimbit::loadFollowImages(GameScreen*)
{
    m_followImage = new engine::Container();
    m_followIndex = addModePicture(m_followImage.get());
    Theme* theme = levelTheme();
    Theme* creatures = creatureTheme();
    // The base goes in first and the bubble second, as children of one container, so scaling and
    // fading act on both together.
    engine::Ref<engine::Image> base = new engine::Image(theme ? theme->getImage("oneUpBase") : nullptr);
    m_followImage->addChild(base.get());
    engine::Ref<engine::Image> bubble = new engine::Image(creatures ? creatures->getImage("bubbleCage") : nullptr);
    m_followImage->addChild(bubble.get());
}

bool OneUpWimbit::isBreakingFree() const
{
    // Without the null test, a follower with neither a state nor a break-free state would count as
    // breaking free.
    return m_breakFreeState && currentState() == m_breakFreeState.get();
}

void OneUpWimbit::releaseFromCage(HeroWimbit*)
{
    collect();
}

void OneUpWimbit::collect()
{
    // The first way out wins: a second touch cannot grant another life, and a follower already
    // fading can no longer be collected.
    if (isBreakingFree() || !m_breakFreeState)
        return;
    // Set before the state change, because the state's enter reads the flag.
    m_expire = false;
    setState(m_breakFreeState.get());
}

void OneUpWimbit::expire()
{
    if (isBreakingFree() || !m_breakFreeState)
        return;
    m_expire = true;
    setState(m_breakFreeState.get());
}

void OneUpSpawnState::enter()
{
    m_phase = Phase::Bouncing;
    m_timer = 0.4f;
    m_blinks = 5;
    const float end = bounceTime();
    // Old keys must go first, since a restart enters this state again. With a bounce time of 0.85
    // the scale runs 3.0 at 0 s, 1.0 at 0.70, 1.28 at 0.78 and 1.0 at 0.85.
    m_scale.curve().clear();
    m_scale.addKey(0.0f, 3.0f);
    m_scale.addKey(end - 0.15f, 1.0f);
    m_scale.addKey(end - 0.07f, 1.28f);
    m_scale.addKey(end, 1.0f);
    m_alpha.curve().clear();
    m_alpha.addKey(0.0f, 0.0f);
    m_alpha.addKey(0.4f, 1.0f);
    m_scale.rewind();
    m_alpha.rewind();
    m_follower.selectMode(m_follower.getFollowIndex());
    m_follower.setSpawnedFlag(false);
}

void OneUpSpawnState::update(engine::FrameEvent& event)
{
    if (m_follower.isSpawned())
        return;
    if (m_phase == Phase::Bouncing) {
        m_scale.advance(event.elapsed);
        m_alpha.advance(event.elapsed);
        m_follower.selectMode(m_follower.getFollowIndex());
        onBounceFrame();
        if (engine::Container* image = m_follower.getImage()) {
            image->setScale(m_scale.getValue());
            image->setAlpha(m_alpha.getValue());
        }
        if (m_scale.isFinished() && m_alpha.isFinished()) {
            onBounceDone();
            m_phase = Phase::Blinking;
        }
        return;
    }
    m_timer -= event.elapsed;
    if (m_timer >= 0.0f)
        return;
    // Only the change to the cage picture counts down, so each pause length serves twice: after
    // the first 0.4 s come 0.2, 0.2, 0.15, 0.15, 0.1, 0.1, 0.05 and 0.05. The fifth change to the
    // cage brings the count to 0 and ends the state on that picture.
    if (m_follower.getSelectedMode() == m_follower.getFollowIndex()) {
        m_follower.selectMode(m_follower.getCageIndex());
        --m_blinks;
    } else {
        m_follower.selectMode(m_follower.getFollowIndex());
    }
    onBlink();
    m_timer = static_cast<float>(m_blinks) * 0.05f;
    if (m_blinks <= 0) {
        m_follower.setSpawnedFlag(true);
        m_follower.setState(m_follower.getCageState());
    }
}

void OneUpCageState::enter()
{
    FollowerCageState::enter();
    m_pictureTimer = engine::randomFloat(3.5f, 6.0f);
}

void OneUpCageState::update(engine::FrameEvent& event)
{
    m_pictureTimer -= event.elapsed;
    if (m_pictureTimer < 0.0f) {
        if (m_follower.getSelectedMode() == m_follower.getFollowIndex()) {
            m_follower.selectMode(m_follower.getCageIndex());
            m_pictureTimer = engine::randomFloat(3.5f, 6.0f);
        } else {
            m_follower.selectMode(m_follower.getFollowIndex());
            m_pictureTimer = 0.5f;
        }
    }
    FollowerCageState::update(event);
}

void OneUpCageState::touchedByHero(HeroWimbit*)
{
    oneUp(m_follower).collect();
}

void OneUpBreakFreeState::enter()
{
    m_timer = 1.5f;
    // An expiring follower stays in play for update to fade; a collected one leaves here, and the
    // life is granted only if there is a controller.
    if (oneUp(m_follower).isExpiring()) {
        m_follower.selectMode(m_follower.getFollowIndex());
        return;
    }
    m_follower.leavePlay();
    if (PlayEvents* controller = m_follower.getController())
        controller->grantExtraLife();
}

void OneUpBreakFreeState::update(engine::FrameEvent& event)
{
    if (!oneUp(m_follower).isExpiring() || m_follower.isDead())
        return;
    m_timer = std::max(m_timer - event.elapsed, 0.0f);
    if (engine::Container* image = m_follower.getImage()) {
        // Over 1.5 s the scale grows from 1 to 2 while alpha falls from 1 to 0; at 0.75 s left
        // they are 1.5 and 0.5.
        image->setScale(2.0f - m_timer * 2.0f / 3.0f);
        image->setAlpha(m_timer * 2.0f / 3.0f);
    }
    if (m_timer <= 0.0f)
        m_follower.leavePlay();
}

} // namespace game
