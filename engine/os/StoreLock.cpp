#include "engine/os/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "engine/os/UserFolders.h"

namespace os {

StoreLock::StoreLock(const std::string& folder)
{
    if (const int error = makeFolders(folder)) {
        m_error = error;
        return;
    }
    const std::string path = folder + "/" + kFileName;
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    int result = 0;
    while ((result = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        m_status = Status::Held;
        return;
    }
    m_status = errno == EWOULDBLOCK ? Status::Taken : Status::NoStore;
    m_error = errno;
    ::close(m_fd);
    m_fd = -1;
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace os
