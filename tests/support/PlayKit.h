#pragma once
// A play controller on a game screen over a maze drawn in ASCII (as drawMaze draws it), with a Game that
// records the actions it is sent (RecordingGame) and a log for the stand-ins (StandIns) that its collision
// phase meets.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/play/PlayController.h"
#include "game/world/GameScreen.h"
#include "support/RecordingGame.h"
#include "support/StandIns.h"
#include "support/UiTestApp.h"

namespace test {

class PlayKit {
public:
    // Makes the controller the kit plays with; a plain PlayController without one.
    using ControllerMaker = game::PlayController* (*)(game::GameScreen* screen);

    explicit PlayKit(const std::vector<std::string>& maze, ControllerMaker make = nullptr);
    ~PlayKit();

    game::PlayController& controller() { return *m_controller; }
    game::GameScreen& screen() { return *m_screen; }
    // One frame as the game runs it: the controller, then the screen's components.
    void frameOnce(engine::FrameEvent& frame);
    // Runs frames of dt seconds.
    void run(float seconds, float dt = 1.0f / 30.0f);
    // Runs frames until the condition holds or the time is up; the seconds it took, or -1.
    template <typename Condition>
    float runUntil(Condition condition, float limit, float dt = 1.0f / 30.0f)
    {
        engine::FrameEvent frame;
        frame.elapsed = dt;
        for (float t = 0.0f; t < limit; t += dt) {
            if (condition())
                return t;
            frameOnce(frame);
        }
        return condition() ? limit : -1.0f;
    }
    const char* stateName();
    engine::Point cellOf(char mark) const;
    engine::Vec2 centreOf(char mark) const;
    void addPlayerSpawner(const engine::Point& cell);
    // The controller's hero, spawned on the marked cell and standing there in its move state.
    game::HeroWimbit* standingHero(char mark = 'H');

    UiTestApp app;
    RecordingGame game;
    CallLog log = std::make_shared<std::vector<std::string>>();

private:
    std::vector<std::string> m_rows;
    engine::Ref<game::GameScreen> m_screen;
    engine::Ref<game::PlayController> m_controller;
};

} // namespace test
