/*
 * Holds what lasts across a follower's states: shape, pictures, maze registration, trail and chain
 * links. Requests are forwarded to the current state under a local reference, because the handler
 * may replace that state through setState. A move has two halves: moveInMaze changes the cell
 * lists, while setPosition moves the shape, the pictures and the trail's front point. In a chain,
 * followTrail takes points from the back of the leader's trail into the follower's own, and
 * beginFree hands a freed member's points to its leader so that those behind can walk on.
 */
#include "game/creatures/FollowWimbit.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "game/creatures/BombWimbit.h"
#include "game/creatures/FollowStates.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/OneUpWimbit.h"
#include "game/world/CageSpawner.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"
#include "game/world/Theme.h"

namespace game {

namespace {

GridObject* createFollower(Level* owner)
{
    return new FollowWimbit(owner);
}

// Types other than bomb and extra life get the plain follower.
Follower* makeFollowerOfType(Level* owner, CageType type)
{
    if (type == CageType::Bomb)
        return new BombWimbit(owner);
    if (type == CageType::ExtraLife)
        return new OneUpWimbit(owner);
    return new FollowWimbit(owner);
}

// Adds an image even when there is no theme or bitmap, so the indexes that the selectors rely on
// stay the same.
void addImage(engine::Container& parent, Theme* theme, const std::string& name)
{
    engine::Bitmap* bitmap = theme ? theme->getImage(name) : nullptr;
    engine::Ref<engine::Image> image = new engine::Image(bitmap);
    parent.addChild(image.get());
}

// Sets the Delete flag instead of taking the picture out of its layer here.
void markForRemoval(engine::Component* component)
{
    if (component)
        component->setOwnFlags(engine::Component::Delete);
}

} // namespace

FollowWimbit::FollowWimbit(Level* owner)
    : Follower(owner)
{
    if (Maze* maze = getMaze())
        m_pathFinder.resizeToMaze(*maze);
    // The shape must exist from the start, since setPosition uses it without a test.
    m_shape = new CircleShape(kCageRadius);
}

// These two are the pictures added to screen layers; the others are children of m_image.
FollowWimbit::~FollowWimbit()
{
    markForRemoval(m_image.get());
    markForRemoval(m_popImage.get());
}

// One record for the class, built on the first call. Its address serves as the class's identity,
// as in swapWithNeighbour.
const ClassRecord& FollowWimbit::classRecord()
{
    static const ClassRecord record { "FollowWimbit", &createFollower, ObjectKind::Follower };
    return record;
}

void FollowWimbit::registerClasses()
{
    setFollowerMaker(&makeFollowerOfType);
}

Maze* FollowWimbit::getMaze() const
{
    return m_owner ? m_owner->getMaze() : nullptr;
}

Theme* FollowWimbit::creatureTheme() const
{
    return m_owner ? m_owner->getCreatureTheme() : nullptr;
}

Theme* FollowWimbit::levelTheme() const
{
    return m_owner ? m_owner->getTheme() : nullptr;
}

void FollowWimbit::playSound(const std::string& name, float volume, float pitch)
{
    if (Theme* theme = creatureTheme())
        theme->playSound(name, volume, pitch);
}

void FollowWimbit::playLevelSound(const std::string& name, float volume, float pitch)
{
    if (Theme* theme = levelTheme())
        theme->playSound(name, volume, pitch);
}

// The spawner's cell counts even when the follower has walked elsewhere. Without a spawner it is
// the follower's own cell, and without a maze its present position.
engine::Vec2 FollowWimbit::getSpawnCentre() const
{
    const Maze* maze = getMaze();
    if (!maze)
        return getPosition();
    return maze->cellToPixel(m_spawnSource ? m_spawnSource->getCell() : m_cell);
}

void FollowWimbit::update(engine::FrameEvent& event)
{
    updateState(event);
}

void FollowWimbit::updateState(engine::FrameEvent& event)
{
    if (const engine::Ref<FollowerState> running = m_state)
        running->update(event);
}

void FollowWimbit::advance(engine::FrameEvent& event)
{
    if (const engine::Ref<FollowerState> running = m_state)
        running->advance(event);
}

// Ends the old state and enters the new one before returning. Passing the state that is already
// current runs its exit and then its enter again. Null is refused and changes nothing.
bool FollowWimbit::setState(FollowerState* state)
{
    if (!state)
        return false;
    // Needed because enter may itself call setState, which would otherwise release the new state
    // while its enter is still running.
    const engine::Ref<FollowerState> keep = state;
    if (m_state) {
        const engine::Ref<FollowerState> old = m_state;
        // The follower has no state during exit, so requests that come in then find nothing to
        // forward to.
        m_state.reset();
        old->exit();
    }
    m_state = state;
    state->enter();
    return true;
}

bool FollowWimbit::requestFree(float delay, int32_t index, int32_t count)
{
    const engine::Ref<FollowerState> keep = m_state;
    return keep && keep->requestFree(delay, index, count);
}

bool FollowWimbit::isRoaming() const
{
    return m_state && m_state->isRoaming();
}

// Answers whether a touch would open the cage: true in an armed cage state, false in the other
// states.
bool FollowWimbit::isCageTouched() const
{
    return m_state && m_state->isCageArmed();
}

void FollowWimbit::touchedByHero(HeroWimbit* hero)
{
    if (const engine::Ref<FollowerState> keep = m_state)
        keep->touchedByHero(hero);
}

void FollowWimbit::releaseFromCage(HeroWimbit* hero)
{
    if (const engine::Ref<FollowerState> keep = m_state)
        keep->releaseFromCage(hero);
}

void FollowWimbit::warp(WarpHole* fromHole, WarpHole* toHole)
{
    if (const engine::Ref<FollowerState> keep = m_state)
        keep->warp(fromHole, toHole);
}

void FollowWimbit::requestRecage()
{
    if (const engine::Ref<FollowerState> keep = m_state)
        keep->requestRecage();
}

void FollowWimbit::blast(GridObject* source)
{
    if (const engine::Ref<FollowerState> keep = m_state)
        keep->blast(source);
}

bool FollowWimbit::retroFree(int32_t value)
{
    const engine::Ref<FollowerState> keep = m_state;
    return keep && keep->retroFree(value);
}

// Takes the colour from the spawner, or None without one, and renews the kept states.
void FollowWimbit::setSpawnSource(CageSpawner* spawner)
{
    m_spawnSource = spawner;
    const FollowerColor color = spawner ? spawner->getColor() : FollowerColor::None;
    // Has to be worked out before m_color is overwritten, as it compares the old colour with the
    // new.
    const bool repaint = color != m_color && m_image && getScreen();
    m_color = color;
    buildStates();
    // A follower added to the screen before its spawner was known shows the spawner's colour.
    if (repaint)
        attachGameView(getScreen());
}

// Replaces the two kept states. One that is running at the time lives on through m_state.
void FollowWimbit::buildStates()
{
    m_spawnState = new FollowerSpawnState(*this);
    m_cageState = new FollowerCageState(*this);
}

// A source that is not a cage spawner leaves the follower unstarted.
void FollowWimbit::startSpawn(PlayEvents* level, GridObject* source, float speed, float spawnTime)
{
    auto* spawner = dynamic_cast<CageSpawner*>(source);
    if (!spawner)
        return;
    setSpawnSource(spawner);
    start(level, speed, spawnTime);
}

// Stores speed and spawn time first, because the spawn state's enter, run by the last line, reads
// both.
void FollowWimbit::start(PlayEvents* level, float speedFactor, float spawnTime)
{
    m_controller = level;
    m_speedFactor = speedFactor;
    m_spawnTime = spawnTime;
    if (m_spawnSource)
        moveInMaze(m_spawnSource->getCell());
    const engine::Vec2 centre = getSpawnCentre();
    setPosition(centre);
    m_trail.clear();
    // The trail begins with one point, the live position that setPosition will keep up to date.
    m_trail.push_front(centre);
    if (GameScreen* screen = getScreen(); screen && m_image)
        screen->resortSprite(m_image.get());
    if (!m_spawnState)
        buildStates();
    setState(m_spawnState.get());
}

// Puts the follower on the cell's centre, whereas moveInMaze leaves its position alone.
void FollowWimbit::setCell(const engine::Point& cell)
{
    // Goes before the base call, as it needs the old m_cell to find the list the follower is in.
    moveInMaze(cell);
    GridObject::setCell(cell);
    if (const Maze* maze = getMaze())
        setPosition(maze->cellToPixel(cell));
}

// Keeps the rule that a living follower is listed under m_cell. A dead one is taken off its old
// cell and not listed again.
void FollowWimbit::moveInMaze(const engine::Point& cell)
{
    if (cell == m_cell)
        return;
    // The cell lists hold counted references, so leaving one could release the last of them in the
    // middle of this method.
    const engine::Ref<FollowWimbit> keep = this;
    Maze* maze = getMaze();
    if (maze)
        maze->removeCellObject(m_cell, this);
    m_cell = cell;
    if (maze && !m_dead)
        maze->addCellObject(m_cell, this);
}

// Takes the follower off the maze before marking it dead. The local reference keeps it alive until
// both are done.
void FollowWimbit::leavePlay()
{
    const engine::Ref<FollowWimbit> keep = this;
    if (Maze* maze = getMaze())
        maze->removeCellObject(m_cell, this);
    setDead(true);
}

// Moves everything that has a place, and overwrites the trail's front point, so a corner that is
// to last needs a second point in front of it. An empty trail stays empty.
void FollowWimbit::setPosition(const engine::Vec2& position)
{
    m_shape->setPosition(position);
    if (m_image)
        m_image->setPosition(position);
    if (m_popImage)
        m_popImage->setPosition(position);
    if (!m_trail.empty())
        m_trail.front() = position;
    if (GameScreen* screen = getScreen(); screen && m_image)
        screen->resortSprite(m_image.get());
}

// Makes a new shape instead of changing the old one, so the position has to be carried over.
void FollowWimbit::setRadius(float radius)
{
    const engine::Vec2 position = getPosition();
    m_shape = new CircleShape(radius);
    m_shape->setPosition(position);
}

void FollowWimbit::setColor(FollowerColor color)
{
    m_color = color;
    const engine::Vec2 position = getPosition();
    if (GameScreen* screen = getScreen())
        attachGameView(screen);
    // Attaching the view ends with the cage picture selected, so the follow picture is chosen
    // after it.
    selectMode(m_followIndex);
    setPosition(position);
}

// None has a picture too, the fifth, so a follower that has stopped faces south.
void FollowWimbit::setDirection(Direction direction)
{
    m_direction = direction;
    if (m_directionImages && direction >= Direction::North && direction <= Direction::None)
        m_directionImages->select(directionIndex(direction), 0.0f, false);
}

void FollowWimbit::selectMode(int32_t index)
{
    if (m_modeImages)
        m_modeImages->select(index, 0.0f, false);
}

int32_t FollowWimbit::getSelectedMode() const
{
    return m_modeImages ? m_modeImages->getSelectedIndex() : -1;
}

// The count before adding is the new picture's index: the cage is added first and gets 0, the
// follow picture gets 1.
int32_t FollowWimbit::addModePicture(engine::Component* picture)
{
    const int32_t index = m_modeImages->getCount();
    m_modeImages->addChild(picture);
    return index;
}

// Builds the pictures anew, dropping a view that is already there. The mode selector has to exist
// before the loaders run, since they add their pictures to it. The pop image has a layer of its
// own, so scaling the follower does not scale the pop.
void FollowWimbit::attachGameView(GameScreen* screen)
{
    if (m_image)
        detachGameView();
    m_image = new engine::Container();
    m_modeImages = new engine::Selector();
    m_image->addChild(m_modeImages.get());
    loadCageImages(screen);
    loadFollowImages(screen);
    loadPopImages(screen);
    m_image->setName("backgroundCharacter");
    m_image->setPosition(getPosition());
    if (screen)
        screen->addToLayer(ScreenLayer::Sorted, m_image.get());
    selectMode(m_cageIndex);
    m_cageImage->setSmoothType(1);
    // The random value keeps the cages from all wobbling alike.
    m_cageImage->addEffect(new engine::SineWobble(0.5f, engine::randomFloat(3.0f, 6.0f), 0.0f, 2.0f, 0.0f));
    GridObject::attachGameView(screen);
}

void FollowWimbit::loadCageImages(GameScreen*)
{
    Theme* theme = creatureTheme();
    const std::string color = colorName(m_color);
    m_cageImage = new engine::Container();
    m_cageIndex = addModePicture(m_cageImage.get());
    // Index 0 shows the open eyes and 1 the closed ones, as the cage state expects.
    m_eyeImages = new engine::Selector();
    m_cageImage->addChild(m_eyeImages.get());
    addImage(*m_eyeImages, theme, engine::formatChecked("trapped%s0", { color }));
    addImage(*m_eyeImages, theme, engine::formatChecked("trapped%s1", { color }));
    m_eyeImages->select(0, 0.0f, false);
    m_bubbleImage = new engine::Container();
    m_cageImage->addChild(m_bubbleImage.get());
    addImage(*m_bubbleImage, theme, "bubbleCage");
}

void FollowWimbit::loadFollowImages(GameScreen*)
{
    Theme* theme = creatureTheme();
    const std::string color = colorName(m_color);
    m_followImage = new engine::Container();
    m_followIndex = addModePicture(m_followImage.get());
    m_directionImages = new engine::Selector();
    m_followImage->addChild(m_directionImages.get());
    // The order has to match directionIndex. The second S at the end is the picture for no
    // direction.
    for (const char* facing : { "N", "E", "S", "W", "S" })
        addImage(*m_directionImages, theme, engine::formatChecked("follow%s", { color }) + facing);
    m_directionImages->select(directionIndex(Direction::South), 0.0f, false);
}

void FollowWimbit::loadPopImages(GameScreen* screen)
{
    m_popImage = new engine::AnimImage();
    m_popImage->loadFrames("res/Themes/Wimbits/BubblePop", ".jpg", 0);
    m_popImage->setFrameRate(10.0f);
    m_popImage->setVisible(false);
    m_popImage->setFramePivot(1);
    // Without looping the animation stops by itself, which is how the break-free state knows when
    // to hide it.
    m_popImage->setLooping(false);
    m_popImage->setPosition(getPosition());
    if (screen)
        screen->addToLayer(ScreenLayer::Effects, m_popImage.get());
}

// Flags the two top pictures for removal and drops the references to their parts, so later calls
// find null and skip the drawing.
void FollowWimbit::detachGameView()
{
    if (m_image) {
        m_image->clearEffects();
        markForRemoval(m_image.get());
        m_modeImages.reset();
        m_cageImage.reset();
        m_eyeImages.reset();
        m_followImage.reset();
        m_bubbleImage.reset();
        m_directionImages.reset();
        m_image.reset();
    }
    if (m_popImage) {
        markForRemoval(m_popImage.get());
        m_popImage.reset();
    }
    GridObject::detachGameView();
}

void FollowWimbit::playBreakFree()
{
    playSound(engine::formatChecked("wimbitBreakFree%d", { engine::randomInt(1, 2) }), 1.0f,
        engine::randomFloat(0.9f, 1.1f));
    playSound("bubblePop", 1.0f, 1.0f);
}

// Puts the follower back into a cage at the cell it is over. The cage state's enter restores the
// radius and empties the trail.
bool FollowWimbit::recage()
{
    playSound(engine::formatChecked("wimbitCaged%d", { engine::randomInt(1, 3) }), 1.0f,
        engine::randomFloat(0.8f, 1.2f));
    if (const Maze* maze = getMaze()) {
        // A cage stands on a cell: a follower caught between two goes back onto the one it was over.
        const engine::Point cell = maze->pixelToCell(getPosition());
        moveInMaze(cell);
        setPosition(maze->cellToPixel(cell));
    }
    selectMode(m_cageIndex);
    return setState(m_cageState.get());
}

// Starts the freeing and takes the follower out of the chain, joining its neighbours to each
// other. Its own points go to the back of the leader's trail, so the one behind still has an
// unbroken way to walk.
bool FollowWimbit::beginFree(float delay, int32_t index, int32_t count)
{
    if (!setState(new FollowerFreeState(*this, delay, index, count)))
        return false;
    const engine::Ref<FollowWimbit> keep = this;
    // Local references hold both neighbours while the links between them are rewritten.
    const engine::Ref<Creature> leader = m_leader;
    const engine::Ref<Creature> follower = m_follower;
    if (leader) {
        std::deque<engine::Vec2>& ahead = leader->trail();
        // With a leader's trail of L, A and an own trail of P, B this gives L, A, P, P, B; the
        // loop further down removes the repeated P and leaves L, A, P, B.
        m_trail.push_front(getPosition());
        while (!m_trail.empty()) {
            ahead.push_back(m_trail.front());
            m_trail.pop_front();
        }
        for (size_t i = 1; i < ahead.size();) {
            if (ahead[i] == ahead[i - 1])
                ahead.erase(ahead.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        if (follower)
            follower->setLeader(leader.get());
        // Null when nobody walks behind, which makes the leader the new tail.
        leader->setFollower(follower.get());
    } else if (follower) {
        // With no leader to hand it to, the one behind is cut loose and turns to wandering in its
        // own state.
        follower->setLeader(nullptr);
    }
    setLeader(nullptr);
    setFollower(nullptr);
    return true;
}

// The cell under the oldest point of the last member's trail, which is where the chain's way ends.
// kNoCell means that there is nothing to chase.
engine::Point FollowWimbit::getChainTailTarget() const
{
    HeroWimbit* hero = m_controller ? m_controller->getHero() : nullptr;
    const Maze* maze = getMaze();
    if (!hero || !maze)
        return Maze::kNoCell;
    Creature* tail = hero->getChainTail();
    if (tail->trail().empty())
        return tail->getCell();
    return maze->pixelToCell(tail->trail().back());
}

// A path of fewer than two entries counts as out of reach.
bool FollowWimbit::canReachChainTail()
{
    const engine::Point target = getChainTailTarget();
    if (target == Maze::kNoCell)
        return false;
    const engine::Ref<Path> path = m_pathFinder.findPath(m_cell, target);
    return path && path->size() >= 2;
}

// Picks a random partner among the neighbours behind open edges, at most one per direction, and
// slides both into each other's cell.
void FollowWimbit::swapWithNeighbour()
{
    const Maze* maze = getMaze();
    if (m_isSwapping || !maze)
        return;
    std::vector<FollowWimbit*> candidates;
    for (const Direction direction : kDirections) {
        const engine::Point step = directionStep(direction);
        const engine::Point next { m_cell.x + step.x, m_cell.y + step.y };
        if (!maze->isInside(next) || maze->getEdgeType(m_cell, next) != EdgeType::Open)
            continue;
        FollowWimbit* candidate = nullptr;
        if (const MazeCell::ObjectList* objects = const_cast<Maze*>(maze)->getCellObjects(next)) {
            for (const engine::Ref<GridObject>& object : *objects) {
                auto* other = dynamic_cast<FollowWimbit*>(object.get());
                // Comparing the records' addresses demands this very class, so a follower of a
                // derived class with its own record is passed over although the cast succeeds.
                if (other && other != this && &other->getClassRecord() == &classRecord()
                    && !other->isSwapping() && !other->isDead())
                    candidate = other;
            }
        }
        if (candidate)
            candidates.push_back(candidate);
    }
    if (candidates.empty())
        return;
    // The draw runs from 1 to the number of candidates, hence the minus one for the index.
    const int32_t pick = engine::randomInt(1, static_cast<int32_t>(candidates.size()));
    const engine::Ref<FollowWimbit> other = candidates[static_cast<size_t>(pick - 1)];
    const engine::Point mine = m_cell;
    swapTo(other->getCell());
    other->swapTo(mine);
}

void FollowWimbit::swapTo(const engine::Point& cell)
{
    // Stays set until the swap state's exit, so the follower is not drawn into a second swap while
    // it slides.
    m_isSwapping = true;
    setState(new FollowerSwapState(*this, cell));
}

namespace {

float manhattan(const engine::Vec2& a, const engine::Vec2& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// The point a distance along the way from one point to another; a way of no length keeps the point.
engine::Vec2 stepTowards(const engine::Vec2& from, const engine::Vec2& to, float distance)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a length that is not a number also keeps the point.
    if (!(length > 0.0f))
        return from;
    return engine::Vec2 { from.x + dx / length * distance, from.y + dy / length * distance };
}

// Horizontal difference wins over vertical: from (10,10) to (12,40) is East. Larger y is South,
// and equal points give None.
Direction facingTowards(const engine::Vec2& from, const engine::Vec2& to)
{
    if (to.x > from.x)
        return Direction::East;
    if (to.x < from.x)
        return Direction::West;
    if (to.y > from.y)
        return Direction::South;
    if (to.y < from.y)
        return Direction::North;
    return Direction::None;
}

} // namespace

// Walks towards the leader along his trail without coming closer than the spacing, and returns how
// many trail ends were reached. With snap it stops at the first of them, which the warp uses to
// notice its arrival.
int32_t FollowWimbit::followTrail(engine::FrameEvent& event, Creature* leader, float speed, bool snap)
{
    if (!leader)
        return 0;
    const float controllerSpacing = m_controller ? m_controller->getFollowerSpacing() : kHeadSpacing;
    // The first one behind the head keeps the head's spacing, the rest the controller's.
    const float spacing = leader->getLeader() ? controllerSpacing : kHeadSpacing;
    engine::Vec2 position = getPosition();
    speed *= m_controller ? m_controller->getSpeed() : 1.0f;
    const float dt = event.elapsed;
    // The way along the trail, not the straight line: the gap to the trail's end plus the trail's
    // own length.
    const float distance = manhattan(position, leader->getTrailEnd()) + leader->getTrailLength();
    if (distance <= spacing)
        return 0;
    // Limited by both the room and the speed: a distance of 60 with spacing 40 leaves 20, and 250
    // pixels per second over 0.1 seconds allow 25, so it walks 20.
    float budget = std::min(distance - spacing, speed * dt);
    // A follower more than two spacings behind uses up time a hundred times more slowly, so the
    // budget alone limits its step.
    const float clockSpeed = distance > 2.0f * spacing ? speed * 100.0f : speed;
    float time = dt;
    int32_t reached = 0;
    std::deque<engine::Vec2>& ahead = leader->trail();
    while (budget > 0.0f && time > 0.0f) {
        const engine::Vec2 end = leader->getTrailEnd();
        const float gap = manhattan(position, end);
        float move = 0.0f;
        if (gap <= budget && gap < time * clockSpeed) {
            // The corner passes from the leader's trail into this one, with a live point before
            // it. The leader's last point stays, being his own position.
            if (ahead.size() > 1) {
                if (!m_trail.empty())
                    m_trail.front() = end;
                m_trail.push_front(end);
                ahead.pop_back();
            } else if (gap == 0.0f) {
                // Already standing on the leader's only point; going on would repeat the loop
                // without any progress.
                break;
            }
            move = gap;
            ++reached;
            time = snap ? 0.0f : time - gap / clockSpeed;
        } else {
            move = std::min(budget, time * clockSpeed);
            time = 0.0f;
        }
        // Lands exactly on the point instead of on a computed value, because trail points are
        // compared for equality elsewhere.
        position = gap > 0.0f && move >= gap ? end : stepTowards(position, end, move);
        setPosition(position);
        budget -= move;
    }
    // Points of a member with someone behind are consumed by that one; the tail has nobody, so it
    // trims its own.
    if (!m_follower)
        trimTrail(controllerSpacing);
    setDirection(facingTowards(getPosition(), leader->getTrailEnd()));
    return reached;
}

} // namespace game
