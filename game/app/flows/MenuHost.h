#pragma once
// What the loading, the main menu and its popups ask of the game: the splash screen and its load bar, the
// menu's screens by name, the profile's locks, the level chooser, the web link and the map converter's
// check. The Game implements it; tests fake it.

#include <cstdint>
#include <string>

#include "game/app/profile/ProfileHost.h"
#include "game/world/GameMode.h"

namespace engine {
class TransitionScreen;
}

namespace game {

class HeroChooserScreen;
class TrophyMapScreen;
class UserListScreen;

class MenuHost : public ProfileHost {
public:
    virtual engine::TransitionScreen* getSplashScreen() const = 0;
    // The load bar shows this share (0 to 1) of its picture's width.
    virtual void showLoadProgress(float progress) = 0;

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

    virtual float heroSpeedFactor(const std::string& name) = 0;
    // Fills the level chooser from the saved progress and queues it.
    virtual void showLevelChooser() = 0;
    virtual void openUrl() = 0;
    // Fills the map converter's info text from the manifest of the mode.
    virtual void checkMapConverterEntry(GameMode mode) = 0;

protected:
    ~MenuHost() = default;
};

} // namespace game
