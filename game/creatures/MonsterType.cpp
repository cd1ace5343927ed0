/*
 * Keeps the data of one monster type and corrects it as it is stored, so later readers need not
 * check it again. Movement sets are held in the order they were added and picked at random in
 * proportion to their weights.
 */
#include "game/creatures/MonsterType.h"

#include <algorithm>

#include "engine/core/Random.h"

namespace game {

// Starts with an empty flee set, so a type whose manifest entry has no fleeParams still has one to
// read.
MonsterType::MonsterType()
    : m_fleeParams(new MonsterParamSet)
{
}

MonsterType::~MonsterType() = default;

MonsterParamSet* MonsterType::getMoveParams(int32_t index) const
{
    if (index < 0 || index >= getMoveParamCount())
        return nullptr;
    return m_moveParams[static_cast<size_t>(index)].get();
}

MonsterParamSet* MonsterType::pickMoveParams() const
{
    if (m_moveParams.empty())
        return nullptr;
    float total = 0.0f;
    for (const engine::Ref<MonsterParamSet>& params : m_moveParams)
        total += params->getWeight();
    // With weights 1 and 3 the total is 4: a draw of 0.6 takes the first set, while 2.5 passes it
    // (1 < 2.5) and takes the second (4 >= 2.5).
    const float draw = engine::randomFloat(0.0f, total);
    float sum = 0.0f;
    for (const engine::Ref<MonsterParamSet>& params : m_moveParams) {
        sum += params->getWeight();
        // Counting equality lets a draw of 0 succeed, so when all weights are 0 the first set is
        // picked.
        if (sum >= draw)
            return params.get();
    }
    // Keeps the result non-null should no running sum compare as reaching the draw.
    return m_moveParams.front().get();
}

void MonsterType::setMoveChangeFreq(const engine::IntRange& range)
{
    m_moveChangeFreq = { std::max(range.min, 0), std::max(range.max, 0) };
}

void MonsterType::addMoveParams(MonsterParamSet* params)
{
    m_moveParams.emplace_back(params);
}

void MonsterType::setFleeParams(MonsterParamSet* params)
{
    m_fleeParams = params;
}

void MonsterType::setClassParams(const engine::AttributeSet& params)
{
    m_classParams = MonsterParamSet::withFiniteNumbers(params);
    // An absent accuracy reads as 0 and is left absent, so the class can still use its own
    // default; only a negative one is replaced.
    if (m_classParams.getFloat("accuracy", 0.0f) < 0.0f)
        m_classParams.setString("accuracy", "0");
}

} // namespace game
