/*
 * Stores a path's cells and sums its legs.
 */
#include "game/creatures/Path.h"

#include <utility>

#include "game/creatures/Mover.h"

namespace game {

Path::Path(std::vector<engine::Point> cells)
    : m_cells(std::move(cells))
{
}

void Path::removeLast()
{
    if (!m_cells.empty())
        m_cells.pop_back();
}

int32_t Path::getLength() const
{
    int32_t length = 0;
    // Cells (5,2), (5,6), (8,6) give 4 + 3 = 7; fewer than two give 0.
    for (size_t i = 1; i < m_cells.size(); ++i)
        length += manhattanDistance(m_cells[i - 1], m_cells[i]);
    return length;
}

} // namespace game
