#include "engine/os/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "engine/os/RegularFile.h"
#include "engine/os/UserFolders.h"

namespace os {

namespace {

std::atomic<StoreLock::LockCall> g_lockCall{&::flock};

} // namespace

void StoreLock::setLockCall(LockCall call)
{
    g_lockCall = call ? call : &::flock;
}

StoreLock::StoreLock(const std::string& folder) : m_folder(folder)
{
    take();
}

void StoreLock::take()
{
    m_error = 0;
    if (const int error = makeFolders(m_folder)) {
        m_error = error;
        m_status = Status::NoStore;
        return;
    }
    m_path = m_folder + "/" + kFileName;
    m_fd = openLockFile();
    if (m_fd < 0) {
        // Without a folder it can write to, this program cannot write the store either.
        m_status = ::access(m_folder.c_str(), W_OK) == 0 ? Status::Unusable : Status::NoStore;
        return;
    }
    int result = 0;
    while ((result = g_lockCall.load()(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        m_status = Status::Held;
        return;
    }
    m_error = errno;
    m_status = m_error == EWOULDBLOCK ? Status::Taken : Status::Unusable;
    ::close(m_fd);
    m_fd = -1;
}

StoreLock::Status StoreLock::renew()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0 && pathNamesHeldFile())
        return m_status;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    take();
    return m_status;
}

bool StoreLock::pathNamesHeldFile() const
{
    struct stat named {};
    struct stat held {};
    return ::lstat(m_path.c_str(), &named) == 0 && ::fstat(m_fd, &held) == 0 && named.st_dev == held.st_dev
        && named.st_ino == held.st_ino;
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int StoreLock::openLockFile()
{
    const char* path = m_path.c_str();
    int fd = openRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600, m_error);
    if (fd < 0 && m_error != ELOOP && m_error != EISDIR) {
        const int writing = m_error;
        fd = openRegular(path, O_RDONLY | O_NOFOLLOW, 0, m_error);
        // A file that is missing names no cause: what kept it from being made does.
        if (fd < 0 && m_error == ENOENT)
            m_error = writing;
    }
    // A folder of that name is locked as a file is; a folder never waits on its open.
    if (fd < 0 && m_error == EISDIR) {
        fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        m_error = fd < 0 ? errno : 0;
    }
    return fd;
}

} // namespace os
