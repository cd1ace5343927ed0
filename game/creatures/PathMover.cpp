/*
 * Walks a mover to its target by asking the finder for a new path at every cell and taking just
 * the first step of it.
 */
#include "game/creatures/PathMover.h"

namespace game {

using engine::Point;

PathMover::PathMover(Maze& maze)
    : Mover(maze)
{
    m_finder.resizeToMaze(maze);
}

int32_t PathMover::update(const engine::FrameEvent& frame)
{
    const int32_t completed = Mover::update(frame);
    if (completed != 0)
        cellReachedSignal.fire(getCell());
    return completed;
}

void PathMover::chooseNextStep()
{
    const Point cell = getCell();
    m_path.reset();
    if (cell == m_target) {
        setDirection(Direction::None);
        return;
    }
    m_path = m_finder.findPath(cell, m_target);
    if (!m_path) {
        setDirection(Direction::None);
        return;
    }
    // The path runs from goal back to start, so its last cell is the nearest; the mover's own cell
    // is dropped, as it gives no direction.
    while (!m_path->empty() && m_path->getLast() == cell)
        m_path->removeLast();
    if (m_path->empty()) {
        m_path.reset();
        setDirection(Direction::None);
        return;
    }
    beginStep(directionFromDelta(cell, m_path->getLast()));
}

} // namespace game
