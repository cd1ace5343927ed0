/*
 * Binds a ranked list to the screen's table and scrolls it by a held button. A press sets the
 * direction, steps once and arms the timer that update counts down for the repeats; a release
 * clears the direction. Call setList before scrolling is expected, since steps without a list or
 * table do nothing.
 */
#include "game/app/scores/ScorePanel.h"

namespace game {

void ScorePanel::setList(RankedList* list)
{
    m_list = list;
    m_model = new HighScoreTableModel(list);
    m_table = find<engine::Table>("scoreTable");
    if (m_table)
        m_table->setModel(m_model.get());
}

void ScorePanel::scrollStep()
{
    if (!m_list || !m_table || m_list->getState() == ListState::Loading)
        return;
    const int32_t first = m_table->getFirstVisibleRow() + m_scrollDirection;
    // With 20 rows and 8 visible the last first row is 12. When all rows fit, this is zero or
    // negative and nothing scrolls.
    const int32_t last = m_list->getCount() - m_table->getVisibleRowCount();
    if (first >= 0 && first <= last)
        m_table->setFirstVisibleRow(first);
}

void ScorePanel::onButtonPress(const std::string& action)
{
    if (action == "scoreScrollUp")
        m_scrollDirection = -1;
    else if (action == "scoreScrollDown")
        m_scrollDirection = 1;
    else
        return;
    scrollStep();
    m_repeatTimer = kFirstRepeatSeconds;
}

void ScorePanel::onButtonRelease(const std::string& action)
{
    if (action == "scoreScrollUp" || action == "scoreScrollDown")
        m_scrollDirection = 0;
}

void ScorePanel::update(engine::FrameEvent& event)
{
    if (m_scrollDirection != 0) {
        m_repeatTimer -= event.elapsed;
        if (m_repeatTimer <= 0.0f) {
            scrollStep();
            // Added rather than assigned, so a late frame's overshoot counts towards the next
            // step: -0.03 becomes 0.07.
            m_repeatTimer += kRepeatSeconds;
        }
    }
    engine::TransitionScreen::update(event);
}

} // namespace game
