#pragma once
// Tells the player once per run, in an error box, that progress will not be kept: the first time the
// settings store fails to write a save or refuses one (a read-only file, a full disk, a store kept in
// memory). The store may say so on any thread and inside its own locks, so the box waits for the main
// thread's showIfDue.

#include <mutex>
#include <string>

namespace engine {

class LostSaveNotice {
public:
    // Becomes the store's lost-save handler while it lives; title is the box's caption.
    explicit LostSaveNotice(std::string title);
    ~LostSaveNotice();
    LostSaveNotice(const LostSaveNotice&) = delete;
    LostSaveNotice& operator=(const LostSaveNotice&) = delete;

    // On the main thread: logs and shows the box when a save was lost and the box has not been shown.
    void showIfDue();

private:
    void onLost(const std::string& reason);

    std::string m_title;
    std::mutex m_mutex;
    std::string m_reason; // of the first lost save
    bool m_due = false;
    bool m_shown = false;
};

} // namespace engine
