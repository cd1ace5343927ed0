// The burrowing monster: when it can be zapped, blasted and frozen, when it catches followers while it
// digs in and comes back up, where it comes up, the drill's spin, and the shipped type.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <string>

#include "ShippedLevel.h"
#include "StateMatrix.h"
#include "ZoogKit.h"
#include "engine/graphics/SoftRenderContext.h"
#include "game/creatures/MonsterManifest.h"
#include "game/creatures/TunnelZoog.h"
#include "game/world/CageSpawner.h"
#include "game/world/Home.h"
#include "game/world/WarpHole.h"

namespace {

using engine::Ref;
using game::Direction;
using game::kDirections;
using game::TunnelDigState;
using game::TunnelSurfaceState;
using game::TunnelZoog;
using game::ZoogState;

// Fixture that makes one drill and brings it to a chosen moment by running game time. The helpers
// build on each other, reachSurface on reachDig and reachDig on the move state, and all act on the
// kit's current zoog, so makeTunnel has to come first.
class TunnelZoogTest : public test::ZoogKit {
public:
    // Slides of two cells: the drill digs in after each.
    TunnelZoog* makeTunnel()
    {
        // Equal ends of the range take the chance out of the slide's length, which keeps the wait
        // for the first dig short and within reachDig's limits.
        engine::AttributeSet slide = moveSet("Slide", "0.3");
        slide.setString("slideDist", "(2,2)");
        // Gives null if the kit made some other kind, which is why the tests assert on the result
        // before going on.
        return dynamic_cast<TunnelZoog*>(make("TunnelZoog", slide));
    }

    // An unchecked cast, valid only after makeTunnel has returned a drill.
    TunnelZoog* tunnel() { return static_cast<TunnelZoog*>(zoog.get()); }
    // Null unless the drill is in its dig state at this moment, so the result doubles as the test
    // for that state. Waiting, sinking and being under are phases of this one state. Fetch it
    // again after running time, as the state may have changed.
    TunnelDigState* dig() { return dynamic_cast<TunnelDigState*>(zoog->currentState()); }
    TunnelSurfaceState* surface() { return dynamic_cast<TunnelSurfaceState*>(zoog->currentState()); }

    // Runs until the drill stands waiting to dig in.
    void reachDig()
    {
        // The run helpers give the seconds that passed, and a negative number stands for a limit
        // that ran out. A failed ASSERT leaves only the function it is in, and that function must
        // return void.
        ASSERT_GE(runUntilIn(data().moveState, 1.0f), 0.0f);
        ASSERT_GE(runUntil([&] { return dig() != nullptr; }, 3.0f), 0.0f);
    }

