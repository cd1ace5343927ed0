/*
 * Finds the real spelling of a path on a case-sensitive disk. resolveDiskPath() returns a path
 * that exists as it is; otherwise it rebuilds it part by part, listing a folder only where the
 * exact name is missing.
 */
#include "engine/os/DiskPath.h"

#include <filesystem>
#include <system_error>

namespace os {

namespace fs = std::filesystem;

namespace {

// A folder holding more entries than this is not searched further.
constexpr int kMaxEntriesScanned = 100000;

// Folds A to Z only; other bytes, accented letters included, must match exactly.
bool equalsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool exists(const std::string& path)
{
    // With an error code, a folder that may not be read counts as not existing instead of
    // throwing.
    std::error_code error;
    return fs::exists(fs::path(path), error);
}

// The entry of folder whose name equals name ignoring case; of several, the smallest name, so the choice
// does not depend on the order the system lists them in.
bool findNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    std::error_code error;
    // An empty folder is the start of a relative path, so the current directory is listed.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    if (error)
        return false;
    bool any = false;
    int scanned = 0;
    for (; it != fs::directory_iterator() && scanned < kMaxEntriesScanned; it.increment(error), ++scanned) {
        if (error)
            break;
        const std::string entry = it->path().filename().string();
        if (equalsNoCase(entry, name) && (!any || entry < found)) {
            found = entry;
            any = true;
        }
    }
    return any;
}

} // namespace

std::string resolveDiskPath(const std::string& path)
{
    if (path.empty() || exists(path))
        return path;
    // Keeps the leading slash, which the loop would lose because it skips empty parts. With
    // Data/Maps on disk, "data//maps/" grows from "" to "Data" to "Data/Maps".
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty())
            continue;
        const std::string prefix = resolved.empty() || resolved.back() == '/' ? resolved : resolved + "/";
        // An exact name wins over other spellings, and the choice is not revisited if a later part
        // is missing below it. The listing leaves out "." and "..", so they are taken as written.
        if (part == "." || part == ".." || exists(prefix + part)) {
            resolved = prefix + part;
            continue;
        }
        std::string match;
        // One unmatched part gives back the whole original path, never a half-corrected one.
        if (!findNoCase(resolved, part, match))
            return path;
        resolved = prefix + match;
    }
    return resolved;
}

bool diskPathExists(const std::string& path)
{
    // Tested again because an unmatched path comes back unchanged.
    return exists(resolveDiskPath(path));
}

} // namespace os
