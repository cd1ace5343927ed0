// The Game's start through the application and through the shipped program, over a program folder of its
// own: a missing or damaged archive is told once and ends the start with status 1, broken splash files are
// left out, and nothing ends in a crash report.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/TempFolder.h"
#include "engine/platform/Win32App.h"
#include "game/app/flows/Game.h"
#include "support/DialogRecorder.h"

namespace {

namespace fs = std::filesystem;

const std::string kDamaged = std::string("Ottum Dash!|The game's data file ") + game::Game::kArchive
    + " is damaged and cannot be read. Please install the game again.";
const std::string kMissing = std::string("Ottum Dash!|The game's data file ") + game::Game::kArchive
    + " is missing. Please install the game again.";

fs::path buildBin()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct ArchiveForm {
    const char* what;
    std::function<void(const fs::path& archive)> make;
    const std::string& told;
};

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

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
    const ArchiveForm forms[] = {
        {"missing", [](const fs::path&) {}, kMissing},
        {"empty", [](const fs::path& archive) { writeBytes(archive, ""); }, kDamaged},
        {"cut", [](const fs::path& archive) { writeBytes(archive, shippedStart(4096)); }, kDamaged},
        {"zeroed", [](const fs::path& archive) { writeBytes(archive, std::string(65536, '\0')); }, kDamaged},
        {"a folder", [](const fs::path& archive) { fs::create_directory(archive); }, kDamaged},
        {"a link to /dev/zero", [](const fs::path& archive) { fs::create_symlink("/dev/zero", archive); }, kDamaged},
        {"a link to nothing", [](const fs::path& archive) { fs::create_symlink("nothing-here", archive); }, kMissing},
    };
    ASSERT_GT(shippedStart(4096).size(), 1000u) << "the archive is built with the tests";
    game::installGameFactory();
    for (const ArchiveForm& form : forms) {
        SCOPED_TRACE(form.what);
        const test::TempFolder folder;
        const fs::path program = folder.file("bin");
        fs::create_directory(program);
        form.make(program / game::Game::kArchive);
        test::DialogRecorder dialogs;
        engine::Win32App* app = engine::createApp();
        app->setBaseDirectory(program.string() + "/");
        EXPECT_EQ(app->run(nullptr, ""), 1);
        engine::destroyApp();
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{form.told});
    }
    engine::setGameFactory(nullptr);
}

// The shipped program, run from a folder of its own beside the build (so that it can be linked rather
// than copied), with its state folder inside that folder.
class ShippedProgram {
public:
    ShippedProgram() : folder(buildBin().parent_path() / ("start-check-" + std::to_string(::getpid())))
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "state");
        place("OttumDash");
    }
    ~ShippedProgram() { fs::remove_all(folder); }
    ShippedProgram(const ShippedProgram&) = delete;
    ShippedProgram& operator=(const ShippedProgram&) = delete;

    static bool built() { return fs::exists(buildBin() / "OttumDash"); }

    // A file of the build beside the program.
    void place(const std::string& name) const
    {
        fs::create_directories((folder / name).parent_path());
        std::error_code linked;
        fs::create_hard_link(buildBin() / name, folder / name, linked);
        if (linked)
            fs::copy_file(buildBin() / name, folder / name);
    }
    fs::path log() const { return folder / "state" / "Vantaro" / "OttumDash!" / "OttumDash.log"; }
    std::string read(const fs::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Runs it with one argument (or none) until it ends, or until the log holds until and it is asked to
    // close (as a window's close does); the wait status, with its output in output.
    int run(const char* argument, const std::string& until = "")
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
            ::setenv("OTTUM_REGISTRY_DIR", (folder / "settings").c_str(), 1);
            std::FILE* out = std::freopen((folder / "output.txt").c_str(), "w", stderr);
            if (!out || ::dup2(::fileno(stderr), 1) < 0)
                ::_exit(100);
            if (hideProc) {
                // A mount namespace of its own, where /proc is an empty folder.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                    ::_exit(102);
                if (::chdir((folder / "elsewhere").c_str()) != 0)
                    ::_exit(103);
            }
            ::execl((folder / "OttumDash").c_str(), command.c_str(), argument, static_cast<char*>(nullptr));
            ::_exit(101);
        }
        // Bounded: a start that runs on past the bound is killed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = -1;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            const bool seen = !until.empty() && read(log()).find(until) != std::string::npos;
            if (seen || std::chrono::steady_clock::now() > deadline) {
                // A few frames with what the start made of it, then a close.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                ::kill(child, seen ? SIGTERM : SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        output = read(folder / "output.txt");
        return status;
    }

    std::vector<std::string> dumps() const
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".dmp")
                found.push_back(entry.path().string());
        return found;
    }

    const fs::path folder;
    std::string output;
    // The name the program is run by (its argv[0]), as the installed link's is ottumdash.
    std::string command = "OttumDash";
    // Run where /proc is not mounted, from the folder "elsewhere" inside the program's.
    bool hideProc = false;
};

void expectCleanEnd(ShippedProgram& program, int status, int code)
{
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), code);
    EXPECT_EQ(program.dumps(), std::vector<std::string>{});
    EXPECT_EQ(program.output.find("unexpected internal error"), std::string::npos) << program.output;
}

// The shipped program itself, in a folder of its own without its archive.
TEST(GameStart, TheProgramWithoutItsArchiveExitsWithStatusOneAndWritesNoCrashReport)
{
    if (!ShippedProgram::built())
        GTEST_SKIP() << "the program is not built in this tree";
    ShippedProgram program;
    expectCleanEnd(program, program.run(nullptr), 1);
    EXPECT_NE(program.output.find(" is missing. Please install the game again."), std::string::npos)
        << program.output;
}

