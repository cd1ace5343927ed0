#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/os/RegistryStore.h"
#include "engine/os/UserFolders.h"
#include "game/app/EditorFiles.h"

namespace {

namespace fs = std::filesystem;

// Sets the variables for one case and puts the old values back afterwards.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~Environment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct FolderCase {
    os::UserFolderKind kind;
    const char* variable;
    const char* value;
    const char* home;
    const char* folder;
};

TEST(UserFolders, FollowTheBaseDirectoryRulesWithTheCompanyAndProgramBelow)
{
    using K = os::UserFolderKind;
    const FolderCase cases[] = {
        {K::Config, "XDG_CONFIG_HOME", "/cfg", "/home/u", "/cfg/Vantaro/OttumDash!"},
        {K::Config, "XDG_CONFIG_HOME", nullptr, "/home/u", "/home/u/.config/Vantaro/OttumDash!"},
        {K::Config, "XDG_CONFIG_HOME", "relative/cfg", "/home/u", "/home/u/.config/Vantaro/OttumDash!"},
        {K::Data, "XDG_DATA_HOME", "/data", "/home/u", "/data/Vantaro/OttumDash!"},
        {K::Data, "XDG_DATA_HOME", "", "/home/u", "/home/u/.local/share/Vantaro/OttumDash!"},
        {K::State, "XDG_STATE_HOME", "/state", "/home/u", "/state/Vantaro/OttumDash!"},
        {K::State, "XDG_STATE_HOME", nullptr, "/home/u", "/home/u/.local/state/Vantaro/OttumDash!"},
    };
    for (const FolderCase& c : cases) {
        const Environment environment{{c.variable, c.value}, {"HOME", c.home}};
        EXPECT_EQ(os::userFolder(c.kind, "Vantaro", "OttumDash!"), c.folder) << c.variable << "=" << c.value;
    }
}

TEST(UserFolders, EachWordStaysOneFolderName)
{
    const Environment environment{{"XDG_STATE_HOME", "/s"}};
    EXPECT_EQ(os::userFolder(os::UserFolderKind::State, "../..", "a/b"), "/s/.._../a_b");
    EXPECT_EQ(os::userFolder(os::UserFolderKind::State, "", "."), "/s/_/_");
    EXPECT_EQ(os::userFolder(os::UserFolderKind::State, std::string("x\0y", 3), ".."), "/s/x_y/_");
}

TEST(UserFolders, WithoutHomeTheHomeComesFromThePasswordDatabase)
{
    const Environment environment{{"HOME", nullptr}, {"XDG_CONFIG_HOME", nullptr}};
    const std::string home = os::homeFolder();
    EXPECT_FALSE(home.empty());
    EXPECT_EQ(os::userBaseFolder(os::UserFolderKind::Config), home + "/.config");
}

TEST(UserFolders, TheSettingsAndTheEditorsLevelsUseTheirKinds)
{
    const Environment environment{{"XDG_CONFIG_HOME", "/cfg"},
                                  {"XDG_DATA_HOME", "/data"},
                                  {"OTTUM_REGISTRY_DIR", nullptr},
                                  {game::EditorFiles::kFolderVariable, nullptr}};
    EXPECT_EQ(os::registryFolder("Vantaro", "OttumDash!"), "/cfg/Vantaro/OttumDash!");
    EXPECT_EQ(game::EditorFiles::levelFolder(), "/data/Vantaro/OttumDash!/levels");
    const Environment overridden{{"OTTUM_REGISTRY_DIR", "/elsewhere"}, {game::EditorFiles::kFolderVariable, "/lv"}};
    EXPECT_EQ(os::registryFolder("Vantaro", "OttumDash!"), "/elsewhere");
    EXPECT_EQ(game::EditorFiles::levelFolder(), "/lv");
}

TEST(UserFolders, MakeFoldersMakesTheMissingOnesAndSaysWhatStoppedIt)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("user-folders-" + std::to_string(getpid()));
    fs::remove_all(folder);
    EXPECT_EQ(os::makeFolders((folder / "a" / "b" / "c").string()), 0);
    EXPECT_TRUE(fs::is_directory(folder / "a" / "b" / "c"));
    EXPECT_EQ(os::makeFolders((folder / "a" / "b").string()), 0);
    {
        std::ofstream file(folder / "file");
    }
    EXPECT_EQ(os::makeFolders((folder / "file" / "x").string()), ENOTDIR);
    EXPECT_EQ(os::makeFolders(""), ENOENT);
    fs::remove_all(folder);
}

} // namespace
