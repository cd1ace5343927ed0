/*
 * Runs a follower from its first fade-in at a cage until it leaves play, one state object per
 * stage. A state acts on the follower through its setters and hands over by giving setState the
 * next state, which runs the old exit and the new enter before it returns. Chain movement rests on
 * trails: the front point is the creature's live position, the back point is the oldest, and a
 * follower walks towards its leader's back point. Loose followers are driven by a mover instead,
 * whose place is copied onto the follower on every update.
 */
#include "game/creatures/FollowStates.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "game/creatures/HeroWimbit.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"
#include "game/world/Theme.h"
#include "game/world/WarpHole.h"

namespace game {

namespace {

// Adds the horizontal and vertical distances, which is the walking length along straight
// corridors: (0,0) to (30,40) gives 70, not 50.
float manhattan(const engine::Vec2& a, const engine::Vec2& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// Without a controller the factor is 1, so the movers keep their base pace.
float levelSpeed(const FollowWimbit& follower)
{
    const PlayEvents* controller = follower.getController();
    return controller ? controller->getSpeed() : 1.0f;
}

// The picture exists only while a game view is attached; without one the states still run and
// merely show nothing.
void scaleImage(FollowWimbit& follower, float scale)
{
    if (engine::Container* image = follower.getImage())
        image->setScale(scale);
}

void setImageAlpha(FollowWimbit& follower, float alpha)
{
    if (engine::Container* image = follower.getImage())
        image->setAlpha(alpha);
}

// Where a loose follower may stand: inside the maze, on a floor tile up to 5, not walled in.
bool isValidCell(const Maze& maze, const engine::Point& cell)
{
    // The inside test stands first, so tile and enclosure are looked up only for a cell of the
    // maze.
    return maze.isInside(cell) && maze.getFloorTile(cell) <= 5 && !maze.isEnclosed(cell);
}

// Takes the mover's place, cell and direction.
void followMover(FollowWimbit& follower, const Mover& mover)
{
    // moveInMaze just re-registers the follower and returns early while the cell is unchanged, so
    // it can be called on every frame of a walk.
    follower.moveInMaze(mover.getCell());
    follower.setPosition(mover.getPosition());
    follower.setDirection(mover.getDirection());
}

} // namespace

// The chain is let go before the flight state is entered. setState takes the follower's reference
// to this state away, so nothing of the state is touched afterwards.
void FollowerState::blasted()
{
    m_follower.detachChain();
    m_follower.setState(new FollowerBombBlastedState(m_follower));
}

// Starts fully transparent and at size zero. The spawned flag stays false until update has run the
// whole spawn time down.
void FollowerSpawnState::enter()
{
    m_follower.setSpawnedFlag(false);
    if (engine::Container* image = m_follower.getImage()) {
        image->setVisible(true);
        image->setAlpha(0.0f);
        image->setScaleXY(0.0f, 0.0f);
    }
    m_follower.setRadius(FollowWimbit::kCageRadius * m_follower.getSpeedFactor());
    m_follower.setPosition(m_follower.getSpawnCentre());
    m_timer = m_follower.getSpawnTime();
    if (m_follower.getSpeedFactor() > 0.5f)
        m_follower.playSound("ottumSpawn", 1.0f, 1.0f);
}

// The picture shows only in the last 0.15 seconds, while it shrinks from three times its size to
// normal. With 0.075 seconds left, fade is 0.5, so alpha is 0.5 and the scale is 2 times the speed
// factor; earlier, fade is clamped to 0 and nothing is seen.
void FollowerSpawnState::update(engine::FrameEvent& event)
{
    m_timer = std::max(m_timer - event.elapsed, 0.0f);
    const float fade = std::clamp(1.0f - m_timer * 6.6666665f, 0.0f, 1.0f);
    setImageAlpha(m_follower, fade);
    scaleImage(m_follower, (3.0f - 2.0f * fade) * m_follower.getSpeedFactor());
    if (m_timer <= 0.0f) {
        m_follower.setSpawnedFlag(true);
        // This is the cage state object the follower keeps, not a new one, so its enter has to
        // reset whatever an earlier stay left behind.
        m_follower.setState(m_follower.getCageState());
    }
}

// Runs again after a swap or a recage on the same object, so all three members get new values
// here.
void FollowerCageState::enter()
{
    m_follower.setCagedFlag(true);
    m_follower.setRadius(FollowWimbit::kCageRadius * m_follower.getSpeedFactor());
    // The trail stays empty in the cage, because setPosition rewrites a front point but does not
    // create one. Breaking free puts the first point back.
    m_follower.trail().clear();
    if (engine::Selector* eyes = m_follower.getEyeImages())
        eyes->select(0, 0.0f, false);
    m_blinks = engine::randomInt(0, 2);
    m_timer = engine::randomFloat(4.0f, 15.0f);
    m_armed = false;
}

// Does two independent jobs: it arms the cage once the hero has been far enough away, then blinks
// the eyes whenever the timer drops below zero.
void FollowerCageState::update(engine::FrameEvent& event)
{
    m_timer -= event.elapsed;
    PlayEvents* controller = m_follower.getController();
    HeroWimbit* hero = controller ? controller->getHero() : nullptr;
    const Maze* maze = m_follower.getMaze();
    if (!m_armed && hero && maze) {
        const float away = manhattan(hero->getPosition(), m_follower.getPosition());
        // A hero standing at the cage when it is entered cannot open it until he has stepped away.
        // With cells of 40 pixels he must be more than 36 pixels off; once armed, the cage stays
        // armed until it is entered again.
        if (away > 0.9f * static_cast<float>(maze->getCellSize()))
            m_armed = true;
    }
    if (m_timer >= 0.0f)
        return;
    engine::Selector* eyes = m_follower.getEyeImages();
    // Picture 1 is the closed one. Without eye pictures this is false, so the branch below can use
    // the pointer without a test.
    const bool closed = eyes && eyes->getSelectedIndex() == 1;
    if (closed) {
        eyes->select(0, 0.0f, false);
        // The count drops when the eyes close and is checked when they open. Starting from 2, the
        // first opening finds 1 and takes the short pause, the second finds 0 and takes the long
        // one, which makes a double blink; 0 and 1 both give a single blink.
        if (m_blinks < 1) {
            m_timer = engine::randomFloat(4.0f, 12.0f);
            m_blinks = engine::randomInt(0, 2);
        } else {
            m_timer = engine::randomFloat(0.3f, 0.7f);
        }
    } else {
        if (eyes)
            eyes->select(1, 0.0f, false);
        --m_blinks;
        m_timer = engine::randomFloat(0.15f, 0.3f);
    }
}

void FollowerCageState::touchedByHero(HeroWimbit* hero)
{
    if (!m_armed || !hero)
        return;
    // The position is recorded before the state changes, because the new state's enter adds the
    // follower to the hero's chain at once.
    hero->recordCreaturePosition(&m_follower);
    m_follower.setState(new FollowerBreakFreeState(m_follower, hero, true));
}

// Works on an unarmed cage too. With join false the follower does not enter the chain here but
// runs after its tail when the animation ends, and the hero pointer is stored without being used.
void FollowerCageState::releaseFromCage(HeroWimbit* hero)
{
    m_follower.setState(new FollowerBreakFreeState(m_follower, hero, false));
}

// The value makes no difference; the answer is setState's, which is true for a state that is not
// null.
bool FollowerCageState::retroFree(int32_t)
{
    return m_follower.setState(new FollowerRetroFreeState(m_follower));
}

// Slides from the centre of the present cell to the centre of the target in 0.3 seconds. The
// follower stays registered at its old cell during the slide.
void FollowerSwapState::enter()
{
    const Maze* maze = m_follower.getMaze();
    if (!maze)
        return;
    m_track.addKey(0.0f, maze->cellToPixel(m_follower.getCell()));
    m_track.addKey(0.3f, maze->cellToPixel(m_target));
    m_track.rewind();
}

void FollowerSwapState::update(engine::FrameEvent& event)
{
    m_track.advance(event.elapsed);
    m_follower.setPosition(m_track.getValue());
    if (m_track.isFinished())
        m_follower.setState(m_follower.getCageState());
}

// Doing the move here rather than at the track's end means that a swap cut short by another state
// still leaves the follower registered at the target, with the flag cleared for the next swap.
void FollowerSwapState::exit()
{
    m_follower.moveInMaze(m_target);
    m_follower.setSwappingFlag(false);
}

// Join is dropped when there is no hero, so enter can use m_hero after testing m_join alone.
FollowerBreakFreeState::FollowerBreakFreeState(FollowWimbit& follower, HeroWimbit* hero, bool join)
    : FollowerState(follower)
    , m_hero(hero)
    , m_join(join && hero)
{
    m_follower.playBreakFree();
}

void FollowerBreakFreeState::enter()
{
    m_follower.setCagedFlag(false);
    m_timer = 0.2f;
    m_phase = Phase::Shrinking;
    if (engine::AnimImage* pop = m_follower.getPopImage()) {
        pop->setCurrentFrame(0);
        pop->setVisible(true);
        pop->play();
    }
    // The cage emptied the trail, so the present position becomes its first point before the
    // follower joins the chain.
    m_follower.trail().push_front(m_follower.getPosition());
    if (m_join)
        m_hero->addFollower(&m_follower);
    if (engine::Container* image = m_follower.getImage())
        image->clearEffects();
    m_follower.setRadius(FollowWimbit::kChainRadius);
}

// Two halves of 0.2 seconds each: the cage picture shrinks to nothing, then the follower picture
// grows. The next state is chosen only when both are over.
void FollowerBreakFreeState::update(engine::FrameEvent& event)
{
    m_timer = std::max(m_timer - event.elapsed, 0.0f);
    engine::AnimImage* pop = m_follower.getPopImage();
    if (pop && pop->isVisible() && !pop->isPlaying())
        pop->setVisible(false);
    if (m_phase == Phase::Shrinking) {
        // The factor 5 maps the 0.2 seconds onto 1 to 0, so 0.1 seconds left gives half size.
        if (engine::Container* image = m_follower.getImage())
            image->setScaleXY(m_timer * 5.0f, m_timer * 5.0f);
        if (m_timer <= 0.0f) {
            // The pictures change places at size zero, where the switch cannot be seen.
            m_follower.selectMode(m_follower.getFollowIndex());
            m_timer = 0.2f;
            m_phase = Phase::Growing;
        }
        return;
    }
    scaleImage(m_follower, (1.0f - m_timer * 5.0f) * m_follower.getSpeedFactor());
    if (m_timer > 0.0f)
        return;
    // Requests that came during the animation were only noted and are settled here in order of
    // rank: a recage beats a blast, and a blast beats joining. A blast at this stage ends in
    // wandering, without the flight through the air.
    if (m_recage) {
        m_follower.recage();
    } else if (m_blast) {
        m_follower.detachChain();
        m_follower.setState(new FollowerWanderState(m_follower));
    } else if (m_join) {
        m_follower.setState(new FollowerTailWaitState(m_follower));
    } else {
        m_follower.setState(new FollowerChaseState(m_follower));
    }
}

// Hides the pop when the state ends before its animation has played out.
void FollowerBreakFreeState::exit()
{
    if (engine::AnimImage* pop = m_follower.getPopImage())
        pop->setVisible(false);
}

void FollowerTailWaitState::enter()
{
    m_follower.setRadius(FollowWimbit::kChainRadius);
}

// Stands still until its own position is the oldest point of the leader's trail, dropping the
// older points on the way. The comparison is exact, so the follower must not be moved while it
// waits. One point is always left to the leader, as it is his live position; if no match is found,
// the search goes on at the next update.
void FollowerTailWaitState::update(engine::FrameEvent&)
{
    Creature* leader = m_follower.getLeader();
    if (!leader) {
        m_follower.setState(new FollowerWanderState(m_follower));
        return;
    }
    std::deque<engine::Vec2>& ahead = leader->trail();
    while (ahead.size() >= 2) {
        if (ahead.back() == m_follower.getPosition()) {
            m_follower.setState(new FollowerFollowState(m_follower, true));
            return;
        }
        ahead.pop_back();
    }
}

bool FollowerTailWaitState::requestFree(float delay, int32_t index, int32_t count)
{
    return m_follower.beginFree(delay, index, count);
}

void FollowerFollowState::enter()
{
    Creature* leader = m_follower.getLeader();
    std::deque<engine::Vec2>& trail = m_follower.trail();
    if (!leader) {
        trail.clear();
        // This runs inside the outer setState, whose local reference keeps this object alive until
        // enter has returned.
        m_follower.setState(new FollowerWanderState(m_follower));
        return;
    }
    // After a chase or a warp the follower already has a trail of its own, which must not be
    // thrown away.
    if (!m_takeOver)
        return;
    trail.clear();
    std::deque<engine::Vec2>& ahead = leader->trail();
    // Moves the points behind the follower over to its own trail, oldest still at the back. With
    // the follower at P and a leader's trail of L, Q, P, B, the leader keeps L, Q, P and the
    // follower gets P, B.
    while (ahead.size() > 1 && !(ahead.back() == m_follower.getPosition())) {
        trail.push_front(ahead.back());
        ahead.pop_back();
    }
    trail.push_front(m_follower.getPosition());
}

// The 250 is a base speed in pixels per second; followTrail multiplies it by the level's speed.
// Losing the leader turns the follower loose.
void FollowerFollowState::advance(engine::FrameEvent& event)
{
    if (Creature* leader = m_follower.getLeader())
        m_follower.followTrail(event, leader, 250.0f, false);
    else
        m_follower.setState(new FollowerWanderState(m_follower));
}

bool FollowerFollowState::requestFree(float delay, int32_t index, int32_t count)
{
    m_follower.beginFree(delay, index, count);
    return true;
}

// The chain links stay as they are, and the warp state goes on trailing the same leader. A missing
// hole leaves the follower walking.
void FollowerFollowState::warp(WarpHole* fromHole, WarpHole* toHole)
{
    if (fromHole && toHole)
        m_follower.setState(new FollowerWarpState(m_follower, fromHole, toHole));
}

void FollowerWanderState::enter()
{
    Maze* maze = m_follower.getMaze();
    if (!maze)
        return;
    m_mover = new WanderMover(*maze);
    // At level speed 1 a cell takes 0.8 seconds, at speed 2 it takes 0.4.
    m_mover->setSecondsPerCell(0.8f / levelSpeed(m_follower));
    m_mover->placeAt(m_follower.getCell());
    m_mover->resume(m_follower.getPosition(), m_follower.getDirection());
    m_follower.trail().clear();
}

void FollowerWanderState::advance(engine::FrameEvent& event)
{
    if (!m_mover)
        return;
    m_mover->update(event);
    followMover(m_follower, *m_mover);
}

void FollowerWanderState::update(engine::FrameEvent& event)
{
    // A state change during the call would drop the follower's reference; this one keeps m_mover
    // usable for the lines below.
    const engine::Ref<FollowerState> keep = this;
    advance(event);
    const Maze* maze = m_follower.getMaze();
    if (!maze || !m_mover || isValidCell(*maze, m_follower.getCell()))
        return;
    // A follower that ended up on a forbidden cell is sent back to its spawn place. The mover has
    // to be placed there as well, or its next update would pull the follower back to where it was.
    const engine::Point home = maze->pixelToCell(m_follower.getSpawnCentre());
    m_follower.moveInMaze(home);
    m_follower.setPosition(m_follower.getSpawnCentre());
    m_mover->placeAt(home);
    m_follower.trail().clear();
}

void FollowerWanderState::touchedByHero(HeroWimbit* hero)
{
    if (!hero)
        return;
    hero->recordCreaturePosition(&m_follower);
    // The waiting state falls back to wandering when it finds no leader, so the follower has to be
    // in the chain by that state's first update.
    hero->addFollower(&m_follower);
    m_follower.playBreakFree();
    m_follower.setState(new FollowerTailWaitState(m_follower));
}

void FollowerChaseState::enter()
{
    Maze* maze = m_follower.getMaze();
    if (!maze)
        return;
    m_mover = new PathMover(*maze);
    m_mover->placeAt(m_follower.getCell());
    m_mover->resume(m_follower.getPosition(), m_follower.getDirection());
    // Five times the wandering pace: 0.16 seconds per cell at level speed 1.
    m_mover->setSecondsPerCell(0.8f / (5.0f * levelSpeed(m_follower)));
    m_mover->cellReachedSignal.connect(this, &FollowerChaseState::onTargetCell);
}

void FollowerChaseState::update(engine::FrameEvent& event)
{
    const engine::Ref<FollowerState> keep = this;
    PlayEvents* controller = m_follower.getController();
    HeroWimbit* hero = controller ? controller->getHero() : nullptr;
    // Asked anew on each update, since the chain's tail keeps moving during the chase.
    const engine::Point target = m_follower.getChainTailTarget();
    if (!m_mover || !hero || target == Maze::kNoCell) {
        m_follower.setState(new FollowerWanderState(m_follower));
        return;
    }
    m_mover->setTarget(target);
    m_mover->update(event);
    followMover(m_follower, *m_mover);
    if (m_mover->isDone()) {
        hero->addFollower(&m_follower);
        // False, because onTargetCell has been laying this follower's own trail throughout the
        // chase.
        m_follower.setState(new FollowerFollowState(m_follower, false));
    } else if (m_follower.getDirection() == Direction::None) {
        m_follower.setState(new FollowerWanderState(m_follower));
    }
}

// Fixes the live front point at the corner and puts a second copy before it as the new live point.
// A trail of p, A reaching B becomes B, B, A; the next setPosition overwrites the first B and the
// corner remains.
void FollowerChaseState::onTargetCell(const engine::Point& cell)
{
    const Maze* maze = m_follower.getMaze();
    std::deque<engine::Vec2>& trail = m_follower.trail();
    if (!maze)
        return;
    const engine::Vec2 corner = maze->cellToPixel(cell);
    if (trail.empty())
        trail.push_front(corner);
    else
        trail.front() = corner;
    trail.push_front(corner);
    const PlayEvents* controller = m_follower.getController();
    // The trail is trimmed at each corner, so a long chase does not pile up points.
    m_follower.trimTrail(controller ? controller->getFollowerSpacing() : FollowWimbit::kHeadSpacing);
}

FollowerWarpState::FollowerWarpState(FollowWimbit& follower, WarpHole* fromHole, WarpHole* toHole)
    : FollowerState(follower)
    , m_fromHole(fromHole)
    , m_toHole(toHole)
{
}

// The growth overshoots, reaching 1.25 at 0.1125 seconds and settling at 1 at 0.15.
void FollowerWarpState::enter()
{
    m_phase = Phase::Entering;
    m_reached = false;
    m_shrink.addKey(0.0f, m_follower.getSpeedFactor());
    m_shrink.addKey(0.15f, 0.0f);
    m_shrink.rewind();
    m_grow.addKey(0.0f, 0.0f);
    m_grow.addKey(0.1125f, 1.25f);
    m_grow.addKey(0.15f, 1.0f);
    m_grow.rewind();
}

// The phases run strictly in the order Entering, Waiting, Emerging, and a leader lost in any of
// them does not stop the warp: each phase has a way through without one.
void FollowerWarpState::update(engine::FrameEvent& event)
{
    const engine::Ref<FollowerState> keep = this;
    Creature* leader = m_follower.getLeader();
    const Maze* maze = m_follower.getMaze();
    if (!maze || !m_toHole)
        return;
    if (m_phase == Phase::Entering) {
        // With snap set, followTrail stops at the first trail point it reaches, and a result above
        // zero marks that arrival. It moves at twice the normal follow speed.
        if (!m_reached)
            m_reached = !leader || m_follower.followTrail(event, leader, 500.0f, true) > 0;
        m_shrink.advance(event.elapsed);
        scaleImage(m_follower, m_shrink.getValue());
        if (m_reached && m_shrink.isFinished()) {
            const engine::Point exit = m_toHole->getCell();
            const engine::Point step = directionStep(m_toHole->getEmergeDir());
            m_exitCentre = maze->cellToPixel(exit);
            m_beyond = maze->cellToPixel(engine::Point { exit.x + step.x, exit.y + step.y });
            m_phase = Phase::Waiting;
        }
        return;
    }
    if (m_phase == Phase::Waiting) {
        if (leader) {
            const PlayEvents* controller = m_follower.getController();
            const float spacing = controller ? controller->getFollowerSpacing() : FollowWimbit::kHeadSpacing;
            // This is the way from the exit along the trail to the leader. With a spacing of 40
            // the follower stays hidden until it is more than 48, so that it does not come out on
            // top of the leader.
            const float room = manhattan(m_exitCentre, leader->getTrailEnd()) + leader->getTrailLength();
            if (room <= 1.2f * spacing)
                return;
        }
        m_follower.setPosition(m_exitCentre);
        m_follower.moveInMaze(m_toHole->getCell());
        // Takes over the leader's oldest point as a corner, plus a live copy in front of it, and
        // removes it from the leader so that the next walk heads for the point after it. The
        // leader keeps at least one point.
        if (leader && leader->trail().size() > 1) {
            std::deque<engine::Vec2>& ahead = leader->trail();
            std::deque<engine::Vec2>& trail = m_follower.trail();
            if (trail.empty())
                trail.push_front(ahead.back());
            else
                trail.front() = ahead.back();
            trail.push_front(ahead.back());
            ahead.pop_back();
        }
        m_path.addKey(0.0f, m_exitCentre);
        // The way out at 250 pixels per second, so 50 pixels take 0.2 seconds. It is used only
        // when there is no leader to follow.
        m_path.addKey(manhattan(m_exitCentre, m_beyond) / 250.0f, m_beyond);
        m_path.rewind();
        m_arrived = false;
        m_phase = Phase::Emerging;
        return;
    }
    m_grow.advance(event.elapsed);
    m_path.advance(event.elapsed);
    scaleImage(m_follower, m_grow.getValue());
    if (!leader) {
        m_follower.setPosition(m_path.getValue());
        m_arrived = m_path.isFinished();
    } else if (m_arrived) {
        m_follower.followTrail(event, leader, 250.0f, false);
    } else {
        // Comes out at three quarters of the follow speed until the first trail point is reached,
        // then goes on at full speed.
        m_arrived = m_follower.followTrail(event, leader, 187.5f, true) > 0;
    }
    if (m_grow.isFinished() && m_arrived) {
        if (leader)
            m_follower.setState(new FollowerFollowState(m_follower, false));
        else
            m_follower.setState(new FollowerWanderState(m_follower));
    }
}

bool FollowerWarpState::requestFree(float delay, int32_t index, int32_t count)
{
    m_follower.beginFree(delay, index, count);
    return true;
}

// Throws the follower to its landing cell in one second. The picture swells to 1.5 by a third of
// the flight, holds until half way and is back at 1 on landing.
void FollowerBombBlastedState::enter()
{
    Maze* maze = m_follower.getMaze();
    if (!maze)
        return;
    m_targetCell = maze->getRandomFreeCell();
    // A maze without a free cell leaves the follower where it stands.
    if (m_targetCell == Maze::kNoCell)
        m_targetCell = maze->pixelToCell(m_follower.getPosition());
    m_targetPoint = maze->cellToPixel(m_targetCell);
    m_path.addKey(0.0f, m_follower.getPosition());
    engine::Vec2Key landing;
    landing.time = 1.0f;
    landing.value = m_targetPoint;
    landing.easeInTime = 0.5f;
    landing.easeInSpeed = 0.125f;
    // The landing key carries easing values, which the addKey with a time and a value does not
    // take, so it goes in through the curve.
    m_path.curve().addKey(landing);
    m_scale.addKey(0.0f, 1.0f);
    m_scale.addKey(0.333f, 1.5f);
    m_scale.addKey(0.5f, 1.5f);
    m_scale.addKey(1.0f, 1.0f);
    m_path.rewind();
    m_scale.rewind();
    m_follower.setPosition(m_path.getValue());
    scaleImage(m_follower, m_scale.getValue());
    m_follower.playSound(engine::formatChecked("ottumBombed%d", { engine::randomInt(1, 3) }), 1.0f,
        engine::randomFloat(0.8f, 1.25f));
}

void FollowerBombBlastedState::update(engine::FrameEvent& event)
{
    m_path.advance(event.elapsed);
    m_scale.advance(event.elapsed);
    m_follower.setPosition(m_path.getValue());
    scaleImage(m_follower, m_scale.getValue());
    if (m_path.isFinished()) {
        const engine::Ref<FollowerState> keep = this;
        // During the flight the follower stayed registered at its old cell. It must be moved
        // before wandering begins, since that state places its mover at the follower's cell.
        m_follower.setCell(m_targetCell);
        m_follower.setState(new FollowerWanderState(m_follower));
    }
}

void FollowerFreeState::enter()
{
    m_follower.setCagedFlag(false);
    m_follower.setBeingFreedFlag(true);
}

// Marks the end of the delay and starts the shrinking. The first of several freed together plays
// the combo chime, higher for more of them: 3 give a pitch of 1.1, and from 7 on it stays at 1.5.
// Every second one adds a voice, so five freed followers give three voices.
void FollowerFreeState::playFreeEffects()
{
    if (Theme* theme = m_follower.getOwner() ? m_follower.getOwner()->getCreatureTheme() : nullptr)
        m_effect = theme->createParticleEffect(std::string("freeFx") + colorName(m_follower.getColor()));
    if (m_effect) {
        m_effect->setPosition(m_follower.getPosition());
        m_effect->start();
        if (GameScreen* screen = m_follower.getScreen())
            screen->addToLayer(ScreenLayer::Effects, m_effect.get());
        m_effect->setDeleteWhenDone(true);
    }
    m_shrinking = true;
    m_follower.playSound("wimbitFreeChime", 0.5f, 1.5f);
    if (m_index == 0 && m_count > 1)
        m_follower.playSound("comboChime", 1.2f, std::min(0.8f + 0.1f * static_cast<float>(m_count), 1.5f));
    if (m_index % 2 == 0)
        m_follower.playSound(engine::formatChecked("wimbitFreed%d", { engine::randomInt(1, 6) }), 0.75f,
            engine::randomFloat(1.0f, 1.3f));
}

// Waits out the delay, then shrinks and fades for half a second: with 0.25 seconds left, both size
// and alpha are at one half.
void FollowerFreeState::update(engine::FrameEvent& event)
{
    if (!m_shrinking) {
        m_delay -= event.elapsed;
        if (m_delay < 0.0f)
            playFreeEffects();
        return;
    }
    m_timer = std::max(m_timer - event.elapsed, 0.0f);
    const float size = 2.0f * m_timer;
    scaleImage(m_follower, size * m_follower.getSpeedFactor());
    setImageAlpha(m_follower, size);
    // Once dead, the follower stops here, so leavePlay is not run a second time.
    if (m_timer > 0.0f || m_follower.isDead())
        return;
    m_effect.reset();
    if (PlayEvents* controller = m_follower.getController())
        controller->refreshChainColors();
    m_follower.leavePlay();
}

// Reached from the cage state, so there is no chain to close and no delay to wait for.
void FollowerRetroFreeState::enter()
{
    m_follower.setCagedFlag(false);
    m_follower.setBeingFreedFlag(true);
    if (Theme* theme = m_follower.getOwner() ? m_follower.getOwner()->getCreatureTheme() : nullptr)
        m_effect = theme->createParticleEffect("freeFxRetro");
    if (m_effect) {
        m_effect->setDeleteWhenDone(true);
        m_effect->setPosition(m_follower.getPosition());
        m_effect->start();
        if (GameScreen* screen = m_follower.getScreen())
            screen->addToLayer(ScreenLayer::Effects, m_effect.get());
    }
    if (engine::AnimImage* pop = m_follower.getPopImage()) {
        pop->setCurrentFrame(0);
        pop->setVisible(true);
        pop->play();
        pop->setScale(m_follower.getSpeedFactor());
    }
    // No picture has the index -1, so neither cage nor follower is selected while the pop and the
    // effect play.
    m_follower.selectMode(-1);
}

void FollowerRetroFreeState::update(engine::FrameEvent&)
{
    // A theme without the effect frees at once.
    if (m_follower.isDead() || (m_effect && !m_effect->isDone()))
        return;
    m_effect.reset();
    if (PlayEvents* controller = m_follower.getController())
        controller->refreshChainColors();
    m_follower.leavePlay();
}

} // namespace game
