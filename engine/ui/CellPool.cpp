#include "engine/ui/CellPool.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OTTUM_POISON(cell, bytes) ASAN_POISON_MEMORY_REGION(cell, bytes)
#define OTTUM_UNPOISON(cell, bytes) ASAN_UNPOISON_MEMORY_REGION(cell, bytes)
#else
#define OTTUM_POISON(cell, bytes) ((void)(cell), (void)(bytes))
#define OTTUM_UNPOISON(cell, bytes) ((void)(cell), (void)(bytes))
#endif

namespace engine {

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
// Slabs of at least this many cells, so that a pool of hundreds takes a few of them.
constexpr size_t kSlabCells = 64;

} // namespace

CellPool::CellPool(size_t cellBytes)
    : m_cellBytes((std::max<size_t>(cellBytes, 1) + kAlign - 1) / kAlign * kAlign)
{
}

CellPool::~CellPool()
{
    for (void* slab : m_slabs)
        ::operator delete(slab, std::align_val_t(kAlign));
}

void* CellPool::take(size_t bytes)
{
    if (bytes > m_cellBytes)
        throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_free.empty())
        grow(kSlabCells);
    void* cell = m_free.back();
    m_free.pop_back();
    OTTUM_UNPOISON(cell, m_cellBytes);
    return cell;
}

void CellPool::give(void* cell) noexcept
{
    if (!cell)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    OTTUM_POISON(cell, m_cellBytes);
    // Never grows here: grow() keeps room for every cell there is.
    m_free.push_back(cell);
}

void CellPool::reserve(size_t cells)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_free.size() < cells)
        grow(cells - m_free.size());
}

size_t CellPool::freeCells() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_free.size();
}

size_t CellPool::cellCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cells;
}

void CellPool::grow(size_t cells)
{
    cells = std::max(cells, kSlabCells);
    if (m_free.capacity() < m_cells + cells)
        m_free.reserve(std::max(m_cells + cells, 2 * m_free.capacity()));
    // Touching the slab now takes its pages here, not in the frames that build objects in it.
    m_slabs.push_back(nullptr);
    auto* slab = static_cast<unsigned char*>(::operator new(cells * m_cellBytes, std::align_val_t(kAlign)));
    m_slabs.back() = slab;
    std::memset(slab, 0, cells * m_cellBytes);
    for (size_t i = cells; i-- > 0;) {
        unsigned char* cell = slab + i * m_cellBytes;
        OTTUM_POISON(cell, m_cellBytes);
        m_free.push_back(cell);
    }
    m_cells += cells;
}

} // namespace engine
