/*
 * Runs a story scene from its first queued track until the level sequence advances. enter queues
 * the music and the screen and clears m_started; update polls until the intro may begin and then
 * raises that flag, and onCommand ignores everything until it is raised.
 */
#include "game/app/story/StoryState.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/ui/ScreenMgr.h"
#include "game/app/story/StoryScreen.h"
#include "game/world/Theme.h"

namespace game {

StoryState::StoryState(FlowServices& flow, StoryHost& story)
    : m_flow(flow)
    , m_story(story)
{
}

void StoryState::enter()
{
    // The entry param "finalBoss" switches both theme and track: bonusLoop from the base theme
    // instead of musicLoop1 from the menu theme.
    const bool finale = m_story.getStoryEntryParam() == "finalBoss";
    Theme* theme = finale ? m_flow.getBaseTheme() : m_flow.getMenuTheme();
    engine::MusicPlayer* music = m_flow.getMusicPlayer();
    if (theme && music)
        music->queueTrack(theme->getMusic(finale ? "bonusLoop" : "musicLoop1"));
    if (engine::ScreenMgr* screens = m_flow.getScreenMgr())
        screens->queueScreen(m_story.getStoryScreen(), 0.0f);
    m_started = false;
}

void StoryState::exit()
{
    if (engine::MusicPlayer* music = m_flow.getMusicPlayer())
        music->stop();
}

void StoryState::update(const engine::FrameEvent&)
{
    if (m_started)
        return;
    engine::ScreenMgr* screens = m_flow.getScreenMgr();
    // A missing screen manager counts as idle, so the scene still starts and "storyDone" is still
    // heard.
    if (screens && screens->isBusy())
        return;
    if (StoryScreen* screen = m_story.getStoryScreen())
        screen->beginIntro();
    m_started = true;
}

void StoryState::onCommand(const std::string& action)
{
    if (!m_started || action != "storyDone")
        return;
    if (StoryScreen* screen = m_story.getStoryScreen())
        screen->clearStory();
    m_story.advanceLevelSequence();
}

} // namespace game
