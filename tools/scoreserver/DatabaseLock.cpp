/*
 * Opens a file, tries an exclusive flock on it without waiting and keeps the descriptor for as
 * long as the lock is held; closing it lets the lock go. DatabaseLock does this on a side file
 * that it may create. DatabaseFileLock does it on an existing file and remembers the device and
 * inode, so it can tell when a path leads to the file it already holds. Failures come back as text
 * for the operator, with a lock held elsewhere told apart from other errors.
 */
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
#include <utility>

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
    // The name is copied out here, as the group lookup reuses the buffer.
    const std::string userName = foundUser ? foundUser->pw_name : std::to_string(file.st_uid);
    ::getgrgid_r(file.st_gid, &group, buffer, sizeof buffer, &foundGroup);
    const std::string groupName = foundGroup ? foundGroup->gr_name : std::to_string(file.st_gid);
    char mode[8];
    // The mask leaves at most four octal digits, so the text fits.
    std::snprintf(mode, sizeof mode, "%04o", unsigned(file.st_mode & 07777));
    return "user " + userName + ", group " + groupName + ", mode " + mode;
}

// Takes the lock on the open file without waiting; the errno of the failure, 0 when it is had.
int lockNow(int fd)
{
    int result = 0;
    // An interrupting signal says nothing about who has the lock, so the call is repeated.
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0 ? 0 : errno;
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
            // Set when the file is there but may not be read, which calls for other advice than a
            // folder that cannot be written.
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
    if (const int lockError = lockNow(fd)) {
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

DatabaseFileLock::~DatabaseFileLock()
{
    release();
}

// The source is left with -1, so its destructor closes nothing and its isOf answers false whatever
// device and inode it still carries.
DatabaseFileLock::DatabaseFileLock(DatabaseFileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_device(other.m_device), m_inode(other.m_inode)
{
}

DatabaseFileLock& DatabaseFileLock::operator=(DatabaseFileLock&& other) noexcept
{
    if (this != &other) {
        // The lock held so far goes first, as overwriting m_fd would leave its descriptor open
        // with no owner.
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

void DatabaseFileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 a second call does nothing and holds() is false.
    m_fd = -1;
}

bool DatabaseFileLock::take(const std::string& path, std::string& error)
{
    int openError = 0;
    int fd = os::openRegular(path.c_str(), O_RDONLY | O_NOFOLLOW, 0, openError);
    struct stat file {};
    // Asks the open descriptor, not the path, so the identity is that of the file opened even if
    // the name has since passed to another.
    if (fd >= 0 && ::fstat(fd, &file) != 0) {
        openError = errno;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        error = "cannot open the file to lock it: " +
                std::string(openError == EINVAL || openError == EISDIR ? "it is no regular file"
                                                                       : std::strerror(openError));
        // A failed take also drops the lock held before, so holds() is false after it.
        release();
        return false;
    }
    // This has to come before lockNow: flock treats two separate opens of one file as rivals even
    // within a process, so the lock held here would refuse the new one.
    if (isOf(uint64_t(file.st_dev), uint64_t(file.st_ino))) {
        ::close(fd);
        return true;
    }
    // Taken before the lock held is let go, so that a file locked again by another name is never free.
    const int lockError = lockNow(fd);
    if (lockError != 0) {
        ::close(fd);
        release();
        error = lockError == EWOULDBLOCK
            ? "the file is in use: another service holds it, by this name or another (a hard link to it, or "
              "a name it was moved to); stop that service first, or give this one another --db"
            : std::string("cannot lock the file: ") + std::strerror(lockError);
        return false;
    }
    // The former file is let go now that the new one is locked; then the identity that isOf
    // compares is recorded.
    release();
    m_fd = fd;
    m_device = uint64_t(file.st_dev);
    m_inode = uint64_t(file.st_ino);
    return true;
}

} // namespace scoreserver
