/*
 * Checks how creatures link into a chain, and how the trail of points a creature leaves is
 * measured, cut and read at its end. The chain tests build links from the front, then look at
 * leaders, followers and reference counts after a cut or after an owner has gone. The trail tests
 * push points straight into the trail and compare the result with tables of cases.
 */
#include "game/creatures/Creature.h"

#include <gtest/gtest.h>
#include <vector>

#include "engine/core/Ref.h"
#include "support/CaseName.h"

namespace {

using engine::Ref;
using engine::Vec2;
using game::Creature;

// A bare creature without a level. Given a counter, it adds one when built and takes one off when
// destroyed, so a test sees when the last reference goes; null switches this off.
class Link : public Creature {
public:
    explicit Link(int* alive = nullptr)
        : Creature(nullptr)
        , m_alive(alive)
    {
        m_shape = new game::CircleShape(5.0f);
        if (m_alive)
            ++*m_alive;
    }
    ~Link() override
    {
        if (m_alive)
            --*m_alive;
    }
    void advance(engine::FrameEvent&) override { }
    game::FollowerColor getColor() const override { return game::FollowerColor::Green; }
    bool requestFree(float, int32_t, int32_t) override { return false; }

private:
    int* m_alive;
};

// Each new link is appended through the front, so the order in the vector shows whether
// appendFollower walks to the tail.
std::vector<Ref<Link>> chainOf(size_t count)
{
    std::vector<Ref<Link>> links;
    for (size_t i = 0; i < count; ++i) {
        links.push_back(new Link());
        if (i > 0)
            links.front()->appendFollower(links.back().get());
    }
    return links;
}

// Needs at least one link, as front() of an empty vector is undefined.
void breakAll(std::vector<Ref<Link>>& links)
{
    links.front()->detachChain();
}

TEST(Creature, AppendLandsAtTheTail)
{
    std::vector<Ref<Link>> links = chainOf(4);
    EXPECT_EQ(links[0]->getChainTail(), links[3].get());
    EXPECT_EQ(links[3]->getLeader(), links[2].get());
    EXPECT_EQ(links[2]->getFollower(), links[3].get());
    EXPECT_EQ(links[3]->getChainTail(), links[3].get());
    breakAll(links);
}

TEST(Creature, DetachingAMiddleMemberKeepsTheFront)
{
    std::vector<Ref<Link>> links = chainOf(4);
    // The cut is made in front of links[2]: 0 and 1 stay joined, 2 and 3 each end up alone.
    links[2]->detachChain();
    EXPECT_EQ(links[1]->getFollower(), nullptr);
    EXPECT_EQ(links[1]->getLeader(), links[0].get());
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(links[i]->getLeader(), nullptr) << i;
        EXPECT_EQ(links[i]->getFollower(), nullptr) << i;
    }
    breakAll(links);
    EXPECT_EQ(links[0]->getFollower(), nullptr);
    EXPECT_EQ(links[1]->getLeader(), nullptr);
    // Only the vector's reference is left, so the cut gave back whatever the links held.
    for (const Ref<Link>& link : links)
        EXPECT_EQ(link->refCount(), 1);
}

