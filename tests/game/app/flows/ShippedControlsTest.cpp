// Every control a shipped screen relies on is there and answers the mouse: each layout loads without
// dropping an element, each action a screen needs a player to click has a button a player sees, and a click
// at the centre of every button and check box a player sees, sent through a scene as the window sends it,
// fires that control's own action (not nothing, because a group above it took the pointer). The hero chooser
// is clicked in every unlock state its heroes go through.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ShippedTree.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scene.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/Selector.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/between/RetroEndState.h"
#include "game/app/editor/EditorState.h"
#include "game/app/flows/MainMenuState.h"
#include "game/app/flows/PopupState.h"
#include "game/app/flows/RunStates.h"
#include "game/app/profile/HeroChooserScreen.h"
#include "support/NullProfileHost.h"

namespace {

using engine::Ref;

class Fired : public engine::ActionListener {
public:
    void onAction(const std::string& action) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

void collectControls(engine::Component& component, std::vector<engine::Button*>& out)
{
    if (!component.testFlags(engine::Component::Visible))
        return;
    if (auto* button = dynamic_cast<engine::Button*>(&component)) {
        out.push_back(button);
        return;
    }
    if (auto* selector = dynamic_cast<engine::Selector*>(&component)) {
        if (engine::Component* shown = selector->getSelected())
            collectControls(*shown, out);
        return;
    }
    if (auto* container = dynamic_cast<engine::Container*>(&component))
        for (size_t i = 0; i < container->getChildCount(); ++i)
            collectControls(*container->getChild(i), out);
}

// The centre of the control in the scene, where hit testing looks for it: bounds are in the parent's space.
engine::Point centreOf(engine::Component& control)
{
    const engine::RectF& bounds = control.getBounds();
    engine::Vec2 centre { (bounds.left + bounds.right) * 0.5f, (bounds.top + bounds.bottom) * 0.5f };
    for (engine::Component* parent = control.getParent(); parent; parent = parent->getParent())
        centre += parent->getPosition();
    return { static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y) };
}

struct Click {
    std::string control;
    std::vector<std::string> fired;
};

// Moves the pointer onto each control a player sees and clicks it.
std::vector<Click> clickEveryControl(engine::ScreenLayout& screen)
{
    Ref<engine::Scene> scene = new engine::Scene;
    scene->addChild(&screen);
    engine::FrameEvent frame;
    frame.elapsed = 1.0f / 30.0f;
    scene->update(frame);
    Fired fired;
    engine::ActionListener* before = screen.getActionListener();
    screen.setActionListener(&fired);
    std::vector<engine::Button*> controls;
    collectControls(screen, controls);
    std::vector<Click> clicks;
    for (engine::Button* control : controls) {
        fired.actions.clear();
        const engine::Point at = centreOf(*control);
        scene->onMouseMove(at);
        scene->onLeftDown(at);
        scene->onLeftUp(at);
        scene->onMouseMove({ -50, -50 });
        clicks.push_back({ control->getName(), fired.actions });
    }
    screen.setActionListener(before);
    scene->removeChild(&screen);
    return clicks;
}

std::set<std::string> expectEveryClickAnswers(engine::ScreenLayout& screen, const std::string& where)
{
    std::set<std::string> answered;
    for (const Click& click : clickEveryControl(screen)) {
        EXPECT_EQ(click.fired.size(), 1u) << where << ": a click at the centre of " << click.control
                                          << " fires " << click.fired.size() << " actions";
        answered.insert(click.fired.begin(), click.fired.end());
    }
    return answered;
}

using ShippedControls = test::ShippedTree;

// The actions each screen's state waits for, which a mouse player must be able to click.
const std::map<std::string, std::vector<std::string>> kClickedActions = {
    { "appQuitConfirm.xml", { "appQuitFinal", "appQuitCancel" } },
    { "continuePrompt.xml", { "appContinueYes", "appContinueNo" } },
    { "editModeChooser.xml", { "editTryModeNormal", "editTryModeRetro", "editTryCancel" } },
    { "editorParamDialog.xml", { "paramDialogOk", "paramDialogCancel" } },
    { "gameEndRetro.xml", { "retroEndDone" } },
    { "gameExitConfirm.xml", { "gameExitYes", "gameExitNoSave", "gameExitNo" } },
    { "helpScreen.xml", { "helpScreenDone" } },
    { "heroUnlockNotify.xml", { "heroUnlockOK" } },
    { "highScoreResetConfirm.xml", { "highScoreResetConfirm", "highScoreResetCancel" } },
    { "highScoreScreen.xml", { "highScoreNormal", "highScoreRetro", "highScoreLocal", "highScoreGlobal", "highScoreDone" } },
    { "levelChooser.xml", { "levelChooseCancel" } },
    { "levelEndBonus.xml", { "levelEndDone" } },
    { "levelEndNormal.xml", { "levelEndDone" } },
    { "mainMenu.xml", { "newGame", "newRetro", "scores", "options", "changeUser", "quit", "displayTrophyMap" } },
    { "mapConverter.xml", { "mapConvertDone" } },
    { "mapScreenTrophyLayout.xml", { "mapTrophyDone" } },
    { "newUserEntry.xml", { "nameEntryDone" } },
    { "noMoreUserNotify.xml", { "noMoreUserOK" } },
    { "optionMenu.xml", { "toggleSound", "toggleMusic", "toggleFullScreen", "toggleMouse", "done" } },
    { "pauseMenu.xml", { "pauseResume", "pauseOptions", "pauseSaveQuit" } },
    { "postOnlinePrompt.xml", { "postOnlineScoreYes", "postOnlineScoreNo" } },
    { "restoreGamePrompt.xml", { "saveGameContinue", "saveGameNoContinue" } },
    { "retroLockedNotice.xml", { "retroLockedOK" } },
    { "retroUnlockNotify.xml", { "retroUnlockOK" } },
    { "userDeleteConfirm.xml", { "deleteUserConfirm", "deleteUserCancel" } },
    { "userEntry.xml", { "userEntryDone", "userEntryCancel" } },
};

TEST_F(ShippedControls, EveryLayoutKeepsEveryElementAndEveryControlAnswersAClickAtItsCentre)
{
    std::vector<std::string> layouts = test::shippedFiles(paths.tree, "res/screenLayouts", ".xml");
    ASSERT_GE(layouts.size(), 30u);
    size_t checked = 0;
    for (const std::string& file : layouts) {
        app.takeLog();
        Ref<engine::TransitionScreen> screen = new engine::TransitionScreen;
        ASSERT_TRUE(screen->loadLayout(file)) << file;
        for (const std::string& line : app.takeLog())
            ADD_FAILURE() << file << ": " << line;
        const std::set<std::string> answered = expectEveryClickAnswers(*screen, file);
        const std::string name = file.substr(file.rfind('/') + 1);
        const auto needed = kClickedActions.find(name);
        if (needed == kClickedActions.end())
            continue;
        ++checked;
        for (const std::string& action : needed->second)
            EXPECT_EQ(answered.count(action), 1u) << file << ": no button a player can click fires " << action;
    }
    EXPECT_EQ(checked, kClickedActions.size());
}

template <class State>
std::set<std::string> tableOf()
{
    std::set<std::string> actions;
    for (const game::ActionRow<State>& row : State::actions())
        actions.insert(std::string(row.action));
    return actions;
}

// The screens a state shows; the actions of theirs it leaves to the screen itself or matches as a family by
// their start (a hero's name, a level set's number); and its rows no shipped button of those screens fires
// (the map screen sends "mapEditClose", the level end screens their answers once closed, and the play
// controller and the window their events, from code; the others are answered though nothing shipped sends
// them).
struct StateScreens {
    const char* state;
    std::set<std::string> table;
    std::vector<std::string> layouts;
    std::set<std::string> answeredByScreen;
    std::vector<std::string> families;
    std::set<std::string> notFromAButton;
};

const std::vector<StateScreens>& stateScreens()
{
    static const std::vector<StateScreens> states = {
        { "MainMenuState", tableOf<game::MainMenuState>(),
            { "mainMenu.xml", "restoreGamePrompt.xml", "heroChooser.xml", "levelChooser.xml",
                "highScoreScreen.xml", "mapScreenTrophyLayout.xml" },
            { "scoreScrollUp", "scoreScrollDown", "mapPrevChapt", "mapNextChapt" },
            { "heroChoose", "chooseLevelSet" },
            { "levelMapAdventure", "levelMapRetro", "mapEdit", "mapEditClose", "mapEditRetro",
                "speedChooseCancel", "storyScrPlayStory", "storyScrTransIn", "storyScrTransOut" } },
        { "PopupState", tableOf<game::PopupState>(),
            { "appQuitConfirm.xml", "continuePrompt.xml", "gameExitConfirm.xml", "pauseMenu.xml",
                "postOnlinePrompt.xml", "userSelect.xml", "userEntry.xml", "newUserEntry.xml",
                "userDeleteConfirm.xml", "noMoreUserNotify.xml", "highScoreResetConfirm.xml",
                "retroLockedNotice.xml", "heroUnlockNotify.xml", "retroUnlockNotify.xml", "optionMenu.xml",
                "mapConverter.xml" },
            { "toggleSound", "toggleMusic", "toggleFullScreen", "toggleMouse", "toggleTips", "toggleHelperArrows" },
            {},
            { "quit" } },
        { "EditorState", tableOf<game::EditorState>(),
            { "editorScreen.xml", "editModeChooser.xml", "editorLevelChooser.xml" },
            {},
            { "editMode" },
            {} },
        { "GamePlayState", tableOf<game::GamePlayState>(),
            { "normalGameHUD.xml", "normalGameLayout.xml" },
            {},
            {},
            { "blur", "bonusLevelFailed", "gameExit", "gameLevelClear", "gameNextLevel", "gameOptions", "gameOver",
                "gameOverPreNotify", "gamePause", "gamePrevLevel", "levelClearPreNotify" } },
        { "LevelEndState", tableOf<game::LevelEndState>(),
            { "levelEndNormal.xml", "levelEndBonus.xml" },
            { "levelEndDone" },
            {},
            { "levelEndScrDone", "levelEndScrDoneHeroUnlock", "levelEndScrDoneRetroUnlock" } },
        // The tips box has no action of its own: the loader's "defaultAction", which only ticks it.
        { "HelpScreenState", tableOf<game::HelpScreenState>(), { "helpScreen.xml" }, { "defaultAction" }, {}, {} },
        { "RetroEndState", tableOf<game::RetroEndState>(), { "gameEndRetro.xml" }, {}, {}, {} },
    };
    return states;
}

bool inFamily(const StateScreens& state, const std::string& action)
{
    return std::any_of(state.families.begin(), state.families.end(),
        [&](const std::string& family) { return action.rfind(family, 0) == 0; });
}

TEST_F(ShippedControls, EveryActionAStateScreenFiresHasARowInTheStateTableAndEveryRowIsFired)
{
    for (const StateScreens& state : stateScreens()) {
        std::set<std::string> fired;
        for (const std::string& layout : state.layouts) {
            const std::string file = "res/screenLayouts/" + layout;
            Ref<engine::TransitionScreen> screen = new engine::TransitionScreen;
            ASSERT_TRUE(screen->loadLayout(file)) << file;
            for (const Click& click : clickEveryControl(*screen)) {
                for (const std::string& action : click.fired) {
                    fired.insert(action);
                    if (!state.answeredByScreen.count(action) && !inFamily(state, action)) {
                        EXPECT_EQ(state.table.count(action), 1u)
                            << state.state << " has no row for " << action << ", which " << file << " fires";
                    }
                }
            }
        }
        for (const std::string& action : state.table) {
            if (!state.notFromAButton.count(action)) {
                EXPECT_EQ(fired.count(action), 1u)
                    << state.state << "'s row " << action << " is fired by no button of its screens";
            }
        }
        for (const std::string& action : state.notFromAButton)
            EXPECT_EQ(state.table.count(action), 1u) << state.state << " has no row for " << action;
    }
}

// Locked heroes as the medals unlock them, one step at a time.
class UnlockState : public test::NullProfileHost {
public:
    explicit UnlockState(std::set<std::string> locked)
        : m_locked(std::move(locked))
    {
    }
    bool isHeroLocked(const std::string& name) override { return m_locked.count(name) > 0; }
    std::string getString(const std::string& name) const override { return name; }

private:
    std::set<std::string> m_locked;
};

TEST_F(ShippedControls, EveryUnlockedHeroAndBackAnswerAClickInEveryUnlockState)
{
    // Each unlock needs more of the better medals than the one before it, so the heroes open in this order.
    const std::vector<std::set<std::string>> states = { { "Rizzo", "Bozz", "Doc" }, { "Bozz", "Doc" }, { "Doc" }, {} };
    for (const std::set<std::string>& locked : states) {
        UnlockState host(locked);
        Ref<game::HeroChooserScreen> screen = new game::HeroChooserScreen(&host);
        ASSERT_TRUE(screen->loadLayoutFile("res/screenLayouts/heroChooser.xml"));
        screen->init();
        std::string where = "locked:";
        for (const std::string& hero : locked)
            where += " " + hero;
        const std::set<std::string> answered = expectEveryClickAnswers(*screen, where);
        std::set<std::string> expected = { "heroChooseCancel" };
        for (const char* hero : { "Derad", "Dizzy", "Rizzo", "Bozz", "Doc" })
            if (!locked.count(hero))
                expected.insert(std::string("heroChoose") + hero);
        EXPECT_EQ(answered, expected) << where;
    }
}

} // namespace
