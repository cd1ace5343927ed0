/*
 * Carries a row's rank to and from attribute sets, as a number for storage and as text such as "3.
 * " for display.
 */
#include "game/app/scores/RankedItem.h"

#include <string>

#include "engine/io/AttributeSet.h"

namespace game {

void RankedItem::writeTo(engine::AttributeSet& values) const
{
    values.setInt("rank", m_rank);
}

void RankedItem::readFrom(const engine::AttributeSet& values)
{
    // The present rank is the fallback for a set without "rank".
    m_rank = values.getInt("rank", m_rank);
}

void RankedItem::writeDisplay(engine::AttributeSet& values) const
{
    values.setString("rank", std::to_string(m_rank) + ". ");
}

void RankedItem::writeDefaults(engine::AttributeSet& values) const
{
    values.setInt("rank", 0);
}

} // namespace game
