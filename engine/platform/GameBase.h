#pragma once
// The interface through which the application drives the game, the configuration record the game fills,
// and the factory the application asks for the game.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/core/Object.h"

namespace engine {

struct AppConfig {
    std::string title; // window caption; must not be empty
    int32_t icon = 0; // resource id of the window icon (low 16 bits used)
    int32_t framesPerSecond = 0;
    int32_t width = 0; // client size in pixels
    int32_t height = 0;
    bool fullScreen = false; // the game's wish to start in full screen
};

// Thrown by GameBase::init when the game cannot start and has told the player why: the application ends
// the start there, without a crash report, with exit status 1.
class StartRefused : public Exception {
public:
    using Exception::Exception;
};

class GameBase : public Object {
public:
    ~GameBase() override = default;
    virtual void getConfig(AppConfig& config) = 0;
    virtual void init(App* app) = 0;
    virtual void startScreenSaver(App* app) = 0;
    // parentWindow is the native handle number of the window the settings dialog belongs to.
    virtual void configureScreenSaver(InstanceHandle instance, uintptr_t parentWindow) = 0;
    virtual void terminate() = 0;
    // Asked when the player closes the window: false keeps the program running (the game has asked the
    // player and was told to stay).
    virtual bool confirmClose() { return true; }
};

// Makes the game (at reference count 0); the application owns and deletes it. The program installs its
// factory before it starts the application.
using GameFactory = std::function<GameBase*()>;
void setGameFactory(GameFactory factory);
GameBase* createGame();

} // namespace engine
