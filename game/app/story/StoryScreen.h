#pragma once
// Plays one story scene: an intro drops the scene's parts into place, the script's sequence runs in the
// dialog box with a typed text and the speaker's portrait, and once it is finished the intro plays backwards
// and the screen fires "storyDone". The caption shows the player's name and medal counts.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/RampTimer.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/story/ComponentTrack.h"
#include "game/app/story/Sequence.h"
#include "game/app/story/StoryHost.h"
#include "game/world/Medal.h"

namespace engine {
class Container;
class TextItem;
class TextTyper;
} // namespace engine

namespace game {

class Theme;

class StoryScreen : public engine::TransitionScreen, public StoryStage {
public:
    // The layout's own find, which the stage's does the same as.
    using engine::TransitionScreen::find;

    enum State : int32_t { Idle = 0, Intro = 1, Story = 2, Outro = 3 };

    static constexpr float kIntroSeconds = 1.8f;

    // The host may be none: no hero name, portraits, sounds or caption then.
    explicit StoryScreen(StoryHost* host);
    ~StoryScreen() override;

    std::string getTypeName() override { return "StoryScreen"; }

    // False, and the path stays, when the hero has no script of that name.
    virtual bool setStory(const std::string& name);
    virtual void init();
    virtual void resetScene();
    virtual void clearStory();
    virtual void beginIntro();
    virtual void beginOutro();
    virtual void startStory();
    virtual void fastForward();
    virtual void updateCaption();
    virtual void buildIntro();
    virtual void applyIntro();

    void activate() override;
    void update(engine::FrameEvent& event) override;
    void handleKey(int32_t key) override;
    void resetTransition() override;
    void onAction(const std::string& action) override;

    void handleStoryEvent(const std::string& action, const std::string& param) override;
    engine::Component* getStageComponent(const std::string& name) override { return getComponent(name); }
    Theme* getStageSoundTheme() override;

    int32_t getStoryState() const { return m_state; }
    Sequence* getSequence() const { return m_sequence.get(); }
    engine::TextTyper* getDialogTyper() const { return m_typer.get(); }
    // False when the layout lacks a component the screen cannot play without; the scene then ends at once.
    bool isComplete() const { return m_complete; }

private:
    template <typename Kind> Kind* required(const char* name);
    Theme* heroTheme() const;
    void showPortrait(engine::Container* holder, const std::string& imageName);
    void setCount(const char* textName, Medal medal);
    void endWithError(const std::string& reason);

    StoryHost* m_host;
    engine::Component* m_mainScreenParent = nullptr;
    engine::Component* m_sideScreenParent = nullptr;
    engine::Container* m_mainScreen = nullptr;
    engine::Container* m_hero = nullptr;
    engine::Component* m_hose = nullptr;
    engine::Container* m_dialogPortrait = nullptr;
    engine::Component* m_moreButton = nullptr;
    engine::TextItem* m_placeholderText = nullptr;
    engine::Container* m_dialogText = nullptr;
    engine::Ref<engine::TextTyper> m_typer;
    engine::Ref<Sequence> m_sequence;
    std::string m_storyPath;
    int32_t m_state = Idle;
    bool m_complete = false;
    engine::RampTimer m_timer;
    PositionTrack m_hoseTrack;
    PositionTrack m_mainScreenTrack;
    PositionTrack m_sideScreenTrack;
    PositionTrack m_heroTrack;
    ScaleXYTrack m_heroScaleTrack;
};

} // namespace game
