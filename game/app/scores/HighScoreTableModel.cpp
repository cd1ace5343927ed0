/*
 * Fills one attribute set with a row's display values and answers that row's cells from it by
 * column name, so a table drawn row by row converts each row once. Without a list, or while it is
 * Loading, the table gets zero rows, kNoValue cells and no highlight.
 */
#include "game/app/scores/HighScoreTableModel.h"

namespace game {

int32_t HighScoreTableModel::getRowCount()
{
    return rowsReadable() ? m_list->getCount() : 0;
}

std::string HighScoreTableModel::getCellText(int32_t row, const engine::TableColumn& column)
{
    if (!rowsReadable())
        return kNoValue;
    if (row != m_cachedRow) {
        m_rowCache.clear();
        // Stays -1 until the row is filled, so a row that does not exist is looked up again at the
        // next call.
        m_cachedRow = -1;
        RankedItem* item = m_list->getEntry(row);
        if (!item)
            return kNoValue;
        item->writeDisplay(m_rowCache);
        // Set after writeDisplay, so this form of the rank wins over what the row type wrote.
        m_rowCache.setString("rank", std::to_string(item->getRank()) + ". ");
        m_cachedRow = row;
    }
    return m_rowCache.getString(column.name, kNoValue);
}

bool HighScoreTableModel::isReady()
{
    return m_list && m_list->getState() == ListState::Ready;
}

std::string HighScoreTableModel::statusText(ListState state)
{
    switch (state) {
    case ListState::Created:
        return "CREATED";
    case ListState::Loading:
        return "LOADING";
    case ListState::Ready:
        return "READY";
    case ListState::Error:
        return "ERROR";
    }
    return ">_<";
}

std::string HighScoreTableModel::getStatusText()
{
    return m_list ? statusText(m_list->getState()) : ">_<";
}

int32_t HighScoreTableModel::getHighlightedRow()
{
    return rowsReadable() ? m_list->getHighlight() : -1;
}

} // namespace game
