/*
 * A name resolves first to a pool and otherwise to an alias, whose random member is looked up in
 * turn, one depth further down. Playing a sound and fetching a handle follow the same path. Pools
 * are owned here and created only after the application has loaded their sound.
 */
#include "engine/audio/SoundRegistry.h"

#include <algorithm>

#include "engine/audio/SimpleSoundDX.h"
#include "engine/core/App.h"
#include "engine/core/Random.h"

namespace engine {

void SoundAliasList::addMember(const std::string& name, float weight, float volume, float pitch)
{
    // The running total makes m_members sorted by cumulativeWeight, which the binary search in
    // pickRandom() needs. Weights 1, 0 and 3 give 1, 1 and 4.
    if (weight > 0.0f)
        m_totalWeight += weight;
    m_members.push_back(Member { name, volume, pitch, weight, m_totalWeight });
}

const SoundAliasList::Member* SoundAliasList::pickRandom() const
{
    if (m_members.empty())
        return nullptr;
    if (m_members.size() == 1)
        return &m_members.front();
    const float r = randomFloat(0.0f, m_totalWeight);
    // Finds the first member whose cumulative weight reaches r: with totals 1, 1 and 4, an r of
    // 2.5 finds the third.
    auto it = std::lower_bound(m_members.begin(), m_members.end(), r,
        [](const Member& m, float value) { return m.cumulativeWeight < value; });
    // An r of exactly 0 would find a leading member of weight 0, so members without weight are
    // stepped over.
    while (it != m_members.end() && it->weight <= 0.0f)
        ++it;
    if (it == m_members.end())
        return &m_members.back();
    return &*it;
}

SoundRegistry::~SoundRegistry()
{
    m_pools.clear();
    m_aliases.clear();
}

bool SoundRegistry::loadSound(
    const std::string& name, const std::string& file, int32_t count, float volume, float pitch, int32_t group)
{
    if (m_pools.count(name) != 0)
        return true;
    App* app = getApp();
    if (!app || !app->loadSound(name, file)) {
        if (app)
            app->log("Warning: sound file %s=%s missing or invalid\n", name.c_str(), file.c_str());
        return false;
    }
    // The pool's constructor creates its voices by name, so the sound has to be loaded before
    // this.
    m_pools[name] = std::make_unique<SoundPool>(getSoundSystem(), name, count, volume, pitch, group);
    return true;
}

SoundPool* SoundRegistry::findPool(const std::string& name)
{
    auto it = m_pools.find(name);
    return it == m_pools.end() ? nullptr : it->second.get();
}

bool SoundRegistry::play(const std::string& name, float volume, float pitch)
{
    return play(name, volume, pitch, 0);
}

bool SoundRegistry::play(const std::string& name, float volume, float pitch, int32_t depth)
{
    if (SoundPool* pool = findPool(name)) {
        // The result says that the name is known; the pool may still drop the play when its voices
        // are busy.
        pool->play(volume, pitch);
        return true;
    }
    auto it = m_aliases.find(name);
    // The pool lookup comes before this test, so eight aliases in a row still reach a sound at
    // depth 8, while a ninth ends the search.
    if (it == m_aliases.end() || it->second.empty() || depth >= kMaxAliasDepth)
        return false;
    const SoundAliasList::Member* member = it->second.pickRandom();
    play(member->name, member->volume, member->pitch, depth + 1);
    return true;
}

SoundHandle* SoundRegistry::getFreeHandle(const std::string& name)
{
    return getFreeHandle(name, 0);
}

SoundHandle* SoundRegistry::getFreeHandle(const std::string& name, int32_t depth)
{
    if (SoundPool* pool = findPool(name))
        return pool->getFreeHandle(false);
    auto it = m_aliases.find(name);
    if (it == m_aliases.end() || it->second.empty() || depth >= kMaxAliasDepth)
        return nullptr;
    return getFreeHandle(it->second.pickRandom()->name, depth + 1);
}

void SoundRegistry::setAlias(const std::string& name, SoundAliasList list)
{
    m_aliases[name] = std::move(list);
}

} // namespace engine
