// The play controller's play events: what the hero, monsters, followers and bombs meeting each other do, the
// zapper, freeze and chain shrink, extra lives and secrets, losing the hero, the level's end and its medal.

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "game/creatures/Follower.h"
#include "game/creatures/GenericZoog.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/play/PlayController.h"
#include "game/play/PlayStates.h"
#include "game/world/CageSpawner.h"
#include "game/world/GameServices.h"
#include "game/world/Home.h"

namespace game {

namespace {

// Decides what follows when the hero, monsters, followers and bombs meet, and how a level ends and
// is rated. Small outcomes are settled on the spot through splats, sounds and calls on the
// creatures; larger ones, such as losing the hero or shrinking the chain, also put a new play
// state into the flow. The hero's chain links and the lists of followers and monsters are the
// shared state, and the chain colours are recomputed after a cut. The medal target uses the same
// square rule by which followers brought home are paid.
float distance(const engine::Vec2& a, const engine::Vec2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

void PlayController::onHeroMeetsFollower(GridObject* follower)
{
    if (auto* member = dynamic_cast<Follower*>(follower))
        member->touchedByHero(m_hero.get());
}

// Walks the chain from the hero backwards and pays each unbroken run of the home's colour by
// itself. At a red home, the chain red, red, blue, red gives a run of two at 200 each and a run of
// one at 100, 500 in all; without the blue one it would be 900.
void PlayController::onHeroAtHome(Home* home)
{
    if (!home || !m_hero)
        return;
    const FollowerColor color = home->getColor();
    std::vector<Creature*> run;
    auto scoreRun = [&]() {
        m_playerState->recordChain(color, static_cast<int32_t>(run.size()));
        const int32_t n = static_cast<int32_t>(run.size());
        for (int32_t i = 0; i < n; ++i) {
            Creature* member = run[static_cast<size_t>(i)];
            member->requestFree(0.0f, i, n);
            showScoreSplat(n * 100, member->getPosition(), member->getColor());
        }
        // The combo splat sits on the run's middle member, index 1 of 3 or 2 of 4, and is left out
        // for a single follower.
        if (n > 1) {
            const Creature* middle = run[static_cast<size_t>(n / 2)];
            showComboSplat(n, middle->getPosition(), middle->getColor());
        }
        run.clear();
    };
    for (Creature* member = m_hero->getFollower(); member; member = member->getFollower()) {
        if (member->getColor() == color) {
            run.push_back(member);
        } else {
            // A member of another colour ends the run but stays in the chain, and the walk goes on
            // from it. Two such members in a row score an empty run, which records a length of 0
            // and pays nothing.
            scoreRun();
        }
    }
    // Scores the run that reaches the end of the chain, since no other colour comes after it to
    // close it.
    scoreRun();
}

void PlayController::onHeroMeetsMonster(Monster* monster)
{
    if (!monster || !m_hero)
        return;
    // The zapper is tested first, so while it is active a touch zaps the monster and cannot cost
    // the hero's life.
    if (m_hero->isZapperActive())
        monster->zap();
    else if (m_hero->isVulnerable() && monster->isHarmful())
        killHeroByMonster(monster);
}

void PlayController::onMonsterCatchesFollower(Monster*, Follower* member)
{
    if (!member || isOnWarpHole(*member))
        return;
    if (m_hero && m_hero->isZapperActive() && !member->getLeader())
        return;
    // The timer restarts only when a laugh is due, so a failed draw leaves the next catch free to
    // try again.
    if (m_laughTimer > 4.5f && engine::randomInt(0, 100) < 40) {
        if (Theme* theme = getTheme())
            theme->playSound(engine::formatChecked("zoogLaugh%d", { engine::randomInt(1, 5) }), 1.0f, 1.0f);
        m_laughTimer = 0.0f;
    }
    breakChainAt(member);
}

void PlayController::onMonsterZapped(GridObject* monster)
{
    if (!m_hero || !monster)
        return;
    // The score is read before it is doubled, so this monster pays the old value: if that is 100,
    // the next one zapped pays 200.
    const int32_t points = m_hero->getZapScore();
    m_hero->doubleZapScore();
    if (auto* zoog = dynamic_cast<GenericZoog*>(monster))
        showZapSplat(points, zoog->getPosition());
    if (Theme* theme = getTheme())
        theme->playSound(engine::formatChecked("zoogZapped%d", { engine::randomInt(1, 3) }), 0.8f,
            engine::randomFloat(0.8f, 1.2f));
}

void PlayController::onMonsterBombed(GridObject* monster)
{
    if (auto* zoog = dynamic_cast<GenericZoog*>(monster))
        showZapSplat(500, zoog->getPosition());
}

void PlayController::explodeBomb(GridObject* bomb)
{
    // The shake comes before the shape test, so even a bomb without a shape shakes the screen,
    // though it hits nothing.
    shakeScreen(0.5f, 2.0f);
    const CollisionShape* shape = bomb ? bomb->getShape() : nullptr;
    if (!shape)
        return;
    const engine::Vec2 p = shape->getPosition();
    const auto near = [&p](const GridObject& object) {
        const CollisionShape* other = object.getShape();
        // The radius is strict: an object 45 across and 60 down is exactly 75 away and is spared.
        // Objects without a shape are never hit.
        return other && distance(other->getPosition(), p) < 75.0f;
    };
    if (m_hero && m_hero->isVulnerable() && near(*m_hero))
        killHero(false);
    // Loops over a copy of the list, whose references keep the followers alive, so a blast that
    // changes m_followers cannot upset the loop. The monsters below are handled the same way.
    for (const engine::Ref<Follower>& follower : ListOf<Follower>(m_followers))
        if (near(*follower))
            follower->blast(bomb);
    for (const engine::Ref<Monster>& monster : ListOf<Monster>(m_monsters))
        if (near(*monster))
            monster->blast();
}

void PlayController::breakChainAt(GridObject* follower)
{
    auto* member = dynamic_cast<Creature*>(follower);
    if (!member)
        return;
    // Holds the creature for the rest of the method, in case detaching it or asking for its cage
    // lets go of the last other reference.
    const engine::Ref<Creature> keep = member;
    member->detachChain();
    if (auto* cut = dynamic_cast<Follower*>(member))
        cut->requestRecage();
    refreshChainColors();
}

void PlayController::refreshChainColors()
{
    if (m_hero)
        m_hero->recomputeChainColors();
}

void PlayController::startZapper()
{
    if (m_hero)
        m_hero->startZapper(10.0f);
    for (const engine::Ref<Monster>& monster : m_monsters)
        monster->setFleeing(true);
}

void PlayController::endZapper()
{
    for (const engine::Ref<Monster>& monster : m_monsters)
        monster->setFleeing(false);
}

void PlayController::freezeMonsters()
{
    for (const engine::Ref<Monster>& monster : m_monsters)
        monster->freeze();
    if (Theme* theme = getTheme())
        theme->playSound("freezePickup", 1.0f, 1.0f);
}

void PlayController::startChainShrink()
{
    m_shrinkTime = 25.0f;
    // While this flag is set, getFollowerSpacing gives 6 instead of 23. Another pickup during the
    // effect sets the time back to the full 25 rather than adding to it.
    m_chainShrink = true;
    if (m_hero)
        m_hero->startEffect();
    m_flow.setStateOncePerFrame(new ChainShrinkState(*this));
}

void PlayController::grantExtraLife()
{
    m_playerState->addLives(1);
    if (Theme* creatures = getCreatureTheme()) {
        creatures->playSound("wimbitFreed3", 1.0f, 1.0f);
        creatures->playSound("freeLife", 1.0f, 1.0f);
    }
    // Without a hero the banner goes to the maze centre, and the life is granted all the same.
    const engine::Vec2 at = m_hero ? m_hero->getPosition() : getMazeCentre();
    PopupBanner* notice = showNotice("1-Up!", at, false, "splatFont", "oneUpSplatBg");
    notice->showFor(0.5f);
}

void PlayController::revealSecret(const engine::Vec2& point)
{
    if (Theme* creatures = getCreatureTheme())
        creatures->playSound("wimbitFreeChime", 1.0f, 1.0f);
    showNotice("Secret!", point, false)->showFor(0.4f);
    if (Theme* theme = getTheme()) {
        if (engine::Ref<engine::ParticleSystem> fx = theme->createParticleEffect("secretRevealFx")) {
            fx->setPosition(point);
            // No member keeps the effect, so it is told to delete itself when it has finished.
            fx->setDeleteWhenDone(true);
            if (m_gameScreen)
                m_gameScreen->addToLayer(ScreenLayer::Effects, fx.get());
            fx->start();
        }
    }
}

void PlayController::redrawMaze()
{
    if (m_gameScreen) {
        // The old sprites go first, otherwise the newly rendered maze would be added on top of
        // them.
        m_gameScreen->clearMazeSprites();
        m_gameScreen->renderMaze(&getDecos());
    }
}

namespace {

// Does nothing without game services. The level time loses its fraction, so 61.9 is reported as
// 61.
void reportToGame(const PlayController& controller, const std::string& reason, int32_t value,
    const std::string& detail)
{
    if (GameServices* game = GameServices::instance())
        game->reportEvent(game->getLevelNumber(), static_cast<int32_t>(controller.getLevelTime()), reason,
            value, detail);
}

} // namespace

// Loses the hero without die(): the chain is let go and the flow moves to the lost state, with no
// laugh.
void PlayController::onPlayerTrapped()
{
    unlinkChain();
    m_flow.setStateOncePerFrame(new HeroLostState(*this, false));
    reportToGame(*this, "Player Trapped", m_playerState->getLives(), ".");
}

void PlayController::killHero(bool laugh)
{
    if (!m_hero)
        return;
    m_hero->die();
    unlinkChain();
    reportToGame(*this, "Player Killed", m_playerState->getLives(), "No Monster");
    m_flow.setStateOncePerFrame(new HeroLostState(*this, laugh));
}

void PlayController::killHeroByMonster(GridObject* monster)
{
    killHero(true);
    // This report carries the monster's class name and follows the one killHero sends.
    if (monster)
        reportToGame(*this, "Player Killed", m_playerState->getLives(), monster->getClassRecord().name);
}

// While followers are listed, they alone decide: all but the special ones must be on their way to
// freedom. With the list empty, the first boss found decides and must be dying; a level with no
// boss is then complete.
bool PlayController::isLevelComplete()
{
    if (!m_followers.empty()) {
        for (const engine::Ref<Follower>& follower : m_followers) {
            if (follower->getKindRecord().kind != ObjectKind::SpecialFollower && !follower->isBeingFreed())
                return false;
        }
        return true;
    }
    for (const engine::Ref<Monster>& boss : m_monsters) {
        if (boss->isBoss())
            return boss->isDying();
    }
    return true;
}

// The target is what the level pays if each colour comes home as one run, since n followers at n *
// 100 each make n * n * 100. Three red cages and two blue ones give 900 + 400 = 1300, plus the
// devices' bonuses; special cages do not count.
Medal PlayController::rateLevel()
{
    int32_t target = 0;
    for (const FollowerColor color : kFollowerColors) {
        int32_t count = 0;
        for (const engine::Ref<CageSpawner>& cage : m_cageSpawners) {
            if (cage->getColor() == color && !isSpecialCage(cage->getType()))
                ++count;
        }
        target += count * count * 100;
    }
    for (const engine::Ref<Device>& device : m_devices)
        target += device->getRatingBonus();
    return rateAgainst(target);
}

Medal PlayController::rateAgainst(int32_t target)
{
    // The single-precision factors, multiplied without rounding back to float: 1000 gives silver 649.
    const int32_t gold = static_cast<int32_t>(static_cast<double>(0.8f) * target);
    const int32_t silver = static_cast<int32_t>(static_cast<double>(0.65f) * target);
    m_playerState->setMedalThreshold(Medal::Platinum, target);
    m_playerState->setMedalThreshold(Medal::Gold, gold);
    m_playerState->setMedalThreshold(Medal::Silver, silver);
    m_playerState->setMedalThreshold(Medal::Bronze, 0);
    const int32_t score = m_playerState->getLevelScore();
    engine::getApp()->log("score: %d out of %d (g=%d s=%d)\n", score, target, gold, silver);
    // Tested from the highest down, so a score equal to a threshold earns that medal. For a target
    // of 1300, gold starts at 1040 and silver at 844.
    if (score >= target)
        return Medal::Platinum;
    if (score >= gold)
        return Medal::Gold;
    if (score >= silver)
        return Medal::Silver;
    return Medal::Bronze;
}

void PlayController::showBonusFailed()
{
    m_flow.setStateOncePerFrame(new BonusFailedState(*this));
}

void PlayController::notifyFollowerLost()
{
    // The local reference keeps the state alive through the call, even if its answer is to switch
    // the flow to another state.
    if (const engine::Ref<PlayState> state = m_flow.current())
        state->onFollowerLost();
}

} // namespace game
