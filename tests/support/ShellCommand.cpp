/*
 * Locates sibling programs through the running executable's own path and runs a command line
 * through a pipe, collecting its text before taking the exit status.
 */
#include "support/ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace test {

std::string programFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

int runShell(const std::string& command, std::string& output, Streams streams)
{
    output.clear();
    const char* const redirect = streams == Streams::OutputOnly ? " 2>/dev/null" : " 2>&1";
    std::FILE* pipe = ::popen((command + redirect).c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit code, so it gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace test
