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
    raise(m_lostSave, m_title + " cannot save your progress:\n" + reason
        + ".\nWhat you do from now on will not be kept when the game ends.");
}

void LostSaveNotice::onLockLost(const std::string& text)
{
    raise(m_lockLost, text);
}

void LostSaveNotice::raise(Once& box, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (box.due || box.shown)
        return;
    box.text = text;
    box.due = true;
}

void LostSaveNotice::showIfDue()
{
    show(m_lostSave);
    show(m_lockLost);
}

void LostSaveNotice::show(Once& box)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!box.due)
            return;
        box.due = false;
        box.shown = true;
        text = box.text;
    }
    if (App* app = getApp()) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        app->logEngine("LostSaveNotice - %s\n", line.c_str());
    }
    os::dialogService().showMessage(m_title, text, true);
}

} // namespace engine
