#include "game/app/LevelEndHost.h"

#include "engine/ui/Component.h"
#include "game/world/Theme.h"

namespace game {

void LevelEndHost::playSound(Theme* theme, const std::string& name)
{
    if (theme)
        theme->playSound(name, 1.0f, 1.0f);
}

const char* medalName(int32_t medal)
{
    static const char* const kNames[] = { "None", "Bronze", "Silver", "Gold", "Platinum" };
    return medal >= 0 && medal < 5 ? kNames[medal] : kNames[0];
}

const char* colorName(int32_t color)
{
    static const char* const kNames[] = { "Green", "Blue", "Purple", "Yellow", "None" };
    return color >= 0 && color < 5 ? kNames[color] : kNames[4];
}

void showIfPresent(engine::Component* component, bool shown)
{
    if (component)
        component->setVisible(shown);
}

} // namespace game
