#include "engine/os/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string folderWord(std::string word)
{
    for (char& c : word) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return word.empty() || word == "." || word == ".." ? std::string("_") : word;
}

} // namespace

std::string homeFolder()
{
    std::string home = variable("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

std::string userBaseFolder(UserFolderKind kind)
{
    const char* name = "XDG_CONFIG_HOME";
    const char* fallback = "/.config";
    if (kind == UserFolderKind::Data) {
        name = "XDG_DATA_HOME";
        fallback = "/.local/share";
    } else if (kind == UserFolderKind::State) {
        name = "XDG_STATE_HOME";
        fallback = "/.local/state";
    }
    // Relative values are to be ignored, as the base-directory rules say.
    const std::string value = variable(name);
    if (!value.empty() && value[0] == '/')
        return value;
    return homeFolder() + fallback;
}

std::string userFolder(UserFolderKind kind, const std::string& company, const std::string& program)
{
    return userBaseFolder(kind) + "/" + folderWord(company) + "/" + folderWord(program);
}

int makeFolders(const std::string& folder)
{
    if (folder.empty())
        return ENOENT;
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string prefix = folder.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

} // namespace os
