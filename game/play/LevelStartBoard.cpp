/*
 * Builds and swaps the overlay parts that open a level: two boards, a countdown banner and a large
 * centred text. build makes the boards and the banner ahead of time; show then picks one board as
 * the current one, hides the other and makes a new centred text. The parts are held by reference
 * here and also sit on a screen layer, so letting one go takes two steps: flag it for deletion by
 * its parent, then reset or replace the reference. Without a game screen the parts are still built
 * but are not put on a layer.
 */
#include "game/play/LevelStartBoard.h"

#include "engine/core/StringUtils.h"
#include "engine/ui/SlideFader.h"
#include "game/world/GameServices.h"

namespace game {

namespace {

// Sets a flag instead of unlinking the component at once. Null is accepted, so callers need not
// know whether the part was built.
void leaveToParent(engine::Component* component)
{
    if (component)
        component->setOwnFlags(engine::Component::Delete);
}

int32_t levelNumber()
{
    GameServices* game = GameServices::instance();
    return game ? game->getLevelNumber() : 0;
}

engine::TextItem* findText(engine::TransitionScreen* screen, const char* name)
{
    return screen ? screen->find<engine::TextItem>(name) : nullptr;
}

// Where the component sits on the screen at rest: the screen's own place is left out, since its show
// transition moves it in from an offset, and the absolute position is only known once it was updated.
engine::Vec2 placeOnScreen(engine::Component* component, engine::TransitionScreen* screen)
{
    engine::Vec2 place { 0.0f, 0.0f };
    // Adds up local positions: a text at (10, 20) in a panel at (100, 50) gives (110, 70). The
    // walk also ends at a null parent, for a component that is not under the screen.
    for (engine::Component* c = component; c && c != screen; c = c->getParent())
        place += c->getPosition();
    return place;
}

} // namespace

LevelStartBoard::LevelStartBoard(const Level& level, GameScreen* screen)
    : m_level(level)
    , m_gameScreen(screen)
{
}

LevelStartBoard::~LevelStartBoard()
{
    // m_startScreen needs no call of its own, as it points to one of the two boards, and the
    // timer's text is a child of the banner.
    leaveToParent(m_normalStartScreen.get());
    leaveToParent(m_bonusStartScreen.get());
    leaveToParent(m_centreText.get());
    leaveToParent(m_bonusTimer.get());
}

// The current board, m_startScreen, is not touched here; it changes with the next show.
void LevelStartBoard::build()
{
    buildBonus();
    buildNormal();
}

void LevelStartBoard::buildNormal()
{
    leaveToParent(m_normalStartScreen.get());
    m_normalStartScreen = new engine::TransitionScreen();
    // One fader is passed for both transitions, so they share its path between the offset (0, 100)
    // and the board's own place.
    engine::Ref<engine::SlideFader> slide = new engine::SlideFader(0.6f);
    slide->setPath(engine::Vec2 { 0.0f, 100.0f }, engine::Vec2 { 0.0f, 0.0f });
    m_normalStartScreen->setTransitions(slide.get(), slide.get());
    m_normalStartScreen->loadLayout("res/screenLayouts/levelStartNormal.xml");
    if (m_gameScreen)
        m_gameScreen->addToLayer(ScreenLayer::Overlay, m_normalStartScreen.get());
    m_normalStartScreen->resetTransition();
    if (m_bonusStartScreen)
        m_bonusStartScreen->setVisible(false);
}

void LevelStartBoard::buildBonus()
{
    leaveToParent(m_bonusStartScreen.get());
    m_bonusStartScreen = new engine::TransitionScreen();
    m_bonusStartScreen->setTransitions(new engine::AlphaFader(0.1f), new engine::AlphaFader(0.15f));
    m_bonusStartScreen->loadLayout("res/screenLayouts/levelStartNormalBonus.xml");
    if (m_gameScreen)
        m_gameScreen->addToLayer(ScreenLayer::Overlay, m_bonusStartScreen.get());
    m_bonusStartScreen->resetTransition();
    m_bonusStartScreen->setVisible(false);
    buildTimer();
}

// The banner flies from the bonus board's "timerTextStart" to its "timerTextEnd" as it leaves.
void LevelStartBoard::buildTimer()
{
    // A marker absent from the layout gives (320, 240), so the banner's path still has both ends.
    auto positionOf = [this](const char* name) {
        engine::Component* component = m_bonusStartScreen->getComponent(name);
        return component ? component->getPosition() : engine::Vec2 { 320.0f, 240.0f };
    };
    const engine::Vec2 start = positionOf("timerTextStart");
    const engine::Vec2 end = positionOf("timerTextEnd");
    leaveToParent(m_bonusTimer.get());
    m_bonusTimer = new PopupBanner();
    m_bonusTimer->addEnterAlphaKey(0.0f, 1.0f);
    m_bonusTimer->addEnterPositionKey(0.0f, start);
    // The scale stays at 0 until 0.4, overshoots to 1.2 at 0.5 and settles at 1 at 0.55, so the
    // number pops in.
    m_bonusTimer->addEnterScaleKey(0.0f, 0.0f);
    m_bonusTimer->addEnterScaleKey(0.4f, 0.0f);
    m_bonusTimer->addEnterScaleKey(0.5f, 1.2f);
    m_bonusTimer->addEnterScaleKey(0.55f, 1.0f);
    // The first leave keys repeat the last enter values (place, scale 1, alpha 1), so the banner
    // does not jump when it starts to leave.
    m_bonusTimer->addLeavePositionKey(0.0f, start);
    PopupBanner::Easing easeIn;
    easeIn.easeInTime = 0.5f;
    easeIn.easeInSpeed = 3.0f;
    m_bonusTimer->addLeavePositionKey(0.5f, end, easeIn);
    m_bonusTimer->addLeaveScaleKey(0.0f, 1.0f);
    m_bonusTimer->addLeaveScaleKey(0.5f, 0.5f);
    m_bonusTimer->addLeaveAlphaKey(0.0f, 1.0f);
    m_bonusTimer->reset(false);
    m_bonusTimerText = new engine::TextItem();
    GameServices* game = GameServices::instance();
    Theme* base = game ? game->getBaseTheme() : nullptr;
    if (engine::Font* font = base ? base->getFont("levelClearFont") : nullptr)
        m_bonusTimerText->setFont(font);
    m_bonusTimerText->setXAlign(1);
    // A placeholder: BonusIntroState::enter writes the level's time limit over it.
    m_bonusTimerText->setText("999");
    m_bonusTimer->addChild(m_bonusTimerText.get());
    if (m_gameScreen)
        m_gameScreen->addToLayer(ScreenLayer::Overlay, m_bonusTimer.get());
    m_bonusTimer->setVisible(false);
}

void LevelStartBoard::show(bool bonus)
{
    if (engine::TransitionScreen* other = bonus ? m_normalStartScreen.get() : m_bonusStartScreen.get())
        other->setVisible(false);
    m_startScreen = bonus ? m_bonusStartScreen : m_normalStartScreen;
    engine::TransitionScreen* screen = m_startScreen.get();
    engine::TextItem* ready = findText(screen, "readyText");
    if (engine::TextItem* title = findText(screen, "levelTitleText"))
        title->setText("");
    // The number follows the prefix directly, so any space between them has to be in the prefix.
    if (engine::TextItem* header = bonus ? nullptr : findText(screen, "levelHeaderText"))
        header->setText(engine::formatChecked("%s%d", { kLevelHeaderPrefix, levelNumber() }));
    engine::Ref<engine::TextItem> centre = new engine::TextItem();
    if (Theme* theme = m_level.getTheme())
        if (engine::Font* font = theme->getFont("levelClearFont"))
            centre->setFont(font);
    centre->setXAlign(1);
    centre->setYAlign(1);
    centre->setText("");
    if (ready) {
        // The text goes on the overlay layer and not into the board, so it needs the summed
        // position, and it stays in place when the countdown hides the board.
        centre->setPosition(placeOnScreen(ready, screen));
        ready->setText("");
    }
    // The earlier text is flagged before its reference is replaced; otherwise it would stay on the
    // layer beside the new one.
    leaveToParent(m_centreText.get());
    m_centreText = centre;
    if (m_gameScreen)
        m_gameScreen->addToLayer(ScreenLayer::Overlay, centre.get());
    if (screen) {
        // The board may still be hidden by buildBonus or by an earlier show of the other kind.
        screen->setVisible(true);
        screen->resetTransition();
        screen->show();
    }
}

void LevelStartBoard::remove()
{
    leaveToParent(m_normalStartScreen.get());
    leaveToParent(m_bonusStartScreen.get());
    m_normalStartScreen.reset();
    m_bonusStartScreen.reset();
    m_startScreen.reset();
}

// The centred text is not part of this; dropCentreText or the destructor lets it go.
void LevelStartBoard::detach()
{
    leaveToParent(m_bonusTimer.get());
    m_bonusTimer.reset();
    m_bonusTimerText.reset();
    remove();
}

void LevelStartBoard::dropCentreText()
{
    leaveToParent(m_centreText.get());
    m_centreText.reset();
}

// The banner is hidden but kept, so a later bonus intro can reset and show it again.
void LevelStartBoard::hideTimer()
{
    if (m_bonusTimer)
        m_bonusTimer->setVisible(false);
}

} // namespace game
