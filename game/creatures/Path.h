#pragma once
// A way through the maze as the path finder answers it: cells from the goal back to the start, both
// included, each consecutive pair in one row or one column (the cells between them are not listed).

#include <cstddef>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace game {

class Path : public virtual engine::Object {
public:
    Path() = default;
    explicit Path(std::vector<engine::Point> cells);

    const std::vector<engine::Point>& getCells() const { return m_cells; }
    size_t size() const { return m_cells.size(); }
    bool empty() const { return m_cells.empty(); }
    // The cell nearest the start; the path must not be empty.
    const engine::Point& getLast() const { return m_cells.back(); }
    void removeLast();
    // Steps from one end to the other: the sum of the listed legs.
    int32_t getLength() const;

private:
    std::vector<engine::Point> m_cells;
};

} // namespace game
