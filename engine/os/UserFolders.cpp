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

bool trustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

// 0 when the component is safe; ENOENT when it does not exist.
int checkComponent(const std::string& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0)
        return errno;
    if (S_ISLNK(link.st_mode) && !trustedOwner(link.st_uid))
        return EPERM;
    struct stat folder {};
    if (::stat(path.c_str(), &folder) != 0)
        return errno;
    if (!S_ISDIR(folder.st_mode))
        return ENOTDIR;
    if (!trustedOwner(folder.st_uid))
        return EPERM;
    const bool othersWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersWrite && !(folder.st_uid == 0 && (folder.st_mode & S_ISVTX) != 0))
        return EPERM;
    return 0;
}

// Calls check on every prefix of the folder that ends a component, from the root down; stops at the
// first that does not answer 0.
template <typename Check>
int eachComponent(const std::string& folder, Check check)
{
    if (folder.empty())
        return ENOENT;
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        if (const int error = check(folder.substr(0, pos)))
            return error;
    }
    return 0;
}

} // namespace

std::string homeFolder()
{
    std::string home = variable("HOME");
    if (!home.empty() && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return std::string();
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
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + fallback;
}

std::string userFolder(UserFolderKind kind, const std::string& company, const std::string& program)
{
    const std::string base = userBaseFolder(kind);
    if (base.empty())
        return std::string();
    return base + "/" + folderWord(company) + "/" + folderWord(program);
}

int checkFolders(const std::string& folder)
{
    const int error = eachComponent(folder, checkComponent);
    return error == ENOENT && !folder.empty() ? 0 : error;
}

int makeFolders(const std::string& folder)
{
    return eachComponent(folder, [](const std::string& prefix) {
        if (::mkdir(prefix.c_str(), 0700) == 0) {
            // The umask may have taken the owner's own bits, and a folder its owner cannot enter or
            // write keeps nothing the game saves. Its parent passed the check: nobody else can swap it.
            if (::chmod(prefix.c_str(), 0700) != 0)
                return errno;
        } else if (errno != EEXIST) {
            return errno;
        }
        return checkComponent(prefix);
    });
}

} // namespace os
