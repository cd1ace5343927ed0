// The Game's start through the application, over a program folder of its own whose archive is missing or
// damaged: the player is told once why the game cannot start, and the program ends with status 1 and no
// crash report.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/TempFolder.h"
#include "engine/platform/Win32App.h"
#include "game/app/Game.h"
#include "support/DialogRecorder.h"

namespace {

namespace fs = std::filesystem;

// The whole recorded entry, compared as one string, so a change of wording on either side of the
// bar fails the test.
const std::string kDamaged = std::string("Ottum Dash!|The game's data file ") + game::Game::kArchive
    + " is damaged and cannot be read. Please install the game again.";

// Follows the link Linux keeps to the running test binary, so the folder is found whatever the
// working directory is.
fs::path buildBin()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct ArchiveForm {
    const char* what;
    std::function<void(const fs::path& archive)> make;
};

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller starts the game.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives at most `count` bytes from the front of the built archive. The string is cut to what was
// really read, so a missing archive gives an empty string, which the test's first assertion
// catches.
std::string shippedStart(size_t count)
{
    std::ifstream in(buildBin() / game::Game::kArchive, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

TEST(GameStart, AMissingOrDamagedArchiveIsToldOnceAndEndsTheStartWithStatusOne)
{
    // The forms fail at different points. The cut file keeps the real archive's opening bytes, so
    // a look at those alone does not reject it. The link to /dev/zero opens and never reaches an
    // end, so reading until the end would not return. The link to nothing is a directory entry
    // that cannot be opened.
    const ArchiveForm forms[] = {
        {"missing", [](const fs::path&) {}},
        {"empty", [](const fs::path& archive) { writeBytes(archive, ""); }},
        {"cut", [](const fs::path& archive) { writeBytes(archive, shippedStart(4096)); }},
        {"zeroed", [](const fs::path& archive) { writeBytes(archive, std::string(65536, '\0')); }},
        {"a folder", [](const fs::path& archive) { fs::create_directory(archive); }},
        {"a link to /dev/zero", [](const fs::path& archive) { fs::create_symlink("/dev/zero", archive); }},
        {"a link to nothing", [](const fs::path& archive) { fs::create_symlink("nothing-here", archive); }},
    };
    ASSERT_GT(shippedStart(4096).size(), 1000u) << "the archive is built with the tests";
    // The factory has to be in place before an app runs. It is taken out again after the loop, so
    // it does not stay set for other tests in this process.
    game::installGameFactory();
    for (const ArchiveForm& form : forms) {
        SCOPED_TRACE(form.what);
        const test::TempFolder folder;
        const fs::path program = folder.file("bin");
        fs::create_directory(program);
        form.make(program / game::Game::kArchive);
        // Made before the app and anew for each form, so it holds this start's dialogs only.
        // Comparing with a one-element list checks the text and that it was shown exactly once.
        test::DialogRecorder dialogs;
        engine::Win32App* app = engine::createApp();
        app->setBaseDirectory(program.string() + "/");
        EXPECT_EQ(app->run(nullptr, ""), 1);
        engine::destroyApp();
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{kDamaged});
    }
    engine::setGameFactory(nullptr);
}

// The shipped program itself, in a folder of its own without its archive.
TEST(GameStart, TheProgramWithoutItsArchiveExitsWithStatusOneAndWritesNoCrashReport)
{
    const fs::path shipped = buildBin() / "OttumDash";
    if (!fs::exists(shipped))
        GTEST_SKIP() << "the program is not built in this tree";
    const test::TempFolder settings;
    // Beside the build, so that the program can be linked rather than copied.
    const fs::path folder = buildBin().parent_path() / ("start-check-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart, but ids are reused, so a folder left by an earlier
    // run is cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder / "state");
    // A hard link cannot cross file systems. The error code keeps that from throwing, and the
    // program is copied instead.
    std::error_code linked;
    fs::create_hard_link(shipped, folder / "OttumDash", linked);
    if (linked)
        fs::copy_file(shipped, folder / "OttumDash");
    // The child only sets its environment and output and then becomes the program. It leaves
    // through _exit, so the test process's exit handlers and buffered output do not run a second
    // time. The codes 100 and 101 tell a failed redirection and a failed exec from the expected 1.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        // stderr is reopened on the file and descriptor 1 is then made a duplicate of it, so both
        // streams write to one file at a shared position.
        std::FILE* out = std::freopen((folder / "output.txt").c_str(), "w", stderr);
        if (!out || ::dup2(::fileno(stderr), 1) < 0)
            ::_exit(100);
        ::execl((folder / "OttumDash").c_str(), "OttumDash", static_cast<char*>(nullptr));
        ::_exit(101);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so this is asserted before
    // WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::vector<std::string> dumps;
    // The child's state folder lies inside this one, so the recursive walk covers it too.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path().string());
    EXPECT_TRUE(dumps.empty()) << dumps.front();
    std::ifstream in(folder / "output.txt");
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the tail of the message is looked for, so the archive's name and the text printed
    // around it do not matter here.
    EXPECT_NE(output.find("is damaged and cannot be read. Please install the game again."), std::string::npos)
        << output;
    EXPECT_EQ(output.find("unexpected internal error"), std::string::npos) << output;
    fs::remove_all(folder);
}

} // namespace
