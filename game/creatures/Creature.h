#pragma once
// The base of every grid object that can stand in the hero's chain: the trail of its own recent positions
// (newest first), which the creature behind it walks, and the links to its leader and follower. A leader
// holds its follower; the link back does not hold, so a chain that nobody holds any more frees itself.

#include <deque>

#include "engine/core/Geometry.h"
#include "game/world/ChainLink.h"

namespace game {

class Creature : public ChainLink {
public:
    explicit Creature(Level* owner);
    ~Creature() override;

    std::unique_ptr<engine::AttributeSet> getParams() const override { return nullptr; }
    void writeXml(engine::XmlWriter&) override { }

    // Adds the creature at the tail of the chain that starts here.
    virtual void appendFollower(Creature* creature);
    virtual void setLeader(Creature* creature);
    virtual void setFollower(Creature* creature);
    // Takes this creature and everything behind it out of the chain, front to back.
    virtual void detachChain();
    // One frame along the creature's way.
    virtual void advance(engine::FrameEvent& event) = 0;
    // Asks a chain member to be freed at a home; false when it cannot be.
    virtual bool requestFree(float delay, int32_t index, int32_t count) = 0;

    Creature* getFollower() const override { return m_follower.get(); }
    Creature* getLeader() const { return m_leader; }
    Creature* getChainTail();
    // The sum of |dx| + |dy| over consecutive trail points.
    float getTrailLength() const;
    // Cuts the trail so that it measures at most the length from its front.
    void trimTrail(float maximum);
    // The oldest trail point, or the shape's position when the trail is empty.
    engine::Vec2 getTrailEnd() const;
    engine::Vec2 getPosition() const;

    std::deque<engine::Vec2>& trail() { return m_trail; }
    const std::deque<engine::Vec2>& trail() const { return m_trail; }

    static float segmentLength(const engine::Vec2& a, const engine::Vec2& b);

protected:
    std::deque<engine::Vec2> m_trail;
    engine::Ref<Creature> m_follower;
    Creature* m_leader = nullptr;
};

} // namespace game
