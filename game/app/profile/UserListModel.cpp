/*
 * Supplies a list with the user manager's user count and names, showing zero rows without a
 * manager and a placeholder for a missing user.
 */
#include "game/app/profile/UserListModel.h"

#include "game/app/profile/UserManager.h"

namespace game {

UserListModel::UserListModel(UserManager* users)
    : m_users(users)
{
}

int32_t UserListModel::getCount()
{
    return m_users ? m_users->getUserCount() : 0;
}

std::string UserListModel::getText(int32_t index)
{
    UserProfile* user = m_users ? m_users->getUser(index) : nullptr;
    return user ? user->getName() : ">_<";
}

} // namespace game
