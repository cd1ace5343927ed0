#pragma once
// The user list screen's rows: one per profile of the user manager, read whenever the list draws.

#include "engine/ui/ListBox.h"

namespace game {

class UserManager;

class UserListModel : public engine::ListModel {
public:
    explicit UserListModel(UserManager* users);

    int32_t getCount() override;
    // The user's name, or ">_<" for a row without a user.
    std::string getText(int32_t index) override;

private:
    UserManager* m_users;
};

} // namespace game
