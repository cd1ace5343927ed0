/*
 * Moves the hero through the maze one step between neighbouring cells at a time and records its
 * path as a trail of points, newest at the front, for the chain behind it. Calls such as warp,
 * trap, dash and stop go to the current state, which decides what they do and calls back into
 * move, setRadius or beginWarpExit. The two cells, the two points, the progress from 0 to 1 and
 * the direction together describe one step and have to change together. Positions recorded during
 * a step wait in m_pickups until the hero arrives or turns back, and are then written into the
 * trail. The image and the effects are optional throughout.
 */
#include "game/creatures/HeroWimbit.h"

#include "engine/core/StringUtils.h"
#include "engine/ui/AnimImage.h"
#include "game/creatures/HeroStates.h"
#include "game/world/Heroes.h"
#include "game/world/GameServices.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"
#include "game/world/Theme.h"
#include "game/world/WarpHole.h"

namespace game {

namespace {

GridObject* createHero(Level* owner)
{
    return new HeroWimbit(owner);
}

// The chain's colour table has the four colours and none.
bool isChainColorEntry(FollowerColor color)
{
    // Relies on the order of the enumerators. Other values must not get through, since the result
    // guards the index into m_chainColors.
    return color >= FollowerColor::Green && color <= FollowerColor::None;
}

std::string heroName()
{
    GameServices* game = GameServices::instance();
    return game ? game->getHeroName() : std::string();
}

} // namespace

ChainLink* chainHead(HeroWimbit* hero)
{
    return hero;
}

HeroWimbit::HeroWimbit(Level* owner)
    : Creature(owner)
{
    // These two states live as long as the hero and are entered again and again; the others are
    // created for each use.
    m_spawnState = new HeroSpawnState(*this);
    m_moveState = new HeroMoveState(*this);
    m_shape = new CircleShape(kRadius);
    m_charges = new ChargeController(this);
}

HeroWimbit::~HeroWimbit()
{
    if (m_image)
        m_image->setOwnFlags(engine::Component::Delete);
    if (m_spawnEffect)
        m_spawnEffect->setOwnFlags(engine::Component::Delete);
    if (m_effect)
        m_effect->setOwnFlags(engine::Component::Delete);
}

const ClassRecord& HeroWimbit::classRecord()
{
    static const ClassRecord record { "HeroWimbit", &createHero, ObjectKind::Hero };
    return record;
}

void HeroWimbit::setState(HeroState* state)
{
    m_states.setState(state);
}

HeroState* HeroWimbit::currentState() const
{
    return static_cast<HeroState*>(m_states.currentState());
}

HeroState* HeroWimbit::getSpawnState() const
{
    return m_spawnState.get();
}

HeroState* HeroWimbit::getMoveState() const
{
    return m_moveState.get();
}

void HeroWimbit::update(engine::FrameEvent& event)
{
    // The state may replace itself through setState during this call. The extra reference keeps
    // the object alive until its method has returned; warp, trap, startZapper, stop and dash do
    // the same.
    const engine::Ref<HeroState> keep = currentState();
    if (keep)
        keep->update(event);
}

void HeroWimbit::advance(engine::FrameEvent& event)
{
    move(event, true, true);
}

void HeroWimbit::spawn(PlayEvents* level, const engine::Point& cell)
{
    m_controller = level;
    // Cell and spawn effect have to be in place before setState below, because the spawn state's
    // enter reads both.
    static_cast<HeroSpawnState*>(m_spawnState.get())->setSpawnCell(cell);
    m_fromPoint = m_toPoint = cellCentre(cell);
    Theme* theme = level && m_owner ? m_owner->getTheme() : nullptr;
    if (!m_spawnEffect && theme) {
        m_spawnEffect = theme->createParticleEffect("playerSpawnFx");
        if (m_spawnEffect) {
            m_spawnEffect->setPosition(m_fromPoint);
            if (GameScreen* screen = level->getGameScreen())
                screen->addToLayer(ScreenLayer::SortHost, m_spawnEffect.get());
        }
    }
    // The base version sets the cell only. The pixel position follows when the spawn state
    // restarts the path.
    GridObject::setCell(cell);
    m_nextCell = cell;
    // The first step leads from the cell to itself, so move has to run it from 0 to 1 before it
    // looks for a real one.
    m_progress = 0.0f;
    setState(m_spawnState.get());
    m_charges->reset();
    const HeroRow& hero = heroOrDefault(heroName());
    m_isMaster = hero.master;
    m_stepBoost = hero.stepBoost;
}

void HeroWimbit::startBlink()
{
    setState(new HeroBlinkState(*this));
}

bool HeroWimbit::hasColorInChain(FollowerColor color) const
{
    return isChainColorEntry(color) && m_chainColors[static_cast<size_t>(followerColorIndex(color))];
}

void HeroWimbit::clearChainColors()
{
    // Only the four: once a colourless member has joined, none stays marked.
    for (const FollowerColor color : kFollowerColors)
        m_chainColors[static_cast<size_t>(followerColorIndex(color))] = false;
}

void HeroWimbit::markInChain(FollowerColor color)
{
    if (isChainColorEntry(color))
        m_chainColors[static_cast<size_t>(followerColorIndex(color))] = true;
}

// Needed when members leave: one colour cannot just be unmarked, as another member may still have
// it.
void HeroWimbit::recomputeChainColors()
{
    clearChainColors();
    for (Creature* member = getFollower(); member; member = member->getFollower())
        markInChain(member->getColor());
}

// Without a current state the answer is no, as in isInteractive, canMove and isZapperActive.
bool HeroWimbit::isVulnerable() const
{
    return currentState() && currentState()->isVulnerable();
}

bool HeroWimbit::isInteractive() const
{
    return currentState() && currentState()->isInteractive();
}

bool HeroWimbit::canMove() const
{
    return currentState() && currentState()->canMove();
}

void HeroWimbit::warp(WarpHole* fromHole, WarpHole* toHole)
{
    const engine::Ref<HeroState> keep = currentState();
    if (keep && fromHole && toHole)
        keep->warp(fromHole, toHole);
}

// Takes effect in any state, whereas trap is left to the current state, which may ignore it as a
// running zapper does.
void HeroWimbit::die()
{
    m_isDead = false;
    setState(new HeroDieState(*this));
}

void HeroWimbit::trap()
{
    const engine::Ref<HeroState> keep = currentState();
    if (keep)
        keep->trap();
}

void HeroWimbit::startZapper(float seconds)
{
    const engine::Ref<HeroState> keep = currentState();
    if (keep)
        keep->startZapper(seconds);
}

bool HeroWimbit::isZapperActive() const
{
    return currentState() && currentState()->isZapperActive();
}

void HeroWimbit::startEffect()
{
    if (m_effect)
        m_effect->start();
}

void HeroWimbit::stopEffect()
{
    if (m_effect)
        m_effect->stop();
}

void HeroWimbit::stop()
{
    const engine::Ref<HeroState> keep = currentState();
    if (keep)
        keep->stop();
}

void HeroWimbit::dash()
{
    const engine::Ref<HeroState> keep = currentState();
    if (keep)
        keep->dash();
}

int32_t HeroWimbit::doubleZapScore()
{
    // A doubling that would pass kMaxZapScore gives kMaxZapScore, so the score stays there until
    // it is reset.
    m_zapScore = m_zapScore * 2 > kMaxZapScore ? kMaxZapScore : m_zapScore * 2;
    return m_zapScore;
}

void HeroWimbit::recordCreaturePosition(Creature* creature)
{
    // The newest position goes to the front, so writeDetours takes them from the back to keep the
    // order in which they were recorded.
    if (creature)
        m_pickups.push_front(creature->getPosition());
}

FollowerColor HeroWimbit::addFollower(Creature* creature)
{
    appendFollower(creature);
    const FollowerColor color = creature ? creature->getColor() : FollowerColor::None;
    // Marking at once keeps the colour table right as the chain grows, without a recount.
    markInChain(color);
    return color;
}

engine::Vec2 HeroWimbit::cellCentre(const engine::Point& cell) const
{
    const Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    // Without a maze every cell maps to the origin.
    return maze ? maze->cellToPixel(cell) : engine::Vec2 { 0.0f, 0.0f };
}

void HeroWimbit::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    setPosition(cellCentre(cell));
}

