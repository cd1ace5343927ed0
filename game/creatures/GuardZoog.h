#pragma once
// The guard: a monster that walks the patrol its spawner's parameter text describes, a list of straight
// slides and pauses such as "N3, E2, P1.5, S3, W2". It walks the list forward, then starts it again when
// the path has brought it back to its spawn cell, or else walks it backward with every way reversed. It
// never flees; a zapped or bombed guard starts its patrol afresh at its spawner.

#include <cstdint>
#include <string>
#include <vector>

#include "game/creatures/SimpleZoog.h"
#include "game/creatures/SlideMover.h"
#include "game/creatures/ZoogStates.h"

namespace game {

struct PatrolStep {
    enum Kind : int32_t { Slide = 0, Pause = 1 };

    int32_t kind = Slide;
    Direction direction = Direction::None;
    // Cells to slide, or seconds to pause.
    float value = 0.0f;

    bool operator==(const PatrolStep&) const = default;
};

class GuardZoog : public FigureZoog {
public:
    static constexpr float kRadius = 13.0f;

    explicit GuardZoog(Level* owner);

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    // The figure of the plain kinds, with the scared eyes of the zapped monster.
    void attachGameView(GameScreen* screen) override;
    // Every respawn walks the patrol from its first step.
    void spawn(PlayEvents* controller, GridObject* spawner, bool startPaused) override;
    void setDirection(Direction direction) override;
    void buildStates() override;

    // The spawner's parameter text; empty without a monster spawner.
    std::string getPatrolText() const;

protected:
    const char* pictureName(Direction direction) const override;
    bool pictureFliesOff() const override { return false; }
};

class GuardPatrolState : public ZoogState {
public:
    // A guard with nowhere to go stands this long before it looks at its path again.
    static constexpr float kStandSeconds = 9999.9f;

    GuardPatrolState(GuardZoog& guard, ZoogData& data)
        : ZoogState(guard, data)
        , m_guard(guard)
    {
    }

    // Reads the path text into steps. Tokens are separated by commas and blanks; a slide is N, E, S or W
    // (either case) and a number of cells, a pause is P and a number of seconds; any other token is
    // ignored. A letter without a number, and a number that is not finite, read 0; slides are cut to
    // whole cells within the maze's size (a longer one could never be walked) and negative values read 0.
    static std::vector<PatrolStep> parsePath(const std::string& text, int32_t mazeSize);

    void enter() override;
    void update(engine::FrameEvent& frame) override;
    bool canCatchFollowers() const override { return true; }
    void onZapper(bool) override { }
    // Back to before the first step, walking forward, and on to that step.
    void restart();

    SlideMover* getMover() const { return m_mover.get(); }
    const std::vector<PatrolStep>& getSteps() const { return m_steps; }
    int32_t getStepIndex() const { return m_stepIndex; }
    bool isBackwards() const { return m_backwards; }
    bool isWaiting() const { return m_waiting != 0; }
    float getTimer() const { return m_timer; }

private:
    void nextStep();
    void stand();

    GuardZoog& m_guard;
    engine::Ref<SlideMover> m_mover;
    int32_t m_waiting = 0;
    float m_timer = 0.0f;
    std::vector<PatrolStep> m_steps;
    int32_t m_stepIndex = -1;
    bool m_backwards = false;
};

} // namespace game
