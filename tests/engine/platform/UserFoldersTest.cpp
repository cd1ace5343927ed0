/*
 * Checks where settings, data and state folders are placed, and which existing folders a path may
 * pass through. The placement tests set environment variables through Environment, which restores
 * them at the end of its scope, and compare the resulting paths. The other tests build real
 * folders with chosen owners and modes and expect checkFolders and makeFolders to agree on 0 or an
 * errno value. What needs a different user runs in a forked child that reports through its exit
 * status, since a process that gives up root cannot take it back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/os/RegistryStore.h"
#include "engine/os/UserFolders.h"
#include "game/app/editor/EditorFiles.h"

namespace {

namespace fs = std::filesystem;

// Sets the variables for one case and puts the old values back afterwards.
class Environment {
public:
    // A null value removes the variable. Each name may stand only once in a list: the destructor
    // restores in the order of saving, so for a repeated name the value set in between would win.
    Environment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied into a string at once, because the pointer from getenv may
            // no longer hold after the variable is set. An empty optional marks a variable that
            // did not exist, which differs from an empty one.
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
    // Null means that the variable is not set, as opposed to set but empty.
    const char* value;
    const char* home;
    const char* folder;
};

TEST(UserFolders, FollowTheBaseDirectoryRulesWithTheCompanyAndProgramBelow)
{
    using K = os::UserFolderKind;
    // A variable that is unset, empty or holds a relative path counts as not given, and the folder
    // below the home is used: "relative/cfg" leads to /home/u/.config.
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
        // Made anew in each pass, so one case's variables are put back before the next case sets
        // its own.
        const Environment environment{{c.variable, c.value}, {"HOME", c.home}};
        EXPECT_EQ(os::userFolder(c.kind, "Vantaro", "OttumDash!"), c.folder) << c.variable << "=" << c.value;
    }
}

TEST(UserFolders, EachWordStaysOneFolderName)
{
    const Environment environment{{"XDG_STATE_HOME", "/s"}};
    // A slash inside a word becomes an underscore, so "../.." turns into the single name ".._.."
    // and cannot climb. A word that is empty, "." or ".." as a whole becomes "_".
    EXPECT_EQ(os::userFolder(os::UserFolderKind::State, "../..", "a/b"), "/s/.._../a_b");
    EXPECT_EQ(os::userFolder(os::UserFolderKind::State, "", "."), "/s/_/_");
    // The length is given because a string made from the bare literal would end at the zero byte
    // and hold just "x".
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
    // Laid over the first Environment; the two are undone in reverse order. These variables name
    // the folder itself, so neither company nor program nor "levels" is added below it.
    const Environment overridden{{"OTTUM_REGISTRY_DIR", "/elsewhere"}, {game::EditorFiles::kFolderVariable, "/lv"}};
    EXPECT_EQ(os::registryFolder("Vantaro", "OttumDash!"), "/elsewhere");
    EXPECT_EQ(game::EditorFiles::levelFolder(), "/lv");
}

TEST(UserFolders, MakeFoldersMakesTheMissingOnesAndSaysWhatStoppedIt)
{
    // The process id in the name keeps test programs that run side by side out of each other's
    // folders.
    const fs::path folder = fs::path(::testing::TempDir()) / ("user-folders-" + std::to_string(getpid()));
    fs::remove_all(folder);
    EXPECT_EQ(os::makeFolders((folder / "a" / "b" / "c").string()), 0);
    EXPECT_TRUE(fs::is_directory(folder / "a" / "b" / "c"));
    // A folder that is already there counts as success.
    EXPECT_EQ(os::makeFolders((folder / "a" / "b").string()), 0);
    {
        std::ofstream file(folder / "file");
    }
    // A plain file in the middle of the path stops the work with the system's own error, and so
    // does an empty path below.
    EXPECT_EQ(os::makeFolders((folder / "file" / "x").string()), ENOTDIR);
    EXPECT_EQ(os::makeFolders(""), ENOENT);
    fs::remove_all(folder);
}

// A user id that the password database does not know, and the one that owns nothing of ours.
constexpr uid_t kUnknownUser = 54321;
constexpr uid_t kNobody = 65534;

TEST(UserFolders, WithoutAHomeThereAreNoFoldersAtAll)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become a user without a password entry";
    // Only a process of a user without a password entry can see this, so a child becomes one.
    const pid_t child = ::fork();
    // The child leaves through _exit on each path, so it runs none of the test framework's exit
    // handlers and does not flush output buffers copied from the parent.
    if (child == 0) {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("OTTUM_REGISTRY_DIR");
        // The group goes first: once the user id is no longer root's, the process may not change
        // its group.
        if (::setgid(kUnknownUser) != 0 || ::setuid(kUnknownUser) != 0)
            ::_exit(2);
        const bool none = os::homeFolder().empty() && os::userBaseFolder(os::UserFolderKind::Config).empty()
            && os::userFolder(os::UserFolderKind::State, "Vantaro", "OttumDash!").empty()
            && os::registryFolder("Vantaro", "OttumDash!").empty();
        ::_exit(none ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a folder was given without a home; 2: the child could not change user";
    // A relative HOME is passed over just like a missing one, so the answer must come from
    // elsewhere.
    const Environment relative{{"HOME", "relative/home"}, {"XDG_CONFIG_HOME", nullptr}};
    EXPECT_NE(os::homeFolder(), "relative/home");
}

// One kind of folder put in the way of a path, with the result that both checkFolders and
// makeFolders must give: 0 when it may be crossed, else the errno value.
struct FolderTrust {
    const char* what;
    std::function<void(const fs::path&)> make; // makes "shared" inside the folder given
    int expected;
    bool needsRoot = false; // gives the folder to another user
};

TEST(UserFolders, AFolderThatAnotherUserOwnsOrCanWriteIsNeverTaken)
{
    const fs::path base = fs::path(::testing::TempDir()) / ("folder-trust-" + std::to_string(getpid()));
    // Returns a maker for a folder with this mode and owner. The mode is set by chmod because the
    // process's umask would cut bits from the one given at creation; the group id of -1 leaves the
    // group as it is.
    const auto folder = [](mode_t mode, uid_t owner) {
        return [mode, owner](const fs::path& shared) {
            fs::create_directory(shared);
            ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
            ASSERT_EQ(::chown(shared.c_str(), owner, static_cast<gid_t>(-1)), 0);
        };
    };
    const FolderTrust cases[] = {
        {"mine, 0700", folder(0700, ::geteuid()), 0},
        {"mine, 0755", folder(0755, ::geteuid()), 0},
        {"another user's, 0700", folder(0700, kNobody), EPERM, true},
        {"another user's, 0777", folder(0777, kNobody), EPERM, true},
        {"writable by all", folder(0777, ::geteuid()), EPERM},
        {"writable by the group", folder(0770, ::geteuid()), EPERM},
        {"root's and sticky, as /tmp", folder(01777, 0), 0, true},
        {"another user's and sticky", folder(01777, kNobody), EPERM, true},
        {"another user's link to a folder of mine",
         [](const fs::path& shared) {
             // The target stays with the running user and lchown changes the owner of the link
             // itself, so the refusal can come only from who owns the link.
             fs::create_directory(shared.string() + "-target");
             fs::create_directory_symlink(shared.string() + "-target", shared);
             ASSERT_EQ(::lchown(shared.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
         },
         EPERM, true},
        {"a file", [](const fs::path& shared) { std::ofstream{shared}; }, ENOTDIR},
    };
    std::string needRoot;
    for (const FolderTrust& c : cases) {
        // An ordinary user cannot give folders away. Such cases are collected and named in the
        // skip at the end, after the remaining cases have run.
        if (c.needsRoot && ::geteuid() != 0) {
            needRoot += std::string(needRoot.empty() ? "" : ", ") + c.what;
            continue;
        }
        // Each case starts from an empty base, so no folder made for the case before can influence
        // it.
        fs::remove_all(base);
        fs::create_directories(base);
        c.make(base / "shared");
        const fs::path below = base / "shared" / "Vantaro" / "OttumDash!";
        // Asked before anything is made, so the check has to foresee the result of makeFolders on
        // the next line.
        EXPECT_EQ(os::checkFolders(below.string()), c.expected) << c.what;
        EXPECT_EQ(os::makeFolders(below.string()), c.expected) << c.what;
        // A refused path must also leave nothing behind below the shared folder.
        EXPECT_EQ(fs::exists(below), c.expected == 0) << c.what;
        if (c.expected == 0) {
            // New folders are open to their owner alone, 0700, whatever the mode of the folder
            // above; the mask leaves out the sticky and set-id bits.
            EXPECT_EQ(fs::status(below).permissions() & fs::perms::all, fs::perms::owner_all) << c.what;
        }
    }
    fs::remove_all(base);
    EXPECT_EQ(os::checkFolders((base / "missing" / "below").string()), 0) << "nothing there yet is safe to make";
    if (!needRoot.empty())
        GTEST_SKIP() << "needs root to give a folder to another user: " << needRoot;
}

// The one folder that others may write and still be passed through is root's sticky one, as /tmp: seen by a
// user other than root, for whom a sticky folder of their own that all can write is refused.
TEST(UserFolders, RootsStickyTmpIsTheOnlyFolderOthersCanWriteThatAPathMayCross)
{
    struct stat tmp {};
    ASSERT_EQ(::stat("/tmp", &tmp), 0);
    // The mask 07777 keeps the sticky bit along with the nine permission bits, so the mode has to
    // be exactly 01777.
    if (tmp.st_uid != 0 || (tmp.st_mode & 07777) != 01777)
        GTEST_SKIP() << "/tmp is not root's sticky folder that all can write";
    const fs::path mine = "/tmp/ottum-sticky-" + std::to_string(getpid());
    const pid_t child = ::fork();
    if (child == 0) {
        // Root changes to the unknown user, group first; an ordinary user goes on as it is.
        if (::geteuid() == 0 && (::setgid(kUnknownUser) != 0 || ::setuid(kUnknownUser) != 0))
            ::_exit(10);
        const std::string below = (mine / "Vantaro" / "OttumDash!").string();
        if (::mkdir(mine.c_str(), 0700) != 0)
            ::_exit(11);
        if (os::checkFolders(below) != 0 || os::makeFolders(below) != 0)
            ::_exit(1);
        // The same folder passed a moment ago with mode 0700. Now it has the mode of /tmp and
        // differs from it by its owner, which must be enough for a refusal, although the folders
        // below already exist.
        if (::chmod(mine.c_str(), 01777) != 0)
            ::_exit(12);
        ::_exit(os::checkFolders(below) == EPERM && os::makeFolders(below) == EPERM ? 0 : 2);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Done by the parent and before the assertions, so a failing child leaves nothing in /tmp.
    fs::remove_all(mine);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: a path through /tmp was refused; 2: a sticky folder of the user's own that all can write was "
           "taken; 10 and up: the child could not set up";
}

} // namespace
