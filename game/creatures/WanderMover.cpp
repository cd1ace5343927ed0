/*
 * Walks a creature at random, choosing a way by weight at each cell and optionally resting there
 * first. The choice runs from chooseNextStep through the pause check to the weighted pick and
 * beginStep, which keeps the count of straight steps that the next weights use. Resting relies on
 * two fields together: the armed flag and a countdown that is negative until the cell is reached.
 */
#include "game/creatures/WanderMover.h"

#include "engine/io/AttributeSet.h"

namespace game {

using engine::Point;

namespace {

constexpr int32_t kOpenWeight = 130;
constexpr int32_t kStraightWeight = 200;
constexpr int32_t kLongStraightWeight = 60;
constexpr int32_t kTurnBackWeight = 2;

MazeWalker* makeWanderMover(Maze& maze)
{
    return new WanderMover(maze);
}

} // namespace

WanderMover::WanderMover(Maze& maze)
    : Mover(maze)
{
}

void WanderMover::registerAsWanderer()
{
    setWandererMaker(&makeWanderMover);
}

void WanderMover::readParams(const engine::AttributeSet& attributes)
{
    // A missing key sets the delay to 0, and then no pause is armed.
    m_delayPerCell = attributes.getFloat("delayPerCell", 0.0f);
    Mover::readParams(attributes);
}

int32_t WanderMover::update(const engine::FrameEvent& frame)
{
    if (m_pauseArmed && m_pauseLeft >= 0.0f) {
        m_pauseLeft -= frame.elapsed;
        if (m_pauseLeft >= 0.0f)
            return 0;
        // Disarmed before choosing; otherwise takePause would start the full delay again and the
        // mover would not leave.
        m_pauseArmed = false;
        chooseNextStep();
    }
    return Mover::update(frame);
}

// With ahead, one side and back open, the weights are 200, 130 and 2, so going straight has about
// 60%. Once the run passes the limit of 4, ahead drops to 60 of 192, about 31%. In a dead end the
// 2 is the whole total, so turning back still happens.
void WanderMover::computeWeights()
{
    m_weights.clear();
    const Direction direction = getDirection();
    for (const Direction d : kDirections) {
        if (!isWanderable(d))
            continue;
        int32_t weight = kOpenWeight;
        if (d == direction)
            weight = m_straightRun <= m_straightRunLimit ? kStraightWeight : kLongStraightWeight;
        else if (d == opposite(direction))
            weight = kTurnBackWeight;
        m_weights.set(d, weight);
    }
}

void WanderMover::chooseNextStep()
{
    if (takePause())
        return;
    wander();
}

void WanderMover::beginStep(Direction direction)
{
    const bool straightOn = direction == getDirection() && direction != Direction::None;
    // Compared before the base call, while getDirection still gives the previous step's direction.
    m_straightRun = straightOn ? m_straightRun + 1 : 0;
    Mover::beginStep(direction);
}

bool WanderMover::isWanderable(Direction direction) const
{
    const Point ahead = getCell() + directionStep(direction);
    return isOpenStep(getMaze(), getCell(), direction) && !getMaze().testCellFlag(ahead, CellFlag::WarpHole);
}

bool WanderMover::takePause()
{
    if (!m_pauseArmed)
        return false;
    stand();
    // A negative value marks the arrival; later calls leave a running countdown alone.
    if (m_pauseLeft < 0.0f)
        m_pauseLeft = m_delayPerCell;
    return true;
}

bool WanderMover::wander()
{
    computeWeights();
    const Direction direction = pickWeighted();
    if (direction == Direction::None) {
        stand();
        return false;
    }
    beginStep(direction);
    if (m_delayPerCell > 0.0f) {
        // The countdown starts when the mover stands at the next cell, not while it is still on its way.
        m_pauseArmed = true;
        m_pauseLeft = -1.0f;
    }
    return true;
}

// Clearing the direction also means that the step after a pause favours no way as straight on.
void WanderMover::stand()
{
    setDirection(Direction::None);
    m_straightRun = 0;
}

} // namespace game
