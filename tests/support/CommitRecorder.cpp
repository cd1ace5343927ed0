#include "CommitRecorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/os/AtomicFile.h"

namespace test {

std::vector<std::string> CommitRecorder::calls;
int CommitRecorder::failing = 0;

namespace {

int flush(int fd)
{
    CommitRecorder::calls.push_back("flush");
    if (CommitRecorder::failing == EIO) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

int rename(const char* from, const char* to)
{
    CommitRecorder::calls.push_back("rename");
    if (CommitRecorder::failing == EXDEV) {
        errno = EXDEV;
        return -1;
    }
    return std::rename(from, to);
}

constexpr os::CommitCalls kRecorded = {&flush, &rename};

} // namespace

CommitRecorder::CommitRecorder()
{
    calls.clear();
    failing = 0;
    os::setCommitCalls(&kRecorded);
}

CommitRecorder::~CommitRecorder()
{
    os::setCommitCalls(nullptr);
}

} // namespace test
