/*
 * Brings up the main menu and turns its commands into screens to show or settings for a run.
 * Screens that belong to the menu go through queue(), while notices, options and user selection go
 * through popup(), which switches to a PopupState that is given this state to return to. Starting
 * a run is a chain of commands: beginNewRun() sets the mode, a prompt may ask about a saved game,
 * and the hero chooser follows, then the level chooser for players who are far enough on. Mode,
 * hero and start level are stored in Game, where later steps pick them up.
 */
#include "game/app/MainMenuState.h"

#include <cstdio>

#include "engine/core/App.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/ImageButton.h"
#include "game/app/Game.h"
#include "game/app/PopupState.h"
#include "game/app/SaveGameScreens.h"

namespace game {

namespace {

constexpr float kMenuDelay = 0.2f;

} // namespace

MainMenuState::MainMenuState(Game* game)
    : GameState(game)
{
}

// The play controller is emptied here once it is part of the game.
void MainMenuState::enter()
{
    if (engine::Container* background = m_game->getMenuBackground())
        background->setVisible(true);
    m_activeUser = UserManager::instance()->getActiveUser();
    engine::ScreenMgr* screens = m_game->getScreenMgr();
    // A pending high score request takes the menu's place once and is then cleared. Without a
    // score screen the request stays set and the menu is queued as usual.
    if (m_game->getHighScoreRequest() != 0 && m_game->getHighScoreScreen()) {
        if (screens)
            screens->queueScreen(m_game->getHighScoreScreen(), 0.0f);
        m_game->setHighScoreRequest(0);
    } else if (screens) {
        screens->queueScreen(m_game->getMainMenu(), kMenuDelay);
    }
    refreshTexts();
    showWebLink();
    if (engine::TransitionScreen* menu = m_game->getMainMenu())
        if (engine::Component* lock = menu->getComponent("retroLockGrp"))
            lock->setVisible(m_game->isRetroLocked());
}

// With no active user, the menu opens the user list by itself. It waits until the screen manager
// is idle, so that the popup does not cut into a running transition. The test uses the user read
// in enter(), not the current one.
void MainMenuState::update(const engine::FrameEvent&)
{
    if (m_activeUser)
        return;
    engine::ScreenMgr* screens = m_game->getScreenMgr();
    UserListScreen* userSelect = m_game->getUserSelect();
    if (!screens || screens->isBusy() || !userSelect)
        return;
    userSelect->init();
    popup(userSelect);
}

void MainMenuState::refreshTexts()
{
    engine::TransitionScreen* menu = m_game->getMainMenu();
    SaveGame* save = m_game->getSaveGame();
    if (menu && save)
        fillWelcomeTexts(*menu, *save, m_game->getString("welcomeNewUser"), m_game->getString("welcomeExistingUser"));
}

// The link needs its group, its button, the settings, the app and a normal image. If one of them
// is absent, the replacement group is shown and the button stops taking input. A missing highlight
// image is accepted. An image setting of "link" leads to the files linkNormal.png and
// linkHigh.png.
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

// The mode is stored before the check for a saved game, because the saveGameNoContinue command
// reads it back to know which saved game to clear. When the prompt is shown the start level is
// left as it was; that command sets it to 0.
void MainMenuState::beginNewRun(int32_t mode)
{
    m_chosenMode = mode;
    m_game->setMode(mode);
    m_game->setSpeedFactor(1.0f);
    SaveGame* save = m_game->getSaveGame();
    if (save && save->hasLastGame(mode)) {
        queue(m_game->getRestoreGamePrompt());
        return;
    }
    if (mode == 0)
        m_game->setStartLevel(0);
    showHeroChooser();
}

void MainMenuState::showHeroChooser()
{
    if (HeroChooserScreen* chooser = m_game->getHeroChooser())
        chooser->init();
    queue(m_game->getHeroChooser());
}

// A locked hero's button still stores its name and speed, but starts nothing.
void MainMenuState::chooseHero(const std::string& name)
{
    m_game->setHeroName(name);
    m_game->setSpeedFactor(m_game->heroSpeedFactor(name));
    if (m_game->isHeroLocked(name))
        return;
    m_game->playMenuSound(name + "ActiveSound", 1.0f, 1.0f);
    m_game->loadHeroTheme(name);
    SaveGame* save = m_game->getSaveGame();
    // Only mode 0 offers a choice of start level, and only past level 10: a highest level of 10
    // does not open the chooser, 11 does.
    if (m_game->getMode() == 0 && save && save->getMaxLevel(0) > 10)
        m_game->showLevelChooser();
}

// Set 1 and unreadable numbers start at the first entry; a set beyond the reached level is ignored.
void MainMenuState::chooseLevelSet(const std::string& text)
{
    int32_t n = 1;
    // The word chooseLevelSet has 14 characters, so the number begins at index 14. If the highest
    // level reached is 25, chooseLevelSet21 passes that check and chooseLevelSet31 is ignored. The
    // manifest must also report an entry of at least 1 for the number.
    if (text.size() <= 14 || std::sscanf(text.c_str() + 14, "%d", &n) != 1)
        n = 1;
    if (n == 1) {
        m_game->setStartLevel(0);
        return;
    }
    SaveGame* save = m_game->getSaveGame();
    if (!save || n > save->getMaxLevel(m_game->getMode()) || m_game->getLevelManifest().findLevelEntry(n) < 1)
        return;
    m_game->setStartLevel(n);
}

// The new-game state, the maps, the story screen, the score screen and the editor add their commands here
// with their classes: "saveGameContinue", "edit", the map and trophy map commands, the story controls,
// "scores" and the score-table switches; the hero and level-set choices then start the run.
void MainMenuState::onCommand(const std::string& text)
{
    SaveGame* save = m_game->getSaveGame();
    if (text == "newGame") {
        beginNewRun(0);
        m_game->getLevelManifest().load("res/levels/levelManifestNormal.xml");
    } else if (text == "newRetro") {
        if (m_game->isRetroLocked())
            popup(m_game->getRetroLockedNotice());
        else
            beginNewRun(1);
    } else if (text == "saveGameNoContinue") {
        if (save)
            save->clearLastGame(m_game->getMode());
        m_game->setStartLevel(0);
        showHeroChooser();
    } else if (text == "levelChooseCancel") {
        showHeroChooser();
    } else if (text == "speedChooseCancel") {
        if (save && save->getMaxLevel(m_game->getMode()) > 10)
            m_game->showLevelChooser();
        else
            showHeroChooser();
    } else if (text == "heroChooseCancel" || text == "mapEditClose" || text == "highScoreDone") {
        queue(m_game->getMainMenu());
    } else if (text == "edit") {
        if (m_game->isEditorEnabled())
            m_game->openEditor();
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
    } else if (text == "changeUser") {
        popup(m_game->getUserSelect());
    } else if (text.find("heroChoose") != std::string::npos) {
        // The name follows the 10 characters of heroChoose. The exact match on heroChooseCancel
        // has to stay ahead of this branch, or Cancel would be taken for a hero's name.
        chooseHero(text.size() > 10 ? text.substr(10) : std::string());
    } else if (text.find("chooseLevelSet") != std::string::npos) {
        chooseLevelSet(text);
    }
}

} // namespace game
