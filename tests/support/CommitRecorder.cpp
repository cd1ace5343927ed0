/*
 * Puts recording functions in place of the flush, rename and folder flush of an atomic save: each
 * notes its step, then fails as asked or makes the real call. They are plain functions without an
 * object, so the record is static, and constructing a recorder clears it.
 */
#include "CommitRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/os/AtomicFile.h"

namespace test {

std::vector<std::string> CommitRecorder::calls;
std::vector<long long> CommitRecorder::flushedBytes;
int CommitRecorder::failing = 0;

namespace {

int flush(int fd)
{
    CommitRecorder::calls.push_back("flush");
    struct stat file {};
    CommitRecorder::flushedBytes.push_back(::fstat(fd, &file) == 0 ? static_cast<long long>(file.st_size) : -1);
    if (CommitRecorder::failing == EIO) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

int rename(const char* from, const char* to)
{
    CommitRecorder::calls.push_back("rename");
    // EIO is left to the flush; ENOSPC, say, passes the flush and fails here with nothing renamed.
    if (CommitRecorder::failing != 0 && CommitRecorder::failing != EIO) {
        errno = CommitRecorder::failing;
        return -1;
    }
    return std::rename(from, to);
}

int flushFolder(int fd)
{
    CommitRecorder::calls.push_back("flush folder");
    return ::fsync(fd);
}

constexpr os::CommitCalls kRecorded = {&flush, &rename, &flushFolder};

} // namespace

CommitRecorder::CommitRecorder()
{
    calls.clear();
    flushedBytes.clear();
    failing = 0;
    os::setCommitCalls(&kRecorded);
}

CommitRecorder::~CommitRecorder()
{
    // What was recorded stays readable until the next recorder clears it.
    os::setCommitCalls(nullptr);
}

} // namespace test
