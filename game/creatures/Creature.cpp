#include "game/creatures/Creature.h"

#include <cmath>

namespace game {

Creature::Creature(Level* owner)
    : ChainLink(owner)
{
}

Creature::~Creature()
{
    if (m_follower && m_follower->m_leader == this)
        m_follower->m_leader = nullptr;
}

void Creature::appendFollower(Creature* creature)
{
    if (m_follower) {
        m_follower->appendFollower(creature);
        return;
    }
    m_follower = creature;
    if (creature)
        creature->setLeader(this);
}

void Creature::setLeader(Creature* creature)
{
    m_leader = creature;
}

void Creature::setFollower(Creature* creature)
{
    // The follower let go must not point back at a leader that may not outlive it.
    if (m_follower && m_follower.get() != creature && m_follower->m_leader == this)
        m_follower->m_leader = nullptr;
    m_follower = creature;
}

void Creature::detachChain()
{
    const engine::Ref<Creature> keep = this;
    if (m_leader)
        m_leader->setFollower(nullptr);
    setLeader(nullptr);
    if (m_follower)
        m_follower->detachChain();
    m_follower.reset();
}

Creature* Creature::getChainTail()
{
    Creature* creature = this;
    while (Creature* next = creature->getFollower())
        creature = next;
    return creature;
}

float Creature::segmentLength(const engine::Vec2& a, const engine::Vec2& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

float Creature::getTrailLength() const
{
    float length = 0.0f;
    for (size_t i = 1; i < m_trail.size(); ++i)
        length += segmentLength(m_trail[i - 1], m_trail[i]);
    return length;
}

void Creature::trimTrail(float maximum)
{
    if (!(maximum > 0.0f))
        return;
    float run = 0.0f;
    for (size_t i = 1; i < m_trail.size(); ++i) {
        const engine::Vec2 previous = m_trail[i - 1];
        const float next = run + segmentLength(previous, m_trail[i]);
        if (next < maximum) {
            run = next;
            continue;
        }
        if (next == maximum)
            return;
        // The cut point lies on the segment at the rest of the length, measured as the trail is measured;
        // a slanted segment (the jump across a warp) is cut there too instead of collapsing onto its start.
        const float length = segmentLength(previous, m_trail[i]);
        const float rest = maximum - run;
        m_trail[i] = engine::Vec2 { previous.x + (m_trail[i].x - previous.x) / length * rest,
            previous.y + (m_trail[i].y - previous.y) / length * rest };
        m_trail.erase(m_trail.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_trail.end());
        return;
    }
}

engine::Vec2 Creature::getTrailEnd() const
{
    if (!m_trail.empty())
        return m_trail.back();
    return getPosition();
}

engine::Vec2 Creature::getPosition() const
{
    return m_shape ? m_shape->getPosition() : engine::Vec2 { 0.0f, 0.0f };
}

} // namespace game
