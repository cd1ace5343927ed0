#pragma once
// Tells the player in an error box that progress is not saved: the first time the settings store fails to
// write a save or refuses one (a folder or file system that refuses writes, a full disk, a file it cannot
// read, a store kept in memory), and again at the first failure after a save that wrote. Once a run, too,
// that the store may be shared: its lock file was taken by another running copy, or cannot be locked,
// after it was removed. The store says so on any thread and inside its own locks, so the boxes wait for
// the main thread's showIfDue.

#include <mutex>
#include <string>

#include "engine/os/RegistryStore.h"

namespace engine {

class LostSaveNotice {
public:
    // Becomes the store's lost-save handler while it lives; title is the boxes' caption.
    explicit LostSaveNotice(std::string title);
    ~LostSaveNotice();
    LostSaveNotice(const LostSaveNotice&) = delete;
    LostSaveNotice& operator=(const LostSaveNotice&) = delete;

    // On any thread: the store's lock is lost; text is the box's. Only the first one is told.
    void onLockLost(const std::string& text);
    // On the main thread: logs and shows each box that is due and has not been shown.
    void showIfDue();

private:
    // One box: the text of the first time it was due; it comes again only once it is made due anew.
    struct Once {
        std::string text;
        bool due = false;
        bool shown = false;
    };

    void onSave(os::RegistryStore::SaveOutcome outcome, const std::string& reason);
    void raise(Once& box, const std::string& text);
    void show(Once& box);

    std::string m_title;
    std::mutex m_mutex;
    Once m_lostSave;
    Once m_lockLost;
};

} // namespace engine
