#pragma once
// A theme's sounds by name: one SoundPool per loaded sound, and alias names that stand for a weighted
// random choice among several sounds.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundPool.h"
#include "engine/core/Object.h"

namespace engine {

class SoundHandle;

class SoundAliasList {
public:
    struct Member {
        std::string name;
        float volume = 1.0f;
        float pitch = 1.0f;
        float weight = 0.0f;
        float cumulativeWeight = 0.0f;
    };

    // A member of weight 0 or less is never picked.
    void addMember(const std::string& name, float weight, float volume, float pitch);
    // Null without members; otherwise each member with a chance proportional to its weight.
    const Member* pickRandom() const;

    bool empty() const { return m_members.empty(); }

private:
    std::vector<Member> m_members;
    float m_totalWeight = 0.0f;
};

class SoundRegistry : public virtual Object {
public:
    SoundRegistry() = default;
    ~SoundRegistry() override;

    // Loads the file as a static sound under the name and makes a pool of it; true at once for a name
    // that already has a pool.
    bool loadSound(const std::string& name, const std::string& file, int32_t count, float volume, float pitch,
        int32_t group);
    SoundPool* findPool(const std::string& name);
    bool play(const std::string& name, float volume, float pitch);
    SoundHandle* getFreeHandle(const std::string& name);

    void setAlias(const std::string& name, SoundAliasList list);

private:
    // Aliases may name aliases; this many steps end a chain that loops back on itself.
    static constexpr int32_t kMaxAliasDepth = 8;

    bool play(const std::string& name, float volume, float pitch, int32_t depth);
    SoundHandle* getFreeHandle(const std::string& name, int32_t depth);

    std::map<std::string, std::unique_ptr<SoundPool>> m_pools;
    std::map<std::string, SoundAliasList> m_aliases;
};

} // namespace engine
