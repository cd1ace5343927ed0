#pragma once
// Shows a ranked table in the Table component row by row: the display values of one row at a time, named
// after the table's columns ("rank", "player", "points", "level"). The rows are read only while the list is
// not loading, so a download never races the screen.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "engine/ui/Table.h"
#include "game/app/scores/RankedList.h"

namespace game {

class HighScoreTableModel : public engine::TableModel {
public:
    static constexpr const char* kNoValue = "O_o";

    explicit HighScoreTableModel(RankedList* list) : m_list(list) {}

    int32_t getRowCount() override;
    std::string getCellText(int32_t row, const engine::TableColumn& column) override;
    bool isReady() override;
    std::string getStatusText() override;
    int32_t getHighlightedRow() override;

    static std::string statusText(ListState state);

private:
    bool rowsReadable() const { return m_list && m_list->getState() != ListState::Loading; }

    engine::Ref<RankedList> m_list;
    engine::AttributeSet m_rowCache;
    int32_t m_cachedRow = -1;
};

} // namespace game
