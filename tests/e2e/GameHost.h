#pragma once
// A host for the game linked into this program: it lends the game a hidden window and runs it only through
// the embedding exports (begin, messages, update, end), on a clock that steps exactly one frame (1/30 s)
// per update. It finds a screen's buttons by their action in the shipped layouts and clicks them at their
// centres, types text as character messages and presses keys. Every wait has a frame bound and fails with
// the name of the step it was waiting in.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/os/Clock.h"
#include "game/app/flows/Game.h"

struct SDL_Window;

namespace e2e {

// The game as one of the faces it gives its states, screens and play.
template <typename Face> Face& as(game::Game* game)
{
    return *game;
}

// The performance counter of the system clock, advanced by the host one frame period at a time.
class SteppingClock : public os::Clock {
public:
    SteppingClock();
    bool counter(uint64_t& ticks) override;
    bool frequency(uint64_t& ticksPerSecond) override;
    uint32_t milliseconds() override;
    void step() { m_ticks += m_frequency / 30; }

private:
    uint64_t m_frequency;
    uint64_t m_ticks;
};

// Reported by a step that failed: what it was doing and why.
struct StepFailure {
    std::string step;
    std::string reason;
};

class GameHost {
public:
    // The shipped layouts are read from layoutFolder to learn which button fires which action.
    GameHost(std::filesystem::path baseDirectory, const std::filesystem::path& layoutFolder);
    ~GameHost();

    // KelvoBegin's own answer (0 when the game started).
    int32_t begin();
    void end();
    bool isRunning() const { return m_running; }

    // One frame through KelvoUpdate; throws StepFailure when the export refuses it.
    void frame();
    // Runs frames until the test holds; throws StepFailure naming the step after bound frames.
    void runUntil(const std::string& step, int32_t bound, const std::function<bool()>& holds);
    // Waits until a button firing the action shows on the top screen where a click at its centre reaches
    // it, then clicks there.
    void click(const std::string& action, int32_t bound = 300);
    // Moves the pointer there (window pixels) and runs a frame; clickAt also presses and releases it there.
    void moveMouse(const engine::Point& point);
    void clickAt(const engine::Point& point);
    void key(int32_t virtualKey);
    void keyDown(int32_t virtualKey);
    void keyUp(int32_t virtualKey);
    void type(const std::string& text);

    // What the host watches: the Game, its flow state, and the screen on top (the popup while one is up),
    // null while a transition runs.
    game::Game* game() const;
    template <typename State> bool isIn() const
    {
        game::Game* g = game();
        return g && dynamic_cast<State*>(g->getCurrentState()) != nullptr;
    }
    engine::TransitionScreen* topScreen() const;
    int64_t frames() const { return m_frames; }

private:
    intptr_t message(uint32_t message, uintptr_t wParam, intptr_t lParam);
    engine::Component* findButton(const std::string& action) const;
    // The centre of the button, when a click there reaches it.
    bool buttonCentre(const std::string& action, engine::Point& centre) const;
    void readLayouts(const std::filesystem::path& folder);

    std::filesystem::path m_baseDirectory;
    SDL_Window* m_window = nullptr;
    SteppingClock m_clock;
    bool m_running = false;
    int64_t m_frames = 0;
    // Each action with the names of the buttons that fire it, over all shipped layouts.
    std::map<std::string, std::vector<std::string>> m_buttonsByAction;
};

} // namespace e2e
