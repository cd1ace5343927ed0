// Every level of both shipped manifests played to its end through the real play controller, its play-flow
// states and the real creatures, the hero steered on the arrow keys by a planner over the maze. Each level
// is played twice: once freeing every cage, once leaving the bomb and extra-life cages caged. The monsters
// are held still in the ice of the freeze pickup (in the boss's lair the boss only stands and the bomb
// shooters lob the bombs that beat it); the level's own rules run, and the level must send its end action
// to the Game within a bound of game time. Frames are 1/15 s, as on a slow machine, to keep the run cheap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "LevelRoutes.h"
#include "ShippedPlay.h"
#include "engine/core/Random.h"
#include "engine/os/VirtualKeys.h"
#include "game/creatures/Follower.h"
#include "game/creatures/HeroWimbit.h"
#include "game/creatures/Monster.h"
#include "game/creatures/ZoogBomb.h"
#include "game/play/PlayController.h"
#include "game/world/CageSpawner.h"
#include "game/world/WimbitHome.h"

namespace {

using engine::Point;
using engine::Ref;
using game::Direction;
using game::GridObject;
using game::kDirections;
using game::PlayController;

constexpr float kFrame = 1.0f / 15.0f;
// Game time a run may take, intro and level end included.
constexpr float kRunLimit = 600.0f;
// A bomb's blast reaches 75 pixels; the hero keeps the centre of its cell this far from where one lands.
constexpr float kBombReach = 85.0f;

enum class Cages { All, PlainOnly };

using Entry = test::PlayEntry;

float distance(const engine::Vec2& a, const engine::Vec2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

template <typename T>
T* as(const Ref<GridObject>& object)
{
    return dynamic_cast<T*>(object.get());
}

// Walks the hero over the maze: each frame it picks what to go for (a caged follower, the home of a colour
// in the chain, the boss) and holds the arrow key of the first step of a shortest safe walk there.
class Pilot {
public:
    Pilot(PlayController& play, Cages cages)
        : m_play(play)
        , m_cages(cages)
        , m_routes(play)
        , m_maze(*play.getMaze())
    {
    }

    void steer()
    {
        game::HeroWimbit* hero = m_play.getHero();
        game::PlayState* state = m_play.flow().current();
        const std::string name = state ? state->getName() : "";
        if (name == "LevelIntroState" && !m_skipped) {
            m_skipped = true;
            m_play.onKeyDown(os::VK_SPACE);
            m_play.onKeyUp(os::VK_SPACE);
        }
        if (!hero || !hero->isSpawned() || (name != "PlayingState" && name != "TimedPlayingState")) {
            release();
            return;
        }
        const Direction moving = hero->getDirection();
        const Point here = moving == game::Direction::None ? m_maze.pixelToCell(hero->getPosition()) : hero->getNextCell();
        const std::vector<Point> monsters = monsterCells();
        const std::vector<Point> blasts = blastCells();
        const Point standing = m_maze.pixelToCell(hero->getPosition());
        if (contains(blasts, standing) || contains(blasts, here)) {
            // Out of the blast's reach, by the nearest way from where the hero stands, turning back if need be.
            std::vector<Point> danger = monsters;
            danger.insert(danger.end(), blasts.begin(), blasts.end());
            const std::vector<Point> avoid = avoidedCells(monsters, false);
            const std::optional<Point> refuge = nearest(standing, safeCells(danger), avoid);
            const std::optional<Direction> way
                = refuge && *refuge != standing ? firstStep(standing, *refuge, avoid) : std::nullopt;
            if (way)
                hold(*way);
            else
                release();
            return;
        }
        // Colour changers are passed only where nothing can be reached around them.
        std::vector<Point> avoid;
        std::optional<Point> target;
        for (const bool changers : { true, false }) {
            avoid = avoidedCells(monsters, changers);
            avoid.insert(avoid.end(), blasts.begin(), blasts.end());
            target = pickTarget(here, avoid);
            if (target)
                break;
        }
        if (!target || *target == here) {
            release();
            return;
        }
        const std::optional<Direction> way = firstStep(here, *target, avoid);
        if (!way || (moving != game::Direction::None && *way == opposite(moving))) {
            release();
            return;
        }
        hold(*way);
    }

    void release()
    {
        if (m_held != Direction::None)
            m_play.onKeyUp(arrowKey(m_held));
        m_held = Direction::None;
    }

private:
    static int32_t arrowKey(Direction direction)
    {
        static const int32_t kKeys[4] = { 38, 39, 40, 37 };
        return kKeys[directionIndex(direction) & 3];
    }

    void hold(Direction direction)
    {
        if (m_held == direction && m_play.isDirectionHeld(direction))
            return;
        release();
        m_play.onKeyDown(arrowKey(direction));
        m_held = direction;
    }

    Point cellOf(const GridObject& object) const
    {
        const game::CollisionShape* shape = object.getShape();
        return shape ? m_maze.pixelToCell(shape->getPosition()) : object.getCell();
    }

    static bool contains(const std::vector<Point>& cells, const Point& cell)
    {
        return std::find(cells.begin(), cells.end(), cell) != cells.end();
    }

    // Cells the hero must not walk into: those of a harmful monster.
    std::vector<Point> monsterCells() const
    {
        std::vector<Point> cells;
        const float half = static_cast<float>(m_maze.getCellSize()) * 0.5f;
        for (const auto& object : m_play.getMonsters()) {
            auto* monster = as<game::Monster>(object);
            if (!monster || !monster->hasSpawned() || !monster->isHarmful() || !monster->getShape())
                continue;
            const engine::Vec2 at = monster->getShape()->getPosition();
            for (const engine::Vec2 corner : { engine::Vec2 { at.x - half + 1, at.y - half + 1 },
                     engine::Vec2 { at.x + half - 1, at.y + half - 1 }, at })
                cells.push_back(m_maze.pixelToCell(corner));
        }
        return cells;
    }

    // Cells a bomb's blast will reach where it lands, and those a flying shot is in or about to enter.
    std::vector<Point> blastCells() const
    {
        std::vector<Point> cells;
        for (const auto& object : m_play.getProjectiles()) {
            const game::CollisionShape* shape = object->getShape();
            auto* bomb = as<game::ZoogBomb>(object);
            if (!bomb && !shape)
                continue;
            const engine::Vec2 at = bomb ? m_maze.cellToPixel(bomb->getTargetCell()) : shape->getPosition();
            const float reach = bomb ? kBombReach : static_cast<float>(m_maze.getCellSize());
            for (int32_t y = 0; y < m_maze.getHeight(); ++y)
                for (int32_t x = 0; x < m_maze.getWidth(); ++x)
                    if (distance(m_maze.cellToPixel({ x, y }), at) < reach)
                        cells.push_back({ x, y });
        }
        return cells;
    }

    // What the hero leaves alone besides danger: when asked, colour changers (a chain led over one turns
    // colour) and, when the special cages stay caged, the bomb and extra-life followers.
    std::vector<Point> avoidedCells(std::vector<Point> cells, bool changers) const
    {
        for (const auto& object : m_play.getDevices())
            if (changers && object->getClassRecord().name == "ColorChanger")
                cells.push_back(object->getCell());
        if (m_cages == Cages::PlainOnly)
            for (const auto& object : m_play.getSpecialFollowers())
                cells.push_back(cellOf(*object));
        return cells;
    }

    std::vector<game::Follower*> chain() const
    {
        std::vector<game::Follower*> members;
        game::Creature* at = m_play.getHero() ? m_play.getHero()->getFollower() : nullptr;
        for (; at && members.size() < 200; at = at->getFollower())
            if (auto* follower = dynamic_cast<game::Follower*>(at))
                members.push_back(follower);
        return members;
    }

    std::optional<Point> pickTarget(const Point& here, const std::vector<Point>& avoid)
    {
        std::vector<Point> caged;
        for (const auto& object : m_play.getFollowers()) {
            auto* follower = as<game::Follower>(object);
            const bool special = object->getKindRecord().kind == game::ObjectKind::SpecialFollower;
            if (follower && follower->isCaged() && follower->isSpawned() && !(special && m_cages == Cages::PlainOnly))
                caged.push_back(cellOf(*object));
        }
        if (std::optional<Point> cage = nearest(here, caged, avoid))
            return cage;
        std::vector<Point> homes;
        for (game::Follower* member : chain())
            for (const auto& object : m_play.getHomes())
                if (auto* home = as<game::WimbitHome>(object); home && home->getColor() == member->getColor())
                    homes.push_back(home->getCell());
        if (std::optional<Point> home = nearest(here, homes, avoid))
            return home;
        for (const auto& object : m_play.getMonsters())
            if (object->getClassRecord().name == "GrandMasterZoog")
                if (auto* boss = as<game::Monster>(object); boss && !boss->isDying())
                    return cellOf(*object);
        return std::nullopt;
    }

    std::vector<Point> safeCells(const std::vector<Point>& danger) const
    {
        std::vector<Point> cells;
        for (int32_t y = 0; y < m_maze.getHeight(); ++y)
            for (int32_t x = 0; x < m_maze.getWidth(); ++x)
                if (!contains(danger, { x, y }))
                    cells.push_back({ x, y });
        return cells;
    }

    // Steps of a walk from one cell to every other, through cells not avoided; -1 where none leads.
    std::vector<int32_t> walk(
        const Point& from, const std::vector<Point>& avoid, std::vector<Direction>* firstSteps) const
    {
        const size_t count = static_cast<size_t>(m_maze.getWidth() * m_maze.getHeight());
        std::vector<int32_t> distance(count, -1);
        if (firstSteps)
            firstSteps->assign(count, Direction::None);
        const auto slot = [this](const Point& p) { return static_cast<size_t>(p.y * m_maze.getWidth() + p.x); };
        std::deque<Point> open { from };
        distance[slot(from)] = 0;
        while (!open.empty()) {
            const Point cell = open.front();
            open.pop_front();
            for (const Direction d : kDirections) {
                const std::optional<Point> to = m_routes.stepFrom(cell, d);
                if (!to || distance[slot(*to)] >= 0 || contains(avoid, *to))
                    continue;
                distance[slot(*to)] = distance[slot(cell)] + 1;
                if (firstSteps)
                    (*firstSteps)[slot(*to)] = cell == from ? d : (*firstSteps)[slot(cell)];
                open.push_back(*to);
            }
        }
        return distance;
    }

    std::optional<Point> nearest(const Point& here, const std::vector<Point>& targets, const std::vector<Point>& avoid) const
    {
        const std::vector<int32_t> distance = walk(here, avoid, nullptr);
        std::optional<Point> best;
        int32_t bestSteps = std::numeric_limits<int32_t>::max();
        for (const Point& target : targets) {
            if (!m_maze.isInside(target))
                continue;
            const int32_t steps = target == here ? 0 : distance[static_cast<size_t>(target.y * m_maze.getWidth() + target.x)];
            if (steps >= 0 && steps < bestSteps) {
                best = target;
                bestSteps = steps;
            }
        }
        return best;
    }

    std::optional<Direction> firstStep(
        const Point& from, const Point& to, const std::vector<Point>& avoid) const
    {
        std::vector<Direction> firstSteps;
        walk(from, avoid, &firstSteps);
        const Direction d = firstSteps[static_cast<size_t>(to.y * m_maze.getWidth() + to.x)];
        return d != Direction::None ? std::optional<Direction>(d) : std::nullopt;
    }

    PlayController& m_play;
    Cages m_cages;
    levelgen::LevelRoutes m_routes;
    const game::Maze& m_maze;
    Direction m_held = Direction::None;
    bool m_skipped = false;
};

class ShippedLevels : public test::ShippedPlay {
protected:
    std::vector<Entry> entries()
    {
        std::vector<Entry> all = test::manifestEntries(false);
        const std::vector<Entry> retro = test::manifestEntries(true);
        all.insert(all.end(), retro.begin(), retro.end());
        return all;
    }

    // Plays the level once; the end action it sent, or what stopped it.
    std::string play(const Entry& entry, Cages cages, float& seconds, bool& bombCage)
    {
        Ref<PlayController> play = startLevel(entry);
        if (!play)
            return "the level does not load";
        bombCage = !entry.retro && hasBombCage(*play);
        std::string end;
        {
            Pilot pilot(*play, cages);
            engine::FrameEvent frame;
            frame.elapsed = kFrame;
            for (seconds = 0.0f; seconds < kRunLimit && end.empty(); seconds += kFrame) {
                holdMonstersStill(*play);
                pilot.steer();
                play->update(frame);
                screen->update(frame);
                for (const char* action : { "gameLevelClear", "bonusLevelFailed", "gameOver" })
                    if (game.heard(action))
                        end = action;
            }
            pilot.release();
        }
        if (end.empty())
            end = "no end after " + std::to_string(static_cast<int>(kRunLimit)) + " s, in " + stateName(*play);
        endLevel(*play);
        return end;
    }

    // Every monster stands still in the ice the freeze pickup makes, where it catches nobody; where a boss is
    // to be beaten, the boss only stands and the bomb shooters lob the bombs that beat it.
    static void holdMonstersStill(PlayController& play)
    {
        const bool boss = std::any_of(play.getMonsters().begin(), play.getMonsters().end(),
            [](const Ref<GridObject>& object) { return object->getClassRecord().name == "GrandMasterZoog"; });
        for (const auto& object : play.getMonsters()) {
            auto* monster = as<game::Monster>(object);
            const std::string& name = object->getClassRecord().name;
            if (!monster || !monster->hasSpawned() || (boss && name == "BombShooterZoog"))
                continue;
            // A monster in a state the ice does not take (cloaked, burning) walks on until it can be iced.
            if (name != "GrandMasterZoog")
                monster->freeze();
            if (!monster->isHarmful())
                monster->pauseMovement();
        }
    }

    static bool hasBombCage(PlayController& play)
    {
        for (const auto& object : play.getCageSpawners())
            if (auto* cage = as<game::CageSpawner>(object);
                cage && static_cast<int32_t>(cage->getType()) == 1)
                return true;
        return false;
    }
};

// A bonus level whose bomb the hero sets off is lost; every other run ends in the level clear.
std::string expectedEnd(const Entry& entry, Cages cages, bool bombCage)
{
    return entry.bonus && cages == Cages::All && bombCage ? "bonusLevelFailed" : "gameLevelClear";
}

constexpr int32_t kNormalEntries = 50 + 5;
constexpr int32_t kRetroEntries = 30 + 3;

TEST_F(ShippedLevels, BothManifestsHoldTheirLevelsAndBonusLevels)
{
    const std::vector<Entry> all = entries();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Entry& e) { return !e.retro; }), kNormalEntries);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Entry& e) { return e.retro; }), kRetroEntries);
}

