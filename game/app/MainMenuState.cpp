#include "game/app/MainMenuState.h"

#include "engine/core/App.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/ImageButton.h"
#include "game/app/Game.h"
#include "game/app/PopupState.h"

namespace game {

namespace {

constexpr float kMenuDelay = 0.2f;

} // namespace

MainMenuState::MainMenuState(Game* game)
    : GameState(game)
{
}

// The play controller is emptied and the active profile read here once those classes are part of the game;
// the user select then opens by itself from update when no profile is active.
void MainMenuState::enter()
{
    if (engine::Container* background = m_game->getMenuBackground())
        background->setVisible(true);
    engine::ScreenMgr* screens = m_game->getScreenMgr();
    if (m_game->getHighScoreRequest() != 0 && m_game->getHighScoreScreen()) {
        if (screens)
            screens->queueScreen(m_game->getHighScoreScreen(), 0.0f);
        m_game->setHighScoreRequest(0);
    } else if (screens) {
        screens->queueScreen(m_game->getMainMenu(), kMenuDelay);
    }
    refreshTexts();
    showWebLink();
}

// The welcome texts and the medal counts come from the saved progress of the active profile.
void MainMenuState::refreshTexts()
{
}

void MainMenuState::showWebLink()
{
    engine::TransitionScreen* menu = m_game->getMainMenu();
    if (!menu)
        return;
    engine::Component* linkGroup = menu->getComponent("gameLinkGrp");
    engine::Component* noLinkGroup = menu->getComponent("noGameLinkGrp");
    auto* button = dynamic_cast<engine::ImageButton*>(menu->getComponent("gameLinkBtn"));
    auto showLink = [&](bool shown) {
        if (linkGroup)
            linkGroup->setVisible(shown);
        if (noLinkGroup)
            noLinkGroup->setVisible(!shown);
        if (button && !shown)
            button->clearOwnFlags(engine::Component::Input);
    };
    GameSettings* settings = m_game->getSettings();
    engine::App* app = engine::getApp();
    if (!linkGroup || !button || !settings || !settings->isLinkShown() || !app) {
        showLink(false);
        return;
    }
    const std::string image = settings->getLinkImage();
    const std::string normalFile = image + "Normal.png";
    const std::string highFile = image + "High.png";
    engine::Ref<engine::Bitmap> normal = app->platformFileExists(normalFile) ? app->getDiskImage(normalFile) : nullptr;
    if (!normal) {
        showLink(false);
        return;
    }
    engine::Ref<engine::Bitmap> high = app->platformFileExists(highFile) ? app->getDiskImage(highFile) : nullptr;
    button->setImages(normal.get(), high.get(), nullptr);
    button->setOwnFlags(engine::Component::Input);
    showLink(true);
}

void MainMenuState::queue(engine::TransitionScreen* screen)
{
    if (engine::ScreenMgr* screens = m_game->getScreenMgr())
        screens->queueScreen(screen, 0.0f);
}

void MainMenuState::popup(engine::TransitionScreen* screen)
{
    m_game->switchState(new PopupState(m_game, screen, this));
}

void MainMenuState::beginNewRun(int32_t mode)
{
    m_chosenMode = mode;
    m_game->setMode(mode);
    m_game->setSpeedFactor(1.0f);
    m_game->setStartLevel(0);
    queue(m_game->getHeroChooser());
}

// The saved progress, the profiles, the hero chooser, the maps, the story screen, the score screen and the
// editor add their commands here with their classes: the restore prompt before a new run, the retro lock,
// "saveGameContinue", "saveGameNoContinue", "levelChooseCancel", "speedChooseCancel", the "heroChoose" and
// "chooseLevelSet" families, "edit", the map and trophy map commands, the story controls, "changeUser",
// "scores" and the score-table switches.
void MainMenuState::onCommand(const std::string& text)
{
    if (text == "newGame") {
        beginNewRun(0);
        m_game->getLevelManifest().load("res/levels/levelManifestNormal.xml");
    } else if (text == "newRetro") {
        beginNewRun(1);
    } else if (text == "heroChooseCancel" || text == "mapEditClose" || text == "highScoreDone") {
        queue(m_game->getMainMenu());
    } else if (text == "options") {
        if (OptionsMenuScreen* options = m_game->getOptionsMenu())
            options->init(m_game, m_game->getSettings());
        popup(m_game->getOptionsMenu());
    } else if (text == "mapTrophyDone") {
        if (engine::Container* background = m_game->getMenuBackground())
            background->setVisible(true);
        queue(m_game->getMainMenu());
    } else if (text == "quit") {
        popup(m_game->getAppQuitConfirm());
    } else if (text == "highScoreReset") {
        popup(m_game->getHighScoreResetConfirm());
    } else if (text == "gameLink") {
        m_game->openUrl();
    }
}

} // namespace game
