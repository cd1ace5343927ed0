#pragma once
// Keeps a database file to one running service: an exclusive advisory lock (flock) on a lock file beside it,
// held for as long as the object lives and let go by the system when the process ends. The lock is not taken
// on the database file itself, whose POSIX locks are SQLite's and are all dropped by any close of the file.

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

} // namespace scoreserver
