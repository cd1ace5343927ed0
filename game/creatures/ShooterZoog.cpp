/*
 * Runs a monster through a cycle of three states: slide, turn the turret, shoot, then slide again.
 * Each state decides in its own update when the next one takes over, and they share the turret
 * direction kept by the shooter: the slide sets it, the turn steps it round, and the shot reads it
 * for the bubble's way. A scare breaks off a turn at once but only redirects what follows a shot.
 * Bombs and ice switch the state from outside.
 */
#include "game/creatures/ShooterZoog.h"

#include "engine/core/Random.h"
#include "game/creatures/BubbleProjectile.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createShooter(Level* owner)
{
    return new ShooterZoog(owner);
}

constexpr const char* kTurretImages[4] = { "shooterZoogNorth", "shooterZoogEast", "shooterZoogSouth",
    "shooterZoogWest" };

// With the turret North and all four ways open the weights are 5, 10, 5 and 10, so a sideways shot
// comes up 20 times in 30.
constexpr int32_t kStraightWeight = 5;
constexpr int32_t kSideWeight = 10;

} // namespace

ShooterZoog::ShooterZoog(Level* owner)
    : FigureZoog(owner)
{
}

const ClassRecord& ShooterZoog::classRecord()
{
    static const ClassRecord record { "ShooterZoog", &createShooter, ObjectKind::Monster };
    return record;
}

void ShooterZoog::buildStates()
{
    ZoogData& data = *m_data;
    data.moveState = new ShooterMoveState(*this, data);
    m_turnState = new ShooterTurnState(*this, data);
    m_shootState = new ShooterShootState(*this, data);
    GenericZoog::buildStates();
}

const char* ShooterZoog::pictureName(Direction direction) const
{
    return isHeading(direction) ? kTurretImages[directionIndex(direction)] : "";
}

// The turret keeps facing its way while the shooter stands.
void ShooterZoog::setDirection(Direction direction)
{
    if (isHeading(direction))
        FigureZoog::setDirection(direction);
}

void ShooterZoog::spawn(PlayEvents* controller, GridObject* spawner, bool startPaused)
{
    GenericZoog::spawn(controller, spawner, startPaused);
    // A turret that still has no direction is left so here; the move and turn states give it South
    // when they are entered.
    if (m_turretDirection != Direction::None)
        setTurretDirection(Direction::South);
}

void ShooterZoog::setTurretDirection(Direction direction)
{
    if (!isHeading(direction))
        return;
    m_turretDirection = direction;
    // The picture follows the stored direction through this call; setDirection alone changes the
    // picture and leaves the stored direction as it was.
    setDirection(direction);
}

bool ShooterZoog::isActive() const
{
    // Fleeing counts as well, so a bomb or ice also stops a shooter on the run. In other states
    // both are ignored.
    return isIn(m_data->moveState) || isIn(m_data->fleeState) || isIn(m_shootState) || isIn(m_turnState);
}

void ShooterZoog::blast()
{
    if (isActive())
        m_data->states.setState(m_data->bombedState.get());
}

void ShooterZoog::freeze()
{
    if (isActive())
        m_data->states.setState(m_data->icedState.get());
}

void ShooterMoveState::enter()
{
    startMover(m_data.type ? m_data.type->getMoveParams(0) : nullptr);
    if (m_shooter.getTurretDirection() == Direction::None)
        m_shooter.setTurretDirection(Direction::South);
    // A mover between two cells walks on from where it is; one that stands starts on the shooter's cell.
    if (m_mover && m_mover->getProgress() >= 1.0f) {
        m_shooter.setCell(m_mover->getCell());
        m_mover->placeAt(m_shooter.getCell());
    }
}

void ShooterMoveState::update(engine::FrameEvent& frame)
{
    if (m_data.paused || !m_mover)
        return;
    m_mover->update(frame);
    m_shooter.setCell(m_mover->getCell());
    m_shooter.setPosition(m_mover->getPosition());
    m_data.direction = m_mover->getDirection();
    // On the update that ends a slide the turret is not touched, so the turn state counts from the
    // way it faced while sliding.
    if (m_mover->isDone())
        switchTo(m_shooter.getTurnState());
    else
        m_shooter.setTurretDirection(m_mover->getDirection());
}

