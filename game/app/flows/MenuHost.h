#pragma once
// What the main menu and its popups ask of the game: the menu's screens by name, the hero and retro locks
// of the active profile, the menu's sounds, the level chooser, the web link and the map converter's check.
// The Game implements it; tests fake it.

#include <cstdint>
#include <string>

#include "game/world/GameMode.h"

namespace engine {
class TransitionScreen;
}

namespace game {

class HeroChooserScreen;
class TrophyMapScreen;
class UserListScreen;

class MenuHost {
public:
    virtual engine::TransitionScreen* getMainMenu() const = 0;
    virtual HeroChooserScreen* getHeroChooser() const = 0;
    virtual engine::TransitionScreen* getRestoreGamePrompt() const = 0;
    virtual engine::TransitionScreen* getRetroLockedNotice() const = 0;
    virtual engine::TransitionScreen* getAppQuitConfirm() const = 0;
    virtual UserListScreen* getUserSelect() const = 0;
    virtual engine::TransitionScreen* getUserEntry() const = 0;
    virtual engine::TransitionScreen* getUserDeleteConfirm() const = 0;
    virtual engine::TransitionScreen* getNoMoreUsersNotice() const = 0;
    virtual TrophyMapScreen* getTrophyMapScreen() const = 0;

    virtual bool isRetroLocked() = 0;
    virtual bool isHeroLocked(const std::string& name) = 0;
    virtual float heroSpeedFactor(const std::string& name) = 0;
    virtual void playMenuSound(const std::string& name, float volume, float pitch) = 0;
    // Fills the level chooser from the saved progress and queues it.
    virtual void showLevelChooser() = 0;
    virtual void openUrl() = 0;
    // Fills the map converter's info text from the manifest of the mode.
    virtual void checkMapConverterEntry(GameMode mode) = 0;

protected:
    ~MenuHost() = default;
};

} // namespace game
