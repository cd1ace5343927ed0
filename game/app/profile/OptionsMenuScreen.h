#pragma once
// The game's options screen: the engine's options (sound, music, full screen, version) with the game's
// switches for mouse steering, tips and helper arrows, each saved as soon as it is clicked, and a
// revision line.

#include <string>

#include "engine/ui/OptionsScreen.h"

namespace game {

class GameSettings;

// What the options screen asks of the game: the sound and music it switches and the text of its lines.
class OptionsMenuHost {
public:
    virtual engine::SoundGameBase* getAudio() = 0;
    virtual std::string getString(const std::string& name) = 0;

protected:
    ~OptionsMenuHost() = default;
};

class OptionsMenuScreen : public engine::OptionsScreen {
public:
    OptionsMenuScreen() = default;
    ~OptionsMenuScreen() override;

    // Neither object is owned; both outlive the screen. Sets every box from the settings.
    virtual void init(OptionsMenuHost* host, GameSettings* settings);
    using engine::OptionsScreen::init;
    void onAction(const std::string& action) override;

private:
    GameSettings* m_settings = nullptr;
};

} // namespace game
