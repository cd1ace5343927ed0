/*
 * Filters the attributes of a manifest element so that readers meet only numbers they can use. A
 * single test decides for each key, and both the filter and the list of dropped keys go through
 * it, so they agree when given the same flag. Dropping a key instead of correcting it lets each
 * reader apply its own default.
 */
#include "game/creatures/MonsterParamSet.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace game {

namespace {

// Only the keys listed here and in the range list are checked. A new numeric key passes through
// unchecked until it is added to the list that fits its form.
constexpr const char* kFloatKeys[] = { "weight", "rate", "delayPerCell", "chaseHeroChance", "wanderTurnChance",
    "chaseChainChance", "accuracy" };
constexpr const char* kFloatRangeKeys[] = { "delayRange" };

bool isListed(const std::string& key, const char* const* begin, const char* const* end)
{
    return std::any_of(begin, end, [&](const char* listed) { return key == listed; });
}

bool isUsable(const engine::AttributeSet& attributes, const std::string& key, bool negativeAllowed)
{
    // The finite test is needed even where negatives are allowed: it stops infinity and NaN in
    // both cases. Zero is usable.
    const auto usable
        = [negativeAllowed](float value) { return std::isfinite(value) && (negativeAllowed || value >= 0.0f); };
    if (isListed(key, std::begin(kFloatKeys), std::end(kFloatKeys)))
        return usable(attributes.getFloat(key, 0.0f));
    if (isListed(key, std::begin(kFloatRangeKeys), std::end(kFloatRangeKeys))) {
        const engine::FloatRange range = attributes.getFloatRange(key, { 0.0f, 0.0f });
        // One bad end drops the whole range: -1 to 2 goes entirely when negatives are not allowed.
        return usable(range.min) && usable(range.max);
    }
    return true;
}

} // namespace

// The weight is read from the filtered member, not from the argument, so a weight of -2 turns into
// the default 1. This relies on m_attributes being declared before m_weight.
MonsterParamSet::MonsterParamSet(const engine::AttributeSet& attributes)
    : m_attributes(withUsableNumbers(attributes, false))
    , m_weight(m_attributes.getFloat("weight", kDefaultWeight))
{
}

std::string MonsterParamSet::getMoveType() const
{
    return m_attributes.getString("type", "");
}

bool MonsterParamSet::namesMover() const
{
    const std::string type = getMoveType();
    return type == MonsterMoveType::Wander || type == MonsterMoveType::SimpleChase
        || type == MonsterMoveType::MedChase || type == MonsterMoveType::Slide;
}

engine::AttributeSet MonsterParamSet::withFiniteNumbers(const engine::AttributeSet& attributes)
{
    return withUsableNumbers(attributes, true);
}

engine::AttributeSet MonsterParamSet::withUsableNumbers(const engine::AttributeSet& attributes, bool negativeAllowed)
{
    engine::AttributeSet kept;
    for (const auto& [key, value] : attributes) {
        // The test parses the number, but the original text is what gets copied, so kept values
        // are not rounded or reformatted.
        if (isUsable(attributes, key, negativeAllowed))
            kept.setString(key, value);
    }
    return kept;
}

std::vector<std::string> MonsterParamSet::unusableKeys(const engine::AttributeSet& attributes, bool negativeAllowed)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : attributes) {
        if (!isUsable(attributes, key, negativeAllowed))
            keys.push_back(key);
    }
    return keys;
}

} // namespace game
