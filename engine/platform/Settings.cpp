/*
 * Holds four switches and two texts in memory and copies them from and to one registry key. The
 * constructor opens the key but reads nothing: stored values arrive with load, and changes reach
 * the key with save.
 */
#include "engine/platform/Settings.h"

namespace engine {

Settings::Settings(const std::string& company, const std::string& product)
    : m_store(getApp()->openRegistryKey(RegistryRoot::CurrentUser, company + "\\" + product))
{
}

Settings::~Settings() = default;

void Settings::load()
{
    if (!m_store) {
        // Without a key, load also discards what the setters changed.
        m_fullScreen = m_musicEnabled = m_soundEnabled = m_showLink = true;
        m_visitUrl.clear();
        m_linkText.clear();
        return;
    }
    // A missing value reads as 1, so each switch starts on; a stored number other than 0 counts as
    // on.
    m_fullScreen = m_store->getInt("FullScreen", 1) != 0;
    m_musicEnabled = m_store->getInt("MusicEnabled", 1) != 0;
    m_soundEnabled = m_store->getInt("SoundEnabled", 1) != 0;
    m_showLink = m_store->getInt("ShowLink", 1) != 0;
    m_visitUrl = m_store->getString("VisitURL", "");
    m_linkText = m_store->getString("ILink", "");
}

void Settings::save()
{
    if (!m_store)
        return;
    // The six values are stored together: a reader or a crash sees all of them or none.
    m_store->beginBatch();
    m_store->setInt("FullScreen", m_fullScreen ? 1 : 0);
    m_store->setInt("MusicEnabled", m_musicEnabled ? 1 : 0);
    m_store->setInt("SoundEnabled", m_soundEnabled ? 1 : 0);
    m_store->setInt("ShowLink", m_showLink ? 1 : 0);
    m_store->setString("VisitURL", m_visitUrl);
    m_store->setString("ILink", m_linkText);
    m_store->commitBatch();
}

} // namespace engine
