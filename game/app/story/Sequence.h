#pragma once
// One story scene as an ordered list of steps, played one after the other on a stage (the story screen):
// the sequence advances its current step every frame, passes the player's events to it and offers the
// steps the stage's services (the dialog typer, named components, story events, menu sounds).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FrameEvent.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {
class Component;
class TextTyper;
} // namespace engine

namespace game {

class StoryStep;
class Theme;

// What a sequence plays on. The stage owns the sequence and clears it before it goes.
class StoryStage {
public:
    virtual void handleStoryEvent(const std::string& action, const std::string& param) = 0;
    // The named component of the stage's layout, or none.
    virtual engine::Component* getStageComponent(const std::string& name) = 0;
    // The named component as the wanted class; null when there is none or it is another.
    template <class T> T* find(const std::string& name) { return dynamic_cast<T*>(getStageComponent(name)); }
    // Where sound steps find their sounds, or none.
    virtual Theme* getStageSoundTheme() = 0;

protected:
    virtual ~StoryStage() = default;
};

class Sequence : public engine::Object {
public:
    static constexpr const char* kDefaultName = "No Name";

    explicit Sequence(const std::string& name = kDefaultName);
    ~Sequence() override;

    void attach(StoryStage* stage, engine::TextTyper* typer);
    void start();
    void stop();
    void update(engine::FrameEvent& event);
    void onEvent(const std::string& event);

    // For the steps.
    void fireEvent(const std::string& action, const std::string& param);
    void setLayout(const std::string& componentName, engine::Component* layout);
    void setImage(const std::string& componentName, const std::string& imageName);
    void playSound(const std::string& name);
    engine::TextTyper* getDialogTyper() const { return m_typer.get(); }

    // Throws the theme's exception when the file does not load; the current theme then stays.
    void setTheme(const std::string& file);
    // A theme already loaded; none plays without one.
    void useTheme(Theme* theme);
    Theme* getTheme() const { return m_theme.get(); }
    void addStep(StoryStep* step);
    // Releases the steps, the theme, the typer and the stage.
    void clear();

    const std::string& getName() const { return m_name; }
    int32_t getIndex() const { return m_index; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    int32_t getStepCount() const { return static_cast<int32_t>(m_steps.size()); }
    StoryStep* getStep(int32_t index) const;

private:
    bool hasCurrentStep() const { return m_index >= 0 && m_index < getStepCount(); }
    void advance();
    void end();

    int32_t m_index = 0;
    bool m_running = false;
    bool m_finished = false;
    std::string m_name;
    engine::Ref<Theme> m_theme;
    std::vector<engine::Ref<StoryStep>> m_steps;
    engine::Ref<engine::TextTyper> m_typer;
    StoryStage* m_stage = nullptr;
};

} // namespace game
