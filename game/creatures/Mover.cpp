/*
 * Carries an object along the line between two cell centres as a fraction of progress, and draws
 * directions by weight. Each update adds to the progress; at 1 the target cell becomes the current
 * one, and the subclass's chooseNextStep may call beginStep, which sets new end points and zeroes
 * the progress. Cells, end points, direction and progress describe one step together, so placeAt,
 * resume and beginStep keep them in agreement.
 */
#include "game/creatures/Mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/io/AttributeSet.h"

namespace game {

using engine::Point;
using engine::Vec2;

bool isOpenStep(const Maze& maze, const Point& cell, Direction direction)
{
    const EdgeType type = maze.getEdgeType(cell, cell + directionStep(direction));
    return type == EdgeType::Open || type == EdgeType::OneWay;
}

void DirectionWeights::clear()
{
    m_weights = {};
    m_total = 0;
}

void DirectionWeights::set(Direction direction, int32_t weight)
{
    if (!isHeading(direction))
        return;
    int32_t& slot = m_weights[directionIndex(direction)];
    // The total moves by the difference, so replacing 3 by 5 adds 2 and pick needs no summing
    // first.
    m_total += weight - slot;
    slot = weight;
}

int32_t DirectionWeights::get(Direction direction) const
{
    if (!isHeading(direction))
        return 0;
    return m_weights[directionIndex(direction)];
}

Direction DirectionWeights::pick() const
{
    if (m_total <= 0)
        return Direction::None;
    const int32_t r = engine::randomInt(0, m_total - 1);
    int32_t sum = 0;
    // With weights 1, 0, 3, 0 a draw of 0 gives North and 1 to 3 give South; a weight of 0 cannot
    // lift the sum past the draw.
    for (const Direction d : kDirections) {
        sum += m_weights[directionIndex(d)];
        if (sum > r)
            return d;
    }
    return Direction::None;
}

Mover::Mover(Maze& maze)
    : m_maze(&maze)
{
    Mover::placeAt(Point(0, 0));
}

Mover::~Mover() = default;

void Mover::placeAt(const Point& cell)
{
    m_cell = m_toCell = cell;
    m_direction = Direction::None;
    m_fromPoint = m_toPoint = m_position = m_maze->cellToPixel(cell);
    m_progress = 1.0f;
}

void Mover::resume(const Vec2& position, Direction direction)
{
    m_direction = direction;
    m_position = position;
    const Point cell = m_maze->pixelToCell(position);
    if (direction == Direction::None || directionStep(direction) == Point(0, 0)) {
        placeAt(cell);
        return;
    }
    const Point ahead = cell + directionStep(direction);
    const Point behind = cell - directionStep(direction);
    const Vec2 a = m_maze->cellToPixel(ahead);
    const Vec2 b = m_maze->cellToPixel(behind);
    const float toBehind = std::fabs(position.x - b.x) + std::fabs(position.y - b.y);
    const float toAhead = std::fabs(position.x - a.x) + std::fabs(position.y - a.y);
    // Farther from the cell behind than from the one ahead means this cell's centre is passed, so
    // the step leads out of it. Otherwise, also exactly on the centre or with the maze's border
    // ahead, it leads in from behind.
    if (toBehind > toAhead && m_maze->isInside(ahead)) {
        m_cell = cell;
        m_toCell = ahead;
    } else {
        m_cell = behind;
        m_toCell = cell;
    }
    m_fromPoint = m_maze->cellToPixel(m_cell);
    m_toPoint = m_maze->cellToPixel(m_toCell);
    const float stepLength = (m_toPoint - m_fromPoint).length();
    // A maze without cell size has steps of no length: the object keeps its place at the step's end.
    m_progress = stepLength > 0.0f ? (position - m_fromPoint).length() / stepLength : 1.0f;
}

void Mover::readParams(const engine::AttributeSet& attributes)
{
    setSecondsPerCell(attributes.getFloat("rate", 0.001f));
}

int32_t Mover::update(const engine::FrameEvent& frame)
{
    // At 0.5 seconds per cell and factor 1, a frame of 0.1 s adds 0.2; a rate of 0 adds nothing
    // and must not be divided by.
    if (m_secondsPerCell > 0.0f)
        m_progress += m_speedFactor * frame.elapsed / m_secondsPerCell;
    float excess = 0.0f;
    if (m_progress > 1.0f) {
        excess = std::min(m_progress - 1.0f, 1.0f);
        m_progress = 1.0f;
    }
    Vec2 position = interpolatePosition();
    int32_t result = 0;
    // The clamp above makes the exact comparison work. A standing mover stays at 1, so it comes
    // through here every frame.
    if (m_progress == 1.0f) {
        m_cell = m_toCell;
        m_fromPoint = m_toPoint = m_maze->cellToPixel(m_cell);
        if (m_direction != Direction::None) {
            ++m_cellsMoved;
            result = 1;
        }
        if (m_cellLimit != 0 && m_cellsMoved >= m_cellLimit) {
            m_overshoot = excess;
        } else {
            chooseNextStep();
            // Progress is below 1 again once beginStep has run; the excess then carries over, so
            // 1.2 starts the next step at 0.2.
            if (m_progress < 1.0f) {
                m_progress = excess;
                position = interpolatePosition();
            }
            m_overshoot = 0.0f;
        }
    }
    m_position = position;
    return result;
}

void Mover::setCellLimit(int32_t limit)
{
    m_cellLimit = limit;
    resetCellsMoved();
}

Vec2 Mover::interpolatePosition() const
{
    return { m_fromPoint.x + (m_toPoint.x - m_fromPoint.x) * m_progress,
        m_fromPoint.y + (m_toPoint.y - m_fromPoint.y) * m_progress };
}

void Mover::beginStep(Direction direction)
{
    m_direction = direction;
    m_toCell = m_cell + directionStep(direction);
    m_fromPoint = m_maze->cellToPixel(m_cell);
    m_toPoint = m_maze->cellToPixel(m_toCell);
    m_progress = 0.0f;
}

} // namespace game