void HeroWimbit::setPosition(const engine::Vec2& position)
{
    const engine::Vec2 old = getPosition();
    // An unchanged position skips the resorting of the sprite.
    if (old.x == position.x && old.y == position.y)
        return;
    m_shape->setPosition(position);
    // The front of the trail is the hero's own place, so it is overwritten and not added to.
    // Points are added only where the path needs a lasting corner.
    if (!m_trail.empty())
        m_trail.front() = position;
    if (m_image) {
        m_image->setPosition(position);
        if (GameScreen* screen = getScreen())
            screen->resortSprite(m_image.get());
    }
    if (m_effect)
        m_effect->setPositionXY(position.x, position.y - 1.0f);
}

// Puts the hero at a point with no past: the trail holds just that point, and recorded positions
// are forgotten.
void HeroWimbit::restartPath(const engine::Vec2& point)
{
    m_trail.clear();
    m_trail.push_front(point);
    m_pickups.clear();
    m_direction = Direction::None;
    m_shape->setPosition(point);
    if (m_image)
        m_image->setPosition(point);
}

void HeroWimbit::setRadius(float radius)
{
    // Read before the old shape is replaced, since the new circle has to take over its centre.
    const engine::Vec2 position = getPosition();
    m_shape = new CircleShape(radius);
    m_shape->setPosition(position);
}

