#include "game/app/story/StoryState.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/ui/ScreenMgr.h"
#include "game/app/story/StoryScreen.h"
#include "game/world/Theme.h"

namespace game {

StoryState::StoryState(StoryFlow& flow)
    : m_flow(flow)
{
}

void StoryState::enter()
{
    const bool finale = m_flow.getStoryEntryParam() == "finalBoss";
    Theme* theme = finale ? m_flow.getBaseTheme() : m_flow.getMenuTheme();
    engine::MusicPlayer* music = m_flow.getMusicPlayer();
    if (theme && music)
        music->queueTrack(theme->getMusic(finale ? "bonusLoop" : "musicLoop1"));
    if (engine::ScreenMgr* screens = m_flow.getScreenMgr())
        screens->queueScreen(m_flow.getStoryScreen(), 0.0f);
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
    if (screens && screens->isBusy())
        return;
    if (StoryScreen* screen = m_flow.getStoryScreen())
        screen->beginIntro();
    m_started = true;
}

void StoryState::onCommand(const std::string& action)
{
    if (!m_started || action != "storyDone")
        return;
    if (StoryScreen* screen = m_flow.getStoryScreen())
        screen->clearStory();
    m_flow.advanceLevelSequence();
}

} // namespace game
