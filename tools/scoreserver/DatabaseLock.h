#pragma once
// Keeps a database file to one running service, with exclusive advisory locks (flock) let go by the system
// when the process ends: DatabaseLock on a lock file beside it, taken before the file is opened (and kept by
// services of older versions); DatabaseFileLock on the database file itself, which holds it by whatever name
// it is reached (a hard link, a name it was moved to). SQLite's POSIX locks on the file, all dropped by any
// close of it, neither meet nor drop a flock on Linux.

#include <cstdint>
#include <string>

namespace scoreserver {

class DatabaseLock {
public:
    DatabaseLock() = default;
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // Takes the lock of the database at the path without waiting, on the lock file at its path with ".lock"
    // (made when it is missing); false with the reason in error when another service holds it or no lock can
    // be had.
    bool take(const std::string& databasePath, std::string& error);

private:
    int m_fd = -1;
};

class DatabaseFileLock {
public:
    DatabaseFileLock() = default;
    ~DatabaseFileLock();
    DatabaseFileLock(DatabaseFileLock&& other) noexcept;
    DatabaseFileLock& operator=(DatabaseFileLock&& other) noexcept;

    // Locks the file the path names (a symbolic link is not followed) without waiting; the lock held is kept
    // when it is that file's, and let go otherwise. False with the reason in error when another service
    // holds the file or it cannot be opened.
    bool take(const std::string& path, std::string& error);
    void release();
    bool holds() const { return m_fd >= 0; }
    // The file held is the one with the device and inode.
    bool isOf(uint64_t device, uint64_t inode) const
    {
        return holds() && device == m_device && inode == m_inode;
    }
    // The descriptor of the file held, open for reading.
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
};

} // namespace scoreserver
