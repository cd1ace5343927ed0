/*
 * Turns failed saves and a lost store lock into error boxes, in two steps. The store's handler and
 * onLockLost end in raise, which only records a text under the mutex; showIfDue later takes each
 * recorded text out and shows it.
 */
#include "engine/platform/LostSaveNotice.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/os/DialogService.h"
#include "engine/os/RegistryStore.h"

namespace engine {

LostSaveNotice::LostSaveNotice(std::string title) : m_title(std::move(title))
{
    using Outcome = os::RegistryStore::SaveOutcome;
    os::RegistryStore::setLostSaveHandler(
        [this](Outcome outcome, const std::string& reason) { onSave(outcome, reason); });
}

LostSaveNotice::~LostSaveNotice()
{
    // The handler captured this object, so it has to be gone before the members are.
    os::RegistryStore::setLostSaveHandler(nullptr);
}

void LostSaveNotice::onSave(os::RegistryStore::SaveOutcome outcome, const std::string& reason)
{
    using Outcome = os::RegistryStore::SaveOutcome;
    if (outcome == Outcome::Written) {
        // A later refusal is a new spell, which the player is told of again.
        std::lock_guard<std::mutex> lock(m_mutex);
        // A box that is already due stays due: a failure followed by a good save before the next
        // showIfDue is still told.
        m_lostSave.shown = false;
        return;
    }
    const char* const whatHappens = outcome == Outcome::Refused
        ? "Nothing is saved, and no new player can be made, until it can be written; then the next save "
          "writes what waited.\nWhat still waits when the game ends is lost."
        : outcome == Outcome::Unreadable
        ? "It is left as it is: nothing is saved, and no new player can be made, while the game runs."
        : "What you do from now on will not be kept when the game ends.";
    raise(m_lostSave, m_title + " cannot save your progress:\n" + reason + ".\n" + whatHappens);
}

void LostSaveNotice::onLockLost(const std::string& text)
{
    raise(m_lockLost, text);
}

void LostSaveNotice::raise(Once& box, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first text is kept, and further failures are dropped until the box was shown and a save
    // has been written.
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
        // Both flags change under one lock, and the dialog opens after it is released, so a saving
        // thread can call raise meanwhile without waiting for the player.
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
