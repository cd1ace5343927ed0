/*
 * Reports changed bounds to the owner's parent, if it has one.
 */
#include "engine/ui/ComponentBounds.h"

#include "engine/ui/Container.h"

namespace engine {

void ComponentBounds::tellParent()
{
    if (Container* parent = m_owner->m_parent)
        parent->onChildBoundsChanged(m_owner);
}

} // namespace engine
