/*
 * Pages through the saved level names in a list box that holds one page at a time. refill() reads
 * the folder into m_names and picks the page, turnPage() moves m_page, and both use showPage() to
 * give the list its slice and update the controls. getChosenName() goes the other way, from the
 * list's row and m_page back to a name. init() has to come first, since the page size is taken
 * from the list.
 */
#include "game/app/editor/EditorLevelChooser.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextItem.h"
#include "game/app/editor/EditorFiles.h"
#include "game/app/editor/TextListModel.h"

namespace game {

EditorLevelChooser::EditorLevelChooser() = default;

EditorLevelChooser::~EditorLevelChooser() = default;

void EditorLevelChooser::init()
{
    m_list = find<engine::ListBox>("levelList");
    if (!m_list)
        if (engine::App* app = engine::getApp())
            app->log("EditorLevelChooser: %s has no list \"levelList\"\n", kLayout);
}

int32_t EditorLevelChooser::rowsPerPage() const
{
    // At least 1, because the page size is used as a divisor; without a list each level is a page
    // of its own.
    return m_list ? std::max(m_list->getVisibleRowCount(), 1) : 1;
}

int32_t EditorLevelChooser::getPageCount() const
{
    const int32_t count = static_cast<int32_t>(m_names.size());
    // Rounds up: 11 names at 5 rows give (11 + 4) / 5 = 3 pages. No names still count as one page,
    // which keeps the upper bound of the clamp in turnPage() at 0 or more.
    return std::max((count + rowsPerPage() - 1) / rowsPerPage(), 1);
}

void EditorLevelChooser::refill(const std::string& current)
{
    m_names = EditorFiles::savedLevels();
    const auto found = std::find(m_names.begin(), m_names.end(), current);
    // With 5 rows, a name at index 7 opens page 1 at row 2, both counted from 0.
    const int32_t index = found == m_names.end() ? 0 : static_cast<int32_t>(found - m_names.begin());
    m_page = index / rowsPerPage();
    showPage(index % rowsPerPage());
}

void EditorLevelChooser::turnPage(int32_t pages)
{
    const int32_t page = std::clamp(m_page + pages, 0, getPageCount() - 1);
    if (page == m_page)
        return;
    m_page = page;
    showPage(0);
}

std::string EditorLevelChooser::getChosenName() const
{
    const int32_t row = m_list ? m_list->getSelectedIndex() : -1;
    // Row 3 of page 2 at 5 rows is index 13; with 11 names that is past the end and gives an empty
    // name, as does a row of -1.
    const int64_t index = int64_t { m_page } * rowsPerPage() + row;
    if (row < 0 || row >= rowsPerPage() || index >= static_cast<int64_t>(m_names.size()))
        return std::string();
    return m_names[static_cast<size_t>(index)];
}

void EditorLevelChooser::setShown(const char* name, bool shown)
{
    engine::Component* component = getComponent(name);
    if (!component)
        return;
    component->setVisible(shown);
    if (auto* button = dynamic_cast<engine::Button*>(component)) {
        if (shown)
            button->activate();
        else
            button->deactivate();
    }
}

void EditorLevelChooser::showPage(int32_t row)
{
    const size_t first = static_cast<size_t>(m_page) * static_cast<size_t>(rowsPerPage());
    const size_t last = std::min(first + static_cast<size_t>(rowsPerPage()), m_names.size());
    std::vector<std::string> page(m_names.begin() + static_cast<std::ptrdiff_t>(std::min(first, last)),
        m_names.begin() + static_cast<std::ptrdiff_t>(last));
    if (m_list) {
        m_list->setModel(new TextListModel(page));
        // An empty page is handled apart because clamp() needs an upper bound that is not below
        // the lower one, and here it would be -1.
        m_list->setSelectedIndex(page.empty() ? -1 : std::clamp(row, 0, static_cast<int32_t>(page.size()) - 1));
    }
    updateControls();
}

void EditorLevelChooser::activate()
{
    // The controls are set after the base class's activation, so that the button states for the
    // current page are the last ones applied.
    TransitionScreen::activate();
    updateControls();
}

// The texts and buttons that follow the folder and the page.
void EditorLevelChooser::updateControls()
{
    if (auto* message = find<engine::TextItem>("message"))
        message->setText(m_names.empty() ? kNoneText : kPickText);
    const bool pages = getPageCount() > 1;
    if (auto* pageText = find<engine::TextItem>("pageText"))
        pageText->setText(pages ? "Page " + std::to_string(m_page + 1) + " of " + std::to_string(getPageCount()) : "");
    setShown("levelPrev", pages && m_page > 0);
    setShown("levelNext", pages && m_page + 1 < getPageCount());
    setShown("openLevel", !m_names.empty());
    setShown("openLevelLabel", !m_names.empty());
}

} // namespace game
