// The game's program: the application runs the Game, reading its archive and splash files from the
// program's own folder, so that it starts from any working folder.

#include <string>

#include "engine/os/CrashSignals.h"
#include "engine/os/DialogService.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Win32App.h"
#include "game/app/Game.h"

int main(int argc, char** argv)
{
    game::installGameFactory();
    engine::CrashHandler::instance().setMessageBoxHook(
        [](const char* caption, const char* text) { os::dialogService().showMessage(caption, text, true); });
    const std::string program = os::programPath();
    const size_t slash = program.rfind('/');
    engine::Win32App* app = engine::createApp();
    app->setBaseDirectory(slash == std::string::npos ? std::string() : program.substr(0, slash + 1));
    const int32_t exitCode = app->run(nullptr, engine::joinCommandLine(argc, argv).c_str());
    engine::destroyApp();
    return exitCode;
}