TEST(Creature, AChainNobodyHoldsFreesItselfWithoutBeingDetached)
{
    int alive = 0;
    {
        Ref<Link> head = new Link(&alive);
        // No reference is kept here: the three followers live only through the chain, so the
        // head's end must free all four.
        for (int i = 0; i < 3; ++i)
            head->appendFollower(new Link(&alive));
        EXPECT_EQ(alive, 4);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Creature, AFollowerOutlivingItsLeaderNoLongerPointsAtIt)
{
    int alive = 0;
    Ref<Link> follower = new Link(&alive);
    {
        Ref<Link> head = new Link(&alive);
        head->appendFollower(follower.get());
        EXPECT_EQ(follower->getLeader(), head.get());
    }
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(follower->getLeader(), nullptr);

    Ref<Link> leader = new Link(&alive);
    Ref<Link> other = new Link(&alive);
    leader->appendFollower(follower.get());
    // Replacing the follower must clear the old one's leader, or it would point at an object that
    // leader.reset() is about to destroy.
    leader->setFollower(other.get());
    EXPECT_EQ(follower->getLeader(), nullptr);
    leader.reset();
    other.reset();
    EXPECT_EQ(alive, 1);
}

struct TrailCase {
    std::vector<Vec2> points;
    float length;
};

class TrailLength : public ::testing::TestWithParam<TrailCase> { };

TEST_P(TrailLength, SumsBothAxes)
{
    Ref<Link> link = new Link();
    for (const Vec2& point : GetParam().points)
        link->trail().push_back(point);
    EXPECT_FLOAT_EQ(link->getTrailLength(), GetParam().length);
}

// A warp jump is diagonal: it counts |dx| + |dy|, never |dx + dy|.
INSTANTIATE_TEST_SUITE_P(Cases, TrailLength,
    ::testing::Values(TrailCase { {}, 0.0f }, TrailCase { { { 5, 5 } }, 0.0f },
        TrailCase { { { 0, 0 }, { 0, 20 }, { 30, 20 } }, 50.0f },
        TrailCase { { { 100, 100 }, { 60, 140 } }, 80.0f }, TrailCase { { { 0, 40 }, { 40, 0 } }, 80.0f }),
    [](const ::testing::TestParamInfo<TrailCase>& info) {
        // The index keeps the names apart, as the last two cases share 2 points and length 80; the
        // cast drops the decimal point, which a test name may not contain.
        return "Case" + std::to_string(info.index) + "Points" + std::to_string(info.param.points.size()) + "Length"
            + std::to_string(static_cast<int>(info.param.length));
    });

struct TrimCase {
    std::vector<Vec2> before;
    float limit;
    std::vector<Vec2> after;
};

class TrimTrail : public ::testing::TestWithParam<TrimCase> { };

TEST_P(TrimTrail, CutsToTheLimit)
{
    Ref<Link> link = new Link();
    for (const Vec2& point : GetParam().before)
        link->trail().push_back(point);
    link->trimTrail(GetParam().limit);
    ASSERT_EQ(link->trail().size(), GetParam().after.size());
    for (size_t i = 0; i < GetParam().after.size(); ++i) {
        EXPECT_FLOAT_EQ(link->trail()[i].x, GetParam().after[i].x) << i;
        EXPECT_FLOAT_EQ(link->trail()[i].y, GetParam().after[i].y) << i;
    }
}

// With limit 30 the first segment uses 10, leaving 20 of the slanted segment's 40 + 40 = 80, a
// quarter, so the cut lands at (20, 10). A limit met exactly at a point, as in the third case,
// leaves the later points in place.
INSTANTIATE_TEST_SUITE_P(Cases, TrimTrail,
    ::testing::Values(
        TrimCase { { { 100, 100 }, { 100, 140 }, { 60, 140 } }, 23.0f, { { 100, 100 }, { 100, 123 } } },
        TrimCase { { { 0, 0 }, { 0, 23 } }, 23.0f, { { 0, 0 }, { 0, 23 } } },
        TrimCase { { { 0, 0 }, { 0, 23 }, { 10, 23 } }, 23.0f, { { 0, 0 }, { 0, 23 }, { 10, 23 } } },
        TrimCase { { { 0, 0 }, { 50, 0 } }, 0.0f, { { 0, 0 }, { 50, 0 } } },
        TrimCase { { { 0, 0 }, { -50, 0 } }, 10.0f, { { 0, 0 }, { -10, 0 } } },
        // A slanted segment (the jump between two warp holes) is cut on the segment where the trail, measured
        // on both axes, reaches the limit.
        TrimCase { { { 0, 0 }, { 10, 0 }, { 50, 40 } }, 30.0f, { { 0, 0 }, { 10, 0 }, { 20, 10 } } },
        TrimCase { { { 0, 0 }, { -30, 10 } }, 20.0f, { { 0, 0 }, { -15, 5 } } }),
    [](const ::testing::TestParamInfo<TrimCase>& info) {
        return "Case" + std::to_string(info.index) + "Limit"
            + std::to_string(static_cast<int>(info.param.limit));
    });

TEST(Creature, TrailEndOfAnEmptyTrailIsTheShapePosition)
{
    Ref<Link> link = new Link();
    link->getShape()->setPosition(Vec2 { 7.0f, 9.0f });
    EXPECT_FLOAT_EQ(link->getTrailEnd().x, 7.0f);
    EXPECT_FLOAT_EQ(link->getTrailEnd().y, 9.0f);
    // With points present the end is the last one pushed, and the shape's position no longer
    // counts.
    link->trail().push_back(Vec2 { 1.0f, 2.0f });
    link->trail().push_back(Vec2 { 1.0f, 8.0f });
    EXPECT_FLOAT_EQ(link->getTrailEnd().y, 8.0f);
}

} // namespace
