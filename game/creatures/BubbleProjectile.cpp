/*
 * Flies a bubble in a straight line through the maze until it hits something or its path ends.
 * fire places it on a cell and starts the grow state, which already moves it while it swells and
 * then passes the same mover to the fly state. Hits are forwarded to the current state. The bubble
 * ends through burst, which hides the picture and marks the object dead.
 */
#include "game/creatures/BubbleProjectile.h"

#include <algorithm>

#include "engine/ui/Image.h"
#include "game/creatures/HeroWimbit.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createBubble(Level* owner)
{
    return new BubbleProjectile(owner);
}

} // namespace

BubbleProjectile::BubbleProjectile(Level* owner)
    : Projectile(owner)
{
    // Created in the constructor because the position is stored in the shape: getPosition and
    // setPosition use it without a null check, with or without a view.
    m_shape = new BoxShape(kSide);
}

BubbleProjectile::~BubbleProjectile()
{
    dropView();
}

const ClassRecord& BubbleProjectile::classRecord()
{
    static const ClassRecord record { "BubbleProjectile", &createBubble, ObjectKind::Projectile };
    return record;
}

PlayEvents* BubbleProjectile::getController() const
{
    // The level the bubble was placed in takes precedence; until there is one, the level it was
    // created for stands in.
    Level* level = m_level ? m_level : m_owner;
    return level ? level->getPlayEvents() : nullptr;
}

Maze* BubbleProjectile::getMaze() const
{
    Level* level = m_level ? m_level : m_owner;
    return level ? level->getMaze() : nullptr;
}

void BubbleProjectile::update(engine::FrameEvent& frame)
{
    m_states.update(frame);
}

void BubbleProjectile::makeView(GameScreen* screen)
{
    dropView();
    const Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    m_view = new engine::Container();
    m_view->addChild(
        engine::Ref<engine::Image>(new engine::Image(theme ? theme->getImage("bubbleProjectile") : nullptr)).get());
    // Stays hidden until the grow state's enter shows it, so the view has to be attached before
    // the bubble is fired.
    m_view->setVisible(false);
    m_view->setPosition(getPosition());
    if (screen)
        screen->addToLayer(ScreenLayer::Above, m_view.get());
}

void BubbleProjectile::attachEditorView(GameScreen* screen)
{
    makeView(screen);
    GridObject::attachEditorView(screen);
}

void BubbleProjectile::attachGameView(GameScreen* screen)
{
    makeView(screen);
    GridObject::attachGameView(screen);
}

void BubbleProjectile::dropView()
{
    if (m_view) {
        // The flag asks for the picture's removal, while the reset only gives up this object's
        // reference. makeView and the destructor both come here, so a missing view is normal.
        m_view->setOwnFlags(engine::Component::Delete);
        m_view.reset();
    }
}

void BubbleProjectile::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    // Also moves the shape and the picture to the cell's pixel position. Without a maze the cell
    // changes but the position stays.
    if (const Maze* maze = getMaze())
        setPosition(maze->cellToPixel(cell));
}

void BubbleProjectile::setLevel(Level* level)
{
    GridObject::setLevel(level);
    // Hides the picture again, so a bubble has to be put into its level before it is fired, not
    // after.
    if (m_view)
        m_view->setVisible(false);
}

engine::Vec2 BubbleProjectile::getPosition() const
{
    return m_shape->getPosition();
}

void BubbleProjectile::setPosition(const engine::Vec2& position)
{
    if (m_view)
        m_view->setPosition(position);
    m_shape->setPosition(position);
}

void BubbleProjectile::fire(const engine::Point& cell, Direction direction)
{
    // Set before the state starts, because the grow state places its mover at the bubble's cell.
    setCell(cell);
    Maze* maze = getMaze();
    // The mover needs a maze to run in, so without one the bubble is dead at once instead of
    // hanging in place.
    if (!maze) {
        burst();
        return;
    }
    setState(new BubbleGrowState(*this, new StraightMover(*maze), direction));
}

void BubbleProjectile::burst()
{
    if (m_view)
        m_view->setVisible(false);
    setDead();
}

bool BubbleProjectile::isGrowing() const
{
    // False before fire too, as the cast of a null state gives null.
    return dynamic_cast<BubbleGrowState*>(m_states.currentState()) != nullptr;
}

// A burst bubble touches nothing more, even when it overlaps several followers in its last frame.
void BubbleProjectile::onHitHero(HeroWimbit* hero)
{
    // Before fire there is no bubble state, the cast gives null and the hit is ignored.
    if (auto* state = dynamic_cast<BubbleState*>(m_states.currentState()); state && !isDead())
        state->onHitHero(hero);
}

void BubbleProjectile::onHitFollower(Creature* follower)
{
    if (auto* state = dynamic_cast<BubbleState*>(m_states.currentState()); state && !isDead())
        state->onHitFollower(follower);
}

bool BubbleState::fly(engine::FrameEvent& frame)
{
    // Returns true when this frame ended the flight. The bubble is dead by then, and the caller
    // must not give it a new state.
    m_mover->update(frame);
    m_bubble.setPosition(m_mover->getPosition());
    if (!m_mover->isDone())
        return false;
    m_bubble.burst();
    return true;
}

void BubbleGrowState::enter()
{
    m_mover->placeAt(m_bubble.getCell());
    const PlayEvents* controller = m_bubble.getController();
    // A higher game speed shortens the time per cell: at speed 2 a cell takes half of
    // kSecondsPerCell. Without a controller the speed counts as 1.
    m_mover->setSecondsPerCell(BubbleProjectile::kSecondsPerCell / (controller ? controller->getSpeed() : 1.0f));
    if (engine::Container* view = m_bubble.getView()) {
        view->setVisible(true);
        view->setScale(0.1f);
    }
    m_mover->go(m_direction);
    m_timer = BubbleProjectile::kGrowSeconds;
}

void BubbleGrowState::update(engine::FrameEvent& frame)
{
    // Stopping at zero makes the last scale exactly 1, which the test below relies on. With a
    // quarter of kGrowSeconds left the scale is 0.75.
    m_timer = std::max(m_timer - frame.elapsed, 0.0f);
    const float scale = 1.0f - m_timer / BubbleProjectile::kGrowSeconds;
    if (engine::Container* view = m_bubble.getView())
        view->setScaleXY(scale, scale);
    if (fly(frame))
        return;
    if (scale >= 1.0f)
        m_bubble.setState(new BubbleFlyState(m_bubble, m_mover.get()));
}

void BubbleFlyState::update(engine::FrameEvent& frame)
{
    fly(frame);
}

void BubbleFlyState::onHitHero(HeroWimbit* hero)
{
    // The bubble bursts even for a null hero; only the trapping is skipped.
    if (hero)
        hero->trap();
    m_bubble.burst();
}

void BubbleFlyState::onHitFollower(Creature* follower)
{
    // The chain is broken at the follower that was hit. Without a controller the bubble just
    // bursts.
    if (PlayEvents* controller = m_bubble.getController())
        controller->breakChainAt(follower);
    m_bubble.burst();
}

} // namespace game
