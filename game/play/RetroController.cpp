/*
 * Runs a level by the retro rules, where score comes from runs of freed followers of one colour.
 * The run lives in the last colour, the count and the timer: onHeroMeetsFollower lengthens it,
 * onFrame ends it, and the start state resets it. startLevel gives the flow to RetroStartState,
 * which works through the cages and then the monster spawners before it passes on to the hero's
 * spawn wait. Scoring and medal both use runPointsFor, so a change to the points moves the medal
 * target too.
 */
#include "game/play/RetroController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/play/LevelStartStates.h"
#include "game/play/PlayStates.h"
#include "game/world/CageSpawner.h"
#include "game/world/GameServices.h"

namespace game {

namespace {

constexpr int32_t kLevelsPerSpeedStep = 5;

int32_t currentLevelNumber()
{
    // Without game services the level counts as 0, which gives no speed steps.
    GameServices* game = GameServices::instance();
    return game ? game->getLevelNumber() : 0;
}

} // namespace

RetroController::RetroController(GameScreen* screen)
    : PlayController(screen)
{
    setMaxLetters(2);
    setLetterInterval(10.0f, 25.0f);
}

// The division drops the remainder: level 12 gives 2 steps, so 1.1 times the set factor. The cap
// comes last and covers the factor too: at factor 1.5 the 1.65 becomes 1.55.
float RetroController::getSpeed() const
{
    const int32_t steps = currentLevelNumber() / kLevelsPerSpeedStep;
    const float speed = (1.0f + kSpeedStep * static_cast<float>(steps)) * PlayController::getSpeed();
    return std::min(speed, kSpeedCap);
}

// Repeats the formula of getSpeed, so the two must be changed together. At factor 1 the cap is
// reached with 11 steps, at level 55.
float RetroController::levelSpeed(int32_t levelNumber)
{
    const int32_t steps = levelNumber / kLevelsPerSpeedStep;
    return std::min(1.0f + kSpeedStep * static_cast<float>(steps), kSpeedCap);
}

// Divides by the base controller's factor, not by this class's getSpeed, so higher levels do not
// shorten the run. A factor of 2 gives 4.25 s; it must not be 0.
float RetroController::getRunTime() const
{
    return kRunTime / PlayController::getSpeed();
}

// The last colour may stay: with the count at 0, the next follower of that colour starts again at
// 1.
void RetroController::resetRun()
{
    m_runCount = 0;
    m_runTimer = getRunTime();
}

// A follower scores 10 times its place in the run, up to 120 from the twelfth on. A run of three
// brings 10 + 20 + 30 = 60 in total.
int32_t RetroController::runPointsFor(int32_t runCount)
{
    return std::min(kRunStep * runCount, kRunCap);
}

void RetroController::startLevel()
{
    flow().setState(new RetroStartState(*this));
    restartLetterTimer();
}

void RetroController::onHeroMeetsFollower(GridObject* object)
{
    auto* follower = dynamic_cast<Follower*>(object);
    if (!follower)
        return;
    // Holds the follower through retroFree, since its position may still be needed for the splat.
    const engine::Ref<Follower> keep = follower;
    const FollowerColor color = follower->getColor();
    const int32_t runCount = color == m_lastColor ? m_runCount + 1 : 1;
    // The new count is still local here, so a follower that refuses leaves the run and its timer
    // as they were.
    if (!follower->retroFree(runCount))
        return;
    m_runCount = runCount;
    m_runPoints = runPointsFor(runCount);
    // The pitch climbs with the points, from about 1.08 for the first follower to 2.0 at the cap.
    playRunChime(1.0f + static_cast<float>(m_runPoints) / static_cast<float>(kRunCap));
    m_runTimer = getRunTime();
    getPlayerState()->recordChain(color, m_runCount);
    m_lastColor = color;
    const HeroWimbit* hero = getHero();
    showScoreSplat(m_runPoints, hero ? hero->getPosition() : follower->getPosition(), color);
}

void RetroController::playRunChime(float pitch)
{
    if (Theme* creatures = getCreatureTheme())
        creatures->playSound("jewelPickup", 0.5f, pitch);
}

void RetroController::onFrame(engine::FrameEvent& event)
{
    m_runTimer -= event.elapsed;
    if (m_runTimer < 0.0f)
        resetRun();
}

GridObject* RetroController::spawnFollower(GridObject* cage, float)
{
    // Every cage holds a plain follower in retro play.
    engine::Ref<Follower> follower = makeFollower(this, CageType::Ordinary);
    if (!follower)
        return nullptr;
    // The local reference ends with this method, so the plain pointer returned relies on the
    // controller's object list.
    addObject(follower.get());
    follower->startSpawn(this, cage, kFollowerSpeed, 0.0f);
    return follower.get();
}

Medal RetroController::rateLevel()
{
    if (isBonusLevel())
        return Medal::Gold;
    // The best a level allows: each colour's cages freed in one run.
    int32_t target = 0;
    for (const FollowerColor color : kFollowerColors) {
        int32_t count = 0;
        for (const engine::Ref<CageSpawner>& cage : getCageSpawners()) {
            // The count starts anew for each colour: three cages of one colour and one of another
            // give 10 + 20 + 30 + 10 = 70.
            if (cage->getColor() == color)
                target += runPointsFor(++count);
        }
    }
    return rateAgainst(target);
}

void RetroController::showScoreSplat(int32_t points, const engine::Vec2& point, FollowerColor color)
{
    engine::Splat* splat = createScoreSplat("retroScoreSplat", points, point);
    // The points are added before the test, so they count even when no splat could be made.
    getPlayerState()->addScore(points, true);
    if (!splat)
        return;
    const engine::Color tint = colorValue(color);
    splat->setColor(engine::Color { tint.r - 0.8f, tint.g - 0.8f, tint.b - 0.8f, 1.0f });
    splat->setColorMode(engine::ColorMode::Multiply);
}

// Both references name the same controller; m_retro keeps its full type, which resetRun needs.
RetroStartState::RetroStartState(RetroController& owner)
    : PlayState(owner)
    , m_retro(owner)
{
}

void RetroStartState::enter()
{
    showNormalStartScreen(m_owner);
    if (m_owner.isBonusLevel()) {
        // The timed play of a bonus level counts down from the level's limit.
        m_owner.setBonusTime(static_cast<float>(m_owner.level().getTimeLimit()));
        m_owner.level().getPlayerState()->setBonusTime(m_owner.getBonusTime());
        if (GameHud* hud = m_owner.getHud()) {
            hud->setTimerVisible(true);
            hud->setBonusTime(m_owner.level().getTimeLimit());
        }
    }
    m_retro.resetRun();
    m_phase = SpawnPhase::Followers;
    m_allAtOnce = false;
    m_fast = true;
    m_cage = 0;
    m_monsterCursor = 0;
    m_follower.reset();
    m_monster.reset();
}

void RetroStartState::keyDown(int32_t key)
{
    if (isSkipKey(key))
        m_fast = true;
    m_owner.pressDirection(key);
}

bool RetroStartState::spawnFollowersStep(engine::FrameEvent& event)
{
    // The helper reports when the cages are done while this method reports whether to go on, hence
    // the negation.
    return !releaseCagesStep(m_owner, m_follower, m_cage, m_fast, m_allAtOnce, 0.0f, event);
}

// Spawns one monster, then updates it in later frames until it has spawned, and then moves the
// cursor. The end is noticed a frame later, when the cursor has passed the last spawner.
bool RetroStartState::spawnMonstersStep(engine::FrameEvent& event)
{
    if (m_monster) {
        m_monster->update(event);
        auto* monster = dynamic_cast<Monster*>(m_monster.get());
        if (monster && !monster->hasSpawned())
            return true;
        m_monster.reset();
        ++m_monsterCursor;
        return true;
    }
    const PlayController::ListOf<MonsterSource>& spawners = m_owner.getMonsterSpawners();
    if (m_monsterCursor >= spawners.size())
        return false;
    // A class the factory refuses is logged there and its spawner skipped.
    const engine::Ref<MonsterSource> spawner = spawners[m_monsterCursor];
    m_monster = m_owner.spawnMonster(spawner.get());
    if (!m_monster)
        ++m_monsterCursor;
    return true;
}

void RetroStartState::update(engine::FrameEvent& event)
{
    if (m_phase == SpawnPhase::Followers) {
        if (!spawnFollowersStep(event)) {
            m_phase = SpawnPhase::Monsters;
            m_monster.reset();
            m_monsterCursor = 0;
        }
        // The monsters begin with the next frame, even when the last follower has just come out.
        return;
    }
    if (!spawnMonstersStep(event))
        m_owner.flow().setState(new HeroSpawnWaitState(m_owner));
}

} // namespace game
