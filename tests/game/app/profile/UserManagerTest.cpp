/*
 * Checks that the user manager keeps its sorted users, the active user and the stored copy in
 * step. The fixture opens a manager on a test store; tests change the users and then call
 * restart(), which closes and reopens the same manager, so that what they compare has been through
 * the store. The stored "activeUser" value is read straight from the users key, because it can
 * differ from the user active in memory. The tests at the end build their own manager, since there
 * opening has to fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ProfileStore.h"
#include "game/app/profile/UserManager.h"
#include "support/Unprivileged.h"

using namespace game;

namespace {

class Profiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(users.open(test::kCompany, test::kProduct)); }

    // Returns the manager's answer instead of asserting it, so that tests can also expect a
    // refusal.
    bool add(const std::string& name)
    {
        engine::Ref<UserProfile> profile = new UserProfile(name);
        return users.addUser(profile.get());
    }
    void addAll(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(add(name)) << name;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < users.getUserCount(); ++i)
            out.push_back(users.getUser(i)->getName());
        return out;
    }
    std::string activeName() const { return users.getActiveUser() ? users.getActiveUser()->getName() : "(none)"; }
    // The default text makes a value that was never written visible in a comparison.
    std::string storedActiveUser() { return store.usersKey(app)->getString("activeUser", "(none)"); }
    void restart()
    {
        users.close();
        ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
    }

    test::FakeApp app;
    test::ProfileStore store;
    UserManager users;
};

TEST_F(Profiles, AFreshInstallationHasNoUser)
{
    EXPECT_EQ(users.getUserCount(), 0);
    EXPECT_EQ(users.getActiveUser(), nullptr);
    EXPECT_EQ(users.getUser(0), nullptr);
    EXPECT_FALSE(users.removeUser(0));
}

TEST_F(Profiles, UsersAreOrderedByNameIgnoringCaseAndAnEqualNameIsRefused)
{
    addAll({ "bob", "Alice", "carol" });
    EXPECT_EQ(names(), (std::vector<std::string>{ "Alice", "bob", "carol" }));
    // Differs from the stored "Alice" only in case, which counts as the same name, so the count
    // stays at 3.
    EXPECT_FALSE(add("ALICE"));
    EXPECT_EQ(users.getUserCount(), 3);
    restart();
    EXPECT_EQ(names(), (std::vector<std::string>{ "Alice", "bob", "carol" }));
}

TEST_F(Profiles, NamesThatCannotBeKeyNamesAreRefusedAndOthersStayNamesOnly)
{
    // The backslash separates keys in a registry path, so it cannot be part of a name. 256 bytes
    // is one too long: the 255-byte name below is accepted.
    for (const std::string& refused : { std::string(), std::string("a\\b"), std::string(256, 'n') })
        EXPECT_FALSE(add(refused)) << refused.size() << " bytes";
    EXPECT_EQ(users.getUserCount(), 0);
    // Texts that could be mistaken for a path, a format string or lines of a text store, and one
    // with bytes that are not valid UTF-8. All must come back byte for byte.
    const std::vector<std::string> hostile = { "../../etc", "/tmp/x", "%s%n%d", "a=b\n[c]", std::string(255, 'z'),
        "\xE9t\xE9" };
    for (const std::string& name : hostile)
        EXPECT_TRUE(add(name)) << name;
    restart();
    // Each name is searched for because the manager returns them in its own sorted order, not in
    // the order of this list.
    for (const std::string& name : hostile) {
        bool found = false;
        for (const std::string& read : names())
            found = found || read == name;
        EXPECT_TRUE(found) << name;
    }
    // No name reached the file system: the folder holds the store and nothing else.
    std::vector<std::string> files;
    // The walk reports folders as well as files, so a directory made from a name inside the
    // store's folder would show up too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(store.folder()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{ "user.reg" });
}

TEST_F(Profiles, ANewUserIsActiveButTheNextStartReturnsToTheLastChoice)
{
    addAll({ "bob" });
    // Index 1 is out of range with one user, and index 0 is already active. Neither call changes
    // the choice, so nothing is written to "activeUser".
    users.setActiveUser(1);
    EXPECT_EQ(activeName(), "bob");
    users.setActiveUser(0);
    EXPECT_EQ(storedActiveUser(), "(none)") << "bob was active already";
    // Alice sorts before bob and becomes active, which moves bob to index 1. Choosing him is now a
    // real change, and his name is stored.
    addAll({ "Alice" });
    users.setActiveUser(1);
    EXPECT_EQ(storedActiveUser(), "bob");
    // Being added makes carol active in memory only; the stored name stays bob, and the restart
    // goes by that.
    addAll({ "carol" });
    EXPECT_EQ(activeName(), "carol");
    EXPECT_EQ(storedActiveUser(), "bob");
    restart();
    EXPECT_EQ(activeName(), "bob");
}

TEST_F(Profiles, OnlyAnExactActiveUserNameIsFoundElseTheLastLoadedUserIsActive)
{
    addAll({ "Alice", "bob", "carol" });
    const struct {
        const char* stored;
        const char* active;
    } cases[] = { { "bob", "bob" }, { "BOB", "carol" }, { "bo", "carol" }, { "", "carol" }, { "Alice", "Alice" } };
    for (const auto& c : cases) {
        // Written to the key while the manager is open, so closing must leave the value alone for
        // the next open to find. "BOB" and "bo" show that neither another case nor a prefix
        // matches.
        ASSERT_TRUE(store.usersKey(app)->setString("activeUser", c.stored));
        restart();
        EXPECT_EQ(activeName(), c.active) << c.stored;
    }
}

TEST_F(Profiles, RemovingAUserKeepsOrMovesTheActiveUserAsItShould)
{
    // Indexes refer to Alice 0, bob 1, carol 2. Two signals come where the active index moves, as
    // from 2 to 1 in the first and third cases, and one where it stays. In the second case carol
    // slides into index 1, so the index is unchanged and the stored name is not rewritten.
    const struct {
        int32_t active;
        int32_t removed;
        const char* activeAfter;
        const char* storedAfter;
        int signals;
    } cases[] = {
        // The active user last in order: the new last user.
        { 2, 2, "bob", "bob", 2 },
        // The active user in the middle: the next in order, "activeUser" still names the removed user.
        { 1, 1, "carol", "bob", 1 },
        // A user before the active one: the same user, at its new index.
        { 2, 0, "carol", "carol", 2 },
        { 0, 2, "Alice", "Alice", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << ", removed " << c.removed);
        for (const char* name : { "Alice", "bob", "carol" })
            add(name);
        // Adding the users left carol active, and choosing the active user again stores nothing.
        // Going through another index first makes sure the second call writes the name.
        users.setActiveUser(c.active == 0 ? 1 : 0);
        users.setActiveUser(c.active);
        // Created after the setup, so that it counts only the signals of the removal.
        test::ChangeCounter changes(users);
        ASSERT_TRUE(users.removeUser(c.removed));
        EXPECT_EQ(activeName(), c.activeAfter);
        EXPECT_EQ(storedActiveUser(), c.storedAfter);
        EXPECT_EQ(changes.count, c.signals);
        EXPECT_EQ(users.getUserCount(), 2);
        // The cases share one manager. Users left over would make the next round's equal names be
        // refused.
        while (users.getUserCount() > 0)
            users.removeUser(0);
    }
}

TEST_F(Profiles, RemovingTheLastUserLeavesNoneActiveAndTheSubkeyGone)
{
    addAll({ "solo" });
    test::ChangeCounter changes(users);
    // Indexes just outside the range are refused without a signal, so the count of 1 below belongs
    // to the real removal.
    EXPECT_FALSE(users.removeUser(1));
    EXPECT_FALSE(users.removeUser(-1));
    ASSERT_TRUE(users.removeUser(0));
    EXPECT_EQ(users.getActiveUser(), nullptr);
    EXPECT_EQ(changes.count, 1);
    restart();
    EXPECT_EQ(users.getUserCount(), 0);
}

TEST_F(Profiles, SavingWritesEveryValueAndReadsThemBackAsTexts)
{
    engine::Ref<UserProfile> profile = new UserProfile("dana");
    profile->attributes().setInt("mode0MaxLevel", 12);
    profile->attributes().setString("note", "a \"quoted\" text\nwith a line break");
    ASSERT_TRUE(users.addUser(profile.get()));
    // Changed after the profile was added, so reading 13 instead of 12 shows that saveUser() wrote
    // the newer value.
    profile->attributes().setInt("mode0MaxLevel", 13);
    EXPECT_TRUE(users.saveUser(profile.get()));
    restart();
    UserProfile* read = users.getUser(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->attributes().getString("mode0MaxLevel", ""), "13");
    EXPECT_EQ(read->attributes().getString("note", ""), "a \"quoted\" text\nwith a line break");
}

TEST_F(Profiles, ACorruptStoreIsReadAsFarAsItGoes)
{
    users.close();
    {
        // Opening the stream truncates the file, so these bytes replace the whole store.
        std::ofstream out(store.folder() + "/user.reg", std::ios::binary);
        out << "\x01\x02 not a store \xff\n[[[\n";
    }
    ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
    EXPECT_EQ(users.getUserCount(), 0);
    EXPECT_TRUE(add("after"));
}

TEST(ProfilesUnwritable, OpenAndAddUserFailWithALogLine)
{
    test::FakeApp app;
    test::ProfileStore store;
    const std::string blocker = store.folder() + "/file";
    // A regular file now stands where a parent folder is needed. Nothing can be created beneath
    // it, even by root, whom permission bits would not stop.
    std::ofstream(blocker) << "x";
    ::setenv("OTTUM_REGISTRY_DIR", (blocker + "/registry").c_str(), 1);
    UserManager users;
    EXPECT_FALSE(users.open(test::kCompany, test::kProduct));
    EXPECT_TRUE(app.logContains("UserManager::open: unable to open the users key\n"));
    engine::Ref<UserProfile> profile = new UserProfile("nobody");
    EXPECT_FALSE(users.addUser(profile.get()));
    EXPECT_EQ(users.getUserCount(), 0);
    EXPECT_EQ(users.getActiveUser(), nullptr);
    EXPECT_FALSE(users.close());
}

// A fresh store in a settings folder this user may not write has no users key: no player can be added, and
// the log says why.
TEST(ProfilesReadOnly, NoPlayerIsMadeInAFolderThatRefusesWrites)
{
    // In this style the child process runs the test again from its start, so it builds its own app
    // and store.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::FakeApp app;
    test::ProfileStore store;
    // Root ignores permission bits, so privileges are given up before the folder is made
    // read-only, and in a child so that the other tests keep theirs. The child's checks are
    // reported through its exit code, because a failure recorded there would not reach the parent.
    EXPECT_EXIT(
        {
            if (!test::becomeUnprivileged(store.folder()))
                test::endChild("no unprivileged user\n");
            test::ChildChecks check;
            check(::chmod(store.folder().c_str(), 0500) == 0, "the folder is made read-only");
            UserManager users;
            check(!users.open(test::kCompany, test::kProduct), "the users key does not open");
            check(app.logContains("Failed to open registry key Software\\Vantaro\\OttumDash!\\users.  "
                                  "Permission denied\n"),
                "the key's failure is logged");
            check(app.logContains("UserManager::open: unable to open the users key\n"),
                "and the missing key");
            engine::Ref<UserProfile> profile = new UserProfile("Ann");
            check(!users.addUser(profile.get()), "the player is not added");
            check(users.getUserCount() == 0 && users.getActiveUser() == nullptr, "nobody plays");
            test::endChild(check.failures);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
