#include "engine/os/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

int openRegular(const char* path, int flags, unsigned mode, int& error)
{
    error = 0;
    // Opened without blocking, so that a pipe with no writer (or no reader) answers at once; checked on the
    // opened file, so that nothing can swap the path between the check and the use.
    const int base = flags | O_CLOEXEC | O_NOCTTY;
    int fd = -1;
    while ((fd = ::open(path, base | O_NONBLOCK, static_cast<mode_t>(mode))) < 0 && errno == EINTR) {
    }
    // A lease another process holds on a regular file answers so at once, where a waiting open lasts until
    // the lease is broken; a pipe never does.
    if (fd < 0 && errno == EWOULDBLOCK) {
        while ((fd = ::open(path, base, static_cast<mode_t>(mode))) < 0 && errno == EINTR) {
        }
    }
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

OpenResult openRegularFile(const std::string& path, std::FILE*& file)
{
    file = nullptr;
    int error = 0;
    const int fd = openRegular(path.c_str(), O_RDONLY, 0, error);
    if (fd < 0)
        return error == EISDIR || error == EINVAL ? OpenResult::NotRegular : OpenResult::Missing;
    file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return OpenResult::Missing;
    }
    return OpenResult::Opened;
}

} // namespace os
