#pragma once
// A ranked table of high-score entries, ordered by descending points; a new score goes behind the entries
// with equal points.

#include "game/app/scores/HighScoreEntry.h"
#include "game/app/scores/RankedList.h"

namespace game {

class HighScoreList : public RankedList {
public:
    HighScoreList(std::string name, int32_t capacity) : RankedList(std::move(name), capacity) {}

    RankedItem* createEntry() override { return new HighScoreEntry; }
    int32_t findPosition(const RankedItem& item) const override;
};

} // namespace game
