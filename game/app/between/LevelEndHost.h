#pragma once
// What the level-end and map screens ask of the Game: its menu theme, the mode, the per-hero value, the
// saved medal of the level being played and its command entry. The Game implements it; tests record it.

#include <cstdint>
#include <string>

#include "game/world/GameMode.h"
#include "game/world/GridObject.h"

namespace engine {
class Bitmap;
class Component;
}

namespace game {

class Theme;

class LevelEndHost {
public:
    virtual Theme* getMenuTheme() = 0;
    virtual GameMode getMode() = 0;
    virtual int32_t heroScoreTarget() = 0;
    virtual Medal getCurrentLevelMedal() = 0;
    virtual void onCommand(const std::string& action) = 0;
    // Every sound of the screens, at volume 1 and pitch 1; a null theme plays nothing.
    virtual void playSound(Theme* theme, const std::string& name);
    // A picture loaded by path through the application's cache; a missing or broken file is logged and
    // answers null, so a screen goes on without it.
    static engine::Bitmap* loadPicture(const std::string& path);

protected:
    ~LevelEndHost() = default;
};

// Shows or hides a component the layout may lack.
void showIfPresent(engine::Component* component, bool shown);

} // namespace game
