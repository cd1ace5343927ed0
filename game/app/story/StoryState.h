#pragma once
// The flow state of a story scene of the run: picks the music, shows the story screen, starts its intro
// once the screen manager is idle and, on "storyDone" after that, clears the story and moves the run on.

#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Object.h"
#include "game/app/state/FlowServices.h"
#include "game/app/story/StoryHost.h"

namespace game {

class StoryState : public engine::Object {
public:
    StoryState(FlowServices& flow, StoryHost& story);

    virtual void enter();
    virtual void exit();
    virtual void update(const engine::FrameEvent& event);
    virtual void onCommand(const std::string& action);

    bool isStarted() const { return m_started; }

private:
    FlowServices& m_flow;
    StoryHost& m_story;
    bool m_started = false;
};

} // namespace game