// Writes each recorded position as a side trip from one point and back, and empties the list. With
// two positions and a leading point the trail receives the point, the first, the point, the second
// and the point again, which ends up at the front.
void HeroWimbit::writeDetours(const engine::Vec2& between, bool leadingPoint)
{
    if (leadingPoint)
        m_trail.push_front(between);
    while (!m_pickups.empty()) {
        m_trail.push_front(m_pickups.back());
        m_pickups.pop_back();
        if (!m_pickups.empty())
            m_trail.push_front(between);
    }
    m_trail.push_front(between);
}

// Advances the current step by the frame's time. Steer lets the newest held direction turn the
// hero round in mid-step; pickNext lets it go on from a reached cell. The warp states pass false
// for both, so the hero stops at the end of the step with progress 1.
void HeroWimbit::move(engine::FrameEvent& event, bool steer, bool pickNext)
{
    const float speed = m_controller ? m_controller->getSpeed() : 1.0f;
    // Computed on each call, so a change of the level's speed acts at once, even within a step.
    // Twice the speed halves the time per cell.
    m_secondsPerCell = kSecondsPerCell / (speed * m_speedFactor * m_stepBoost);
    if (steer && m_controller && !m_controller->getHeldDirections().empty()) {
        const Direction wanted = m_controller->getHeldDirections().back();
        const engine::Point back = directionStep(wanted);
        // True if the wanted step leads back to the cell being left. Going from (3, 5) to (4, 5),
        // a held step of (-1, 0) matches, because 3 - 4 is -1. For a standing hero both cells are
        // equal and no real step matches.
        if (m_cell.x - m_nextCell.x == back.x && m_cell.y - m_nextCell.y == back.y) {
            std::swap(m_cell, m_nextCell);
            std::swap(m_fromPoint, m_toPoint);
            // Swapping the ends and mirroring the progress keeps the hero on the same pixel: 0.3
            // of the way out becomes 0.7 of the way back.
            m_progress = 1.0f - m_progress;
            m_direction = opposite(m_direction);
            if (!m_pickups.empty()) {
                // After the swap m_fromPoint is the centre of the cell the hero was heading for,
                // so the side trips start from there.
                writeDetours(m_fromPoint, true);
                const engine::Vec2 newest = m_trail.front();
                m_trail.push_front(newest);
            }
            const engine::Vec2 here { m_fromPoint.x + (m_toPoint.x - m_fromPoint.x) * m_progress,
                m_fromPoint.y + (m_toPoint.y - m_fromPoint.y) * m_progress };
            // This point becomes the front that moves with the hero, and the one behind it stays
            // as the corner where it turned.
            m_trail.push_front(here);
        }
    }
    float leftover = 0.0f;
    m_progress += event.elapsed / m_secondsPerCell;
    if (m_progress > 1.0f) {
        // Time beyond the end of a step goes into the next one, so the pace does not depend on the
        // frame rate: 0.9 plus 0.25 arrives and starts the next step at 0.15. A call completes one
        // step at most, as the rest is capped at 1.
        leftover = std::min(m_progress - 1.0f, 1.0f);
        m_progress = 1.0f;
    }
    const engine::Vec2 old = getPosition();
    engine::Vec2 position { m_fromPoint.x + (m_toPoint.x - m_fromPoint.x) * m_progress,
        m_fromPoint.y + (m_toPoint.y - m_fromPoint.y) * m_progress };
    if (!m_trail.empty())
        m_trail.front() = position;
    // The exact comparison works because larger values were set to 1 above. A standing hero stays
    // at 1 and so looks for a step on each call.
    if (m_progress == 1.0f) {
        // The front already holds this position, so no leading point is needed.
        if (!m_pickups.empty())
            writeDetours(position, false);
        // Leaves the cell centre behind as a corner while its copy at the front moves on. A
        // standing hero adds nothing, so the trail does not grow.
        if (position.x != old.x || position.y != old.y)
            m_trail.push_front(position);
        m_cell = m_nextCell;
        m_fromPoint = m_toPoint = cellCentre(m_cell);
        m_direction = Direction::None;
        if (pickNext) {
            pickNextStep();
            // Progress below 1 shows that pickNextStep has found a step.
            if (m_progress < 1.0f) {
                m_progress = leftover;
                position = engine::Vec2 { m_fromPoint.x + (m_toPoint.x - m_fromPoint.x) * m_progress,
                    m_fromPoint.y + (m_toPoint.y - m_fromPoint.y) * m_progress };
            }
        }
    }
    setPosition(position);
    // Repeated because setPosition returns early when the hero has not moved.
    if (!m_trail.empty())
        m_trail.front() = position;
    // With a follower the trail must keep its length, as the chain still needs the older points.
    if (!getFollower())
        trimTrail(kLoneTrail);
}

