#pragma once
// The game's settings: the engine's (full screen, music, sound, the link switch and texts) and the game's
// own switches (mouse steering, tips, helper arrows), the game's own copy of the link switch and texts,
// and the two crash-dialog texts, which are only read. The game's copies are written last, so they are
// what the store keeps under the shared names.

#include <cstdint>
#include <string>

#include "engine/platform/Settings.h"
#include "game/app/profile/SaveGame.h"

namespace game {

class GameSettings : public engine::Settings {
public:
    // The company word is the game's own; the product title names the key under it.
    explicit GameSettings(const std::string& product);
    ~GameSettings() override;

    // Where the link opens when the store has no "VisitURL"; a build setting, empty unless configured.
    static std::string defaultVisitUrl();

    void load() override;
    // One write of the store: the old values or the new, never a mix.
    void save() override;

    void setMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
    bool isMouseEnabled() const { return m_mouseEnabled; }
    void setTipsEnabled(bool enabled) { m_tipsEnabled = enabled; }
    bool isTipsEnabled() const { return m_tipsEnabled; }
    bool isHelperArrowsEnabled() const { return m_helperArrowsEnabled; }
    void setHelperArrowsEnabled(bool enabled) { m_helperArrowsEnabled = enabled; }
    bool isLinkShown() const { return m_ownShowLink; }
    std::string getLinkImage() const { return m_ownLinkImage; }
    std::string getVisitUrl() override { return m_ownVisitUrl; }
    std::string getCrashNoDmpMsg() const { return m_crashNoDmpMsg; }
    std::string getCrashDmpMsg() const { return m_crashDmpMsg; }
    // Only read: "SaveGameSeed", "DeveloperPassText" and "AllLevelsUser", the built-in values when absent.
    uint32_t getSaveGameSeed() const { return m_progress.saveGameSeed; }
    std::string getDeveloperPassText() const { return m_progress.developerPassText; }
    std::string getAllLevelsUser() const { return m_progress.allLevelsUser; }

private:
    bool m_mouseEnabled = true;
    bool m_tipsEnabled = true;
    bool m_helperArrowsEnabled = true;
    bool m_ownShowLink = false;
    std::string m_crashDmpMsg;
    std::string m_crashNoDmpMsg;
    std::string m_ownVisitUrl;
    std::string m_ownLinkImage;
    ProgressSettings m_progress = ProgressSettings::builtIn();
};

} // namespace game
