/*
 * Turns a follower into a bomb that warns and then blows up. Release, expiry and collection all go
 * through startWarning, which stores the pulse settings and enters the break-free state; that
 * state counts down, calls explode and takes the follower out of play. The explosion effect is
 * prepared along with the follow picture and waits unstarted in the effects layer. m_exploded
 * decides who disposes of it: the bomb before it has started, the effect itself afterwards.
 */
#include "game/creatures/BombWimbit.h"

#include "engine/audio/SoundHandle.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"
#include "game/world/Theme.h"

namespace game {

namespace {

GridObject* createBomb(Level* owner)
{
    return new BombWimbit(owner);
}

} // namespace

BombWimbit::BombWimbit(Level* owner)
    : OneUpWimbit(owner)
{
}

BombWimbit::~BombWimbit()
{
    // An effect that never started cannot finish and delete itself, so it is flagged for deletion
    // here. After detachGameView the pointer is null and nothing is left to do.
    if (m_explosion && !m_exploded)
        m_explosion->setOwnFlags(engine::Component::Delete);
}

const ClassRecord& BombWimbit::classRecord()
{
    static const ClassRecord record { "BombWimbit", &createBomb, ObjectKind::SpecialFollower };
    return record;
}

void BombWimbit::buildStates()
{
    m_spawnState = new BombSpawnState(*this);
    m_cageState = new BombCageState(*this);
    m_breakFreeState = new BombBreakFreeState(*this);
}

void BombWimbit::loadFollowImages(GameScreen* screen)
{
    m_followImage = new engine::Container();
    m_followIndex = addModePicture(m_followImage.get());
    Theme* creatures = creatureTheme();
    engine::Ref<engine::Image> bomb = new engine::Image(creatures ? creatures->getImage("wimbitBomb") : nullptr);
    bomb->setScale(0.8f);
    m_followImage->addChild(bomb.get());
    Theme* theme = levelTheme();
    m_fuse = theme ? theme->createParticleEffect("bombFuse") : nullptr;
    if (m_fuse) {
        // As a child of the follow picture the fuse moves and scales with it, so setPosition does
        // not have to touch it.
        m_followImage->addChild(m_fuse.get());
        m_fuse->start();
        m_fuse->setPositionXY(12.0f, -12.0f);
    }
    // On a repeated load the unused effect of the previous one goes first. The flag is cleared
    // only after this test, which still needs its old value.
    if (m_explosion && !m_exploded)
        m_explosion->setOwnFlags(engine::Component::Delete);
    m_explosion = theme ? theme->createParticleEffect("zoogBombExplode") : nullptr;
    m_exploded = false;
    if (m_explosion) {
        m_explosion->setPosition(getPosition());
        if (screen)
            screen->addToLayer(ScreenLayer::Effects, m_explosion.get());
    }
}

void BombWimbit::detachGameView()
{
    m_fuse.reset();
    if (m_explosion && !m_exploded)
        m_explosion->setOwnFlags(engine::Component::Delete);
    m_explosion.reset();
    OneUpWimbit::detachGameView();
}

void BombWimbit::setPosition(const engine::Vec2& position)
{
    OneUpWimbit::setPosition(position);
    // A started explosion stays where it went off, even if the follower is moved afterwards.
    if (m_explosion && !m_exploded)
        m_explosion->setPosition(position);
}

void BombWimbit::startWarning(int32_t pulses)
{
    // A second trigger must not restart the countdown. A release followed by an expiry keeps its
    // five pulses and does not change to three.
    if (isBreakingFree() || !m_breakFreeState)
        return;
    // Both values must be set before the state change, because the state's enter computes the
    // countdown from them.
    m_warningPeriod = 0.3f;
    m_warningPulses = pulses;
    setState(m_breakFreeState.get());
}

void BombWimbit::releaseFromCage(HeroWimbit*)
{
    startWarning(5);
}

void BombWimbit::expire()
{
    startWarning(3);
}

void BombWimbit::explode()
{
    if (!m_explosion || m_exploded)
        return;
    m_exploded = true;
    m_explosion->start();
    m_explosion->setDeleteWhenDone(true);
}

void BombSpawnState::enter()
{
    OneUpSpawnState::enter();
    m_soundPlayed = false;
}

void BombSpawnState::onBounceFrame()
{
    // The playhead stays past the halfway mark for the rest of the bounce, so the flag limits the
    // sound to one play per spawn.
    if (!m_soundPlayed && m_scale.playhead() > 0.5f) {
        m_soundPlayed = true;
        m_follower.playLevelSound("bonusBombSpawn", 1.0f, 1.0f);
    }
}

BombBreakFreeState::~BombBreakFreeState()
{
    stopWarning();
}

void BombBreakFreeState::stopWarning()
{
    if (m_warning)
        m_warning->stop();
    // Forgetting the handle makes repeated calls harmless; update, exit and the destructor may all
    // come through here.
    m_warning = nullptr;
}

void BombBreakFreeState::enter()
{
    // The cast relies on this state belonging to a BombWimbit, as it does when buildStates creates
    // it.
    auto& bomb = static_cast<BombWimbit&>(m_follower);
    m_exploded = false;
    m_follower.selectMode(m_follower.getFollowIndex());
    const float period = bomb.getWarningPeriod();
    if (engine::Container* picture = m_follower.getFollowImage())
        picture->addEffect(new engine::SinePulse(period, 1.0f, 1.4f, period, 1.0f, 1.4f, 0.0f));
    // The countdown covers whole pulses: 5 pulses of 0.3 s give 1.5 s.
    m_countdown = static_cast<float>(bomb.getWarningPulses()) * period;
    // A loop left from an earlier entry is stopped before its handle is overwritten, since nothing
    // here could reach it afterwards.
    stopWarning();
    Theme* theme = m_follower.getOwner() ? m_follower.getOwner()->getTheme() : nullptr;
    m_warning = theme ? theme->getSound("bombWarningLoop") : nullptr;
    if (m_warning) {
        m_warning->setLoop(true);
        m_warning->play();
    }
}

void BombBreakFreeState::update(engine::FrameEvent& event)
{
    m_countdown -= event.elapsed;
    // The flag makes the explosion happen once per entry, though the countdown stays at or below
    // zero in later updates.
    if (m_countdown > 0.0f || m_exploded)
        return;
    auto& bomb = static_cast<BombWimbit&>(m_follower);
    if (engine::Container* picture = m_follower.getFollowImage()) {
        // The pulse can end at any size, so the scale is put back to 1 by hand.
        picture->clearEffects();
        picture->setScale(1.0f);
    }
    m_follower.selectMode(-1);
    bomb.explode();
    PlayEvents* controller = m_follower.getController();
    if (controller)
        controller->shakeScreen(0.8f, 2.0f);
    // The follower leaves play first and is marked as exploded before the controller hears of the
    // loss.
    m_follower.leavePlay();
    m_exploded = true;
    if (controller)
        controller->notifyFollowerLost();
    m_follower.playLevelSound("bombExplode", 1.0f, 1.0f);
    stopWarning();
}

} // namespace game
