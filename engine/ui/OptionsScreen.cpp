/*
 * Fills the option boxes from the settings and, on a toggle action, copies the box's state to the
 * settings, applies it to the audio or the application, and saves. init has to run first: until it
 * stores the settings, onAction only forwards the action. Boxes are looked up by name on each use,
 * so a layout may leave one out.
 */
#include "engine/ui/OptionsScreen.h"

#include "engine/audio/SoundGameBase.h"
#include "engine/core/App.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/TextItem.h"

namespace engine {

OptionsScreen::~OptionsScreen() = default;

void OptionsScreen::setUpSoundBox(const std::string& name, bool checked)
{
    Checkbox* box = find<Checkbox>(name);
    if (!box)
        return;
    box->setInputEnabled(m_soundAvailable);
    // Without sound the box shows unchecked, while the saved choice stays untouched.
    box->setChecked(m_soundAvailable && checked);
    box->setAlpha(m_soundAvailable ? 1.0f : 0.8f);
}

void OptionsScreen::init(SoundGameBase* audio, Settings* settings)
{
    App* app = getApp();
    m_soundAvailable = audio && audio->isSoundAvailable();
    setUpSoundBox("soundOptionCheck", settings && settings->isSoundEnabled());
    setUpSoundBox("musicOptionCheck", settings && settings->isMusicEnabled());
    if (Checkbox* box = find<Checkbox>("fullScreenOptionCheck")) {
        const bool fullScreen = app && app->isFullScreen();
        box->setChecked(fullScreen);
        // The settings take over the mode the window is really in, except after a refusal, when
        // the saved wish must survive.
        if (settings && !(app && app->isFullScreenRefused()))
            settings->setFullScreen(fullScreen);
    }
    m_settings = settings;
    m_audio = audio;
    if (auto* version = find<TextItem>("VersionText"))
        version->setText("Version " + (app ? app->getVersion() : std::string()));
}

void OptionsScreen::onAction(const std::string& action)
{
    // The copy keeps the name intact up to the last line, even if the caller's string changes
    // while a toggle is applied.
    const std::string name = action;
    const bool sound = name == "toggleSound";
    const bool music = name == "toggleMusic";
    const bool fullScreen = name == "toggleFullScreen";
    Checkbox* box = nullptr;
    if (sound)
        box = find<Checkbox>("soundOptionCheck");
    else if (music)
        box = find<Checkbox>("musicOptionCheck");
    else if (fullScreen)
        box = find<Checkbox>("fullScreenOptionCheck");
    // A disabled sound box can still be named by a key binding: it must not overwrite the saved choice.
    if (box && m_settings && (fullScreen || m_soundAvailable)) {
        // The box's state is read here, not flipped.
        if (sound) {
            m_settings->setSoundEnabled(box->isChecked());
            if (m_audio)
                m_audio->setSoundEnabled(m_settings->isSoundEnabled());
        } else if (music) {
            m_settings->setMusicEnabled(box->isChecked());
            if (m_audio)
                m_audio->setMusicEnabled(m_settings->isMusicEnabled());
        } else {
            m_settings->setFullScreen(box->isChecked());
            // A refused full screen keeps the choice for the next start; the box shows the window it got.
            if (App* app = getApp()) {
                app->setFullScreen(m_settings->isFullScreen());
                // This corrects the box only; the setting written above is what gets saved.
                box->setChecked(app->isFullScreen());
            }
        }
        m_settings->save();
    }
    TransitionScreen::onAction(name);
}

} // namespace engine
