/*
 * Checks a pool that hands out memory cells of one size, and the particle streams that take their
 * particles and still pictures from two such pools. The first tests use pools of their own and can
 * count cells from 0. The stream pools are reached through static functions and keep their cells
 * from one test to the next, so those tests compare counts before and after, or first take what is
 * already free. Cells taken by hand are given back at the end of a test.
 */
#include <set>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "engine/core/Ref.h"
#include "engine/ui/CellPool.h"
#include "engine/ui/ParticleSystem.h"

using engine::CellPool;
using engine::FloatRange;
using engine::ParticleStream;
using engine::ParticleStreamDef;
using engine::ParticleSystem;
using engine::ParticleSystemDef;
using engine::Ref;

namespace {

// The 100 cells are out at the same time, so their addresses differ and the sets can be compared.
// The pool may have made more than 100, so equal sets also show that returned cells are preferred
// to ones never handed out.
TEST(CellPool, ACellGivenBackIsTakenAgainBeforeTheCellsGrow)
{
    CellPool pool(40);
    std::set<void*> first;
    for (int i = 0; i < 100; ++i)
        first.insert(pool.take(40));
    const size_t cells = pool.cellCount();
    for (void* cell : first)
        pool.give(cell);
    std::set<void*> second;
    for (int i = 0; i < 100; ++i)
        second.insert(pool.take(40));
    EXPECT_EQ(second, first);
    EXPECT_EQ(pool.cellCount(), cells);
    for (void* cell : second)
        pool.give(cell);
}

TEST(CellPool, ReservingLeavesThatManyFreeSoTakingThemGrowsNothing)
{
    CellPool pool(24);
    // One cell stays out during the reserve, which shows that the 1000 are counted among the free
    // cells and not in the total.
    void* held = pool.take(24);
    pool.reserve(1000);
    EXPECT_GE(pool.freeCells(), 1000u);
    const size_t cells = pool.cellCount();
    std::vector<void*> taken;
    for (int i = 0; i < 1000; ++i)
        taken.push_back(pool.take(24));
    EXPECT_EQ(pool.cellCount(), cells);
    for (void* cell : taken)
        pool.give(cell);
    pool.give(held);
    // More than 10 cells are free by now, so this smaller request must not grow the pool.
    pool.reserve(10);
    EXPECT_EQ(pool.cellCount(), cells);
}

// The count is of the cells made: those taken and those free, never fewer than asked for.
TEST(CellPool, CountsEveryCellItMade)
{
    CellPool pool(16);
    EXPECT_EQ(pool.cellCount(), 0u);
    std::vector<void*> taken;
    for (int i = 0; i < 100; ++i)
        taken.push_back(pool.take(16));
    EXPECT_GE(pool.cellCount(), 100u);
    EXPECT_EQ(pool.cellCount(), pool.freeCells() + taken.size());
    // 100 cells are still out, so 500 free ones bring the total to at least 600.
    pool.reserve(500);
    EXPECT_EQ(pool.cellCount(), pool.freeCells() + taken.size());
    EXPECT_GE(pool.cellCount(), 600u);
    for (void* cell : taken)
        pool.give(cell);
    EXPECT_EQ(pool.cellCount(), pool.freeCells());
}

// Asking for 33 bytes from cells of 32 throws, because handing out the cell would let the object
// run into its neighbour.
TEST(CellPool, AnObjectLargerThanItsCellIsRefused)
{
    CellPool pool(32);
    EXPECT_THROW(pool.take(33), std::bad_alloc);
}

class ParticleCells : public ::testing::Test {
protected:
    // A bomb-like burst: 600 a second over lives of up to 0.8 s, a pool of 721.
    Ref<ParticleSystemDef> burst()
    {
        Ref<ParticleStreamDef> def = new ParticleStreamDef;
        def->emissionRate = 600;
        def->lifetime = FloatRange(0.4f, 0.8f);
        // The frame is put in directly, so no image files have to be searched for. With a single
        // frame, each particle shows a still picture.
        def->frames.emplace_back(app.getImage("dot_2x2.png"));
        Ref<ParticleSystemDef> definition = new ParticleSystemDef;
        definition->addStream(def.get());
        return definition;
    }

    static Ref<ParticleSystem> build(const ParticleSystemDef& definition)
    {
        Ref<ParticleSystem> sys = new ParticleSystem;
        EXPECT_TRUE(sys->setDefinition(definition));
        return sys;
    }

    // Adds up both pools, so growth in either one changes the result.
    static size_t cells()
    {
        return ParticleStream::particleCells().cellCount() + ParticleStream::stillPictureCells().cellCount();
    }

    test::FxTestApp app;
};

// Addresses of the 721 particles and of their pictures are remembered and only compared later,
// never followed, since the objects behind them are gone by then.
TEST_F(ParticleCells, AFreedPoolsParticlesAndPicturesServeTheNextPool)
{
    const Ref<ParticleSystemDef> definition = burst();
    Ref<ParticleSystem> first = build(*definition);
    ASSERT_EQ(first->getStream(0)->getPoolSize(), 721u);
    std::set<const void*> firstCells;
    for (size_t i = 0; i < 721; ++i) {
        firstCells.insert(first->getStream(0)->getPoolParticle(i));
        firstCells.insert(first->getStream(0)->getPoolParticle(i)->getChild(0));
    }
    const size_t grown = cells();
    // This drops the last reference, so the first pool's cells are free before the second is
    // built. With both alive, the second would need cells of its own.
    first = nullptr;
    Ref<ParticleSystem> second = build(*definition);
    EXPECT_EQ(cells(), grown);
    for (size_t i = 0; i < 721; ++i) {
        EXPECT_TRUE(firstCells.count(second->getStream(0)->getPoolParticle(i))) << i;
        EXPECT_TRUE(firstCells.count(second->getStream(0)->getPoolParticle(i)->getChild(0))) << i;
    }
}

TEST_F(ParticleCells, CellsReservedBeforehandHoldAPoolBuiltLater)
{
    const Ref<ParticleSystemDef> definition = burst();
    ASSERT_EQ(ParticleStream::poolSize(*definition->streams[0]), 721);
    // Whatever earlier tests left free is held, as a level's own effects hold what was free before.
    std::vector<std::pair<CellPool*, void*>> held;
    // A size of 1 fits any cell, and the loop stops when none is free, so taking here never makes
    // the pools grow.
    for (CellPool* pool : { &ParticleStream::particleCells(), &ParticleStream::stillPictureCells() })
        while (pool->freeCells() > 0)
            held.emplace_back(pool, pool->take(1));
    // Both pools start with nothing free, so the cells for the system built below can come only
    // from this reserve. An unchanged count proves that it was enough.
    ParticleStream::reserveCells(721);
    const size_t reserved = cells();
    Ref<ParticleSystem> later = build(*definition);
    EXPECT_EQ(cells(), reserved);
    later = nullptr;
    // The pools outlive this test, so each cell goes back to the pool it came from; otherwise it
    // would count as taken for the rest of the run.
    for (const auto& [pool, cell] : held)
        pool->give(cell);
}

} // namespace
