/*
 * Stands in for a game by noting the application's calls in a shared record and running the hooks
 * the test has set. The factory that install registers builds these games; init or
 * startScreenSaver then stores the application and connects update, whose hook needs that pointer.
 */
#include "support/FakeGame.h"

#include <algorithm>

namespace test {

int FakeGame::Record::count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

FakeGame::FakeGame(std::shared_ptr<Record> record) : m_record(std::move(record))
{
}

FakeGame::~FakeGame()
{
    ++m_record->deleted;
}

engine::AppConfig FakeGame::standardConfig()
{
    engine::AppConfig config;
    config.title = "Ottum Dash!";
    config.icon = 204;
    config.framesPerSecond = 30;
    config.width = 640;
    config.height = 480;
    config.fullScreen = false;
    return config;
}

void FakeGame::getConfig(engine::AppConfig& out)
{
    m_record->calls.push_back("getConfig");
    out = config;
}

void FakeGame::init(engine::App* app)
{
    m_record->calls.push_back("init");
    m_app = app;
    // The result is ignored, so init goes on without a display too.
    app->createDisplay(config.fullScreen);
    app->updateSignal.connect(this, &FakeGame::update);
    if (onInit)
        onInit(*app);
}

void FakeGame::startScreenSaver(engine::App* app)
{
    m_record->calls.push_back("startScreenSaver");
    m_app = app;
    app->updateSignal.connect(this, &FakeGame::update);
}

void FakeGame::configureScreenSaver(engine::InstanceHandle, uintptr_t parentWindow)
{
    m_record->calls.push_back("configureScreenSaver");
    m_record->screenSaverParent = parentWindow;
}

void FakeGame::terminate()
{
    m_record->calls.push_back("terminate");
    // m_app is null until init or startScreenSaver has run; a terminate before that is recorded
    // but runs no hook.
    if (onTerminate && m_app)
        onTerminate(*m_app);
}

bool FakeGame::confirmClose()
{
    m_record->calls.push_back("confirmClose");
    return onConfirmClose ? onConfirmClose() : true;
}

void FakeGame::update(const engine::FrameEvent& event)
{
    m_record->updates.push_back(event.elapsed);
    if (onUpdate)
        onUpdate(*m_app, event.elapsed);
}

void FakeGame::install(
    std::shared_ptr<Record> record, engine::AppConfig config, std::function<void(FakeGame&)> setUp)
{
    // The captures are copies, so the factory can run long after install has returned.
    engine::setGameFactory([record, config, setUp]() -> engine::GameBase* {
        auto* game = new FakeGame(record);
        game->config = config;
        // Runs after the configuration is set, so it can change it, and before the application
        // gets the game, so its hooks are there for init.
        if (setUp)
            setUp(*game);
        return game;
    });
}

void FakeGame::uninstall()
{
    engine::setGameFactory(nullptr);
}

} // namespace test
