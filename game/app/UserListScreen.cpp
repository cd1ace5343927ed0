/*
 * Keeps the user list and its delete button in step with the UserManager. init() has to run before
 * the list can be used, because it finds the list box and gives it a model; without one, selecting
 * and deleting change no user.
 */
#include "game/app/UserListScreen.h"

#include "engine/ui/Button.h"
#include "game/app/UserListModel.h"
#include "game/app/UserManager.h"

namespace game {

UserListScreen::UserListScreen(UserManager* users)
    : m_users(users ? users : UserManager::instance())
{
}

UserListScreen::~UserListScreen() = default;

void UserListScreen::init()
{
    m_list = dynamic_cast<engine::ListBox*>(getComponent("userList"));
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
    // Row numbers double as user indexes; -1 stands for no active user.
    if (m_list)
        m_list->setSelectedIndex(m_users->getActiveUser() ? m_users->getActiveIndex() : -1);
}

void UserListScreen::selectUser()
{
    if (m_list)
        m_users->setActiveUser(m_list->getSelectedIndex());
}

void UserListScreen::deleteSelectedUser()
{
    if (m_list)
        m_users->removeUser(m_list->getSelectedIndex());
    updateButtons();
}

bool UserListScreen::isFull()
{
    // The limit is the number of visible rows: with 8 rows, the eighth user fills the list.
    return m_list && m_users->getUserCount() >= m_list->getVisibleRowCount();
}

void UserListScreen::updateButtons()
{
    auto* remove = dynamic_cast<engine::Button*>(getComponent("delete"));
    if (!remove)
        return;
    if (m_list && m_list->getRowCount() > 0)
        remove->activate();
    else
        remove->deactivate();
}

} // namespace game
