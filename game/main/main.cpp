// The game's program: the application runs the Game, reading its archive and splash files from the
// program's own folder or, installed in libexec/ottumdash, from share/ottumdash under the same prefix, so
// that it starts from any working folder.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/App.h"
#include "engine/os/CrashSignals.h"
#include "engine/os/DialogService.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Win32App.h"
#include "game/app/flows/GameFactory.h"

namespace {

// After "Usage: " and the command's name.
const char* const kUsage =
    " [OPTION]\n"
    "Starts the game Ottum Dash!, a maze game of heroes, followers and monsters.\n"
    "\n"
    "  -editor      add the level editor to the main menu\n"
    "  -s           run as a screen saver\n"
    "  -c[:WINDOW]  show the screen saver's settings\n"
    "  -p, -l       ask for the screen saver's preview (nothing to show: ends at once)\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Settings and saved progress: $XDG_CONFIG_HOME/Vantaro/OttumDash!/ (default ~/.config);\n"
    "the editor's levels: $XDG_DATA_HOME/Vantaro/OttumDash!/levels/ (default ~/.local/share);\n"
    "the log of the last run: $XDG_STATE_HOME/Vantaro/OttumDash!/OttumDash.log (default ~/.local/state).\n";

// The command as it was run: the installed link (ottumdash) or the program itself (OttumDash).
std::string commandName(const char* argv0)
{
    const std::string name = argv0 ? std::filesystem::path(argv0).filename().string() : std::string();
    return name.empty() ? "OttumDash" : name;
}

// The folder that holds the game's data: beside the program in a build tree, ../../share/ottumdash when
// installed. Without either, the program's own folder, where the start-up then reports the missing archive.
std::string dataFolder(const std::string& program)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(program).parent_path();
    std::error_code error;
    const fs::path installed = folder.parent_path().parent_path() / "share" / "ottumdash";
    if (!fs::exists(folder / "OttumDash.tva", error) && fs::exists(installed / "OttumDash.tva", error))
        return installed.string() + '/';
    return folder.empty() ? std::string() : folder.string() + '/';
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before anything starts: no window, no settings store, no log.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Ottum Dash! %s\n", engine::versionText().c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(("Usage: " + commandName(argv[0]) + kUsage).c_str(), stdout);
            return 0;
        }
    }
    game::installGameFactory();
    engine::CrashHandler::instance().setMessageBoxHook(
        [](const char* caption, const char* text) { os::dialogService().showMessage(caption, text, true); });
    engine::Win32App* app = engine::createApp();
    const std::string program = os::programPath();
    if (program.empty()) {
        // Every data path would be taken from the current folder, where anybody may have put an archive.
        app->refuseStart("Ottum Dash! cannot find the folder it was started from (/proc/self/exe cannot be "
                         "read),\nso it cannot find its data. Start it on a system that has /proc mounted.");
        engine::destroyApp();
        return 1;
    }
    app->setBaseDirectory(dataFolder(program));
    const int32_t exitCode = app->run(nullptr, engine::joinCommandLine(argc, argv).c_str());
    engine::destroyApp();
    return exitCode;
}
