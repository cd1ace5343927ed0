#include "engine/platform/LostSaveNotice.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/os/DialogService.h"
#include "engine/os/RegistryStore.h"

namespace engine {

LostSaveNotice::LostSaveNotice(std::string title) : m_title(std::move(title))
{
    os::RegistryStore::setLostSaveHandler([this](const std::string& reason) { onLost(reason); });
}

LostSaveNotice::~LostSaveNotice()
{
    os::RegistryStore::setLostSaveHandler(nullptr);
}

void LostSaveNotice::onLost(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_due || m_shown)
        return;
    m_reason = reason;
    m_due = true;
}

void LostSaveNotice::showIfDue()
{
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_due)
            return;
        m_due = false;
        m_shown = true;
        reason = m_reason;
    }
    const std::string text = m_title + " cannot save your progress:\n" + reason
        + ".\nWhat you do from now on will not be kept when the game ends.";
    if (App* app = getApp()) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        app->logEngine("LostSaveNotice - %s\n", line.c_str());
    }
    os::dialogService().showMessage(m_title, text, true);
}

} // namespace engine
