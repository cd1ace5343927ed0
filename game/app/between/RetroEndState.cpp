#include "game/app/between/RetroEndState.h"

#include "game/app/between/RetroEndScreen.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/PopupState.h"

namespace game {

RetroEndState::RetroEndState(Game* game, Level* playController)
    : GameState(game)
    , m_playController(playController)
{
}

void RetroEndState::enter()
{
    engine::TransitionScreen* screen = m_game->betweenLevels().getRetroEndScreen();
    if (auto* end = dynamic_cast<RetroEndScreen*>(screen))
        end->start(m_playController.get());
    if (engine::ScreenMgr* screens = m_game->getScreenMgr(); screens && screen)
        screens->queueScreen(screen, 0.0f);
    Theme* menu = m_game->getMenuTheme();
    if (engine::MusicPlayer* music = m_game->getMusicPlayer(); music && menu)
        if (engine::MusicTrack* track = menu->getMusic("musicLoop1"))
            music->queueTrack(track);
}

void RetroEndState::exit()
{
    if (engine::MusicPlayer* music = m_game->getMusicPlayer())
        music->stop();
}

ActionTable<RetroEndState> RetroEndState::actions()
{
    static constexpr ActionRow<RetroEndState> rows[] = {
        { "retroEndDone", [](RetroEndState& s, const std::string&) {
             s.m_game->switchState(new PopupState(s.m_game, s.m_game->getPostOnlinePrompt(), &s));
         } },
    };
    return rows;
}

void RetroEndState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

} // namespace game
