#include "DatabaseLock.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/os/RegularFile.h"

namespace scoreserver {

namespace {

// "user root, group adm, mode 0640" of the file, by name where the system knows one; "" when it cannot be
// looked at.
std::string ownerAndMode(const std::string& path)
{
    struct stat file {};
    if (::lstat(path.c_str(), &file) != 0)
        return "";
    char buffer[4096];
    passwd user{};
    passwd* foundUser = nullptr;
    group group{};
    struct group* foundGroup = nullptr;
    ::getpwuid_r(file.st_uid, &user, buffer, sizeof buffer, &foundUser);
    const std::string userName = foundUser ? foundUser->pw_name : std::to_string(file.st_uid);
    ::getgrgid_r(file.st_gid, &group, buffer, sizeof buffer, &foundGroup);
    const std::string groupName = foundGroup ? foundGroup->gr_name : std::to_string(file.st_gid);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(file.st_mode & 07777));
    return "user " + userName + ", group " + groupName + ", mode " + mode;
}

} // namespace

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
    bool unreadable = false;
    if (fd < 0 && (openError == EACCES || openError == EROFS)) {
        int readError = 0;
        fd = os::openRegular(path.c_str(), O_RDONLY, 0, readError);
        if (fd < 0 && readError != ENOENT) {
            openError = readError;
            unreadable = readError == EACCES;
        }
    }
    if (fd < 0) {
        const bool irregular = openError == EINVAL || openError == EISDIR;
        const bool denied = openError == EACCES || openError == EROFS;
        const std::string owner = unreadable ? ownerAndMode(path) : "";
        const std::string advice = !owner.empty()
            ? " (it has " + owner + ", and the service's user may neither write nor read it: give that user "
                                    "read access to it, or remove it while no service runs on the database)"
            : denied ? " (give the service's user write access to the folder)"
                     : "";
        error = "cannot open the lock file " + path + " beside the database " + databasePath + ": " +
                (irregular ? "it is no regular file" : std::strerror(openError)) + advice;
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
