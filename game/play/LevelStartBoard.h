#pragma once
// The boards that open a level on the game screen's overlay: the normal one, which numbers the level, the
// bonus one with its countdown banner, and the big centred text that the countdown writes in over the board
// shown. The play controller keeps one for the level it runs; the level-start states reach it through their
// context.

#include "engine/core/Ref.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PopupBanner.h"

namespace game {

class LevelStartBoard {
public:
    // The boards take the level's theme font; they go on the screen when there is one.
    LevelStartBoard(const Level& level, GameScreen* screen);
    // Every part still on the screen is left to be deleted by its parent.
    ~LevelStartBoard();
    LevelStartBoard(const LevelStartBoard&) = delete;
    LevelStartBoard& operator=(const LevelStartBoard&) = delete;

    // The bonus board with its timer banner, then the normal board, each replacing the one built before.
    void build();
    // The board of the kind, the other one hidden: the title emptied, the level's header filled in on the
    // normal one, and the big centred text, which the countdown writes in, put where its "readyText" was.
    void show(bool bonus);
    // Both boards leave the screen and are let go, and none is shown.
    void remove();
    // The boards and the timer banner leave the screen, as a retired controller's parts do.
    void detach();
    // The centred text leaves the screen with the level it was shown for.
    void dropCentreText();
    void hideTimer();

    // The board shown last; null before the first show.
    engine::TransitionScreen* getStartScreen() const { return m_startScreen.get(); }
    engine::TransitionScreen* getNormalStartScreen() const { return m_normalStartScreen.get(); }
    engine::TransitionScreen* getBonusStartScreen() const { return m_bonusStartScreen.get(); }
    engine::TextItem* getCentreText() const { return m_centreText.get(); }
    // The bonus level's countdown banner and the number in it.
    PopupBanner* getBonusTimer() const { return m_bonusTimer.get(); }
    engine::TextItem* getBonusTimerText() const { return m_bonusTimerText.get(); }

private:
    void buildNormal();
    void buildBonus();
    void buildTimer();

    const Level& m_level;
    engine::Ref<GameScreen> m_gameScreen;
    engine::Ref<engine::TransitionScreen> m_startScreen;
    engine::Ref<engine::TransitionScreen> m_normalStartScreen;
    engine::Ref<engine::TransitionScreen> m_bonusStartScreen;
    engine::Ref<engine::TextItem> m_centreText;
    engine::Ref<PopupBanner> m_bonusTimer;
    engine::Ref<engine::TextItem> m_bonusTimerText;
};

} // namespace game
