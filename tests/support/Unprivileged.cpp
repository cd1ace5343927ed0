/*
 * Hands a folder over to a user without privileges and drops the process to that user, with
 * helpers for naming a case and ending a child. The order matters: changing modes and owners needs
 * the superuser, so it comes before the ids change.
 */
#include "Unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace test {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNobodyGroup = 65534;

} // namespace

bool becomeUnprivileged(const std::string& folder)
{
    if (::geteuid() != 0)
        return true;
    std::error_code error;
    // The folders on the way, the process's own scratch folders among them, let the user pass.
    for (std::filesystem::path above = std::filesystem::path(folder).parent_path();
         !above.empty() && above != above.root_path(); above = above.parent_path()) {
        struct stat info {};
        // Adds only the search bit for others, so a 0700 folder becomes 0701: it can be passed
        // through but not listed.
        if (::stat(above.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0
            && ::chmod(above.c_str(), (info.st_mode & 07777) | S_IXOTH) != 0)
            return false;
    }
    if (::lchown(folder.c_str(), kNobody, kNobodyGroup) != 0)
        return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (::lchown(entry.path().c_str(), kNobody, kNobodyGroup) != 0)
            return false;
    }
    // The user id goes last, as setgroups and setgid need the rights it gives up.
    return !error && ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobody) == 0;
}

std::string umaskName(unsigned mask)
{
    char name[16];
    std::snprintf(name, sizeof name, "Umask%04o", mask & 0777);
    return name;
}

void endChild(const std::string& failures)
{
    if (!failures.empty())
        std::fputs(failures.c_str(), stderr);
    // _exit flushes no streams and runs no exit handlers, so the text is flushed by hand.
    std::fflush(stderr);
    ::_exit(failures.empty() ? 0 : 1);
}

} // namespace test
