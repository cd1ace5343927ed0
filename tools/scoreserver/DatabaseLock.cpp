#include "DatabaseLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/os/RegularFile.h"

namespace scoreserver {

DatabaseLock::~DatabaseLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DatabaseLock::take(const std::string& databasePath, std::string& error)
{
    const std::string path = databasePath + ".lock";
    int openError = 0;
    int fd = os::openRegular(path.c_str(), O_RDWR | O_CREAT, 0644, openError);
    // A lock file of another user's, or a read-only one, locks as well when it is opened for reading; when
    // there is none, what kept it from being made is the reason.
    if (fd < 0 && (openError == EACCES || openError == EROFS)) {
        int readError = 0;
        fd = os::openRegular(path.c_str(), O_RDONLY, 0, readError);
        if (fd < 0 && readError != ENOENT)
            openError = readError;
    }
    if (fd < 0) {
        const bool irregular = openError == EINVAL || openError == EISDIR;
        const bool denied = openError == EACCES || openError == EROFS;
        error = "cannot open the lock file " + path + " beside the database " + databasePath + ": " +
                (irregular ? "it is no regular file" : std::strerror(openError)) +
                (denied ? " (give the service's user write access to the folder)" : "");
        return false;
    }
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        const int lockError = errno;
        ::close(fd);
        error = lockError == EWOULDBLOCK
            ? "the database " + databasePath + " is in use: another service holds its lock file " + path +
                  "; stop that service first, or give this one another --db"
            : "cannot lock the lock file " + path + " beside the database " + databasePath + ": " +
                  std::strerror(lockError);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace scoreserver
