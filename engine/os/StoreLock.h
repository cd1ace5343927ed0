#pragma once
// Keeps a settings store to one running program: an exclusive advisory lock (flock) on a lock file in the
// store's folder, held for as long as the object lives and let go by the system when the process ends.

#include <string>

namespace os {

class StoreLock {
public:
    enum class Status {
        Held,    // this object holds the lock
        Taken,   // another program (or another holder in this one) has it
        NoStore, // no folder that could be locked: the store keeps nothing on disk either
    };

    // Makes the folder when it is missing (see makeFolders) and tries the lock without waiting.
    explicit StoreLock(const std::string& folder);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    Status status() const { return m_status; }
    // The errno behind NoStore.
    int error() const { return m_error; }

    static constexpr const char* kFileName = "running.lock";

private:
    int m_fd = -1;
    Status m_status = Status::NoStore;
    int m_error = 0;
};

} // namespace os
