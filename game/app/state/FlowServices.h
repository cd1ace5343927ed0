#pragma once
// What every flow state may ask of the game it runs in: the resources, the screens and the root scene they
// sit in, the music, the profile's progress and settings, and the run's next step.

#include "game/world/GameResources.h"

namespace engine {
class Container;
class MusicPlayer;
class Scene;
class ScreenMgr;
class TransitionScreen;
} // namespace engine

namespace game {

class GameSettings;
class GameState;
class OptionsMenuScreen;
class SaveGame;

class FlowServices : public virtual GameResources {
public:
    virtual engine::ScreenMgr* getScreenMgr() const = 0;
    // The manager that shows popups above the dimmed screens; made on the first call.
    virtual engine::ScreenMgr* getPopupScreenMgr() = 0;
    virtual engine::Scene* getRootScene() const = 0;
    virtual engine::Container* getMenuBackground() const = 0;
    virtual engine::MusicPlayer* getMusicPlayer() const = 0;
    // Queues a track of the menu theme that is not the one it gave last.
    virtual void queueMenuMusic() = 0;
    // None while the editor's level is play-tested: that run keeps no progress.
    virtual SaveGame* getSaveGame() const = 0;
    virtual GameSettings* getSettings() const = 0;
    // The options menu with its boxes set from the settings; none before it is built.
    virtual OptionsMenuScreen* prepareOptionsMenu() = 0;

    // The one way a state switch is made.
    virtual void switchState(GameState* state) = 0;
    // The menu music, a normal speed and the main menu: the end of the loading and of a run.
    virtual void enterMainMenu() = 0;
    // A fresh main menu state, to switch to or to return to.
    virtual GameState* makeMainMenu() = 0;
    // Shows the screen as a popup that comes back to the state given.
    virtual void openPopup(engine::TransitionScreen* screen, GameState* returnState) = 0;
    virtual void quit() = 0;

protected:
    ~FlowServices() = default;
};

} // namespace game
