// The game of the host test's library: a FakeGame that draws nothing and tells the host, through the
// host callback, that it started (0, 0) and about every frame it ran (1, frame number).

#include <memory>

#include "support/FakeGame.h"

namespace {

const bool g_installed = [] {
    test::FakeGame::install(std::make_shared<test::FakeGame::Record>(), test::FakeGame::standardConfig(),
        [](test::FakeGame& game) {
            game.onInit = [](engine::App& app) { app.callHost(0, 0); };
            auto frames = std::make_shared<int>(0);
            game.onUpdate = [frames](engine::App& app, float) { app.callHost(1, ++*frames); };
        });
    return true;
}();

} // namespace
