/*
 * Adds the game's own values to the engine settings, in the same store. load() and save() each run
 * the base class's part first and then the game's, and both cope with a store that cannot be
 * reached: load() falls back to defaults and save() writes nothing.
 */
#include "game/app/profile/GameSettings.h"

#ifndef OTTUM_VISIT_URL
#define OTTUM_VISIT_URL ""
#endif

namespace game {

namespace {

constexpr const char* kCompany = "Vantaro";

} // namespace

GameSettings::GameSettings(const std::string& product)
    : Settings(kCompany, product)
{
}

GameSettings::~GameSettings() = default;

std::string GameSettings::defaultVisitUrl()
{
    return OTTUM_VISIT_URL;
}

void GameSettings::load()
{
    Settings::load();
    engine::RegistryKey* key = store();
    // These must match the defaults given to the key reads below, so that a missing store and an
    // empty one give the same settings. Every field is set, so a repeated load() keeps no old
    // values.
    if (!key) {
        m_mouseEnabled = m_tipsEnabled = m_helperArrowsEnabled = true;
        m_ownShowLink = false;
        m_ownLinkImage.clear();
        m_ownVisitUrl = defaultVisitUrl();
        m_crashNoDmpMsg.clear();
        m_crashDmpMsg.clear();
        m_progress = ProgressSettings::builtIn();
        return;
    }
    m_mouseEnabled = key->getInt("MouseEnabled", 1) != 0;
    m_tipsEnabled = key->getInt("TipsEnabled", 1) != 0;
    m_helperArrowsEnabled = key->getInt("HelperArrowsEnabled", 1) != 0;
    m_ownShowLink = key->getInt("ShowLink", 0) != 0;
    m_ownLinkImage = key->getString("ILink", "");
    m_ownVisitUrl = key->getString("VisitURL", defaultVisitUrl());
    m_crashNoDmpMsg = key->getString("CrashNoDmpMsg", "");
    // The first text is the default for the second, so CrashNoDmpMsg has to be read before this
    // line.
    m_crashDmpMsg = key->getString("CrashDmpMsg", m_crashNoDmpMsg);
    const ProgressSettings builtIn = ProgressSettings::builtIn();
    // The store holds signed integers; the casts carry the full unsigned range through, so
    // 0xFFFFFFFF is stored as -1 and comes back unchanged.
    m_progress.saveGameSeed = static_cast<uint32_t>(
        key->getInt("SaveGameSeed", static_cast<int32_t>(builtIn.saveGameSeed)));
    m_progress.developerPassText = key->getString("DeveloperPassText", builtIn.developerPassText);
    m_progress.allLevelsUser = key->getString("AllLevelsUser", builtIn.allLevelsUser);
}

void GameSettings::save()
{
    engine::RegistryKey* key = store();
    if (!key)
        return;
    // The batch opens before the base class saves, so its values and the game's are committed
    // together.
    key->beginBatch();
    Settings::save();
    key->setInt("MouseEnabled", m_mouseEnabled ? 1 : 0);
    key->setInt("TipsEnabled", m_tipsEnabled ? 1 : 0);
    key->setInt("HelperArrowsEnabled", m_helperArrowsEnabled ? 1 : 0);
    key->setString("ILink", m_ownLinkImage);
    key->setString("VisitURL", m_ownVisitUrl);
    key->setInt("ShowLink", m_ownShowLink ? 1 : 0);
    // The caller gets no result; a failed commit shows only in the log.
    if (!key->commitBatch())
        if (engine::App* app = engine::getApp())
            app->log("GameSettings::save - the settings could not be stored.\n");
}

} // namespace game