void HeroWimbit::pickNextStep()
{
    if (!m_controller)
        return;
    const std::vector<Direction>& held = m_controller->getHeldDirections();
    Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    if (held.empty() || !maze)
        return;
    // The newest held direction comes first and older ones serve as fallback, so a hero whose new
    // direction is blocked keeps going the old way.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        const Direction direction = *it;
        const engine::Point step = directionStep(direction);
        const engine::Point target { m_cell.x + step.x, m_cell.y + step.y };
        if (!maze->isInside(target))
            continue;
        // Trying to walk through a secret edge reveals it. The type is read again below, so the
        // hero passes in the same call.
        if (maze->getEdgeType(m_cell, target) == EdgeType::Secret) {
            maze->setEdgeType(m_cell, target, EdgeType::RevealedSecret);
            m_controller->redrawMaze();
            m_controller->revealSecret(getPosition());
        }
        const EdgeType type = maze->getEdgeType(m_cell, target);
        if (type == EdgeType::Open || type == EdgeType::OneWay || type == EdgeType::RevealedSecret) {
            m_nextCell = target;
            m_fromPoint = cellCentre(m_cell);
            m_toPoint = cellCentre(target);
            m_progress = 0.0f;
            m_direction = direction;
            return;
        }
    }
    m_direction = Direction::None;
}

void HeroWimbit::selectFacing(Direction direction)
{
    if (!isHeading(direction))
        return;
    // Both selectors are picked by the same index, so their children have to be in direction
    // order.
    if (m_directionImages)
        m_directionImages->select(directionIndex(direction), 0.0f, false);
    if (m_docEffects)
        m_docEffects->select(directionIndex(direction), 0.0f, false);
}

