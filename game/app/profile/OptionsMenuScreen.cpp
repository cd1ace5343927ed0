/*
 * Puts the game's own switches on top of the engine's options screen. One table row ties an action
 * name to its checkbox and to the setter and getter in the settings, so init fills the boxes and
 * onAction writes them back through the same rows. An action with no row goes on to the engine's
 * options screen. A click is stored only after init has supplied the settings.
 */
#include "game/app/profile/OptionsMenuScreen.h"

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/TextItem.h"
#include "game/app/profile/GameSettings.h"

namespace game {

namespace {

struct GameSwitch {
    const char* action;
    const char* box;
    void (GameSettings::*set)(bool);
    bool (GameSettings::*get)() const;
};

constexpr GameSwitch kSwitches[] = {
    {"toggleMouse", "mouseEnabledCheck", &GameSettings::setMouseEnabled, &GameSettings::isMouseEnabled},
    {"toggleTips", "tipsEnabledCheck", &GameSettings::setTipsEnabled, &GameSettings::isTipsEnabled},
    {"toggleHelperArrows", "helperArrowsCheck", &GameSettings::setHelperArrowsEnabled,
        &GameSettings::isHelperArrowsEnabled},
};

} // namespace

OptionsMenuScreen::~OptionsMenuScreen() = default;

void OptionsMenuScreen::init(ProfileHost* host, GameSettings* settings)
{
    OptionsScreen::init(host ? host->getAudio() : nullptr, settings);
    m_settings = settings;
    // Without settings every box found is shown unchecked.
    for (const GameSwitch& entry : kSwitches)
        if (engine::Checkbox* box = find<engine::Checkbox>(entry.box))
            box->setChecked(settings && (settings->*entry.get)());
    if (auto* revision = find<engine::TextItem>("revNumber")) {
        engine::App* app = engine::getApp();
        // Without a host the plain "%s" shows the bare version.
        const std::string format = host ? host->getString("versionFormat") : std::string("%s");
        revision->setText(engine::formatChecked(format, {app ? app->getVersion() : std::string()}));
    }
}

void OptionsMenuScreen::onAction(const std::string& action)
{
    for (const GameSwitch& entry : kSwitches) {
        if (action != entry.action)
            continue;
        engine::Checkbox* box = find<engine::Checkbox>(entry.box);
        if (box && m_settings) {
            (m_settings->*entry.set)(box->isChecked());
            m_settings->save();
        }
        // Bypasses OptionsScreen's handler, which gets only the actions the table lacks.
        engine::TransitionScreen::onAction(action);
        return;
    }
    OptionsScreen::onAction(action);
}

} // namespace game
