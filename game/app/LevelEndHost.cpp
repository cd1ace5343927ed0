/*
 * Plays a theme's sound and sets a component's visibility; a null theme or component makes the
 * call do nothing.
 */
#include "game/app/LevelEndHost.h"

#include "engine/ui/Component.h"
#include "game/world/Theme.h"

namespace game {

void LevelEndHost::playSound(Theme* theme, const std::string& name)
{
    if (theme)
        theme->playSound(name, 1.0f, 1.0f);
}

void showIfPresent(engine::Component* component, bool shown)
{
    if (component)
        component->setVisible(shown);
}

} // namespace game
