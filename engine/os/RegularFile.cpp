#include "engine/os/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

OpenResult openRegularFile(const std::string& path, std::FILE*& file)
{
    file = nullptr;
    // Opened without blocking, so that a pipe with no writer answers at once; checked on the opened file,
    // so that nothing can swap the path between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return OpenResult::Missing;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenResult::NotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return OpenResult::Missing;
    }
    return OpenResult::Opened;
}

} // namespace os
