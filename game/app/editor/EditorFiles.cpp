/*
 * Turns level names into files of one folder, and lists or prepares that folder. The paths start
 * from levelFolder(), which reads the environment anew at each call, and levelPath() joins only
 * names that pass isValidName(). For a folder or a path an empty string means failure, whereas
 * prepareFolder() returns an empty string for success. No state is kept between calls.
 */
#include "game/app/editor/EditorFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/App.h"
#include "engine/core/ResourceStrings.h"
#include "engine/os/UserFolders.h"

namespace game {

namespace {

// An unset variable and one set to nothing both give an empty string, so levelFolder() falls back
// to the data folder in either case.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::string EditorFiles::levelFolder()
{
    const std::string override = environment(kFolderVariable);
    if (!override.empty())
        return override;
    const std::string data = os::userFolder(os::UserFolderKind::Data,
        engine::resourceString(engine::kCompanyNameString), engine::resourceString(engine::kProgramNameString));
    return data.empty() ? std::string() : data + "/levels";
}

bool EditorFiles::isValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    // Explicit ranges keep the test independent of the locale. Refusing "." and "/" shuts out
    // names such as "../a", which would lead out of the folder once levelPath() joins them.
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::string EditorFiles::levelPath(const std::string& name)
{
    const std::string folder = levelFolder();
    if (!isValidName(name) || folder.empty())
        return std::string();
    return folder + "/" + name + ".xml";
}

bool EditorFiles::exists(const std::string& name)
{
    const std::string path = levelPath(name);
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::vector<std::string> EditorFiles::savedLevels()
{
    std::vector<std::string> names;
    const std::string folder = levelFolder();
    if (folder.empty() || os::checkFolders(folder) != 0)
        return names;
    std::error_code error;
    // increment() sets the error anew, so an entry whose type cannot be read is skipped without
    // ending the listing, while a failure to read on does end it.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        const std::string name = path.stem().string();
        if (path.extension() == ".xml" && isValidName(name) && entry->is_regular_file(error))
            names.push_back(name);
    }
    // Case is ignored first, and names equal but for case are then compared exactly, which fixes
    // their order: "beta", "Alpha", "Beta" become "Alpha", "Beta", "beta".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto lower = [](unsigned char c) { return std::tolower(c); };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                   [&](char x, char y) { return lower(x) < lower(y); })
            || (std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); })
                && a < b);
    });
    return names;
}

std::string EditorFiles::prepareFolder()
{
    const std::string folder = levelFolder();
    std::string reason;
    if (folder.empty()) {
        reason = "There is no home folder to keep levels in.";
    } else if (const int error = os::makeFolders(folder); error == EPERM) {
        reason = "The level folder " + folder + " is not this user's alone.";
    } else if (error != 0) {
        reason = "The level folder " + folder + " cannot be made: " + std::strerror(error) + ".";
    }
    if (!reason.empty())
        if (engine::App* app = engine::getApp())
            app->log("EditorFiles: %s\n", reason.c_str());
    return reason;
}

} // namespace game
