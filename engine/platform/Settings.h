#pragma once
// The engine's settings: full screen, music, sound and the web-link switch, and the link's two texts,
// kept under HKEY_CURRENT_USER\Software\company\product. The accessors touch only the fields; load and
// save reach the registry. Without a key (it failed to open) the settings live on their defaults.

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/platform/RegistryKey.h"

namespace engine {

class Settings : public Object {
public:
    Settings(const std::string& company, const std::string& product);
    ~Settings() override;

    virtual void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    virtual bool isFullScreen() { return m_fullScreen; }
    virtual void setMusicEnabled(bool enabled) { m_musicEnabled = enabled; }
    virtual bool isMusicEnabled() { return m_musicEnabled; }
    virtual void setSoundEnabled(bool enabled) { m_soundEnabled = enabled; }
    virtual bool isSoundEnabled() { return m_soundEnabled; }
    virtual bool getShowLink() { return m_showLink; }
    virtual void setShowLink(bool show) { m_showLink = show; }
    virtual std::string getVisitUrl() { return m_visitUrl; }
    virtual void setVisitUrl(const std::string& url) { m_visitUrl = url; }
    virtual std::string getILink() { return m_linkText; }
    virtual void setILink(const std::string& text) { m_linkText = text; }
    virtual void load();
    virtual void save();

protected:
    // The key the values live under, or null; derived settings keep their own values beside these.
    RegistryKey* store() const { return m_store.get(); }

private:
    Ref<RegistryKey> m_store;
    bool m_fullScreen = true;
    bool m_musicEnabled = true;
    bool m_soundEnabled = true;
    bool m_showLink = true;
    std::string m_linkText;
    std::string m_visitUrl;
};

} // namespace engine
