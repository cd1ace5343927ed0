#pragma once
// Files a reader or a writer must not wait on nor swallow whole, each made at a path, and a watchdog that
// tells whether some work ended in time.

#include <chrono>
#include <functional>
#include <string>

namespace test {

enum class OddFile {
    Fifo,        // a named pipe that nobody writes to
    LinkToZero,  // a link to /dev/zero, which never ends
    Folder,
    HugeSparse,  // a regular file of the given size that takes no room
};

const char* oddFileName(OddFile kind);

// Makes the odd file at path; false when the system would not. A huge file gets size bytes.
bool makeOddFile(OddFile kind, const std::string& path, long long size = 0);

// Runs work on a thread of its own and waits at most limit for it. False when it has not ended: the
// thread is then left behind (it owns what work captured) and the process ends it at exit.
bool finishesWithin(std::chrono::milliseconds limit, std::function<void()> work);

} // namespace test
