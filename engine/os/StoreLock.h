#pragma once
// Keeps a settings store to one running program: an exclusive advisory lock (flock) on a lock file in the
// store's folder, held for as long as the object lives and let go by the system when the process ends.

#include <mutex>
#include <string>

namespace os {

class StoreLock {
public:
    enum class Status {
        Held,    // this object holds the lock
        Taken,   // another program (or another holder in this one) has it
        NoStore, // no folder that could be locked, nor written: the store keeps nothing on disk either
        // The folder could be written, so another program could write the store, but no lock could be had
        // on its lock file (a link, or a file that cannot even be read): nothing keeps the two apart.
        Unusable,
    };

    // Makes the folder when it is missing (see makeFolders) and tries the lock without waiting: on the lock
    // file opened for writing (made when missing), else opened for reading only, as a file that another
    // user owns or that is read-only can still be locked.
    explicit StoreLock(const std::string& folder);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    Status status() const { return m_status; }
    // The errno behind NoStore and Unusable.
    int error() const { return m_error; }
    const std::string& path() const { return m_path; }

    // A lock on a file that was removed (alone or with its folder) or replaced keeps nobody out: the
    // next program makes a new file and locks that. So before a save this checks that the path still
    // names the file whose lock is held (the same device and inode) and, when it does not, makes the
    // folder and the file again and tries their lock, as the constructor does. The status after it. Until
    // the lock is held it is sought again at every call, whatever kept it away: a folder that could not be
    // made yet, or that is or became read-only, gives NoStore until it can be made and written (the store
    // makes it at its first save that can, and calls this only then). Safe on any thread.
    Status renew();

    static constexpr const char* kFileName = "running.lock";

    // The lock call, which tests replace to fail it as a file system without locks does. Null puts the
    // system's flock back.
    using LockCall = int (*)(int fd, int operation);
    static void setLockCall(LockCall call);

private:
    // The constructor's work: the folder, the lock file and its lock.
    void take();
    // The lock file opened without following a link nor waiting on a pipe (a lease another process holds
    // on it is waited for until it is broken): a regular file or a folder, else -1 with m_error set.
    int openLockFile();
    bool pathNamesHeldFile() const;

    std::string m_folder;
    std::string m_path;
    int m_fd = -1;
    Status m_status = Status::NoStore;
    int m_error = 0;
    std::mutex m_mutex;
};

} // namespace os
