#pragma once
// The screen on which the player picks, adds and deletes profiles: a list box "userList" of the user
// manager's profiles and the buttons "new" and "delete". The Game handles its actions; the screen does what
// they ask of the list.

#include "engine/core/Ref.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/TransitionScreen.h"

namespace game {

class UserManager;

class UserListScreen : public engine::TransitionScreen {
public:
    explicit UserListScreen(UserManager* users = nullptr);
    ~UserListScreen() override;

    void activate() override;

    // After the layout is loaded: binds the list to the profiles and selects the active user's row.
    virtual void init();
    virtual void selectUser();
    virtual void deleteSelectedUser();
    // True when the list shows no room for another user.
    virtual bool isFull();
    // "delete" takes input only while there is a user to delete.
    virtual void updateButtons();

    engine::ListBox* getList() const { return m_list.get(); }

private:
    void selectActiveRow();

    UserManager* m_users;
    engine::Ref<engine::ListBox> m_list;
};

} // namespace game
