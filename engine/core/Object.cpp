/*
 * Counts references atomically; the release that brings the count to zero deletes the object,
 * which must not be touched afterwards.
 */
#include "engine/core/Object.h"

namespace engine {

int32_t Object::addRef()
{
    return m_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t Object::release()
{
    const int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count <= 0)
        delete this;
    return count;
}

int32_t Object::refCount() const
{
    return m_count.load(std::memory_order_relaxed);
}

} // namespace engine
