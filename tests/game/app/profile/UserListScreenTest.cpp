/*
 * Runs the user select screen on a real user manager and list box, with the widgets put together
 * by hand. The fixture registers them under the ids "userList", "new" and "delete"; a test then
 * adds users, calls init() and reads the outcome from the list's selection, the delete button's
 * input flag and the manager's active user. Where users are added after init(), the screen has to
 * work from the manager's present state.
 */
#include <gtest/gtest.h>

#include "ProfileStore.h"
#include "engine/graphics/Font.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ListBox.h"
#include "game/app/profile/UserListModel.h"
#include "game/app/profile/UserListScreen.h"
#include "game/app/profile/UserManager.h"
#include "support/FakeFont.h"

using namespace game;

namespace {

// The user select screen as its layout builds it: a list 120 pixels high in a 20-pixel font (six rows)
// and the two buttons.
class UserSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
        list->setFont(font.get());
        list->setSize(200.0f, 120.0f);
        screen->addChild(list.get());
        screen->registerComponent(list.get(), "userList");
        for (engine::ImageButton* button : { newButton.get(), deleteButton.get() }) {
            // Both buttons start out taking input, so a delete button found disabled later was
            // switched off by the screen.
            button->setInputEnabled(true);
            screen->addChild(button);
        }
        screen->registerComponent(newButton.get(), "new");
        screen->registerComponent(deleteButton.get(), "delete");
    }

    void add(const std::string& name)
    {
        engine::Ref<UserProfile> profile = new UserProfile(name);
        ASSERT_TRUE(users.addUser(profile.get())) << name;
    }

    test::FakeApp app;
    test::ProfileStore store;
    UserManager users;
    engine::Ref<engine::Font> font = test::makeFixedWidthFont(&app, 8, 20);
    engine::Ref<engine::ListBox> list = new engine::ListBox;
    engine::Ref<engine::ImageButton> newButton = new engine::ImageButton;
    engine::Ref<engine::ImageButton> deleteButton = new engine::ImageButton;
    // The screen is given the manager's address, so the manager is declared earlier and outlives
    // this reference when the fixture is destroyed.
    engine::Ref<UserListScreen> screen = new UserListScreen(&users);
};

TEST_F(UserSelect, WithoutUsersTheListIsEmptyAndDeleteTakesNoInput)
{
    screen->init();
    EXPECT_EQ(list->getRowCount(), 0);
    EXPECT_EQ(list->getSelectedIndex(), -1);
    EXPECT_FALSE(deleteButton->isInputEnabled());
    EXPECT_TRUE(newButton->isInputEnabled());
    EXPECT_FALSE(screen->isFull());
}

TEST_F(UserSelect, ShowsTheUsersWithTheActiveOneSelected)
{
    add("carol");
    add("Alice");
    add("bob");
    // The rows are sorted as Alice, bob, carol. Adding bob last made him active at index 1, so
    // this moves the choice to carol at index 2.
    users.setActiveUser(2);
    screen->init();
    ASSERT_EQ(list->getRowCount(), 3);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_TRUE(deleteButton->isInputEnabled());
    UserListModel model(&users);
    EXPECT_EQ(model.getText(0), "Alice");
    EXPECT_EQ(model.getText(3), ">_<");
    EXPECT_EQ(model.getText(-1), ">_<");
}

TEST_F(UserSelect, TheSixthUserFillsASixRowList)
{
    screen->init();
    for (const char* name : { "a", "b", "c", "d", "e" })
        add(name);
    EXPECT_FALSE(screen->isFull());
    add("f");
    EXPECT_TRUE(screen->isFull());
}

TEST_F(UserSelect, SelectingAndDeletingActOnTheSelectedRow)
{
    add("Alice");
    add("bob");
    screen->init();
    list->setSelectedIndex(0);
    screen->selectUser();
    EXPECT_EQ(users.getActiveUser()->getName(), "Alice");

    // Deleting bob leaves Alice, so the delete button stays enabled; it goes off only when the
    // last user is gone.
    list->setSelectedIndex(1);
    screen->deleteSelectedUser();
    EXPECT_EQ(users.getUserCount(), 1);
    EXPECT_TRUE(deleteButton->isInputEnabled());
    list->setSelectedIndex(0);
    screen->deleteSelectedUser();
    EXPECT_EQ(users.getUserCount(), 0);
    EXPECT_FALSE(deleteButton->isInputEnabled());

    // Nothing selected: nothing happens.
    list->setSelectedIndex(-1);
    screen->selectUser();
    screen->deleteSelectedUser();
    EXPECT_EQ(users.getActiveUser(), nullptr);
}

TEST_F(UserSelect, ActivationSelectsTheUserActiveNow)
{
    add("Alice");
    screen->init();
    // Adding bob makes him the active user at index 1, behind the screen's back. activate() must
    // then move the selection there.
    add("bob");
    screen->activate();
    EXPECT_EQ(list->getSelectedIndex(), 1);
    EXPECT_TRUE(deleteButton->isInputEnabled());
}

} // namespace
