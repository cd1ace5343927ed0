#pragma once
// A game for tests of the application: records every call the application makes, with a configuration
// and behaviours the test chooses. Its record outlives it, so a test can check the game was deleted.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/platform/GameBase.h"

namespace test {

class FakeGame : public engine::GameBase, public engine::SignalReceiver {
public:
    struct Record {
        std::vector<std::string> calls;
        std::vector<float> updates; // elapsed seconds of every update signal
        uintptr_t screenSaverParent = 0;
        int deleted = 0;

        int count(const std::string& call) const;
    };

    explicit FakeGame(std::shared_ptr<Record> record = std::make_shared<Record>());
    ~FakeGame() override;

    void getConfig(engine::AppConfig& config) override;
    void init(engine::App* app) override;
    void startScreenSaver(engine::App* app) override;
    void configureScreenSaver(engine::InstanceHandle instance, uintptr_t parentWindow) override;
    void terminate() override;
    bool confirmClose() override;

    // Installs a factory that makes FakeGames with this configuration, all writing to the record.
    static void install(std::shared_ptr<Record> record, engine::AppConfig config = standardConfig(),
        std::function<void(FakeGame&)> setUp = nullptr);
    static void uninstall();
    static engine::AppConfig standardConfig();

    engine::AppConfig config = standardConfig();
    // Runs at the end of init (after the update signal is connected), on every update and in terminate.
    std::function<void(engine::App&)> onInit;
    std::function<void(engine::App&, float)> onUpdate;
    std::function<void(engine::App&)> onTerminate;
    // The answer to closing the window; without one the game agrees.
    std::function<bool()> onConfirmClose;

private:
    void update(const engine::FrameEvent& event);

    std::shared_ptr<Record> m_record;
    engine::App* m_app = nullptr;
};

} // namespace test
