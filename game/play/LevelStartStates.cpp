/*
 * Runs the opening of a level as a chain of play states, where a state does one step per frame and
 * hands over by setting the next state on the flow. A normal level goes from LevelIntroState to
 * HeroSpawnWaitState, CountdownState and the play state; a bonus level runs its intro, cage,
 * special, monster and shuffle rounds first and joins at HeroSpawnWaitState. The spawning rounds
 * hold a reference to the creature coming out and a cursor into the spawner list, and the cursor
 * moves on once that creature is out. Until HeroSpawnWaitState the states update just the
 * creatures they handle, not the level's whole object list.
 */
#include "game/play/LevelStartStates.h"

#include "engine/core/StringUtils.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/play/PlayStateContext.h"
#include "game/play/PlayStates.h"
#include "game/world/CageSpawner.h"

namespace game {

namespace {

// An object that is not a Follower counts as out, so it cannot hold up the queue.
bool isSpawned(GridObject* follower)
{
    auto* member = dynamic_cast<Follower*>(follower);
    return !member || member->isSpawned();
}

// The follower coming out of its cage moves on (with every other one once the player skipped); once out,
// the next cage's turn comes unless all were opened at once.
void stepCurrentFollower(PlayStateContext& owner, engine::Ref<GridObject>& follower, bool skip,
    bool allReleased, size_t& cage, engine::FrameEvent& event)
{
    // The current follower is in the owner's follower list too, so updating that list moves it as
    // well; a second update here would move it twice in a frame.
    if (skip)
        owner.updateFollowers(event);
    else
        follower->update(event);
    if (isSpawned(follower.get())) {
        follower.reset();
        // When the cages were opened at once the cursor already stands past the last one, so it
        // must not move again.
        if (!allReleased)
            ++cage;
    }
}

CageType cageType(GridObject* cage)
{
    auto* spawner = dynamic_cast<CageSpawner*>(cage);
    return spawner ? spawner->getType() : CageType::Ordinary;
}

} // namespace

void showNormalStartScreen(PlayStateContext& owner)
{
    owner.startBoard().show(false);
    if (PopupBanner* timer = owner.startBoard().getBonusTimer())
        timer->setVisible(false);
    if (GameHud* hud = owner.getHud())
        hud->setTimerVisible(false);
}

void LevelIntroState::enter()
{
    m_phase = SpawnPhase::Followers;
    m_follower.reset();
    m_skip = false;
    m_allReleased = false;
    m_cage = 0;
    showNormalStartScreen(m_owner);
}

void LevelIntroState::keyDown(int32_t key)
{
    m_owner.pressDirection(key);
    if (isSkipKey(key))
        m_skip = true;
}

// A call either starts a follower or moves the current one, so a new follower gets its first step
// on the next call. The caller keeps follower, cage and allAtOnce between calls.
bool releaseCagesStep(PlayStateContext& owner, engine::Ref<GridObject>& follower, size_t& cage, bool fast,
    bool& allAtOnce, float spawnTime, engine::FrameEvent& event)
{
    const PlayStateContext::ListOf<CageSpawner>& cages = owner.getCageSpawners();
    if (!follower) {
        if (cage >= cages.size())
            return true;
        if (fast) {
            for (; cage < cages.size(); ++cage) {
                // The reference keeps the cage alive while spawnFollower adds to the level.
                const engine::Ref<CageSpawner> held = cages[cage];
                if (GridObject* made = owner.spawnFollower(held.get(), spawnTime))
                    follower = made;
            }
            // Just the last follower made is waited for, since they start together with the same
            // spawn time. If no cage gave one, the step is finished at once.
            allAtOnce = true;
            return !follower;
        }
        follower = owner.spawnFollower(cages[cage].get(), spawnTime);
        // A cage that gives no follower loses its turn; without this it would be asked again each
        // frame and the intro would not end.
        if (!follower)
            ++cage;
        return false;
    }
    stepCurrentFollower(owner, follower, fast, allAtOnce, cage, event);
    return false;
}

bool LevelIntroState::spawnFollowersStep(engine::FrameEvent& event)
{
    return releaseCagesStep(m_owner, m_follower, m_cage, m_skip, m_allReleased, 0.05f, event);
}

namespace {

// One monster spawner at a time; true once every spawner had its turn. Not skippable.
bool spawnMonstersStep(PlayStateContext& owner, engine::Ref<GridObject>& current, size_t& cursor,
    engine::FrameEvent& event, bool bossRule)
{
    const PlayStateContext::ListOf<MonsterSource>& spawners = owner.getMonsterSpawners();
    if (!current) {
        if (cursor >= spawners.size())
            return true;
        current = owner.spawnMonster(spawners[cursor].get());
        // spawnMonster gives null for a spawner it has to skip, so the cursor moves past it.
        if (!current)
            ++cursor;
        return false;
    }
    current->update(event);
    auto* monster = dynamic_cast<Monster*>(current.get());
    if (monster && !monster->hasSpawned())
        return false;
    // A boss sets the letter limit to 25 and the interval to 3 to 5 once it is out. The bonus
    // round passes false for bossRule, so there the level's values stay.
    if (bossRule && monster && monster->isBoss()) {
        owner.level().setMaxLetters(25);
        owner.level().setLetterInterval(3.0f, 5.0f);
    }
    current.reset();
    ++cursor;
    return false;
}

} // namespace

void LevelIntroState::update(engine::FrameEvent& event)
{
    if (m_phase == SpawnPhase::Followers) {
        if (spawnFollowersStep(event)) {
            m_phase = SpawnPhase::Monsters;
            m_monsterCursor = 0;
        }
        return;
    }
    if (spawnMonstersStep(m_owner, m_monster, m_monsterCursor, event, true))
        m_owner.flow().setState(new HeroSpawnWaitState(m_owner));
}

void BonusIntroState::enter()
{
    m_owner.startBoard().show(true);
    if (PopupBanner* timer = m_owner.startBoard().getBonusTimer()) {
        // The banner may have run before, so it is rewound before it is made visible and started.
        timer->reset(false);
        timer->setVisible(true);
        timer->show();
    }
    m_wait = 1.5f;
    // The time limit goes to the owner and to the player state as a float, while the banner shows
    // the whole number.
    m_owner.setBonusTime(static_cast<float>(m_owner.level().getTimeLimit()));
    m_owner.level().getPlayerState()->setBonusTime(m_owner.getBonusTime());
    if (engine::TextItem* text = m_owner.startBoard().getBonusTimerText())
        text->setText(engine::formatChecked("%d", { m_owner.level().getTimeLimit() }));
}

void BonusIntroState::update(engine::FrameEvent& event)
{
    m_wait -= event.elapsed;
    if (m_wait <= 0.0f)
        m_owner.flow().setState(new BonusCageState(m_owner));
}

void BonusCageState::keyDown(int32_t key)
{
    if (isSkipKey(key))
        m_skip = true;
    m_owner.pressDirection(key);
}

void BonusCageState::update(engine::FrameEvent& event)
{
    const PlayStateContext::ListOf<CageSpawner>& cages = m_owner.getCageSpawners();
    // Special cages are passed over here; BonusSpecialState opens them later.
    auto ordinary = [&](size_t index) { return !isSpecialCage(cageType(cages[index].get())); };
    if (!m_follower) {
        while (m_cage < cages.size() && !ordinary(m_cage))
            ++m_cage;
        if (m_cage >= cages.size()) {
            // The board and the banner start to leave here, and BonusSpecialState waits until the
            // banner is done.
            if (engine::TransitionScreen* screen = m_owner.startBoard().getStartScreen())
                screen->hide();
            if (PopupBanner* timer = m_owner.startBoard().getBonusTimer())
                timer->hide();
            m_owner.flow().setState(new BonusSpecialState(m_owner));
            return;
        }
        if (m_skip) {
            // If none of the remaining cages gives a follower, the cursor is at the end and
            // m_follower is null, so the next frame moves on to the special round.
            for (; m_cage < cages.size(); ++m_cage) {
                if (!ordinary(m_cage))
                    continue;
                if (GridObject* follower = m_owner.spawnFollower(cages[m_cage].get(), 0.1f))
                    m_follower = follower;
            }
            m_allReleased = true;
            return;
        }
        m_follower = m_owner.spawnFollower(cages[m_cage].get(), 0.05f);
        if (!m_follower)
            ++m_cage;
        return;
    }
    stepCurrentFollower(m_owner, m_follower, m_skip, m_allReleased, m_cage, event);
}

void BonusSpecialState::update(engine::FrameEvent& event)
{
    PopupBanner* timer = m_owner.startBoard().getBonusTimer();
    if (timer && !timer->isDone())
        return;
    // Runs once, when the banner has finished leaving: the HUD's timer takes over from it with the
    // full time limit.
    if (!m_bannerGone) {
        m_bannerGone = true;
        if (timer)
            timer->setVisible(false);
        if (GameHud* hud = m_owner.getHud()) {
            hud->setTimerVisible(true);
            hud->setBonusTime(m_owner.level().getTimeLimit());
        }
    }
    const PlayStateContext::ListOf<CageSpawner>& cages = m_owner.getCageSpawners();
    if (m_follower) {
        m_follower->update(event);
        if (isSpawned(m_follower.get())) {
            m_follower.reset();
            ++m_cage;
        }
        return;
    }
    // The cursor stays on a cage while its follower comes out and is moved above once that is
    // done; ordinary cages and those that give nothing are passed within the same frame.
    while (m_cage < cages.size()) {
        if (isSpecialCage(cageType(cages[m_cage].get()))) {
            m_follower = m_owner.spawnSpecialFollower(cages[m_cage].get(), 0.15f);
            if (m_follower)
                return;
        }
        ++m_cage;
    }
    m_owner.flow().setState(new BonusMonsterState(m_owner));
}

void BonusMonsterState::update(engine::FrameEvent& event)
{
    if (spawnMonstersStep(m_owner, m_monster, m_cursor, event, false))
        m_owner.flow().setState(new BonusShuffleState(m_owner));
}

// Sets the HUD's timer again, which covers leaving this state before the banner was done.
void BonusSpecialState::exit()
{
    if (GameHud* hud = m_owner.getHud()) {
        hud->setTimerVisible(true);
        hud->setBonusTime(m_owner.level().getTimeLimit());
    }
}

// Five rounds of waiting and swapping: 0.5 before the first swap and 0.6 before each later one.
// The followers are updated first, so a running swap advances before it is tested for its end.
void BonusShuffleState::update(engine::FrameEvent& event)
{
    m_owner.updateFollowers(event);
    const PlayStateContext::ListOf<Follower>& followers = m_owner.getFollowers();
    if (m_phase == Phase::Waiting) {
        m_wait -= event.elapsed;
        if (m_wait < 0.0f) {
            for (const engine::Ref<Follower>& follower : followers)
                follower->swapWithNeighbour();
            if (Theme* theme = m_owner.level().getTheme())
                theme->playSound("bonusSwap", 1.0f, 1.0f);
            m_phase = Phase::Swapping;
        }
        return;
    }
    // The round ends when no follower is swapping any more. With no followers it ends on the next
    // frame, and the waits still run.
    for (const engine::Ref<Follower>& follower : followers) {
        if (follower->isSwapping())
            return;
    }
    --m_swapsLeft;
    if (m_swapsLeft > 0) {
        m_wait = 0.6f;
        m_phase = Phase::Waiting;
        return;
    }
    m_owner.flow().setState(new HeroSpawnWaitState(m_owner));
}

void HeroSpawnWaitState::enter()
{
    m_heroCreated = false;
    m_owner.endChainShrink();
    m_owner.clearHeldDirections();
    // True when a hero was made, false when the existing one came back; update chooses the next
    // state by it.
    m_heroCreated = m_owner.bringInHero();
    // The saved place is overwritten before it is restored, so the cursor goes to (320, 240) and
    // not to where play last left it.
    m_owner.setSavedCursor(engine::Vec2 { 320.0f, 240.0f });
    m_owner.restoreCursorPos();
}

void HeroSpawnWaitState::update(engine::FrameEvent& event)
{
    m_owner.updateObjects(event);
    HeroWimbit* hero = m_owner.getHero();
    // Updating the objects can change the state or remove the hero; going on would replace the
    // state just set.
    if (m_owner.flow().hasChanged() || !hero || !hero->isSpawned())
        return;
    // A new hero gets a new play state and a countdown. A returning one blinks and goes straight
    // back to the play state already held.
    if (m_heroCreated) {
        if (m_owner.isBonusLevel())
            m_owner.setPlayState(new TimedPlayingState(m_owner));
        else
            m_owner.setPlayState(new PlayingState(m_owner));
        m_owner.flow().setState(new CountdownState(m_owner));
        return;
    }
    hero->startBlink();
    m_owner.flow().setState(m_owner.getPlayState());
}

void CountdownState::enter()
{
    if (engine::TextItem* centre = m_owner.startBoard().getCentreText()) {
        centre->setColorRGB(1.0f, 0.0f, 0.0f);
        centre->setText("READY");
    }
    // The monsters stand still during the countdown although the objects are updated in it.
    eachMonster(m_owner, &Monster::pauseMovement);
    if (engine::TransitionScreen* screen = m_owner.startBoard().getStartScreen())
        screen->hide();
    m_timeLeft = 1.5f;
}

void CountdownState::update(engine::FrameEvent& event)
{
    m_owner.addLevelTime(event.elapsed);
    m_timeLeft -= event.elapsed;
    if (engine::TextItem* centre = m_owner.startBoard().getCentreText()) {
        centre->setColorMode(engine::ColorMode::Multiply);
        // From 1.5 the text reads READY, below 1.0 SET and below 0.5 GO!: with 0.7 left it is SET,
        // and with exactly 0.5 it is still SET.
        if (m_timeLeft < 0.5f) {
            centre->setColorRGB(0.0f, 1.0f, 0.0f);
            centre->setText("GO!");
        } else if (m_timeLeft < 1.0f) {
            centre->setColorRGB(1.0f, 1.0f, 0.0f);
            centre->setText("SET");
        } else {
            centre->setColorRGB(1.0f, 0.0f, 0.0f);
            centre->setText("READY");
        }
    }
    if (m_timeLeft > 0.0f) {
        m_owner.updateObjects(event);
        return;
    }
    // The text is emptied but stays on its layer; clearObjects drops it later.
    if (engine::TextItem* centre = m_owner.startBoard().getCentreText())
        centre->setText("");
    if (HeroWimbit* hero = m_owner.getHero())
        hero->startBlink();
    m_owner.updateObjects(event);
    m_owner.flow().setState(m_owner.getPlayState());
}

} // namespace game
