#pragma once
// What the two level-end screens share: the layout and its action signal, the level just played, the timed
// steps that tally it one after another, and the total-score count-up both screens end with.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/State.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/LevelEndHost.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"

namespace engine {
class Component;
class Container;
class TextItem;
} // namespace engine

namespace game {

class LevelEndScreen : public engine::TransitionScreen {
public:
    // A step's update takes the frame time in seconds.
    using Step = engine::State<float, int32_t>;
    using StepHolder = engine::StateHolder<float, int32_t>;

    explicit LevelEndScreen(LevelEndHost& host);
    ~LevelEndScreen() override;

    // Loads the layout and connects the action signal to onScreenAction, so the screen sees each action of
    // its buttons before the Game, which connects after this.
    virtual void init(const std::string& layoutFile);
    // Reacts to the action that leaves the screen; other actions are the Game's.
    virtual void onScreenAction(const std::string& action) = 0;
    // The transition update, then the current step while a level is held.
    void update(engine::FrameEvent& event) override;

    LevelEndHost& host() { return m_host; }
    PlayerState* getPlayerState() const { return m_playerState.get(); }
    Level* getPlayController() const { return m_playController.get(); }
    Step* currentStep() const { return m_steps->currentState(); }
    engine::TextItem* getTotalScoreText() const { return m_totalScoreText; }
    void setStep(Step* step) { m_steps->setState(step); }

protected:
    // Holds the level and its player state, releasing those held before.
    void hold(Level* playController);
    void dropPlayController() { m_playController.reset(); }
    void dropPlayerState() { m_playerState.reset(); }
    // The named container emptied, or none when the layout lacks it.
    engine::Container* emptiedContainer(const std::string& name);
    // The points of a bonus that the score can still take without passing the 32-bit range.
    int32_t boundedBonus(int64_t bonus) const;

    engine::TextItem* m_totalScoreText = nullptr;

private:
    LevelEndHost& m_host;
    engine::Ref<PlayerState> m_playerState;
    engine::Ref<Level> m_playController;
    engine::Ref<StepHolder> m_steps;
};

// Shows or hides a component the layout may lack.
void showIfPresent(engine::Component* component, bool shown);

// Counts the total score text up by the bonus: after a first delay one step every hundredth of a second,
// by 600, 100, 50 or 10 as the remaining difference is over 1000, over 500, over 100 or less.
class ScoreCountStep : public LevelEndScreen::Step {
public:
    ScoreCountStep(LevelEndScreen* screen, int32_t bonus);
    void enter() override;
    void update(float dt) override;

protected:
    virtual LevelEndScreen::Step* makeNextStep() = 0;

    LevelEndScreen* m_screen;

private:
    int32_t m_bonus;
    float m_delay = 0.0f;
    int32_t m_target = 0;
    int32_t m_shown = 0;
};

// Shows a medal in a container: the menu theme's image of the name, or nothing when the theme lacks it.
void showMedalImage(engine::Container* group, Theme* menuTheme, const std::string& imageName);

} // namespace game
