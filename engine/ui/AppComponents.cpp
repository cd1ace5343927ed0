// App's component registry: components by name, several under one name, in registration order. The
// registry holds no reference.

#include "engine/core/App.h"
#include "engine/ui/Component.h"

namespace engine {

void App::registerComponent(Component* component)
{
    if (component)
        m_components.emplace(component->getName(), component);
}

void App::unregisterComponent(Component* component)
{
    if (!component)
        return;
    auto [first, last] = m_components.equal_range(component->getName());
    for (auto it = first; it != last; ++it) {
        if (it->second == component) {
            m_components.erase(it);
            return;
        }
    }
}

Component* App::findComponent(const std::string& name)
{
    auto it = m_components.find(name);
    return it == m_components.end() ? nullptr : it->second;
}

} // namespace engine
