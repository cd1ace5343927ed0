/*
 * Creates the awkward file kinds with plain POSIX calls and times work on a detached thread. The
 * maker and the watchdog share no state, so a test can run its read of such a file under the
 * watchdog.
 */
#include "OddFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace test {

const char* oddFileName(OddFile kind)
{
    switch (kind) {
    case OddFile::Fifo:
        return "Fifo";
    case OddFile::LinkToZero:
        return "LinkToZero";
    case OddFile::Folder:
        return "Folder";
    case OddFile::HugeSparse:
        return "HugeSparse";
    }
    return "?";
}

bool makeOddFile(OddFile kind, const std::string& path, long long size)
{
    switch (kind) {
    case OddFile::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case OddFile::LinkToZero:
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case OddFile::Folder:
        return ::mkdir(path.c_str(), 0700) == 0;
    case OddFile::HugeSparse: {
        // O_TRUNC empties a regular file already at the path, whereas the other three kinds fail
        // if the path is taken.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // Growing the file by length alone writes no data, which is what leaves it sparse.
        const bool grown = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        ::close(fd);
        return grown;
    }
    }
    return false;
}

bool finishesWithin(std::chrono::milliseconds limit, std::function<void()> work)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    // Owned by both the caller and the thread, so a thread that outlives this call still has a
    // valid mutex and flag.
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)] {
        work();
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    // The predicate covers work that ended before the wait began, as well as spurious wakeups.
    return shared->ended.wait_for(lock, limit, [&] { return shared->done; });
}

} // namespace test
