#pragma once
// One parameter set of a monster type: every attribute of its manifest element, unchanged but for numbers
// that are not finite or are negative (dropped, so that each reader falls back on its own default), plus
// the set's weight for the weighted choice of movement sets.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/io/AttributeSet.h"

namespace game {

// The movement types a "type" attribute may name, compared whole and case-sensitively.
namespace MonsterMoveType {
inline constexpr const char* Wander = "Wander";
inline constexpr const char* SimpleChase = "SimpleChase";
inline constexpr const char* MedChase = "MedChase";
inline constexpr const char* Slide = "Slide";
} // namespace MonsterMoveType

class MonsterParamSet : public virtual engine::Object {
public:
    static constexpr float kDefaultWeight = 1.0f;

    MonsterParamSet() = default;
    // The weight comes from "weight" (default 1.0).
    explicit MonsterParamSet(const engine::AttributeSet& attributes);
    MonsterParamSet(const MonsterParamSet& other)
        : Object()
        , m_attributes(other.m_attributes)
        , m_weight(other.m_weight)
    {
    }
    MonsterParamSet& operator=(const MonsterParamSet& other)
    {
        m_attributes = other.m_attributes;
        m_weight = other.m_weight;
        return *this;
    }

    float getWeight() const { return m_weight; }
    const engine::AttributeSet& getAttributes() const { return m_attributes; }
    // The "type" attribute (empty when absent).
    std::string getMoveType() const;
    // True when "type" is one of the movement types above.
    bool namesMover() const;

    // The set's attributes without the numbers a reader could not use: any of the float keys the monsters
    // read (seconds, chances, weights) whose value is infinite or not a number.
    static engine::AttributeSet withFiniteNumbers(const engine::AttributeSet& attributes);
    // The same, also without negative values of those keys unless they are allowed.
    static engine::AttributeSet withUsableNumbers(const engine::AttributeSet& attributes, bool negativeAllowed);
    // The keys withUsableNumbers drops, in the set's order.
    static std::vector<std::string> unusableKeys(const engine::AttributeSet& attributes, bool negativeAllowed);

private:
    engine::AttributeSet m_attributes;
    float m_weight = kDefaultWeight;
};

} // namespace game
