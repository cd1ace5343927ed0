#pragma once
// Cells of one size, carved from slabs that live as long as the process: a freed cell serves the next object
// of its kind, and cells reserved early are touched then, so that building many objects later meets no fresh
// pages. Under AddressSanitizer a free cell is poisoned, so a use after its object died is still caught.

#include <cstddef>
#include <mutex>
#include <vector>

namespace engine {

class CellPool {
public:
    explicit CellPool(size_t cellBytes);
    // Every object built in the cells must be gone by then.
    ~CellPool();
    CellPool(const CellPool&) = delete;
    CellPool& operator=(const CellPool&) = delete;

    // bytes must not exceed the cell.
    void* take(size_t bytes);
    void give(void* cell) noexcept;
    // Grows until at least this many cells are free.
    void reserve(size_t cells);
    size_t freeCells() const;
    size_t cellCount() const;

private:
    void grow(size_t cells);

    const size_t m_cellBytes;
    mutable std::mutex m_mutex;
    std::vector<void*> m_free;
    size_t m_cells = 0;
    std::vector<void*> m_slabs;
};

} // namespace engine