// The splash files lie loose beside the program: missing or damaged, the start goes on without them (no
// load bar), says which file in the log, and the game ends as a game ends.
TEST(GameStart, AMissingOrDamagedSplashFileLeavesItOutAndTheGameRuns)
{
    if (!ShippedProgram::built())
        GTEST_SKIP() << "the program is not built in this tree";
    const std::string bar = "splash/loadBarFull.png";
    const std::string layout = "splash/splashScreen.xml";
    const struct {
        const char* what;
        std::string file;
        const char* bytes; // null: the file is missing
        std::string told;
    } cases[] = {
        {"the load bar missing", bar, nullptr, "no load bar: " + bar + " did not load: cannot be opened\n"},
        {"the load bar damaged", bar, "\x89PNG\r\n\x1a\n not the rest", "no load bar: " + bar + " did not load"},
        {"the layout missing", layout, nullptr, "the splash screen " + layout + " did not load"},
        {"the layout damaged", layout, "<screen><image name=", "the splash screen " + layout + " did not load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedProgram program;
        program.place(game::Game::kArchive);
        for (const std::string& name : {bar, layout})
            if (name != c.file)
                program.place(name);
        if (c.bytes)
            writeBytes(program.folder / c.file, c.bytes);
        const int status = program.run(nullptr, "Game::init - ");
        expectCleanEnd(program, status, 0);
        EXPECT_NE(program.read(program.log()).find(c.told), std::string::npos) << program.read(program.log());
    }
}

// Without /proc the program cannot find its own folder: it says so and ends, and never reads an archive
// from the folder it was started in.
TEST(GameStart, WithoutProcTheProgramSaysItCannotFindItsFolderAndEnds)
{
    if (!ShippedProgram::built())
        GTEST_SKIP() << "the program is not built in this tree";
    ShippedProgram program;
    program.hideProc = true;
    fs::create_directory(program.folder / "elsewhere");
    std::error_code linked;
    fs::create_hard_link(buildBin() / game::Game::kArchive, program.folder / "elsewhere" / game::Game::kArchive, linked);
    const int status = program.run(nullptr);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 102)
        GTEST_SKIP() << "no mount namespace can be made here";
    // The sanitised tree's leak check cannot run without /proc either and ends the program with 1 too.
    expectCleanEnd(program, status, 1);
    EXPECT_NE(program.output.find("Ottum Dash! cannot find the folder it was started from"), std::string::npos)
        << program.output;
    EXPECT_EQ(program.output.find("Game::init"), std::string::npos) << program.output;
}

TEST(GameStart, TheUsageNamesTheCommandAsItWasRun)
{
    if (!ShippedProgram::built())
        GTEST_SKIP() << "the program is not built in this tree";
    const std::pair<const char*, const char*> cases[] = {
        {"OttumDash", "Usage: OttumDash [OPTION]\n"},
        {"/usr/local/bin/ottumdash", "Usage: ottumdash [OPTION]\n"},
        {"", "Usage: OttumDash [OPTION]\n"},
    };
    ShippedProgram program;
    for (const auto& [command, usage] : cases) {
        SCOPED_TRACE(command);
        program.command = command;
        EXPECT_EQ(program.run("--help"), 0);
        EXPECT_EQ(0u, program.output.find(usage)) << program.output;
    }
}

// The version and the help are answered before anything starts: the last run's log, which a player is asked
// to send with a report, is left byte for byte, no state folder is made, and no settings are written.
TEST(GameStart, VersionAndHelpLeaveTheLogAndTheSettingsAlone)
{
    if (!ShippedProgram::built())
        GTEST_SKIP() << "the program is not built in this tree";
    const char* const arguments[] = {"--version", "--help"};
    ShippedProgram program;
    for (const char* argument : arguments) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(program.run(argument), 0);
        EXPECT_FALSE(fs::exists(program.log().parent_path())) << "no state folder is made";
        EXPECT_FALSE(fs::exists(program.folder / "settings")) << "no settings are written";
    }
    fs::create_directories(program.log().parent_path());
    const std::string planted = "Log file created at\nthe last run's lines\n\x01\xff";
    writeBytes(program.log(), planted);
    for (const char* argument : arguments) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(program.run(argument), 0);
        EXPECT_EQ(program.read(program.log()), planted);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(program.log().parent_path()), {}), 1);
}

// The screen saver's preview and settings start as every start does: the last run's log is replaced, and
// the game, made before the options are asked, opens its settings key, which a fresh store makes.
TEST(GameStart, ThePreviewAndTheSettingsReplaceTheLogAndMakeTheSettingsKey)
{
    if (!ShippedProgram::built())
        GTEST_SKIP() << "the program is not built in this tree";
    for (const char* argument : {"-p", "-l", "-c"}) {
        SCOPED_TRACE(argument);
        ShippedProgram program;
        fs::create_directories(program.log().parent_path());
        writeBytes(program.log(), "Log file created at\nthe last run's lines\n");
        EXPECT_EQ(program.run(argument), 0);
        const std::string log = program.read(program.log());
        EXPECT_EQ(log.rfind("Log file created at\n", 0), 0u) << log;
        EXPECT_EQ(log.find("the last run's lines"), std::string::npos) << log;
        const std::string settings = program.read(program.folder / "settings" / "user.reg");
        EXPECT_NE(settings.find("K :Software\\Vantaro\\OttumDash!\n"), std::string::npos) << settings;
    }
}

} // namespace
