// The loading state's table: each step tests one member of the Game, builds it (the member is set before
// its file is read, so a failing load leaves it in place and the step does not run again) and names the
// share of the load bar it fills.

#include "engine/core/App.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Fader.h"
#include "engine/ui/SlideFader.h"
#include "game/app/between/RetroEndScreen.h"
#include "game/app/flows/Game.h"
#include "game/app/flows/LoadingState.h"
#include "game/app/profile/UserManager.h"

namespace game {

namespace {

using engine::Ref;
using engine::TransitionScreen;
using engine::Vec2;

// The end point of every slide; the four offsets below are starting points for it.
constexpr Vec2 kOrigin { 0.0f, 0.0f };
constexpr Vec2 kAbove { 0.0f, -480.0f };
constexpr Vec2 kBelow { 0.0f, 480.0f };
constexpr Vec2 kLeft { -640.0f, 0.0f };
constexpr Vec2 kRight { 640.0f, 0.0f };

Ref<engine::Fader> fade(float seconds)
{
    return new engine::AlphaFader(seconds);
}

// The path runs from the given offset to kOrigin. The local Ref keeps the fader alive until the
// returned Ref to its base type has taken hold.
Ref<engine::Fader> slide(float seconds, const Vec2& from)
{
    Ref<engine::SlideFader> fader = new engine::SlideFader(seconds);
    fader->setPath(from, kOrigin);
    return fader.get();
}

// Unconnected leaves out the connectScreen call, for a screen whose actions the Game does not
// handle.
enum class Actions { Connected, Unconnected };

// Gives the screen its effects (one for both when no hide effect is named), reads its layout and
// connects its actions to the Game.
void prepare(RunHost& game, TransitionScreen* screen, const char* layout, const Ref<engine::Fader>& show,
    const Ref<engine::Fader>& hide = nullptr, Actions actions = Actions::Connected)
{
    screen->setTransitions(show.get(), hide ? hide.get() : show.get());
    screen->loadLayout(layout);
    // Connecting comes after the layout is read, and the steps that do not use this helper keep
    // the same order.
    if (actions == Actions::Connected)
        game.connectScreen(screen);
}

// For a screen whose own init reads its layout: one effect for show and hide, its actions to the Game.
void withEffects(RunHost& game, TransitionScreen* screen, const Ref<engine::Fader>& effect)
{
    // The same fader object serves both directions. Callers run the screen's init first, so its
    // layout is in place before its actions are connected.
    screen->setTransitions(effect.get(), effect.get());
    game.connectScreen(screen);
}

// Built into the root scene above the screen manager, hidden, inactive and without updates until the
// level-end state shows it.
void parkInRootScene(FlowServices& game, TransitionScreen* screen)
{
    game.getRootScene()->addChild(screen);
    screen->deactivate();
    screen->blockFlags(engine::Component::Update);
    screen->setVisible(false);
}

} // namespace

// Only describes the work; nothing is built until LoadingState calls a step. The order matters,
// because the first missing member is built first. The lambdas hold this and references to
// members, so the Game must outlive the list.
std::vector<LoadingStep> Game::loadingSteps()
{
    std::vector<LoadingStep> steps;
    // The test refers to the Game's own member and reads it at each call, so it sees the member as
    // soon as a build sets it. The progress value is the bar's position after the step, not an
    // amount to add: 0.1 followed by 0.15 moves the bar by 0.05.
    auto add = [&steps](const char* name, const auto& member, std::function<void()> build, float progress) {
        steps.push_back({name, [&member] { return static_cast<bool>(member); }, std::move(build), progress});
    };

    // m_menuBackground must already exist, as this step only adds a picture to it. A theme without
    // the picture is logged and the step still completes, with the background hidden either way.
    add("menu theme", m_menuTheme, [this] {
        m_menuTheme = new Theme;
        m_menuTheme->load("res/Themes/menuTheme.xml");
        if (engine::Bitmap* background = m_menuTheme->getImage("menuBg")) {
            background->setPivotMode(0);
            Ref<engine::Image> image = new engine::Image(background);
            m_menuBackground->addChild(image.get());
        } else if (engine::App* app = engine::getApp()) {
            app->log("Game: the menu theme has no \"menuBg\" image.\n");
        }
        m_menuBackground->setVisible(false);
    }, 0.1f);
    add("main menu", m_mainMenu, [this] {
        m_mainMenu = new TransitionScreen;
        prepare(*this, m_mainMenu.get(), "res/screenLayouts/mainMenu.xml", fade(0.5f));
        // The editor's entry stays only for a game started with -editor.
        engine::Component* editGroup = m_mainMenu->getComponent("editGroup");
        if (editGroup && !isEditorEnabled())
            editGroup->setOwnFlags(engine::Component::Delete);
    }, 0.15f);
    add("continue prompt", m_continuePrompt, [this] {
        m_continuePrompt = new TransitionScreen;
        prepare(*this, m_continuePrompt.get(), "res/screenLayouts/continuePrompt.xml", slide(0.2f, kAbove));
    }, 0.2f);
    add("post-online prompt", m_postOnlinePrompt, [this] {
        m_postOnlinePrompt = new TransitionScreen;
        prepare(*this, m_postOnlinePrompt.get(), "res/screenLayouts/postOnlinePrompt.xml", slide(0.2f, kAbove));
    }, 0.225f);
    // Four screens share one step, but only m_userSelect is tested. It is set first, so an
    // exception later in the step leaves the remaining screens unbuilt, and the step is not
    // repeated.
    add("user screens", m_userSelect, [this] {
        m_userSelect = new UserListScreen;
        prepare(*this, m_userSelect.get(), "res/screenLayouts/userSelect.xml", slide(0.4f, {0.0f, -600.0f}));
        // This init takes no layout path, so it follows prepare, which has read the layout.
        m_userSelect->init();
        m_userEntry = new TransitionScreen;
        prepare(*this, m_userEntry.get(), "res/screenLayouts/userEntry.xml", fade(0.2f));
        m_userDeleteConfirm = new TransitionScreen;
        prepare(*this, m_userDeleteConfirm.get(), "res/screenLayouts/userDeleteConfirm.xml", fade(0.05f));
        m_mapConverter = new TransitionScreen;
        prepare(*this, m_mapConverter.get(), "res/screenLayouts/mapConverter.xml", fade(0.05f));
    }, 0.25f);
    add("menu strings", m_menuStrings, [this] {
        m_menuStrings = new StringTable;
        m_menuStrings->load("res/menuAssets/menuStrings.xml");
    }, 0.3f);
    // The screen receives the Game and its settings object, so m_settings has to be set up before
    // this step runs.
    add("options menu", m_optionsMenu, [this] {
        m_optionsMenu = new OptionsMenuScreen;
        prepare(*this, m_optionsMenu.get(), "res/screenLayouts/optionMenu.xml", slide(0.2f, kAbove));
        m_optionsMenu->init(this, m_settings.get());
    }, 0.35f);
    add("level chooser", m_levelChooser, [this] {
        m_levelChooser = new TransitionScreen;
        // Two faders are given, so hiding uses a different path from showing; with one, both would
        // share it.
        prepare(*this, m_levelChooser.get(), "res/screenLayouts/levelChooser.xml", slide(0.3f, kLeft),
            slide(0.3f, kRight));
    }, 0.375f);
    add("restore game prompt", m_restoreGamePrompt, [this] {
        m_restoreGamePrompt = new TransitionScreen;
        prepare(*this, m_restoreGamePrompt.get(), "res/screenLayouts/restoreGamePrompt.xml", fade(0.1f));
    }, 0.4f);
    add("confirmations and notices", m_appQuitConfirm, [this] {
        // Each row refers to a member of the Game, so the loop below fills the members themselves.
        // The tested member, m_appQuitConfirm, stands in the first row and answers for all six.
        const struct {
            Ref<TransitionScreen>& member;
            const char* layout;
            Ref<engine::Fader> effect;
        } screens[] = {
            {m_appQuitConfirm, "res/screenLayouts/appQuitConfirm.xml", slide(0.2f, kAbove)},
            {m_gameExitConfirm, "res/screenLayouts/gameExitConfirm.xml", slide(0.2f, kAbove)},
            {m_retroLockedNotice, "res/screenLayouts/retroLockedNotice.xml", slide(0.2f, kAbove)},
            {m_heroUnlockNotice, "res/screenLayouts/heroUnlockNotify.xml", fade(0.3f)},
            {m_retroUnlockNotice, "res/screenLayouts/retroUnlockNotify.xml", fade(0.3f)},
            {m_noMoreUsersNotice, "res/screenLayouts/noMoreUserNotify.xml", slide(0.2f, kBelow)},
        };
        for (const auto& screen : screens) {
            // The assignment compiles although screen is const, because constness does not pass
            // through a reference member to the Ref it names.
            screen.member = new TransitionScreen;
            prepare(*this, screen.member.get(), screen.layout, screen.effect);
        }
    }, 0.4f);
    add("new user entry", m_newUserEntry, [this] {
        m_newUserEntry = new TransitionScreen;
        prepare(*this, m_newUserEntry.get(), "res/screenLayouts/newUserEntry.xml", slide(0.2f, kBelow));
    }, 0.45f);
    add("base theme", m_baseTheme, [this] {
        m_baseTheme = new GameTheme;
        // Naming Theme:: runs the base class's load, even if GameTheme declares a load of its own.
        m_baseTheme->Theme::load("res/Themes/baseTheme.xml");
    }, 0.5f);
    add("creature theme", m_creatureTheme, [this] {
        m_creatureTheme = new Theme;
        m_creatureTheme->load("res/Themes/wimbitTheme.xml");
    }, 0.6f);
    add("game screen", m_gameScreen, [this] {
        m_gameScreen = new GameScreen;
        prepare(*this, m_gameScreen.get(), "res/screenLayouts/normalGameLayout.xml", fade(0.3f));
    }, 0.7f);
    add("high-score screens", m_highScoreScreen, [this] {
        m_highScoreScreen = new HighScoreScreen(*this);
        // The source is called when a name is wanted, not now, so it follows a later change of
        // active user. With no active user it gives nullopt. The return type is spelled out
        // because the two returns have different types, from which none could be deduced.
        m_highScoreScreen->setUserNameSource([]() -> std::optional<std::string> {
            if (UserProfile* user = UserManager::instance()->getActiveUser())
                return user->getName();
            return std::nullopt;
        });
        m_highScoreScreen->init("res/screenLayouts/highScoreScreen.xml");
        // Comes after init because that call reads the layout. The reset confirmation below has no
        // such init and goes through prepare.
        withEffects(*this, m_highScoreScreen.get(), fade(0.3f));
        m_highScoreResetConfirm = new TransitionScreen;
        prepare(*this, m_highScoreResetConfirm.get(), "res/screenLayouts/highScoreResetConfirm.xml",
            slide(0.3f, kAbove), slide(0.3f, kBelow));
    }, 0.75f);
    add("hero chooser", m_heroChooser, [this] {
        m_heroChooser = new HeroChooserScreen(this);
        // The temporary Refs end with this statement, so the screen has to keep its own hold on
        // both faders. This step makes the calls itself because the layout is read through
        // loadLayoutFile, while prepare calls loadLayout.
        m_heroChooser->setTransitions(slide(0.3f, kLeft).get(), slide(0.3f, kRight).get());
        m_heroChooser->loadLayoutFile("res/screenLayouts/heroChooser.xml");
        connectScreen(m_heroChooser.get());
    }, 0.8f);
    add("pause menu", m_pauseMenu, [this] {
        m_pauseMenu = new TransitionScreen;
        prepare(*this, m_pauseMenu.get(), "res/screenLayouts/pauseMenu.xml", fade(0.4f));
    }, 0.85f);
    // Unlike the map and level-end screens, this one gets its layout from prepare, so its init
    // takes no path and runs last.
    add("story screen", m_storyScreen, [this] {
        m_storyScreen = new StoryScreen(this);
        prepare(*this, m_storyScreen.get(), "res/screenLayouts/storyScreen.xml", fade(0.4f));
        m_storyScreen->init();
    }, 0.9f);
    add("edit mode chooser", m_editModeChooser, [this] {
        m_editModeChooser = new TransitionScreen;
        prepare(*this, m_editModeChooser.get(), "res/screenLayouts/editModeChooser.xml", slide(0.3f, kBelow),
            slide(0.3f, kAbove));
    }, 0.95f);
    // Tests m_mapScreen for three screens. The two maps read their layouts in init and use
    // withEffects; the load screen between them is a plain one. The bar does not move here, since
    // the step before also ends at 0.95.
    add("map screens", m_mapScreen, [this] {
        m_mapScreen = new MapScreen(*this);
        m_mapScreen->init("res/screenLayouts/mapScreenLayout.xml");
        withEffects(*this, m_mapScreen.get(), fade(0.2f));
        m_levelLoadScreen = new TransitionScreen;
        // The null hide effect makes the one fade serve both ways; it is written out only to reach
        // the last argument.
        prepare(*this, m_levelLoadScreen.get(), "res/screenLayouts/levelLoadScreen.xml", fade(0.25f), nullptr,
            Actions::Unconnected);
        m_trophyMapScreen = new TrophyMapScreen(*this);
        m_trophyMapScreen->init("res/screenLayouts/mapScreenTrophyLayout.xml");
        withEffects(*this, m_trophyMapScreen.get(), fade(0.25f));
    }, 0.95f);
    // The bar is full after this step, yet five more follow at 1.0, and the main menu waits for
    // them too.
    add("level-end normal screen", m_levelEndNormalScreen, [this] {
        m_levelEndNormalScreen = new LevelEndNormalScreen(*this);
        m_levelEndNormalScreen->init("res/screenLayouts/levelEndNormal.xml");
        withEffects(*this, m_levelEndNormalScreen.get(), fade(0.2f));
        // Parking comes last, so a layout that fails to load leaves the screen out of the root
        // scene. The root scene must exist by now.
        parkInRootScene(*this, m_levelEndNormalScreen.get());
    }, 1.0f);
    add("retro game-end screen", m_retroEndScreen, [this] {
        Ref<RetroEndScreen> screen = new RetroEndScreen(*this);
        // The member is set before init reads the layout, so a failure there still counts as
        // built. The effects also go in before init here, which is why withEffects is not used.
        m_retroEndScreen = screen.get();
        const Ref<engine::Fader> effect = fade(0.4f);
        screen->setTransitions(effect.get(), effect.get());
        screen->init(RetroEndScreen::kLayout);
        connectScreen(screen.get());
    }, 1.0f);
    add("level-end bonus screen", m_levelEndBonusScreen, [this] {
        m_levelEndBonusScreen = new LevelEndBonusScreen(*this);
        m_levelEndBonusScreen->init("res/screenLayouts/levelEndBonus.xml");
        withEffects(*this, m_levelEndBonusScreen.get(), fade(0.2f));
        parkInRootScene(*this, m_levelEndBonusScreen.get());
    }, 1.0f);
    // reloadMonsterManifest has to leave m_monsterManifest set or throw; if it returned with the
    // member empty, this step would be picked again on every frame.
    add("monster manifest", m_monsterManifest, [this] { reloadMonsterManifest(); }, 1.0f);
    // Creates an empty theme only; no file is read in this step.
    add("level theme", m_levelTheme, [this] { m_levelTheme = new GameTheme; }, 1.0f);
    add("music player", m_musicPlayer, [this] { m_musicPlayer = new engine::MusicPlayer; }, 1.0f);
    return steps;
}

} // namespace game
