#pragma once
// Where the level editor keeps its levels: one folder of the user's data, files named by the player.
// Names are letters, digits, "-" and "_" only, so no typed name can leave the folder.

#include <string>
#include <vector>

namespace game {

class EditorFiles {
public:
    static constexpr const char* kFolderVariable = "OTTUM_LEVEL_DIR";
    static constexpr size_t kMaxNameLength = 64;

    // $OTTUM_LEVEL_DIR when set, else $XDG_DATA_HOME (or ~/.local/share)/<company>/<product>/levels;
    // empty without a home, where there is no level folder at all.
    static std::string levelFolder();
    static bool isValidName(const std::string& name);
    // The file of a valid name inside the folder; empty for any other name and without a folder.
    static std::string levelPath(const std::string& name);
    // Whether a level of the name is saved in the folder.
    static bool exists(const std::string& name);
    // The names of the levels saved in the folder, in alphabetical order; files of other names are left out,
    // and a folder that is not this user's alone lists nothing.
    static std::vector<std::string> savedLevels();
    // Makes the folder and those above it when they are missing, each checked as the settings' folders
    // are; empty when the folder can take levels, else why not, for the player (also logged).
    static std::string prepareFolder();
};

} // namespace game
