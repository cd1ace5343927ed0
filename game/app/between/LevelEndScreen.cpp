/*
 * Runs the part common to the level-end screens: it holds the finished level with its player state
 * and feeds frame time to one current step at a time. init() loads the layout and connects the
 * action signal, and a subclass then calls hold() and sets the first step. The steps run only
 * while a level is held, so dropping it stops them. ScoreCountStep counts the displayed total up
 * and then hands over to the step its subclass makes.
 */
#include "game/app/between/LevelEndScreen.h"

#include <algorithm>
#include <limits>

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextItem.h"
#include "game/world/Level.h"
#include "game/world/PlayerState.h"
#include "game/world/Theme.h"

namespace game {

LevelEndScreen::LevelEndScreen(LevelEndHost& host)
    : m_host(host)
    , m_steps(new StepHolder)
{
}

LevelEndScreen::~LevelEndScreen()
{
    // Releases the level before the steps; plain member destruction would go the other way round,
    // since m_steps is declared last.
    m_playController.reset();
    m_steps.reset();
}

void LevelEndScreen::init(const std::string& layoutFile)
{
    loadLayout(layoutFile);
    actionSignal.connect(this, &LevelEndScreen::onScreenAction);
}

void LevelEndScreen::update(engine::FrameEvent& event)
{
    TransitionScreen::update(event);
    if (!m_playController)
        return;
    // The step may replace itself during its update; this keeps it alive until the update returns.
    engine::Ref<Step> running = m_steps->currentState();
    m_steps->update(event.elapsed);
}

void LevelEndScreen::hold(Level* playController)
{
    m_playController = playController;
    // Holding null clears both references, and update() then leaves the steps alone.
    m_playerState = playController ? playController->getPlayerState() : nullptr;
}

engine::Container* LevelEndScreen::emptiedContainer(const std::string& name)
{
    auto* group = find<engine::Container>(name);
    if (group)
        group->removeAllChildren();
    return group;
}

// Works in 64 bits, so a huge bonus is cut rather than wrapped: with a score of 2147483000 the
// room is 647, and a bonus of 1000 becomes 647. A negative score counts as 0, which keeps the room
// within 32 bits, and a negative bonus gives 0.
int32_t LevelEndScreen::boundedBonus(int64_t bonus) const
{
    const int64_t score = m_playerState ? m_playerState->getScore() : 0;
    const int64_t room = std::numeric_limits<int32_t>::max() - std::max<int64_t>(score, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(bonus, 0, room));
}

void showIfPresent(engine::Component* component, bool shown)
{
    if (component)
        component->setVisible(shown);
}

ScoreCountStep::ScoreCountStep(LevelEndScreen* screen, int32_t bonus)
    : m_screen(screen)
    , m_bonus(bonus)
{
}

void ScoreCountStep::enter()
{
    m_delay = 0.4f;
    PlayerState* player = m_screen->getPlayerState();
    m_shown = player ? player->getScore() : 0;
    // The sum is made in 64 bits because score plus bonus may pass the 32-bit limit, where the
    // target stops.
    m_target = static_cast<int32_t>(std::min<int64_t>(
        int64_t(m_shown) + m_bonus, std::numeric_limits<int32_t>::max()));
}

void ScoreCountStep::update(float dt)
{
    m_delay -= dt;
    if (m_delay < 0.0f) {
        // The step shrinks with the distance: 1250 left takes 600, then 650 takes 100, 550 takes
        // 100, 450 takes 50, and from 100 down it goes by 10. The last one is cut to land exactly
        // on the target.
        const int32_t difference = m_target - m_shown;
        int32_t step = difference > 1000 ? 500 : 0;
        if (difference > 500)
            step += 100;
        else if (difference > 100)
            step += 50;
        else
            step += 10;
        m_screen->host().playSound(m_screen->host().getMenuTheme(), "menuClick");
        m_shown = static_cast<int32_t>(std::min<int64_t>(int64_t(m_shown) + step, m_target));
        if (engine::TextItem* total = m_screen->getTotalScoreText())
            total->setZeroPaddedNumber(static_cast<uint32_t>(m_shown), 0);
        m_delay = 0.01f;
    }
    // Tested outside the delay, so a bonus of 0 moves on at the first update without waiting.
    if (m_shown == m_target)
        m_screen->setStep(makeNextStep());
}

void showMedalImage(engine::Container* group, Theme* menuTheme, const std::string& imageName)
{
    // The group is not emptied here, so a second call adds a second image.
    if (!group || !menuTheme)
        return;
    if (engine::Bitmap* bitmap = menuTheme->getImage(imageName))
        group->addChild(new engine::Image(bitmap));
}

} // namespace game
