/*
 * Finds by binary search where an entry belongs; the list must already be in descending order.
 * With 500, 300, 300 and 100, a new 300 gets position 3.
 */
#include "game/app/scores/HighScoreList.h"

#include <algorithm>

namespace game {

int32_t HighScoreList::findPosition(const RankedItem& item) const
{
    const int32_t value = item.getSortValue();
    const auto at = std::partition_point(entries().begin(), entries().end(),
                                         [value](const engine::Ref<RankedItem>& e) { return e->getSortValue() >= value; });
    return static_cast<int32_t>(at - entries().begin());
}

} // namespace game
