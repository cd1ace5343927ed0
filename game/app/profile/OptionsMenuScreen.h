#pragma once
// The game's options screen: the engine's options (sound, music, full screen, version) with the game's
// switches for mouse steering, tips and helper arrows, each saved as soon as it is clicked, and a
// revision line.

#include <string>

#include "engine/ui/OptionsScreen.h"
#include "game/app/profile/ProfileHost.h"

namespace game {

class GameSettings;

class OptionsMenuScreen : public engine::OptionsScreen {
public:
    OptionsMenuScreen() = default;
    ~OptionsMenuScreen() override;

    // Neither object is owned; both outlive the screen. Sets every box from the settings.
    virtual void init(ProfileHost* host, GameSettings* settings);
    using engine::OptionsScreen::init;
    void onAction(const std::string& action) override;

private:
    GameSettings* m_settings = nullptr;
};

} // namespace game