// One entry of a manifest: the game (normal or retro) and its place among that game's levels and bonus levels.
struct Slot {
    bool retro;
    int32_t ordinal;
};

class ShippedLevelPlay : public ShippedLevels, public ::testing::WithParamInterface<Slot> { };

// Every level is played to its end with every cage freed and, on a bonus level, with the bomb and
// extra-life cages left alone; a follower left out after the level clear's wait ends the level through its
// fallback, which a shipped level never needs.
TEST_P(ShippedLevelPlay, IsPlayedToItsEndBothWays)
{
    const std::vector<Entry> all = entries();
    const int32_t index = GetParam().ordinal - 1 + (GetParam().retro ? kNormalEntries : 0);
    ASSERT_LT(static_cast<size_t>(index), all.size());
    const Entry& entry = all[static_cast<size_t>(index)];
    ASSERT_EQ(entry.retro, GetParam().retro);
    for (const Cages cages : { Cages::All, Cages::PlainOnly }) {
        SCOPED_TRACE(entry.path + (cages == Cages::All ? ", every cage freed" : ", special cages left caged"));
        engine::seedRandom(engine::kDefaultRandomSeed);
        app.takeLog();
        float seconds = 0.0f;
        bool bombCage = false;
        const std::string end = play(entry, cages, seconds, bombCage);
        EXPECT_EQ(end, expectedEnd(entry, cages, bombCage)) << "after " << seconds << " s of game time";
        EXPECT_FALSE(app.logContains("still out after")) << "the level clear waited out its bound";
    }
}

std::vector<Slot> allSlots()
{
    std::vector<Slot> slots;
    for (int32_t i = 1; i <= kNormalEntries; ++i)
        slots.push_back({ false, i });
    for (int32_t i = 1; i <= kRetroEntries; ++i)
        slots.push_back({ true, i });
    return slots;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelPlay, ::testing::ValuesIn(allSlots()),
    [](const ::testing::TestParamInfo<Slot>& info) {
        const std::string number = std::to_string(info.param.ordinal);
        return (info.param.retro ? "Retro" : "Normal") + std::string(3 - number.size(), '0') + number;
    });

} // namespace
