#pragma once
// The screen after an ordinary level: the longest chain with one follower icon per member, the chain bonus,
// the total counting up by it and the medal with its personal-best and record tags, each a timed step.

#include "engine/ui/KeyframeCurve.h"
#include "game/app/between/LevelEndScreen.h"

namespace engine {
class Component;
}

namespace game {

class LevelEndNormalScreen : public LevelEndScreen {
public:
    explicit LevelEndNormalScreen(LevelEndHost& host);
    ~LevelEndNormalScreen() override;

    // chainBonusPerFollower: what the play controller pays for each follower of the longest chain.
    virtual void start(Level* playController, int32_t chainBonusPerFollower);
    void onScreenAction(const std::string& action) override;

    int32_t getChainBonus() const { return m_chainBonus; }

private:
    friend class ChainCountStep;
    friend class ChainBonusStep;
    friend class NormalMedalStep;

    engine::TextItem* m_chainCountText = nullptr;
    engine::TextItem* m_chainBonusText = nullptr;
    engine::TextItem* m_medalNameText = nullptr;
    engine::Container* m_chainIconGroup = nullptr;
    engine::Component* m_medalGroup = nullptr;
    engine::Component* m_bestMedalGroup = nullptr;
    engine::Component* m_medalHeader = nullptr;
    engine::Component* m_recordTag = nullptr;
    engine::Component* m_perfectTag = nullptr;
    int32_t m_chainBonus = 0;
    bool m_iconMissingLogged = false;
};

// One follower icon a tick, from the creature theme's "follow" + colour + "S" picture.
class ChainCountStep : public LevelEndScreen::Step {
public:
    explicit ChainCountStep(LevelEndNormalScreen* screen) : m_screen(screen) {}
    void enter() override;
    void update(float dt) override;

private:
    void addIcon();

    LevelEndNormalScreen* m_screen;
    float m_timer = 0.0f;
    int32_t m_count = 0;
};

// The chain bonus text grows in after a short pause.
class ChainBonusStep : public LevelEndScreen::Step {
public:
    explicit ChainBonusStep(LevelEndNormalScreen* screen) : m_screen(screen) {}
    void enter() override;
    void update(float dt) override;

private:
    LevelEndNormalScreen* m_screen;
    float m_growTime = 0.0f;
    float m_delay = 0.0f;
};

class NormalScoreStep : public ScoreCountStep {
public:
    explicit NormalScoreStep(LevelEndNormalScreen* screen);

protected:
    LevelEndScreen::Step* makeNextStep() override;
};

// Pops the medal, then shows the best-medal group and the record or perfect tag.
class NormalMedalStep : public LevelEndScreen::Step {
public:
    explicit NormalMedalStep(LevelEndNormalScreen* screen) : m_screen(screen) {}
    void enter() override;
    void update(float dt) override;

private:
    LevelEndNormalScreen* m_screen;
    float m_delay = 0.0f;
    engine::FloatKeyframeTrack m_scale;
    bool m_done = false;
};

} // namespace game
