/*
 * Maps level names to XML files in a single folder and can list them, test for them and create the
 * folder. The folder is worked out anew on each call, from an environment variable or else from
 * the user's data folder. Names pass the same check when a path is built and when the folder is
 * listed, so each listed name is one that levelPath() accepts.
 */
#include "game/app/EditorFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/App.h"
#include "engine/core/ResourceStrings.h"
#include "engine/os/UserFolders.h"

namespace game {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // getenv() returns null for an unset variable; unset and empty look the same to the caller.
    return value ? std::string(value) : std::string();
}

} // namespace

std::string EditorFiles::levelFolder()
{
    const std::string override = environment(kFolderVariable);
    // The override is used as the complete path, without "/levels" added.
    if (!override.empty())
        return override;
    return os::userFolder(os::UserFolderKind::Data, engine::resourceString(engine::kCompanyNameString),
                          engine::resourceString(engine::kProgramNameString)) +
           "/levels";
}

bool EditorFiles::isValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name) {
        // Written as ASCII ranges, so the result does not depend on the locale. Dots and slashes
        // are refused, which keeps a name a single component of the path.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::string EditorFiles::levelPath(const std::string& name)
{
    if (!isValidName(name))
        return std::string();
    return levelFolder() + "/" + name + ".xml";
}

bool EditorFiles::exists(const std::string& name)
{
    const std::string path = levelPath(name);
    std::error_code error;
    // The overload with an error code returns false on failure instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::vector<std::string> EditorFiles::savedLevels()
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that is absent or cannot be opened sets the error and gives an empty list; a
    // failure while advancing ends the loop with the names found so far.
    for (std::filesystem::directory_iterator entry(levelFolder(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        const std::string name = path.stem().string();
        if (path.extension() == ".xml" && isValidName(name) && entry->is_regular_file(error))
            names.push_back(name);
    }
    // Compares without regard to case first and by exact characters only on a tie, so the order is
    // fixed: "Alpha", "alpha", "Beta".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto lower = [](unsigned char c) { return std::tolower(c); };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                   [&](char x, char y) { return lower(x) < lower(y); })
            || (std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); })
                && a < b);
    });
    return names;
}

bool EditorFiles::ensureFolder()
{
    std::error_code error;
    const std::string folder = levelFolder();
    // Creates missing parents too, and a folder that already exists is not an error, so repeated
    // calls succeed.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        if (engine::App* app = engine::getApp())
            app->log("EditorFiles: cannot make the level folder %s: %s\n", folder.c_str(),
                error.message().c_str());
        return false;
    }
    return true;
}

} // namespace game
