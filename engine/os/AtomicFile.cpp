/*
 * Replaces a target by writing a temporary in the same folder and renaming it over the target. A
 * writer calls createTemporary or createTemporaryFile, writes, flushes with flushToDisk while its
 * descriptor is still open, then calls commitFile. The flushes and the rename go through the
 * process-wide table behind g_calls, so setCommitCalls changes them for every later caller.
 * Failures come back as errno values.
 */
#include "engine/os/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// "save.dat" gives ".", "/save.dat" gives "/", and "/home/save.dat" gives "/home".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

constexpr CommitCalls kSystemCalls = {&::fsync, &::rename, &::fsync};
const CommitCalls* g_calls = &kSystemCalls;

bool isAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The process's file-creation mask, read without changing it (umask(2) can only set it, which would race
// with other threads making files); the usual 022 when the kernel does not say.
mode_t currentUmask()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned int value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value & 0777);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

} // namespace

int flushToDisk(int fd)
{
    return g_calls->flush(fd) == 0 ? 0 : errno;
}

int flushToDisk(std::FILE* file)
{
    return std::fflush(file) == 0 ? flushToDisk(::fileno(file)) : errno;
}

int commitFile(const std::string& temporary, const std::string& target)
{
    int error = 0;
    if (g_calls->rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    // The errno is already saved here, because unlink may overwrite it.
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename has taken effect by now, so a folder that cannot be opened or flushed does not
    // turn the result into a failure.
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        g_calls->flushFolder(dir);
        ::close(dir);
    }
    return 0;
}

int createTemporary(const std::string& target, std::string& temporary, unsigned newMode, int& error)
{
    temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        temporary.clear();
        return -1;
    }
    // mkostemp makes the file with mode 0600, so the wanted mode has to be set afterwards; fchmod
    // ignores the umask. A target with 0640 passes 0640 on, while a missing target and a newMode
    // of 0044 give 0644.
    struct stat old {};
    const mode_t mode
        = ::stat(target.c_str(), &old) == 0 ? old.st_mode & 0777 : (newMode & 0777) | S_IRUSR | S_IWUSR;
    error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        temporary.clear();
        return -1;
    }
    return fd;
}

std::FILE* createTemporaryFile(const std::string& target, std::string& temporary, int& error)
{
    // With a umask of 022 this asks for 0644.
    const int fd = createTemporary(target, temporary, 0666 & ~currentUmask(), error);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    return file;
}

void setCommitCalls(const CommitCalls* calls)
{
    g_calls = calls ? calls : &kSystemCalls;
}

int removeStaleTemporaries(const std::string& target)
{
    const std::string folder = folderOf(target);
    const size_t slash = target.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // For the target "save.dat" the prefix is "save.dat.", so "save.dat.a1B2c3" fits, while
        // "save.dat.backup1" is too long and stays.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool temporary = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            temporary = temporary && isAlphanumeric(name[i]);
        if (temporary && ::unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace os
