/*
 * Moves a creature in a straight line, cell by cell, and raises a done flag for its owner to poll.
 * A slide begins with a weighted random pick or an explicit order; at each later cell it goes on
 * the same way or ends. Once the flag is up, update returns 0 without calling the base, so the
 * mover stands. The second mover has no length limit and idles until it is given a direction.
 */
#include "game/creatures/SlideMover.h"

#include "engine/io/AttributeSet.h"

namespace game {

using engine::Point;

namespace {

constexpr int32_t kSlideWeight = 100;
constexpr int32_t kSlideBackWeight = 20;

} // namespace

SlideMover::SlideMover(Maze& maze)
    : Mover(maze)
{
}

void SlideMover::placeAt(const Point& cell)
{
    Mover::placeAt(cell);
    m_slideCells = m_slideDist.random();
    setOvershoot(0.0f);
    resetCellsMoved();
    computeWeights();
    beginStep(pickWeighted());
}

void SlideMover::resume(const engine::Vec2& position, Direction direction)
{
    Mover::resume(position, direction);
    resetCellsMoved();
    m_slideCells = m_slideDist.random();
    if (direction == Direction::None) {
        computeWeights();
        beginStep(pickWeighted());
    }
}

void SlideMover::readParams(const engine::AttributeSet& attributes)
{
    // A missing key keeps the current range. The length is drawn in placeAt and resume, so a new
    // range counts from the next draw.
    m_slideDist = attributes.getIntRange("slideDist", m_slideDist);
    Mover::readParams(attributes);
}

int32_t SlideMover::update(const engine::FrameEvent& frame)
{
    if (m_done)
        return 0;
    const int32_t completed = Mover::update(frame);
    if (getCellsMoved() >= m_slideCells) {
        resetCellsMoved();
        m_done = true;
    }
    return completed;
}

// The order matters: placeAt draws a random length and begins a random step, so the length and
// counters are overwritten after it, and the base placement puts the mover back at the cell.
void SlideMover::start(const Point& cell, Direction direction, int32_t cells)
{
    placeAt(cell);
    setOvershoot(0.0f);
    resetCellsMoved();
    m_slid = 0;
    m_done = false;
    m_slideCells = cells;
    // The first step obeys the rules of every later one: a guard sent at a wall stays where it is.
    Mover::placeAt(cell);
    if (cells < 1 || !canSlideOn(direction)) {
        endSlide();
        return;
    }
    beginStep(direction);
}

// With the way ahead, one side way and the way back open, the weights are 100, 100 and 20: turning
// back has 20 chances in 220, about 9%.
void SlideMover::computeWeights()
{
    const Point cell = getCell();
    const Direction back = opposite(getDirection());
    m_weights.clear();
    for (const Direction d : kDirections) {
        int32_t weight = 0;
        const Point ahead = cell + directionStep(d);
        if (isOpenStep(getMaze(), cell, d)
            && !getMaze().testCellFlag(ahead, CellFlag::HeroStart | CellFlag::WarpHole))
            weight = d == back ? kSlideBackWeight : kSlideWeight;
        m_weights.set(d, weight);
    }
}

// The step begun by start counts too: with a length of 3, two arrivals go on and the third ends
// the slide.
void SlideMover::chooseNextStep()
{
    if (++m_slid >= m_slideCells) {
        endSlide();
        return;
    }
    if (canSlideOn(getDirection()))
        beginStep(getDirection());
    else
        endSlide();
}

// A hero start is barred to a random first step but not here, so a slide under way may cross it.
bool SlideMover::canSlideOn(Direction direction) const
{
    const Point ahead = getCell() + directionStep(direction);
    return isOpenStep(getMaze(), getCell(), direction) && !getMaze().testCellFlag(ahead, CellFlag::WarpHole);
}

void SlideMover::endSlide()
{
    setDirection(Direction::None);
    m_done = true;
}

StraightMover::StraightMover(Maze& maze)
    : Mover(maze)
{
}

int32_t StraightMover::update(const engine::FrameEvent& frame)
{
    if (m_done)
        return 0;
    return Mover::update(frame);
}

void StraightMover::go(Direction direction)
{
    m_done = false;
    if (isOpenStep(getMaze(), getCell(), direction))
        beginStep(direction);
    else
        stop();
}

void StraightMover::chooseNextStep()
{
    if (isOpenStep(getMaze(), getCell(), getDirection()))
        beginStep(getDirection());
    else
        stop();
}

void StraightMover::stop()
{
    setDirection(Direction::None);
    m_done = true;
}

} // namespace game
