#pragma once
// The in-game head-up display, built from a layout file: the score counting up to its target, the lives,
// the level title, the bonus letters or the bonus timer, the hero's dash meter and the bobbing hero
// portrait. The play controller binds it to itself and shows it on the game screen's HUD layer.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/FpsOverlay.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"

namespace game {

class GameHud : public engine::TransitionScreen {
public:
    static constexpr int32_t kLetterCount = 5;
    // Portrait children, in the order of the directions they face.
    static constexpr int32_t kPortraitNorth = 0;
    static constexpr int32_t kPortraitEast = 1;
    static constexpr int32_t kPortraitSouth = 2;
    static constexpr int32_t kPortraitWest = 3;
    static constexpr int32_t kMaxMeterCharges = 5;
    static constexpr int32_t kMeterUnitWidth = 11;

    GameHud();
    ~GameHud() override;

    std::string getTypeName() override { return "GameHud"; }
    void update(engine::FrameEvent& event) override;

    // Throws engine::Exception "HUD parse error" when the layout does not load.
    virtual void bindLayout(const std::string& file, Level* controller);
    virtual void setScore(int32_t points);
    virtual int32_t addToScore(int32_t points);
    virtual void setTimerVisible(bool visible);
    virtual void setBonusTime(int32_t seconds);
    virtual engine::Vec2 getHeroGroupPosition();
    virtual void toggleFpsOverlay();
    virtual void updateScoreCounter(engine::FrameEvent& event);
    virtual void updatePortrait(engine::FrameEvent& event);
    virtual void updateBonusLetters();
    virtual void updateSpecialMeter();

    int32_t getTargetScore() const { return m_targetScore; }
    int32_t getShownScore() const { return m_shownScore; }
    int32_t getLastTimerSeconds() const { return m_lastTimerSeconds; }
    engine::Selector* getPortrait() const { return m_portrait.get(); }
    engine::FpsOverlay* getFpsOverlay() const { return m_fpsOverlay.get(); }

private:
    void buildPortrait(engine::Container& group, Level* controller);
    void updateLivesText();
    void updateLevelText();

    engine::Ref<PlayerState> m_playerState;
    // Not counted: the controller holds the HUD and removes it before it goes.
    Level* m_controller = nullptr;
    int32_t m_targetScore = 0;
    int32_t m_shownScore = 0;
    float m_stepTimer = -1.0f;
    int32_t m_lastTimerSeconds = 0;
    float m_portraitTimer = 0.0f;
    engine::Ref<engine::TextItem> m_scoreText;
    engine::Ref<engine::TextItem> m_livesText;
    engine::Ref<engine::Image> m_specialMeter;
    engine::Ref<engine::Selector> m_portrait;
    engine::Ref<engine::TextItem> m_timerText;
    engine::Ref<engine::TextItem> m_levelText;
    engine::Ref<engine::Component> m_timerGroup;
    engine::Ref<engine::Component> m_bonusLetterGroup;
    std::array<engine::Ref<engine::Component>, kLetterCount> m_letters;
    engine::Ref<engine::FpsOverlay> m_fpsOverlay;
};

} // namespace game
