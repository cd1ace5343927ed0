#pragma once
// The screen that closes a retro game: the portrait of the hero who played, the hero's character bonus
// popping in, and the total score counting up by it. The player leaves with the button whose action is
// "retroEndDone"; the bonus is booked then, once per start, whether the count-up has ended or not.

#include <cstdint>
#include <string>

#include "engine/ui/KeyframeCurve.h"
#include "game/app/between/LevelEndScreen.h"
#include "game/world/Level.h"

namespace engine {
class Container;
class TextItem;
} // namespace engine

namespace game {

class RetroEndScreen : public LevelEndScreen {
public:
    static constexpr const char* kLayout = "res/screenLayouts/gameEndRetro.xml";

    explicit RetroEndScreen(LevelEndHost& host);
    ~RetroEndScreen() override;

    // Holds the controller of the game just played, shows its hero and score and starts the steps.
    virtual void start(Level* playController);
    void onScreenAction(const std::string& action) override;

    engine::Container* getPortraitGroup() const { return m_portraitGroup; }
    engine::TextItem* getCharBonusText() const { return m_charBonusText; }
    int32_t getCharBonus() const { return m_charBonus; }

private:
    engine::Container* m_portraitGroup = nullptr;
    engine::TextItem* m_charBonusText = nullptr;
    int32_t m_charBonus = 0;
};

// Two seconds' wait, then the bonus text pops to 1.1 and settles at 1.0.
class CharBonusStep : public LevelEndScreen::Step {
public:
    explicit CharBonusStep(RetroEndScreen* screen)
        : m_screen(screen)
    {
    }
    void enter() override;
    void update(float dt) override;

private:
    RetroEndScreen* m_screen;
    float m_delay = 0.0f;
    engine::FloatKeyframeTrack m_scale;
};

// Counts the total score text up to the total plus the bonus, a hundredth of a second a step after a first
// pause: by 500 while more than 1000 remain, then by 100, 50 and 10; it stays once there.
class RetroScoreStep : public LevelEndScreen::Step {
public:
    explicit RetroScoreStep(RetroEndScreen* screen)
        : m_screen(screen)
    {
    }
    void enter() override;
    void update(float dt) override;

    int32_t getShown() const { return m_shown; }
    int32_t getTarget() const { return m_target; }

private:
    RetroEndScreen* m_screen;
    float m_delay = 0.0f;
    int32_t m_target = 0;
    int32_t m_shown = 0;
};

} // namespace game
