/*
 * Holds normal play while a device does its work, then returns to the playing state. Each state
 * shows a banner on entering and, in its update, goes on moving the followers through the owner.
 * One state runs the sorter until it is done; the other releases caged followers of one colour at
 * short intervals and waits until they have stopped roaming.
 */
#include "game/play/DevicePlayStates.h"

#include "engine/ui/ParticleSystem.h"
#include "game/play/PlayStateContext.h"
#include "game/world/AutoSort.h"
#include "game/world/ChainLink.h"
#include "game/world/ColorFollower.h"

namespace game {

namespace {

// Falls back to a fixed point when the level has no maze.
engine::Vec2 mazeCentre(const PlayStateContext& owner)
{
    const Maze* maze = owner.level().getMaze();
    return maze ? maze->getHalfSize() : engine::Vec2 { 320.0f, 240.0f };
}

void chime(PlayStateContext& owner)
{
    if (Theme* creatures = owner.level().getCreatureTheme())
        creatures->playSound("wimbitFreeChime", 1.0f, 1.0f);
}

} // namespace

AutoSortState::AutoSortState(PlayStateContext& owner, AutoSort* sorter)
    : PlayState(owner)
    , m_sorter(sorter)
{
}

void AutoSortState::enter()
{
    chime(m_owner);
    m_banner = m_owner.showNotice("Auto\\nSort!", mazeCentre(m_owner), true);
    m_banner->show();
}

void AutoSortState::update(engine::FrameEvent& event)
{
    m_owner.updateFollowers(event);
    // If the object held is no AutoSort, or there is none, the state ends on its first update and
    // play is not stuck.
    auto* sorter = dynamic_cast<AutoSort*>(m_sorter.get());
    if (sorter)
        sorter->update(event);
    if (sorter && !sorter->isDone())
        return;
    m_banner->hide();
    m_owner.flow().setState(m_owner.getPlayState());
}

BubblePopState::BubblePopState(PlayStateContext& owner, FollowerColor color)
    : PlayState(owner)
    , m_color(color)
{
}

void BubblePopState::enter()
{
    m_wait = 0.2f;
    chime(m_owner);
    m_banner = m_owner.showNotice("Ottum\\nDash!", mazeCentre(m_owner), false);
    m_banner->show();
    for (size_t i = 0; i < m_banner->getChildCount(); ++i) {
        if (engine::Component* text = m_banner->getChild(i)) {
            text->setColorMode(engine::ColorMode::Multiply);
            text->setColor(colorValue(m_color));
        }
    }
}

GridObject* BubblePopState::pickFollower() const
{
    // Without a hero, distances are measured from cell 0, 0.
    const ChainLink* hero = chainHead(m_owner.getHero());
    const engine::Point from = hero ? hero->getCell() : engine::Point { 0, 0 };
    GridObject* chosen = nullptr;
    // Starts below zero so that a follower on the hero's own cell can still be chosen. From a hero
    // at 2, 3 a cage at 5, 7 is 3 + 4 = 7 away and beats one at 2, 8, which is 5 away.
    int32_t farthest = -1;
    for (const engine::Ref<Follower>& object : m_owner.getFollowers()) {
        auto* follower = dynamic_cast<ColorFollower*>(object.get());
        if (!follower || follower->getColor() != m_color || !follower->isCaged()
            || !follower->canReachChainTail())
            continue;
        const int32_t distance = manhattanDistance(from, object->getCell());
        // The later one wins a tie.
        if (distance >= farthest) {
            farthest = distance;
            chosen = object.get();
        }
    }
    return chosen;
}

void BubblePopState::releaseFollower(GridObject* object)
{
    auto* follower = dynamic_cast<ColorFollower*>(object);
    if (!follower)
        return;
    const engine::Vec2 at = object->getShape()->getPosition();
    if (Theme* creatures = m_owner.level().getCreatureTheme()) {
        if (engine::Ref<engine::ParticleSystem> pop = creatures->createParticleEffect("bubblePop")) {
            pop->setPosition(at);
            pop->setDeleteWhenDone(true);
            if (GameScreen* screen = m_owner.getGameScreen())
                screen->addToLayer(ScreenLayer::Effects, pop.get());
            pop->start();
        }
        creatures->playSound("bubblePop", 1.0f, 1.0f);
    }
    if (engine::SplatFactory* splats = m_owner.getSplats())
        splats->createSplat("popSplat", at.x, at.y, nullptr, nullptr);
    follower->releaseFromCage(m_owner.getHero());
}

// A caged follower that cannot reach the chain's tail does not count, or the state would wait for
// one that pickFollower never takes.
bool BubblePopState::isFinished() const
{
    for (const engine::Ref<Follower>& object : m_owner.getFollowers()) {
        auto* follower = dynamic_cast<ColorFollower*>(object.get());
        if (!follower || follower->getColor() != m_color)
            continue;
        if (follower->isRoaming() || (follower->isCaged() && follower->canReachChainTail()))
            return false;
    }
    return true;
}

void BubblePopState::update(engine::FrameEvent& event)
{
    // Dead objects go first, so that none of them is picked below.
    m_owner.sweepDeadObjects();
    // With frames of 0.1 s the wait runs 0.2, 0.1, 0, -0.1, so the first release falls in the
    // fourth update and the next ones follow every third. When nobody can be picked, the wait
    // stays below zero and a follower that becomes reachable is released at once.
    if (m_wait < 0.0f) {
        if (GridObject* follower = pickFollower()) {
            releaseFollower(follower);
            m_wait = 0.2f;
        }
    }
    m_owner.updateFollowers(event);
    // Tested after the release and the followers' update, so a follower just let out and still
    // roaming keeps the state going.
    const bool finished = isFinished();
    m_wait -= event.elapsed;
    if (finished) {
        m_banner->hide();
        m_owner.flow().setState(m_owner.getPlayState());
    }
}

} // namespace game
