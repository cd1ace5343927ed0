/*
 * Drives a stationary monster through a cycle of waiting and shooting. The wait state counts down
 * a random delay and switches to the fire state, which opens, aims, fires, rests and closes, then
 * returns to data.moveState, the wait state again. Each state finds the other through pointers
 * that buildStates fills, so that has to run before the cycle starts. freeze breaks in from
 * outside, directly while waiting and through the fire state while shooting.
 */
#include "game/creatures/BombShooterZoog.h"

#include <algorithm>

#include "game/creatures/HeroWimbit.h"
#include "game/creatures/ZoogBomb.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createShooter(Level* owner)
{
    return new BombShooterZoog(owner);
}

constexpr const char* kFrames = "res/monsters/bombShooter/bombShooter";

} // namespace

BombShooterZoog::BombShooterZoog(Level* owner)
    : SimpleZoog(owner)
{
    m_data->iceImage = "bombShooterIceOver";
}

const ClassRecord& BombShooterZoog::classRecord()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // after the call.
    static const ClassRecord record { "BombShooterZoog", &createShooter, ObjectKind::Monster };
    return record;
}

void BombShooterZoog::init(MonsterType* type, PlayEvents* controller)
{
    // The base init runs even for a null type; the shooter then keeps its default delay of exactly
    // 1 second and its accuracy of 0.
    GenericZoog::init(type, controller);
    if (!type)
        return;
    m_delayRange = type->getClassParams().getFloatRange("delayRange", engine::FloatRange { 1.0f, 1.0f });
    m_accuracy = type->getClassParams().getFloat("accuracy", 0.0f);
}

void BombShooterZoog::buildStates()
{
    ZoogData& data = *m_data;
    // The wait state takes the move slot, so closing after a shot leads back to it. The zapped,
    // flee and bombed slots are emptied because the shooter ignores zaps, blasts and the zapper.
    data.moveState = new ShooterWaitState(*this, data);
    data.spawnState = new ZoogSpawnState(*this, data);
    data.icedState = new ZoogIcedState(*this, data);
    m_shootState = new ShooterFireState(*this, data);
    data.zappedState.reset();
    data.fleeState.reset();
    data.bombedState.reset();
}

void BombShooterZoog::attachGameView(GameScreen* screen)
{
    // Dropping the old view first keeps a second attach from leaving two pictures and two effects
    // behind.
    detachGameView();
    ZoogData& data = *m_data;
    data.root = new engine::Container();
    data.trail.reset();
    data.blobs = new engine::Container();
    data.root->addChild(data.blobs.get());
    engine::Ref<engine::Container> overlay = new engine::Container();
    data.overlay = overlay.get();
    data.root->addChild(overlay.get());
    m_anim = new engine::AnimImage();
    m_anim->setPosition(engine::Vec2 { 0.0f, -6.0f });
    m_anim->loadFrames(kFrames, ".jpg", 0);
    m_anim->setFramePivot(1);
    overlay->addChild(m_anim.get());
    data.eyeSelector.reset();
    m_shootFx = makeEffect("zoogBombShoot");
    // The shot effect goes into its own layer, not under the root, so detachGameView and
    // setPosition have to handle it separately.
    if (screen) {
        screen->addToLayer(ScreenLayer::Above, data.root.get());
        if (m_shootFx)
            screen->addToLayer(ScreenLayer::Effects, m_shootFx.get());
    }
    data.root->setVisible(false);
    setDirection(Direction::None);
    GridObject::attachGameView(screen);
}

void BombShooterZoog::detachGameView()
{
    if (m_data->root && m_shootFx) {
        m_shootFx->setOwnFlags(engine::Component::Delete);
        m_shootFx.reset();
    }
    GenericZoog::detachGameView();
    m_anim.reset();
}

void BombShooterZoog::setPosition(const engine::Vec2& position)
{
    GenericZoog::setPosition(position);
    // The same lift of 6 as the picture has inside the root, which keeps the effect on the
    // picture.
    if (m_shootFx)
        m_shootFx->setPositionXY(position.x, position.y - 6.0f);
}

void BombShooterZoog::freeze()
{
    // Freezing has no effect in other states, such as spawning or being iced already. The cast
    // holds because buildStates puts a ShooterFireState into m_shootState.
    if (isIn(m_data->moveState))
        m_data->states.setState(m_data->icedState.get());
    else if (isIn(m_shootState))
        static_cast<ShooterFireState*>(m_shootState.get())->freezeNow();
}

