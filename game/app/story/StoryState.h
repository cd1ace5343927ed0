#pragma once
// The flow state of a story scene of the run: picks the music, shows the story screen, starts its intro
// once the screen manager is idle and, on "storyDone" after that, clears the story and moves the run on.

#include <string>

#include "engine/core/FrameEvent.h"
#include "engine/core/Object.h"

namespace engine {
class MusicPlayer;
class ScreenMgr;
} // namespace engine

namespace game {

class StoryScreen;
class Theme;

// What the story state asks of the game.
class StoryFlow {
public:
    virtual StoryScreen* getStoryScreen() = 0;
    virtual engine::ScreenMgr* getScreenMgr() = 0;
    virtual engine::MusicPlayer* getMusicPlayer() = 0;
    virtual Theme* getMenuTheme() = 0;
    virtual Theme* getBaseTheme() = 0;
    // The text parameter of the manifest entry being played ("finalBoss" before the boss level).
    virtual std::string getStoryEntryParam() = 0;
    virtual void advanceLevelSequence() = 0;

protected:
    virtual ~StoryFlow() = default;
};

class StoryState : public engine::Object {
public:
    explicit StoryState(StoryFlow& flow);

    virtual void enter();
    virtual void exit();
    virtual void update(const engine::FrameEvent& event);
    virtual void onCommand(const std::string& action);

    bool isStarted() const { return m_started; }

private:
    StoryFlow& m_flow;
    bool m_started = false;
};

} // namespace game