void ShooterTurnState::enter()
{
    // The count of quarter turns needs a turret that faces one of the four ways.
    if (m_shooter.getTurretDirection() == Direction::None)
        m_shooter.setTurretDirection(Direction::South);
    const Direction turret = m_shooter.getTurretDirection();
    const Maze* maze = m_data.getMaze();
    DirectionWeights weights;
    for (const Direction d : kDirections) {
        int32_t weight = 0;
        if (maze && isOpenStep(*maze, m_shooter.getCell(), d))
            weight = d == turret || d == opposite(turret) ? kStraightWeight : kSideWeight;
        weights.set(d, weight);
    }
    // Shut in on every side, the turret comes round to face North.
    Direction chosen = Direction::North;
    if (weights.getTotal() > 0) {
        // A draw over the summed weights: with only North (5) and East (10) open, r from 0 to 4
        // gives North and 5 to 14 gives East. The strict comparison below keeps a barred way,
        // whose weight is 0, from being picked.
        const int32_t r = engine::randomInt(0, weights.getTotal() - 1);
        int32_t running = 0;
        for (const Direction d : kDirections) {
            running += weights.get(d);
            if (running > r) {
                chosen = d;
                break;
            }
        }
    }
    // Clockwise quarter turns, always 1 to 4: from West (3) to East (1) the difference is -2,
    // which becomes 2. A choice equal to the present direction gives 0 and so a full round of 4.
    m_turnsToDo = directionIndex(chosen) - directionIndex(turret);
    if (m_turnsToDo < 1)
        m_turnsToDo += 4;
    m_timer = ShooterZoog::kTurnSeconds;
}

void ShooterTurnState::update(engine::FrameEvent& frame)
{
    m_timer -= frame.elapsed;
    if (m_timer >= 0.0f)
        return;
    // At most one quarter turn happens per update, however long the frame; the time past zero is
    // dropped when the timer restarts.
    m_shooter.setTurretDirection(turnedClockwise(m_shooter.getTurretDirection()));
    if (--m_turnsToDo <= 0)
        switchTo(m_shooter.getShootState());
    else
        m_timer = ShooterZoog::kTurnSeconds;
}

void ShooterTurnState::onZapper(bool scared)
{
    if (scared)
        switchTo(m_data.fleeState.get());
}

void ShooterShootState::enter()
{
    m_startDelay = kStartDelay;
    // The same state object serves every shot, so the old keys must go before the new ones are
    // added. The turret shrinks to 0.7, springs out to 1.8 and settles at 1; kFireTime falls
    // inside the spring, between 0.45 and 0.48.
    m_track.curve().clear();
    m_track.addKey(0.0f, 1.0f);
    m_track.addKey(0.45f, 0.7f);
    m_track.addKey(0.48f, 1.8f);
    m_track.addKey(0.65f, 1.0f);
    m_track.rewind();
    m_fired = false;
    m_fleeAfterShot = false;
}

void ShooterShootState::exit()
{
    // A bomb or ice that ends the shot leaves the turret at its own size.
    scaleTurret(1.0f);
}

void ShooterShootState::scaleTurret(float value)
{
    engine::Selector* turret = m_shooter.getTurret();
    if (!turret)
        return;
    // Only the axis the turret points along is stretched: x for East and West, y otherwise.
    const Direction direction = m_shooter.getTurretDirection();
    if (direction == Direction::East || direction == Direction::West)
        turret->setScaleXY(value, 1.0f);
    else
        turret->setScaleXY(1.0f, value);
}

void ShooterShootState::update(engine::FrameEvent& frame)
{
    // The frame that uses up the delay also ends here, so the track starts on the next one and the
    // bubble leaves roughly 1.06 seconds after entry (0.6 + 0.46).
    if (m_startDelay > 0.0f) {
        m_startDelay -= frame.elapsed;
        return;
    }
    m_track.advance(frame.elapsed);
    scaleTurret(m_track.getValue());
    if (!m_fired && m_track.playhead() > kFireTime)
        fire();
    if (m_fired && m_track.isFinished())
        switchTo(m_fleeAfterShot && m_data.fleeState ? m_data.fleeState.get() : m_data.moveState.get());
}

void ShooterShootState::fire()
{
    // Set before the level is checked: without a level no bubble appears, but the state can still
    // finish instead of waiting for a shot for good.
    m_fired = true;
    Level* level = m_data.level;
    if (!level)
        return;
    engine::Ref<BubbleProjectile> bubble = new BubbleProjectile(level);
    level->addObject(bubble.get());
    bubble->setLevel(level);
    bubble->fire(m_shooter.getCell(), m_shooter.getTurretDirection());
    m_shooter.playSound("zoogBubbleShoot", 1.0f, 1.0f);
}

} // namespace game