    void reachSurface()
    {
        reachDig();
        // The slowest descent is 1 s of waiting, 0.95 s of sinking and 4 s underground, 5.95 s in
        // all, so 7 s leaves room to spare.
        ASSERT_GE(runUntil([&] { return surface() != nullptr; }, 7.0f), 0.0f);
    }
};

using test::Act;

TEST_F(TunnelZoogTest, ZapBlastAndFreezeFollowTheStateMatrix)
{
    // Where each row starts, and what the act leads to ("same" keeps the state).
    struct Row {
        // The reach function brings a fresh monster to the starting state. The expected text is
        // matched by the checks at the end of the loop, where anything other than same, zapped or
        // bombed is taken as iced.
        const char* start;
        std::function<void(TunnelZoogTest&)> reach;
        Act act;
        const char* expected;
    };
    const auto inMove = [](TunnelZoogTest& t) { ASSERT_GE(t.runUntilIn(t.data().moveState, 1.0f), 0.0f); };
    // The flee state is set by hand, so the row doesn't depend on whatever would make the monster
    // flee in play.
    const auto inFlee = [&](TunnelZoogTest& t) {
        inMove(t);
        t.data().states.setState(t.data().fleeState.get());
    };
    const auto bombed = [&](TunnelZoogTest& t) {
        inMove(t);
        t.zoog->blast();
    };
    const auto iced = [&](TunnelZoogTest& t) {
        inMove(t);
        t.zoog->freeze();
    };
    const auto zapped = [&](TunnelZoogTest& t) {
        inMove(t);
        t.zoog->zap();
    };
    // A bombed monster returns to its spawn state, and there it has to be as untouchable as on its
    // first arrival.
    const auto respawning = [&](TunnelZoogTest& t) {
        bombed(t);
        ASSERT_GE(t.runUntilIn(t.data().spawnState, 5.0f), 0.0f);
    };
    const auto waiting = [](TunnelZoogTest& t) { t.reachDig(); };
    // One second of waiting and half a second of sinking: still before 0.75 s, when the drill
    // becomes hidden, so a zap can hit it.
    const auto sinking = [](TunnelZoogTest& t) {
        t.reachDig();
        t.run(1.0f + 0.5f);
    };
    // Sinking takes 0.95 s, so 1.2 s after the wait the drill has been underground for about a
    // quarter of a second.
    const auto under = [](TunnelZoogTest& t) {
        t.reachDig();
        t.run(1.0f + 1.2f);
    };
    // Rising, the drill is exposed after 1.5 s. This stops at 1.0 s, too early for a zap, and the
    // next one at 1.7 s, just late enough.
    const auto risingLow = [](TunnelZoogTest& t) {
        t.reachSurface();
        t.run(1.0f);
    };
    const auto risingHigh = [](TunnelZoogTest& t) {
        t.reachSurface();
        t.run(1.7f);
    };
    // The digging rows differ from the common matrix: a blast or ice does nothing to a drill that
    // is waiting to dig, while a zap works as long as enough of it shows.
    const Row rows[] = {
        { "spawn", [](TunnelZoogTest&) { }, Act::Zap, "same" },
        { "spawn", [](TunnelZoogTest&) { }, Act::Blast, "same" },
        { "spawn", [](TunnelZoogTest&) { }, Act::Freeze, "same" },
        { "spawning again", respawning, Act::Zap, "same" },
        { "move", inMove, Act::Zap, "zapped" },
        { "move", inMove, Act::Blast, "bombed" },
        { "move", inMove, Act::Freeze, "iced" },
        { "flee", inFlee, Act::Zap, "zapped" },
        { "flee", inFlee, Act::Blast, "bombed" },
        { "zapped", zapped, Act::Zap, "same" },
        { "bombed", bombed, Act::Zap, "same" },
        { "bombed", bombed, Act::Freeze, "same" },
        { "iced", iced, Act::Zap, "zapped" },
        { "iced", iced, Act::Blast, "same" },
        { "waiting to dig", waiting, Act::Zap, "zapped" },
        { "waiting to dig", waiting, Act::Blast, "same" },
        { "waiting to dig", waiting, Act::Freeze, "same" },
        { "sinking", sinking, Act::Zap, "zapped" },
        { "underground", under, Act::Zap, "same" },
        { "underground", under, Act::Blast, "same" },
        { "underground", under, Act::Freeze, "same" },
        { "rising, hidden", risingLow, Act::Zap, "same" },
        { "rising, out", risingHigh, Act::Zap, "zapped" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + " " + test::actName(row.act));
        // Each row gets its own monster, since the act of the row before may have left the last
        // one in a state it can't leave in time.
        ASSERT_NE(makeTunnel(), nullptr);
        row.reach(*this);
        // Taken after the reach function has run, so that "same" compares with the state the act
        // really met.
        ZoogState* before = zoog->currentState();
        // The room's event list may hold zaps from setting up this row, so the check compares
        // counts before and after the act instead of expecting zero.
        const int zaps = play->events.count("monsterZapped TunnelZoog");
        test::actOn(*zoog, row.act);
        // Made a string so that the comparisons below go by text and not by the address of a
        // literal.
        const std::string expected = row.expected;
        game::ZoogData& d = data();
        if (expected == "same") {
            EXPECT_EQ(zoog->currentState(), before);
            // A row that starts out zapped is checked for its state only, not for the count of zap
            // events.
            if (row.act == Act::Zap && before != d.zappedState.get()) {
                EXPECT_EQ(play->events.count("monsterZapped TunnelZoog"), zaps) << "no zap score";
            }
        } else if (expected == "zapped") {
            EXPECT_EQ(zoog->currentState(), d.zappedState.get());
            // Matters most for the rows zapped while sinking or rising, when the clip at the floor
            // is on. Left on, it would go on cutting the zapped drill.
            EXPECT_FALSE(tunnel()->getDrillView()->isClipOn()) << "the drill is drawn whole";
        } else if (expected == "bombed") {
            EXPECT_EQ(zoog->currentState(), d.bombedState.get());
        } else {
            EXPECT_EQ(zoog->currentState(), d.icedState.get());
        }
        // Empties the room so that the next row's monster starts alone.
        play->clearObjects();
    }
}

TEST_F(TunnelZoogTest, UndergroundItKeepsItsCellButCatchesNobody)
{
    ASSERT_NE(makeTunnel(), nullptr);
    reachDig();
    // Both are noted before the drill sinks. Going under may change what is drawn, but not the
    // monster's cell or position.
    const engine::Point cell = zoog->getCell();
    const engine::Vec2 at = zoog->getPosition();
    EXPECT_TRUE(zoog->canCatchFollowers()) << "waiting on the floor";
    EXPECT_TRUE(tunnel()->isExposed());
    // The first second is the wait, which leaves the drill 0.3 s into its sinking.
    run(1.0f + 0.3f);
    ASSERT_EQ(dig()->getPhase(), game::TunnelDigState::Phase::Sinking);
    EXPECT_TRUE(zoog->canCatchFollowers()) << "the first 0.6 s of sinking";
    EXPECT_TRUE(tunnel()->getDrillView()->isClipOn());
    // Now 0.7 s into the sinking, between the two limits: past 0.6 s it no longer catches, and
    // until 0.75 s it can still be zapped.
    run(0.4f);
    EXPECT_FALSE(zoog->canCatchFollowers());
    EXPECT_TRUE(tunnel()->isExposed()) << "hidden only after 0.75 s";
    // At 0.9 s it is hidden though still in the sinking phase, which lasts 0.95 s.
    run(0.2f);
    EXPECT_FALSE(tunnel()->isExposed());
    // This makes 2.4 s since the sinking began, about 1.45 s of them underground. The shortest
    // stay is 2 s, so the drill can't have begun to rise yet.
    run(1.5f);
    ASSERT_NE(dig(), nullptr);
    EXPECT_EQ(dig()->getPhase(), game::TunnelDigState::Phase::Under);
    EXPECT_EQ(zoog->getCell(), cell);
    EXPECT_FLOAT_EQ(zoog->getPosition().x, at.x);
    EXPECT_FLOAT_EQ(zoog->getPosition().y, at.y);
    EXPECT_FALSE(zoog->canCatchFollowers());
    EXPECT_FALSE(zoog->isHarmful());
}

TEST_F(TunnelZoogTest, ItComesUpNearbyExposedAfterOneAndAHalfSecondsAndCatchingAfterTwo)
{
    ASSERT_NE(makeTunnel(), nullptr);
    reachDig();
    const engine::Point down = zoog->getCell();
    const float under = runUntil([&] { return surface() != nullptr; }, 7.0f);
    // 1.95 s is the wait and the sinking together, followed by two to four seconds underground.
    // The 0.1 s on either side allows for time passing in whole frames.
    EXPECT_GT(under, 1.95f + 2.0f - 0.1f);
    EXPECT_LT(under, 1.95f + 4.0f + 0.1f);
    const engine::Point up = zoog->getCell();
    // The limit holds for each axis on its own, so a cell three across and three down is still
    // near enough.
    EXPECT_LE(std::abs(up.x - down.x), 3);
    EXPECT_LE(std::abs(up.y - down.y), 3);
    const engine::Vec2 centre = play->getMaze()->cellToPixel(up);
    EXPECT_FLOAT_EQ(zoog->getPosition().x, centre.x);
    const game::DrillView* view = tunnel()->getDrillView();
    ASSERT_TRUE(view->isClipOn());
    // The clip is placed around the new cell's centre, not the old one. Its bottom edge, 18 pixels
    // below the centre, is the floor line the drill rises through.
    EXPECT_EQ(view->getClip().left, static_cast<int32_t>(centre.x) - 30);
    EXPECT_EQ(view->getClip().bottom, static_cast<int32_t>(centre.y) + 18);
    const float exposed = runUntil([&] { return tunnel()->isExposed(); }, 3.0f);
    EXPECT_NEAR(exposed, 1.5f, 0.07f);
    EXPECT_FALSE(zoog->canCatchFollowers());
    const float catching = runUntil([&] { return zoog->canCatchFollowers(); }, 3.0f);
    // The second wait starts where the first one ended, so only their sum can be compared with the
    // 2 s since the drill began to surface. The same goes for the 2.6 s until it moves again.
    EXPECT_NEAR(exposed + catching, 2.0f, 0.07f);
    const float back = runUntilIn(data().moveState, 2.0f);
    EXPECT_NEAR(exposed + catching + back, 2.6f, 0.07f);
    // Back in the move state the clip has to be off, or the drill would be cut off wherever it
    // went.
    EXPECT_FALSE(view->isClipOn());
}

TEST_F(TunnelZoogTest, WithNoFreeCellNearItComesUpWhereItWentDown)
{
    ASSERT_NE(makeTunnel(), nullptr);
    reachDig();
    const engine::Point down = zoog->getCell();
    game::Maze& maze = *play->getMaze();
    // Every cell gets the same tile, the drill's own included, so the search for a place to come
    // up finds none. This is done once the drill stands waiting, when the cell it goes down in is
    // already settled.
    for (int32_t x = 0; x < maze.getWidth(); ++x)
        for (int32_t y = 0; y < maze.getHeight(); ++y)
            maze.setFloorTile(engine::Point { x, y }, 6);
    ASSERT_GE(runUntil([&] { return surface() != nullptr; }, 7.0f), 0.0f);
    EXPECT_EQ(zoog->getCell(), down);
}

TEST_F(TunnelZoogTest, TheSpinShowsOneOfTheFourDrillsEveryFrame)
{
    ASSERT_NE(makeTunnel(), nullptr);
    EXPECT_EQ(tunnel()->getSpinStart(), -1) << "the empty selector's index";
    const game::DrillView* view = tunnel()->getDrillView();
    // Numbers are held within 0 to 3 before they pick a drill: -1 gives 0, and both None and 9
    // give 3. That way an odd direction still leaves a drill on show.
    const struct {
        Direction direction;
        int32_t shown;
    } cases[] = {
        // Numbers no direction has show the nearest drill.
        { static_cast<Direction>(-1), 0 },
        { Direction::North, 0 },
        { Direction::East, 1 },
        { Direction::South, 2 },
        { Direction::West, 3 },
        { Direction::None, 3 },
        { static_cast<Direction>(9), 3 },
    };
    for (const auto& test : cases) {
        tunnel()->setDirection(test.direction);
        EXPECT_EQ(view->getSelector()->getSelectedIndex(), test.shown)
            << game::directionNumber(test.direction);
        ASSERT_NE(view->getShown(), nullptr);
        EXPECT_TRUE(view->getShown()->isPlaying());
    }
    reachDig();
    // Uses up the wait, so the frames counted below start as the drill begins to sink.
    run(1.0f);
    int32_t changes = 0;
    int32_t last = view->getSelector()->getSelectedIndex();
    for (int i = 0; i < 20; ++i) {
        // Twenty frames of 0.05 s make one second, and at a quarter turn per 0.05 s nearly every
        // frame should show another drill. Asking for 15 changes allows for turns that fall just
        // across a frame's edge.
        frameOnce(0.05f);
        const int32_t shown = view->getSelector()->getSelectedIndex();
        ASSERT_GE(shown, 0);
        ASSERT_LE(shown, 3);
        // The comparison adds 1 when the drill changed and 0 when it did not.
        changes += shown != last;
        last = shown;
    }
    EXPECT_GE(changes, 15) << "a quarter turn every 0.05 s";
}

TEST_F(TunnelZoogTest, TheClipCutsTheDrillAtTheFloor)
{
    // The view is tested by itself, without a monster, so the clip and offset are exactly what the
    // test sets.
    Ref<game::DrillView> view = new game::DrillView;
    view->init(theme.get());
    view->setPositionXY(50.0f, 50.0f);
    ASSERT_EQ(view->getSelector()->getCount(), 4);
    for (const Direction direction : kDirections) {
        // The selector's children have to lie in the order of the direction indexes, because a
        // direction picks its drill by that number.
        auto* drill
            = dynamic_cast<engine::AnimImage*>(view->getSelector()->getChild(directionIndex(direction)));
        ASSERT_NE(drill, nullptr);
        EXPECT_GE(drill->getFrameCount(), 2) << game::directionName(direction);
    }
    // Draws the view on a black 100 by 100 bitmap and gives the first and last row that hold any
    // colour. The mask leaves out the top byte, so a pixel counts only if its colour is not black.
    // If nothing was drawn, the result is 100 and -1.
    const auto drawnRows = [&]() {
        Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
        out->allocate(100, 100);
        std::fill(out->pixels(), out->pixels() + 100 * 100, 0u);
        Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
        context->pushState();
        view->applyRenderState(*context);
        view->draw(*context);
        context->popState();
        int32_t top = 100;
        int32_t bottom = -1;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x)
                if (test::pixelAt(*out, x, y) & 0xFFFFFF) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair { top, bottom };
    };
    const auto whole = drawnRows();
    // These two make sure that the clip from row 20 to row 60 takes nothing off the top but does
    // cut the bottom; otherwise the comparisons below would prove nothing.
    ASSERT_GT(whole.first, 20);
    ASSERT_GT(whole.second, 60) << "the drill reaches below its centre";
    view->setClip(engine::Rect { 20, 20, 80, 60 });
    const auto clipped = drawnRows();
    EXPECT_EQ(clipped.first, whole.first);
    // The clip's bottom edge is not part of it, so with a bottom of 60 the last row drawn is 59.
    EXPECT_EQ(clipped.second, 59);
    // The offset moves the drill down by 25 pixels while the clip stays put, and that is what
    // makes it seem to sink into the floor. Ten rows at most, 50 to 59, remain in sight.
    view->setOffset(engine::Vec2 { 0.0f, 25.0f });
    const auto sunk = drawnRows();
    EXPECT_EQ(sunk.second, 59);
    EXPECT_GE(sunk.first, 50) << "sunk, only its tip shows";
    view->clearClip();
    // The offset is still set, so with the clip gone the drill shows whole at its lowered place,
    // reaching past row 90.
    EXPECT_GT(drawnRows().second, 90);
}

