/*
 * Drives a run from one level to the next through three flow states. The level end chooses a tally
 * screen by level type, starts it and waits; the screen's closing command either opens an unlock
 * notice or lets the run go on. A notice comes back by entering the same state again, so a flag
 * tells that entry from the first one. The help state waits for its own closing command, stores
 * the tips choice and moves the run along. The story state hands its calls to the story object it
 * holds.
 */
#include "game/app/between/BetweenStates.h"

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenMgr.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/LevelEndBonusScreen.h"
#include "game/app/between/LevelEndNormalScreen.h"
#include "game/app/between/RetroEndState.h"
#include "game/app/profile/GameSettings.h"
#include "game/app/profile/OptionsMenuScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"

namespace game {

namespace {

// Without an App the line is dropped, so the states also work where none has been set up.
void logLine(const std::string& text)
{
    if (engine::App* app = engine::getApp())
        app->logText(text.c_str());
}

} // namespace

LevelEndState::LevelEndState(FlowServices* services, RunHost& run)
    : GameState(services)
    , m_run(run)
{
}

void LevelEndState::enter()
{
    // The flag is set just before a notice opens, so this entry is the way back from it. Showing
    // the level-end screen again here would restart the tally of a level that has already been
    // scored.
    if (m_noticeShown) {
        goOn();
        return;
    }
    showLevelEndScreen();
}

void LevelEndState::showLevelEndScreen()
{
    Level* level = m_run.getRunningLevel();
    if (!level) {
        logLine("LevelEndState: no running level to tally; the run goes on.\n");
        goOn();
        return;
    }
    if (level->getType() == LevelType::Bonus) {
        if (LevelEndBonusScreen* bonus = m_run.getLevelEndBonusScreen()) {
            bonus->start(level);
            m_shown = bonus;
        }
    } else if (LevelEndNormalScreen* normal = m_run.getLevelEndNormalScreen()) {
        normal->start(level, m_run.getChainBonusPerFollower());
        m_shown = normal;
    }
    // Still null when the getter for this level's type returned no screen. Going on keeps the run
    // from waiting for a closing command that no screen would send.
    if (!m_shown) {
        logLine("LevelEndState: the level-end screen is missing; the run goes on.\n");
        goOn();
        return;
    }
    // The screen was filled by start above, so its texts and hidden parts are already reset when
    // it becomes visible.
    m_shown->unblockFlags(engine::Component::Update);
    m_shown->setVisible(true);
    m_shown->show();
}

// The pointer is kept after hiding, so goOn hides the same screen again after a notice.
void LevelEndState::hideShownScreen()
{
    if (m_shown)
        m_shown->hide();
}

// A further level entry comes before the mode check: a retro run with levels left simply advances,
// and its end state opens only after the last one. Runs in other modes finish with the
// online-score prompt.
void LevelEndState::goOn()
{
    hideShownScreen();
    if (m_run.hasNextLevel()) {
        m_run.advanceLevelSequence();
        return;
    }
    if (m_run.getMode() == GameMode::Retro) {
        m_services->switchState(new RetroEndState(m_services, m_run, m_run.getRunningLevel()));
        return;
    }
    popup(m_run.getPostOnlinePrompt());
}

void LevelEndState::popup(engine::TransitionScreen* screen)
{
    if (!screen) {
        logLine("Game: a popup the flow asked for was never built.\n");
        return;
    }
    m_services->openPopup(screen, this);
}

ActionTable<LevelEndState> LevelEndState::actions()
{
    using State = LevelEndState;
    using Text = const std::string&;
    // The lambdas capture nothing, so the table can be constexpr, and being written inside a
    // member function they may call the private methods. The static rows outlive the call.
    static constexpr ActionRow<State> rows[] = {
        { "levelEndScrDoneHeroUnlock", [](State& s, Text) {
             s.hideShownScreen();
             s.showHeroUnlock();
         } },
        { "levelEndScrDoneRetroUnlock", [](State& s, Text) {
             s.hideShownScreen();
             s.m_noticeShown = true;
             s.m_run.playSound(s.m_run.getCreatureTheme(), "wimbitFreeChime");
             s.popup(s.m_run.getRetroUnlockNotice());
         } },
        { "levelEndScrDone", [](State& s, Text) { s.goOn(); } },
    };
    return rows;
}

void LevelEndState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

// Fills the notice for the hero named by the level's player state, then opens it. The text,
// portrait group and picture are each optional: a missing one leaves a plainer notice, not a
// stopped flow. The hero's name also builds the picture path and the name of the sound.
void LevelEndState::showHeroUnlock()
{
    Level* level = m_run.getRunningLevel();
    PlayerState* player = level ? level->getPlayerState() : nullptr;
    const std::string hero = player ? player->getUnlockedHero() : std::string();
    engine::TransitionScreen* notice = m_run.getHeroUnlockNotice();
    if (notice) {
        if (auto* congrats = notice->find<engine::TextItem>("congratsText"))
            congrats->setText(engine::formatChecked(m_run.getString("heroUnlockFormat"), {hero}));
        if (auto* portrait = notice->find<engine::Container>("heroPortraitGrp")) {
            // The old portrait goes first, or pictures would pile up when the notice is filled
            // again for another hero.
            portrait->removeAllChildren();
            const std::string path = "res/story/" + hero + ".jpg";
            if (engine::Bitmap* picture = m_run.loadPicture(path)) {
                picture->setPivotMode(1);
                engine::Ref<engine::Image> image = new engine::Image(picture);
                portrait->addChild(image.get());
            } else {
                logLine("LevelEndState: no hero portrait " + path + "\n");
            }
        }
    }
    // Must be set before the popup opens, because enter reads it when the notice comes back.
    m_noticeShown = true;
    m_run.playSound(m_run.getMenuTheme(), hero + "ActiveSound");
    m_run.playSound(m_run.getCreatureTheme(), "wimbitFreeChime");
    popup(notice);
}

HelpScreenState::HelpScreenState(FlowServices* services, RunHost& run, engine::TransitionScreen* helpScreen)
    : GameState(services)
    , m_run(run)
    , m_helpScreen(helpScreen)
{
}

// Without a screen manager or a help screen nothing is queued.
void HelpScreenState::enter()
{
    if (engine::ScreenMgr* screens = m_services->getScreenMgr())
        if (m_helpScreen)
            screens->queueScreen(m_helpScreen.get(), 0.0f);
}

ActionTable<HelpScreenState> HelpScreenState::actions()
{
    static constexpr ActionRow<HelpScreenState> rows[] = {
        { "helpScreenDone", [](HelpScreenState& s, const std::string&) { s.closeHelp(); } },
    };
    return rows;
}

void HelpScreenState::onCommand(const std::string& text)
{
    dispatchAction(actions(), *this, text);
}

void HelpScreenState::closeHelp()
{
    GameSettings* settings = m_services->getSettings();
    auto* tips = m_helpScreen ? m_helpScreen->find<engine::Checkbox>("tipsEnabledCheck")
                              : nullptr;
    // The box is ticked to switch tips off, so its value is inverted: ticked stores false. Without
    // the box or the settings the stored choice stays as it was, and the run still moves on.
    if (tips && settings) {
        settings->setTipsEnabled(!tips->isChecked());
        settings->save();
        m_services->prepareOptionsMenu();
    }
    // Comes last because it moves the run to another entry; nothing of this state is used
    // afterwards.
    m_run.advanceLevelSequence();
}

// The services pointer is dereferenced here, so it must not be null.
StorySceneState::StorySceneState(FlowServices* services, StoryHost& story)
    : GameState(services)
    , m_story(new StoryState(*services, story))
{
}

void StorySceneState::enter()
{
    m_story->enter();
}

void StorySceneState::exit()
{
    m_story->exit();
}

void StorySceneState::update(const engine::FrameEvent& event)
{
    m_story->update(event);
}

void StorySceneState::onCommand(const std::string& text)
{
    m_story->onCommand(text);
}

} // namespace game