void ShooterWaitState::enter()
{
    if (engine::AnimImage* anim = m_shooter.getAnim())
        anim->select(0, 0.0f, true);
    // Drawn anew on each entry, so the delay can differ from shot to shot.
    m_timer = m_shooter.getDelayRange().random();
}

void ShooterWaitState::update(engine::FrameEvent& frame)
{
    if (m_data.paused)
        return;
    m_timer -= frame.elapsed;
    if (m_timer < 0.0f)
        switchTo(m_shooter.getShootState());
}

bool ShooterFireState::animationStopped() const
{
    engine::AnimImage* anim = m_shooter.getAnim();
    return !anim || anim->getFrameCount() == 0 || !anim->isPlaying();
}

void ShooterFireState::enter()
{
    if (engine::AnimImage* anim = m_shooter.getAnim()) {
        // Plays once from the closed frame; with looping on, the opening phase would not see the
        // animation stop.
        anim->setCurrentFrame(0);
        anim->setLooping(false);
        anim->setFrameRate(10.0f);
        anim->play();
    }
    m_shooter.playSound("bombShooterOpen", 1.0f, 1.0f);
    m_phase = Phase::Opening;
    m_freezeAfter = false;
}

void ShooterFireState::update(engine::FrameEvent& frame)
{
    // A pause holds the phase as well as the timer, so the rest of the phase is still to come
    // afterwards.
    if (m_data.paused)
        return;
    switch (m_phase) {
    case Phase::Opening:
        if (animationStopped()) {
            m_timer = 1.0f;
            m_phase = Phase::Aiming;
        }
        break;
    case Phase::Aiming:
        m_timer -= frame.elapsed;
        if (m_timer < 0.0f) {
            fire();
            m_phase = Phase::Fired;
            m_timer = 1.0f;
        }
        break;
    case Phase::Fired:
        m_timer -= frame.elapsed;
        if (m_timer < 0.0f) {
            if (engine::AnimImage* anim = m_shooter.getAnim()) {
                // A negative rate plays the opening frames backwards, from open to closed.
                anim->setFrameRate(-10.0f);
                anim->play();
            }
            // The phase must change before freezeNow is called: in Fired it would only set the
            // flag again and return, and the freeze would be lost.
            m_phase = Phase::Closing;
            if (m_freezeAfter)
                freezeNow();
        }
        break;
    case Phase::Closing:
        if (animationStopped())
            switchTo(m_data.moveState.get());
        break;
    }
}

void ShooterFireState::freezeNow()
{
    // In the second after the shot the freeze is only noted, and update carries it out when that
    // second is over. In the other phases it happens now; during opening or aiming this means no
    // bomb is launched.
    if (m_phase == Phase::Fired) {
        m_freezeAfter = true;
        return;
    }
    if (engine::AnimImage* anim = m_shooter.getAnim()) {
        anim->setCurrentFrame(0);
        anim->stop();
    }
    switchTo(m_data.icedState.get());
}

void ShooterFireState::fire()
{
    PlayEvents* controller = m_data.controller;
    Maze* maze = m_data.getMaze();
    const HeroWimbit* hero = controller ? controller->getHero() : nullptr;
    // Without a hero there is nothing to aim at.
    if (!maze || !hero)
        return;
    const float accuracy = m_shooter.getAccuracy();
    // Accuracy up to 1 narrows the landing area, and anything above 1 only shortens the flight. At
    // 0.5 the reach is 5 cells, at 0.75 it is 2 (2.5 cut down), both with a flight time of 2.5; at
    // 1 the reach is 0, and at 1.5 it is still 0 but the flight time is 1.5.
    const float flightTime = accuracy > 1.0f ? 1.5f : 2.5f;
    const float p = std::min(accuracy, 1.0f);
    const int32_t reach = static_cast<int32_t>((1.0f - p) * 10.0f);
    const engine::Point target = maze->getRandomFreeCellNear(hero->getCell(), reach, reach);
    engine::Ref<ZoogBomb> bomb = new ZoogBomb(m_data.level);
    m_data.level->addObject(bomb.get());
    bomb->setLevel(m_data.level);
    bomb->launch(m_shooter.getCell(), target, flightTime);
    if (engine::ParticleSystem* fx = m_shooter.getShootFx())
        fx->start();
}

} // namespace game
