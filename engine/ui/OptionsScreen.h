#pragma once
// The screen behind the options menu: sound, music and full-screen check boxes set from the engine
// settings, their toggle actions applied at once and saved, and the program's version line. The game's
// own options screen derives from it and adds its switches.

#include <string>

#include "engine/ui/TransitionScreen.h"

namespace engine {

class Settings;
class SoundGameBase;

class OptionsScreen : public TransitionScreen {
public:
    OptionsScreen() = default;
    ~OptionsScreen() override;

    // Neither object is owned; both must outlive the screen. Without audio, or when its sound system
    // failed to start, the sound and music boxes are dimmed, unchecked and take no input.
    virtual void init(SoundGameBase* audio, Settings* settings);
    // Handles the three toggles, then passes every action on to the action signal like any screen.
    void onAction(const std::string& action) override;

private:
    void setUpSoundBox(const std::string& name, bool checked);

    Settings* m_settings = nullptr;
    SoundGameBase* m_audio = nullptr;
    bool m_soundAvailable = false;
};

} // namespace engine