void HeroWimbit::updateFacing()
{
    if (m_direction != Direction::None)
        selectFacing(m_direction);
    auto* walk = m_directionImages ? dynamic_cast<engine::AnimImage*>(m_directionImages->getSelected()) : nullptr;
    if (!walk)
        return;
    walk->play();
    // After a stop the frame rate falls by 1 with each call, so the walk runs down from 17 to 0 in
    // 17 calls and does not freeze at once. The last facing stays.
    if (m_direction != Direction::None)
        walk->setFrameRate(17.0f);
    else
        walk->setFrameRate(std::max(walk->getFrameRate() - 1.0f, 0.0f));
}

void HeroWimbit::beginWarpExit(WarpHole& exit)
{
    const engine::Point exitCell = exit.getCell();
    const engine::Vec2 centre = cellCentre(exitCell);
    // Shape and image are moved directly: setPosition would overwrite the front of the trail,
    // which still marks the hole the hero went into. The new centre is added after it.
    m_shape->setPosition(centre);
    if (m_image)
        m_image->setPosition(centre);
    m_trail.push_front(centre);
    m_fromPoint = centre;
    const engine::Point step = directionStep(exit.getEmergeDir());
    m_cell = exitCell;
    m_nextCell = engine::Point { exitCell.x + step.x, exitCell.y + step.y };
    // The step out starts at the hole and ends one cell away in its emerge direction.
    m_toPoint = cellCentre(m_nextCell);
    m_progress = 0.0f;
    m_direction = exit.getEmergeDir();
}

void HeroWimbit::attachGameView(GameScreen* screen)
{
    if (m_image)
        detachGameView();
    m_image = new engine::Container();
    const std::string name = heroName();
    Theme* creatureTheme = m_owner ? m_owner->getCreatureTheme() : nullptr;
    if (isMasterHero(name) && creatureTheme) {
        m_docEffects = new engine::Selector();
        m_image->addChild(m_docEffects.get());
        for (const char* effectName : { "docNorthFx", "docWestFx", "docSouthFx", "docWestFx" }) {
            engine::Ref<engine::ParticleSystem> effect = creatureTheme->createParticleEffect(effectName);
            // An empty effect takes the place of a missing one; otherwise the later children would
            // move up and selectFacing would pick the wrong one.
            if (!effect)
                effect = new engine::ParticleSystem();
            m_docEffects->addChild(effect.get());
            effect->start();
        }
    }
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    // Created once and kept, as detachGameView leaves it alone.
    if (!m_effect && theme) {
        m_effect = theme->createParticleEffect("shrinkHeroFx");
        if (m_effect && screen)
            screen->addToLayer(ScreenLayer::Sorted, m_effect.get());
    }
    m_directionImages = new engine::Selector();
    m_image->addChild(m_directionImages.get());
    for (const Direction facing : kDirections) {
        engine::Ref<engine::AnimImage> walk = new engine::AnimImage();
        walk->loadFrames(engine::formatChecked("res/themes/wimbits/%s", { name }) + directionName(facing), ".jpg", 0);
        walk->setFramePivot(1);
        m_directionImages->addChild(walk.get());
    }
    m_directionImages->select(directionIndex(Direction::South), 0.0f, false);
    m_directionImages->setSmoothType(1);
    m_image->setName("foregroundCharacter");
    m_image->setPosition(getPosition());
    if (screen)
        screen->addToLayer(ScreenLayer::Sorted, m_image.get());
    GridObject::attachGameView(screen);
}

void HeroWimbit::detachGameView()
{
    if (m_image) {
        m_image->setOwnFlags(engine::Component::Delete);
        m_image.reset();
    }
    m_directionImages.reset();
    if (m_docEffects) {
        m_docEffects->removeAllChildren();
        m_docEffects.reset();
    }
    if (m_spawnEffect) {
        m_spawnEffect->setOwnFlags(engine::Component::Delete);
        // Dropping the reference lets the next spawn create the effect anew.
        m_spawnEffect.reset();
    }
}

} // namespace game