TEST_F(TunnelZoogTest, TheShippedTypeValidatesAndCreatesItsKind)
{
    Ref<game::MonsterManifest> manifest = new game::MonsterManifest;
    ASSERT_TRUE(manifest->load(game::MonsterManifest::kPath, game::monsterClassLookup()));
    for (const char* name : { "TunnelZoog", "GrandMasterZoog" }) {
        SCOPED_TRACE(name);
        game::MonsterType* shipped = manifest->findType(name);
        ASSERT_NE(shipped, nullptr);
        // The object is made from the class name in the manifest, so this fails if a shipped type
        // names a class the factory can't build or one that makes something else.
        Ref<game::GridObject> made = game::ObjectFactory::create(shipped->getAiClass(), play.get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getClassRecord().name, name);
        EXPECT_EQ(made->getKindRecord().kind, game::ObjectKind::Monster);
        EXPECT_NE(theme->getImage(shipped->getEditorImage()), nullptr);
    }
    // Only log lines that mention Tunnel count as failures here; the manifest's other types may
    // log without failing this test.
    for (const std::string& line : app.takeLog())
        EXPECT_EQ(line.find("Tunnel"), std::string::npos) << line;
}

} // namespace

namespace {

TEST(Glacier03Level, PlaysItsDrillsWithEveryCageAndHomeWithinReach)
{
    test::ShippedLevel level;
    ASSERT_TRUE(level.load("glacier03"));
    test::PlayRoom& play = *level.play;
    const auto walkable = level.walkable();
    // An object is within reach when its cell is in the level's set of walkable cells, looked up
    // as an x and y pair.
    const auto reachable = [&](const game::GridObject& object) {
        return walkable.count({ object.getCell().x, object.getCell().y }) == 1;
    };
    // A lower bound, so cages can be added to the level without touching the test, and an empty
    // list can't let the loop below pass unnoticed.
    EXPECT_GE(play.objectsOf<game::CageSpawner>().size(), 8u);
    for (const auto& cage : play.objectsOf<game::CageSpawner>())
        EXPECT_TRUE(reachable(*cage)) << cage->getCell().x << "," << cage->getCell().y;
    EXPECT_GE(play.objectsOf<game::Home>().size(), 3u);
    for (const auto& home : play.objectsOf<game::Home>())
        EXPECT_TRUE(reachable(*home)) << home->getCell().x << "," << home->getCell().y;
    for (const auto& object : play.objectsOf<game::WarpHole>()) {
        auto* hole = dynamic_cast<game::WarpHole*>(object.get());
        ASSERT_NE(hole, nullptr);
        const engine::Point at = hole->getCell();
        // The hero leaves a hole one cell in its emerge direction, so that edge has to be open: a
        // hole at (4, 2) with a step of (1, 0) needs the way to (5, 2) clear.
        const engine::Point step = directionStep(hole->getEmergeDir());
        EXPECT_TRUE(reachable(*hole));
        EXPECT_TRUE(play.getMaze()->isPassable(at, engine::Point { at.x + step.x, at.y + step.y }))
            << "the hero comes out of " << at.x << "," << at.y << " into a wall";
    }
    int32_t drills = 0;
    // Drills are counted by their exact class name, so a monster of another class doesn't count
    // towards the two.
    for (const auto& monster : play.objectsOf<game::Monster>())
        drills += monster->getClassRecord().name == "TunnelZoog";
    EXPECT_GE(drills, 2);
    EXPECT_GE(play.objectsOf<game::Monster>().size(), 4u);
    // Stricter than the manifest test: whatever line was logged while the level loaded and was
    // checked is a failure.
    for (const std::string& line : level.app.takeLog())
        ADD_FAILURE() << line;
    level.draw("glacier03");
}

} // namespace
