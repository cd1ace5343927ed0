/*
 * Brings up the retro end screen with the menu music and answers its one action. enter() hands the
 * ended game's level to the screen, queues it and then queues the track; exit() stops the music.
 * In between, onCommand() dispatches each text through a static action table, whose single row
 * opens the prompt about posting the score.
 */
#include "game/app/between/RetroEndState.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/ui/ScreenMgr.h"
#include "game/app/between/RetroEndScreen.h"
#include "game/world/PlayerState.h"
#include "game/world/Theme.h"

namespace game {

RetroEndState::RetroEndState(FlowServices* services, RunHost& run, Level* playController)
    : GameState(services)
    , m_run(run)
    , m_playController(playController)
{
}

void RetroEndState::enter()
{
    engine::TransitionScreen* screen = m_run.getRetroEndScreen();
    // The host returns the base screen type, so a cast is needed to reach start(); a screen of
    // another type is still queued, only without the level.
    if (auto* end = dynamic_cast<RetroEndScreen*>(screen))
        end->start(m_playController.get());
    if (engine::ScreenMgr* screens = m_services->getScreenMgr(); screens && screen)
        screens->queueScreen(screen, 0.0f);
    Theme* menu = m_services->getMenuTheme();
    if (engine::MusicPlayer* music = m_services->getMusicPlayer(); music && menu)
        if (engine::MusicTrack* track = menu->getMusic("musicLoop1"))
            music->queueTrack(track);
}

void RetroEndState::exit()
{
    if (engine::MusicPlayer* music = m_services->getMusicPlayer())
        music->stop();
}

ActionTable<RetroEndState> RetroEndState::actions()
{
    static constexpr ActionRow<RetroEndState> rows[] = {
        { "retroEndDone", [](RetroEndState& s, const std::string&) {
             s.m_services->openPopup(s.m_run.getPostOnlinePrompt(), &s);
         } },
    };
    return rows;
}

void RetroEndState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

} // namespace game
