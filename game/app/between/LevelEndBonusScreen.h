#pragma once
// The screen after a bonus level: the seconds left tick up, turn into 500 points each, the total counts up
// by that bonus and the medal pops, each a timed step.

#include "engine/ui/KeyframeCurve.h"
#include "game/app/between/LevelEndScreen.h"

namespace engine {
class Component;
}

namespace game {

class LevelEndBonusScreen : public LevelEndScreen {
public:
    static constexpr int32_t kPointsPerSecond = 500;

    explicit LevelEndBonusScreen(LevelEndHost& host);
    ~LevelEndBonusScreen() override;

    virtual void start(Level* playController);
    void onScreenAction(const std::string& action) override;

    int32_t getTimeBonus() const { return m_timeBonus; }
    // Whole seconds left in the level the screen tallies.
    int32_t getTimeLeft() const;

private:
    friend class TimeLeftStep;
    friend class TimeBonusStep;
    friend class BonusMedalStep;

    engine::TextItem* m_timeText = nullptr;
    engine::TextItem* m_timeBonusText = nullptr;
    engine::Component* m_medalGroup = nullptr;
    engine::Component* m_medalHeader = nullptr;
    int32_t m_timeBonus = 0;
};

// Counts a number up to a target by a fixed amount a tick, after a first wait, 0.02 seconds between ticks.
class TickCountStep : public LevelEndScreen::Step {
public:
    TickCountStep(LevelEndBonusScreen* screen, float firstWait, int32_t increment);
    void update(float dt) override;

protected:
    virtual void showCount(int32_t count) = 0;
    virtual LevelEndScreen::Step* makeNextStep() = 0;
    void startAt(int32_t target);

    LevelEndBonusScreen* m_screen;

private:
    float m_firstWait;
    int32_t m_increment;
    float m_timer = 0.0f;
    int32_t m_count = 0;
    int32_t m_target = 0;
};

// A clock ticking up to the seconds left, one second a tick.
class TimeLeftStep : public TickCountStep {
public:
    explicit TimeLeftStep(LevelEndBonusScreen* screen) : TickCountStep(screen, 1.0f, 1) {}
    void enter() override;

protected:
    void showCount(int32_t count) override;
    LevelEndScreen::Step* makeNextStep() override;
};

// The time bonus counting up 250 points a tick.
class TimeBonusStep : public TickCountStep {
public:
    explicit TimeBonusStep(LevelEndBonusScreen* screen) : TickCountStep(screen, 0.5f, 250) {}
    void enter() override;

protected:
    void showCount(int32_t count) override;
    LevelEndScreen::Step* makeNextStep() override;
};

class BonusScoreStep : public ScoreCountStep {
public:
    explicit BonusScoreStep(LevelEndBonusScreen* screen);

protected:
    LevelEndScreen::Step* makeNextStep() override;
};

class BonusMedalStep : public LevelEndScreen::Step {
public:
    explicit BonusMedalStep(LevelEndBonusScreen* screen) : m_screen(screen) {}
    void enter() override;
    void update(float dt) override;

private:
    LevelEndBonusScreen* m_screen;
    bool m_done = false;
    engine::FloatKeyframeTrack m_scale;
};

} // namespace game
