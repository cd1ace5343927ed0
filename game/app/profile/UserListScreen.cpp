/*
 * Ties the layout's list box to the user manager: the box draws through a model over the manager,
 * and the selected row number goes back to the manager as a user index. init must run first; until
 * it has found the list, the methods skip their list work.
 */
#include "game/app/profile/UserListScreen.h"

#include "engine/ui/Button.h"
#include "game/app/profile/UserListModel.h"
#include "game/app/profile/UserManager.h"

namespace game {

UserListScreen::UserListScreen(UserManager* users)
    : m_users(users ? users : UserManager::instance())
{
}

UserListScreen::~UserListScreen() = default;

void UserListScreen::init()
{
    m_list = find<engine::ListBox>("userList");
    if (m_list)
        m_list->setModel(new UserListModel(m_users));
    selectActiveRow();
    updateButtons();
}

void UserListScreen::activate()
{
    TransitionScreen::activate();
    selectActiveRow();
    updateButtons();
}

void UserListScreen::selectActiveRow()
{
    // The active index is 0 even when the manager has no users, so the user itself is checked, and
    // -1 is passed when there is none.
    if (m_list)
        m_list->setSelectedIndex(m_users->getActiveUser() ? m_users->getActiveIndex() : -1);
}

// A user just added is already active without being stored: the confirmed choice is stored either way,
// so that the next start begins with it.
void UserListScreen::selectUser()
{
    if (!m_list)
        return;
    const int32_t index = m_list->getSelectedIndex();
    if (index == m_users->getActiveIndex())
        m_users->storeActiveUser();
    m_users->setActiveUser(index);
}

void UserListScreen::deleteSelectedUser()
{
    if (m_list)
        m_users->removeUser(m_list->getSelectedIndex());
    // Runs after the removal, because deleting the last user must also switch the button off.
    updateButtons();
}

bool UserListScreen::isFull()
{
    return m_list && m_users->getUserCount() >= m_list->getVisibleRowCount();
}

void UserListScreen::updateButtons()
{
    auto* remove = find<engine::Button>("delete");
    if (!remove)
        return;
    if (m_list && m_list->getRowCount() > 0)
        remove->activate();
    else
        remove->deactivate();
}

} // namespace game
