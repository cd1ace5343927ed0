#pragma once
// The steps of a story sequence: each kind does one thing on the sequence's stage (types a dialog line,
// fires a story event, puts a picture or a layout into a component, waits, plays a sound, waits for an
// event) and says when it is done, which moves the sequence on.

#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {
class Component;
}

namespace game {

class Sequence;

class StoryStep : public engine::Object {
public:
    virtual void start() = 0;
    virtual void stop() = 0;
    // Called right before start. The sequence owns its steps, so a step keeps a plain pointer to it.
    virtual void setOwner(Sequence* sequence) { m_owner = sequence; }
    virtual void update(engine::FrameEvent& event) = 0;
    virtual bool isDone() = 0;
    virtual void onEvent(const std::string&) { }

    Sequence* getOwner() const { return m_owner; }

protected:
    Sequence* m_owner = nullptr;
};

// A step that does its work in start and is done at once: it lasts one frame of the sequence.
class InstantStep : public StoryStep {
public:
    void start() override
    {
        perform();
        m_done = true;
    }
    void stop() override { }
    void update(engine::FrameEvent&) override { }
    bool isDone() override { return m_done; }

protected:
    virtual void perform() = 0;

private:
    bool m_done = false;
};

class DialogStep : public StoryStep {
public:
    static constexpr const char* kDefaultText
        = "I have nothing to say... Except there was not text in my script, so something is wrong";
    static constexpr const char* kDefaultSpeaker = "nobody";
    static constexpr float kLineWidth = 575.0f;
    static constexpr float kTypingRate = 80.0f;
    static constexpr float kFastRate = 1600.0f;

    DialogStep(const std::string& text, const std::string& speaker);

    void setOwner(Sequence* sequence) override;
    void start() override;
    void stop() override;
    void update(engine::FrameEvent&) override { }
    bool isDone() override;
    void onEvent(const std::string& event) override;

    const std::string& getText() const { return m_text; }
    const std::string& getSpeaker() const { return m_speaker; }

private:
    std::string m_text;
    std::string m_speaker;
};

class EventStep : public InstantStep {
public:
    EventStep(const std::string& action, const std::string& param);

    const std::string& getAction() const { return m_action; }
    const std::string& getParam() const { return m_param; }

protected:
    void perform() override;

private:
    std::string m_action;
    std::string m_param;
};

class ImageStep : public InstantStep {
public:
    ImageStep(const std::string& dest, const std::string& image);

    const std::string& getDest() const { return m_dest; }
    const std::string& getImage() const { return m_image; }

protected:
    void perform() override;

private:
    std::string m_dest;
    std::string m_image;
};

class LayoutStep : public InstantStep {
public:
    LayoutStep(const std::string& dest, engine::Component* layout);
    ~LayoutStep() override;

    const std::string& getDest() const { return m_dest; }
    engine::Component* getLayout() const { return m_layout.get(); }

protected:
    void perform() override;

private:
    std::string m_dest;
    engine::Ref<engine::Component> m_layout;
};

class PauseStep : public StoryStep {
public:
    static constexpr float kDefaultDuration = 1.0f;

    // A duration that is not a finite number waits the default.
    explicit PauseStep(float duration);

    void setOwner(Sequence* sequence) override;
    void start() override { m_running = true; }
    void stop() override { }
    void update(engine::FrameEvent& event) override;
    bool isDone() override { return m_done; }
    void onEvent(const std::string& event) override;

    float getDuration() const { return m_duration; }

private:
    float m_duration;
    float m_remaining;
    bool m_running = false;
    bool m_done = false;
};

class SoundStep : public InstantStep {
public:
    explicit SoundStep(const std::string& name);

    const std::string& getName() const { return m_name; }

protected:
    void perform() override;

private:
    std::string m_name;
};

class WaitEventStep : public StoryStep {
public:
    WaitEventStep(const std::string& preAction, const std::string& waitAction);

    void setOwner(Sequence* sequence) override;
    void start() override;
    void stop() override { }
    void update(engine::FrameEvent&) override { }
    bool isDone() override { return m_done; }
    void onEvent(const std::string& event) override;

    const std::string& getPreAction() const { return m_preAction; }
    const std::string& getWaitAction() const { return m_waitAction; }

private:
    std::string m_preAction;
    std::string m_waitAction;
    bool m_done = false;
};

} // namespace game
