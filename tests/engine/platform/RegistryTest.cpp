/*
 * Checks the registry that is kept in a text file, from the key objects and the settings on top
 * down to the store, its lock file and its commits to disk. Most tests change something through
 * one store and then look at the file's bytes or open a second store on the same path, since the
 * first would answer from memory even if nothing had been saved. Others fork writers and kill
 * them, put pipes, links or folders where files belong, or make the commit fail with a chosen
 * error. The lost-save handler, the recorder's failing error and the OTTUM_REGISTRY_DIR variable
 * belong to the whole process, so their order relative to the stores matters.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "engine/core/Ref.h"
#include "engine/platform/RegistryKey.h"
#include "engine/platform/LostSaveNotice.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Win32RegistryKey.h"
#include "engine/os/AtomicFile.h"
#include "engine/os/RegistryStore.h"
#include "engine/os/RegularFile.h"
#include "engine/os/StoreLock.h"
#include "support/FakeApp.h"
#include "support/CaseName.h"
#include "support/CommitRecorder.h"
#include "support/DialogRecorder.h"
#include "support/LeaseHolder.h"
#include "support/OddFiles.h"
#include "support/Unprivileged.h"

namespace {

using engine::Ref;
using engine::RegistryKey;
using engine::RegistryRoot;
using Store = os::RegistryStore;

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starts a process that saves the text "Big" of the key Software again and again, each time one byte longer
// than size and of the next letter from first on; kills it once it has finished one save and the time after
// has passed. Its wait status, or -1 when it did not start or never saved; firstSave, when given, is told
// how long the writer took from its start to the end of its first save.
int killWriterDuringSaves(const std::string& path, size_t size, char first, std::chrono::microseconds after,
    std::chrono::microseconds* firstSave = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    // The pipe carries one byte from the writer for each save it has finished, so the parent knows
    // when the file holds at least one whole save.
    int saved[2];
    if (::pipe(saved) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(saved[0]);
        Store store(path);
        Store::KeyRef key;
        store.createKey(store.root(), "Software", true, key);
        for (int i = 0; i < 100000; ++i) {
            // The text is one letter repeated, with a letter and a length that change from save to
            // save, so a file mixed from two saves would show. With first 'b' the letters run from
            // 'b' to 'u' and never reach 'a'.
            store.setText(key, "Big", std::string(size + static_cast<size_t>(i), static_cast<char>(first + (i % 20))));
            const char done = 1;
            (void)!::write(saved[1], &done, 1);
        }
        ::_exit(0);
    }
    ::close(saved[1]);
    int status = -1;
    if (child > 0) {
        pollfd ready{saved[0], POLLIN, 0};
        char done = 0;
        // poll also reports a pipe whose writer has gone, so the read must really deliver a byte.
        // This works because the parent has closed its own writing end; otherwise a writer that
        // died early would be noticed only after the 20 seconds.
        const bool savedOnce = ::poll(&ready, 1, 20000) == 1 && ::read(saved[0], &done, 1) == 1;
        if (firstSave)
            *firstSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        if (savedOnce)
            std::this_thread::sleep_for(after);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        // waitpid has overwritten status by now, so the -1 for a writer that never saved has to be
        // set again.
        if (!savedOnce)
            status = -1;
    }
    ::close(saved[0]);
    return status;
}

// Gives each test its own folder and fake application, and the helpers that open the game's key or
// look at what lies in the folder.
class Registry : public ::testing::Test {
protected:
    // The path leaves out the leading "Software", which openRegistryKey puts in front: a store
    // opened directly finds the same key as "Software\\Vantaro\\OttumDash!". The Ref takes over
    // the reference that the application returns.
    Ref<RegistryKey> openGameKey()
    {
        return Ref<RegistryKey>(app.openRegistryKey(RegistryRoot::CurrentUser, "Vantaro\\OttumDash!"));
    }
    // Every switch on and both texts empty, as on a fresh installation.
    static void expectDefaults(engine::Settings& settings)
    {
        EXPECT_TRUE(settings.isFullScreen());
        EXPECT_TRUE(settings.isMusicEnabled());
        EXPECT_TRUE(settings.isSoundEnabled());
        EXPECT_TRUE(settings.getShowLink());
        EXPECT_EQ(settings.getVisitUrl(), "");
        EXPECT_EQ(settings.getILink(), "");
    }
    // Points the store at a folder below a plain file, where no key can open.
    void blockTheStore()
    {
        {
            // The file is closed before the variable points beneath it. A folder below a plain
            // file cannot be made by any user, root included, so the failure does not depend on
            // who runs the tests.
            std::ofstream blocker(folder.file("blocker"));
        }
        ::setenv("OTTUM_REGISTRY_DIR", folder.file("blocker/inside").c_str(), 1);
    }
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        // Walks into subfolders too, so a folder made from a hostile name would show. The sort is
        // needed because directory order is unspecified.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
            names.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The folder is declared first, so it is made before the application and removed after it.
    test::TempFolder folder;
    test::FakeApp app;
};

TEST_F(Registry, ValuesOfTheOtherTypeReadAsTheDefault)
{
    Ref<RegistryKey> key = openGameKey();
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->setString("Text", "12"));
    EXPECT_TRUE(key->setInt("Zero", 0));
    // The text "12" is not converted to a number: a value of the other type counts as absent. Zero
    // further down is a stored value, not an absent one, so it wins over the default 5.
    EXPECT_EQ(key->getInt("Text", 5), 5);
    EXPECT_EQ(key->getString("Zero", "default"), "default");
    EXPECT_EQ(key->getInt("Zero", 5), 0);
    EXPECT_EQ(key->getInt("Missing", -3), -3);
    // Numbers and texts share one set of names, so this replaces the text and its type, and the
    // text can no longer be read.
    EXPECT_TRUE(key->setInt("Text", -2));
    EXPECT_EQ(key->getInt("Text", 5), -2);
    EXPECT_EQ(key->getString("Text", "default"), "default");
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    Ref<RegistryKey> key = openGameKey();
    EXPECT_TRUE(key->setInt("FullScreen", 1));
    // Overwrites the same value under another spelling. The listing below shows one entry in the
    // spelling that created it.
    EXPECT_TRUE(key->setInt("FULLSCREEN", 0));
    EXPECT_EQ(key->getInt("fullscreen", 7), 0);
    std::vector<std::string> values;
    EXPECT_TRUE(key->listValues(values));
    EXPECT_EQ(values, std::vector<std::string>{"FullScreen"});
    Ref<RegistryKey> users(app.openRegistrySubkey(key.get(), "Users"));
    Ref<RegistryKey> same(app.openRegistrySubkey(key.get(), "USERS"));
    ASSERT_TRUE(users && same);
    // Both objects stand for one key, so what is written through one is read through the other,
    // without reopening.
    EXPECT_TRUE(users->setString("Name", "Ann"));
    EXPECT_EQ(same->getString("name", ""), "Ann");
    std::vector<std::string> subkeys;
    EXPECT_TRUE(key->listSubkeys(subkeys));
    EXPECT_EQ(subkeys, std::vector<std::string>{"Users"});
}

TEST_F(Registry, SubkeysListSortedAndValuesInCreationOrder)
{
    Ref<RegistryKey> key = openGameKey();
    // Each Ref is dropped at once. The subkey stays, because it lives in the store and not in the
    // object that opened it.
    for (const char* name : {"gamma", "Alpha", "beta"})
        Ref<RegistryKey>(app.openRegistrySubkey(key.get(), name));
    for (const char* name : {"z", "A", "m"})
        key->setInt(name, 1);
    // The vector starts with an entry to show that listing appends and does not clear what the
    // caller already had.
    std::vector<std::string> subkeys{"kept"};
    EXPECT_TRUE(key->listSubkeys(subkeys));
    EXPECT_EQ(subkeys, (std::vector<std::string>{"kept", "Alpha", "beta", "gamma"}));
    std::vector<std::string> values;
    EXPECT_TRUE(key->listValues(values));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "A", "m"}));
}

TEST_F(Registry, ContentSurvivesIntoAFreshStore)
{
    {
        // The inner block ends the use of these keys before a second store reads the file. The
        // text holds a line break, a percent sign and a backslash, which all have to survive a
        // format made of lines.
        Ref<RegistryKey> key = openGameKey();
        key->setInt("Number", -5);
        key->setString("Text", "line one\nline two % \\ done");
        Ref<RegistryKey> sub(app.openRegistrySubkey(key.get(), "scoreboards"));
        sub->setString("", "default value");
    }
    Store store(folder.file("user.reg"));
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software\\Vantaro\\OttumDash!", true, key), 0);
    uint32_t number = 0;
    std::string text;
    EXPECT_EQ(store.getValue(key, "number", number, text), Store::ValueType::Number);
    // Numbers are stored unsigned, so -5 comes back as 4294967291 until it is cast to a signed
    // 32-bit integer.
    EXPECT_EQ(static_cast<int32_t>(number), -5);
    EXPECT_EQ(store.getValue(key, "TEXT", number, text), Store::ValueType::Text);
    EXPECT_EQ(text, "line one\nline two % \\ done");
    Store::KeyRef sub;
    ASSERT_EQ(store.createKey(key, "Scoreboards", false, sub), 0);
    // The empty name is a value of its own and comes back under that name.
    EXPECT_EQ(store.getValue(sub, "", number, text), Store::ValueType::Text);
    EXPECT_EQ(text, "default value");
}

TEST_F(Registry, OpeningFollowsTheRules)
{
    engine::Win32RegistryKey key;
    // A root outside the enumeration is refused before anything is tried, so not even a log line
    // appears.
    EXPECT_FALSE(key.open(static_cast<RegistryRoot>(2), "Vantaro"));
    EXPECT_TRUE(app.logLines.empty());
    EXPECT_TRUE(key.open(RegistryRoot::LocalMachine, "Vantaro"));
    // An open key refuses a second open, even of a valid path, and stays on its first one. It has
    // to be closed before it can be used again.
    EXPECT_FALSE(key.open(RegistryRoot::CurrentUser, "Vantaro"));
    EXPECT_TRUE(key.isOpen());
    EXPECT_TRUE(key.close());
    EXPECT_FALSE(key.close());
    // A closed key answers like an empty one: reads give the caller's default, while writes,
    // listings and deletions report failure.
    EXPECT_EQ(key.getInt("x", 9), 9);
    EXPECT_EQ(key.getString("x", "d"), "d");
    EXPECT_FALSE(key.setInt("x", 1));
    EXPECT_FALSE(key.setString("x", "1"));
    std::vector<std::string> names;
    EXPECT_FALSE(key.listSubkeys(names));
    EXPECT_FALSE(key.listValues(names));
    EXPECT_FALSE(key.deleteSubkey("x"));
    // LocalMachine has a file of its own beside the user.reg that CurrentUser uses.
    EXPECT_TRUE(std::filesystem::exists(folder.file("machine.reg")));
}

TEST_F(Registry, KeysWithSubkeysAreNotDeleted)
{
    Ref<RegistryKey> key = openGameKey();
    Ref<RegistryKey> users(app.openRegistrySubkey(key.get(), "users"));
    Ref<RegistryKey> ann(app.openRegistrySubkey(users.get(), "Ann"));
    // Deleting does not cascade. The subkeys have to go first, which is why the same call succeeds
    // once Ann has been deleted.
    EXPECT_FALSE(key->deleteSubkey("users"));
    EXPECT_FALSE(users->deleteSubkey("Bob"));
    EXPECT_TRUE(users->deleteSubkey("ANN"));
    // The object outlives the key it stood for. Its reads fall back to the default and its writes
    // fail, so a deleted key is not brought back through an old object.
    EXPECT_EQ(ann->getInt("x", 4), 4);
    EXPECT_FALSE(ann->setInt("x", 1));
    EXPECT_TRUE(key->deleteSubkey("users"));
    std::vector<std::string> subkeys;
    EXPECT_TRUE(key->listSubkeys(subkeys));
    EXPECT_TRUE(subkeys.empty());
}

// The accepted flag is about use as a key name; value names follow a looser rule, which the test
// works out from the name itself.
struct HostileName {
    std::string name;
    bool accepted;
};

void PrintTo(const HostileName& c, std::ostream* os)
{
    *os << testing::PrintToString(c.name);
}

class HostileNames : public Registry, public ::testing::WithParamInterface<HostileName> {};

TEST_P(HostileNames, NeverReachAPathOrANestedKey)
{
    const HostileName& c = GetParam();
    {
        Ref<RegistryKey> key = openGameKey();
        Ref<RegistryKey> users(app.openRegistrySubkey(key.get(), "users"));
        Ref<RegistryKey> player(app.openRegistrySubkey(users.get(), c.name));
        EXPECT_EQ(static_cast<bool>(player), c.accepted);
        if (player)
            EXPECT_TRUE(player->setString(c.name, c.name));
        else
            EXPECT_TRUE(app.logContains("Failed to open registry key "));
        // A value name may be what a key name may not: "a\\b" and the 256 letters are refused as
        // keys but taken as values. Only a NUL byte is refused in both.
        EXPECT_EQ(users->setInt(c.name, 3), c.accepted || c.name.find('\0') == std::string::npos);
    }
    Store store(folder.file("user.reg"));
    Store::KeyRef users;
    // A second store now reads the file, so every accepted name must also survive being written
    // out and parsed again.
    ASSERT_EQ(store.createKey(store.root(), "Software\\Vantaro\\OttumDash!\\users", true, users), 0);
    std::vector<std::string> subkeys;
    store.listSubkeys(users, subkeys);
    if (c.accepted) {
        // Exactly one subkey with the exact name: "a/b" has not become a key inside a key, and
        // ".." has not climbed to the parent.
        EXPECT_EQ(subkeys, std::vector<std::string>{c.name});
        Store::KeyRef player;
        ASSERT_EQ(store.createKey(users, c.name, false, player), 0);
        uint32_t number = 0;
        std::string text;
        EXPECT_EQ(store.getValue(player, c.name, number, text), Store::ValueType::Text);
        EXPECT_EQ(text, c.name);
    } else {
        EXPECT_TRUE(subkeys.empty());
    }
    // The name has made no file or folder either; the one file the store writes is all there is.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"user.reg"});
}

// The limit lies between the last two cases: 255 bytes are accepted and 256 are not. The name with
// the NUL is given its length 3, because a string built from the bare literal would end at the
// "a".
INSTANTIATE_TEST_SUITE_P(Names, HostileNames,
    ::testing::Values(HostileName{"..", true}, HostileName{"../../etc/passwd", true}, HostileName{"/", true},
        HostileName{"a/b", true}, HostileName{"\x01\x1f\n\r\t", true}, HostileName{"%41 :x", true},
        HostileName{" spaced ", true}, HostileName{"K :", true}, HostileName{"\xE9l\xE8ve", true},
        HostileName{"a\\b", false}, HostileName{"\\", false}, HostileName{std::string("a\0b", 3), false},
        HostileName{std::string(256, 'n'), false}, HostileName{std::string(255, 'n'), true}),
    [](const ::testing::TestParamInfo<HostileName>& info) {
        // The index keeps the test names unique. The two long names, for example, are both cut to
        // the same sixteen letters.
        return "Name" + std::to_string(info.index) + "_" + test::caseName(info.param.name.substr(0, 16));
    });

TEST_F(Registry, UnreadableLinesAreSkippedAndTheFileKept)
{
    {
        std::ofstream out(folder.file("user.reg"));
        // After the header, K opens a key, and the D and S lines below it hold its numbers and its
        // texts. Three lines are bad: -1 is no unsigned number, %ZZ is no hexadecimal escape and
        // "garbage" has no line type. %20 is a good escape and reads as a space.
        out << "OttumRegistry 1\nK :Software\nD :Good :17\nD :Bad :-1\nS :Broken %ZZ\ngarbage\nS :Text "
               ":a%20b\n";
    }
    Store store(folder.file("user.reg"));
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    uint32_t number = 0;
    std::string text;
    EXPECT_EQ(store.getValue(key, "Good", number, text), Store::ValueType::Number);
    EXPECT_EQ(number, 17u);
    EXPECT_EQ(store.getValue(key, "Bad", number, text), Store::ValueType::None);
    EXPECT_EQ(store.getValue(key, "Text", number, text), Store::ValueType::Text);
    EXPECT_EQ(text, "a b");
    EXPECT_TRUE(app.logContains("unreadable"));
    EXPECT_TRUE(std::filesystem::exists(folder.file("user.reg.corrupt")));
}

TEST_F(Registry, AFileWithWindowsLineEndsReads)
{
    {
        std::ofstream out(folder.file("user.reg"), std::ios::binary);
        // The carriage return must not become part of the name "Software" or the text "Ann", and
        // such a file must not count as damaged.
        out << "OttumRegistry 1\r\nK :Software\r\nS :Name :Ann\r\n";
    }
    Store store(folder.file("user.reg"));
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    uint32_t number = 0;
    std::string text;
    EXPECT_EQ(store.getValue(key, "Name", number, text), Store::ValueType::Text);
    EXPECT_EQ(text, "Ann");
    EXPECT_FALSE(std::filesystem::exists(folder.file("user.reg.corrupt")));
}

TEST_F(Registry, AFileOfAnotherKindIsKeptAside)
{
    {
        std::ofstream out(folder.file("user.reg"));
        out << "\x89PNG garbage\0\xff";
    }
    Store store(folder.file("user.reg"));
    std::vector<std::string> names;
    // Without the header nothing is taken from the file. The store starts empty and reports no
    // error, but a copy is put aside, because the next save would replace the original.
    EXPECT_EQ(store.listSubkeys(store.root(), names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.file("user.reg.corrupt")));
}

TEST_F(Registry, AnInterruptedWriteNeverLosesThePreviousContent)
{
    const std::string path = folder.file("user.reg");
    {
        Store store(path);
        Store::KeyRef key;
        ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
        ASSERT_EQ(store.setText(key, "Big", std::string(200000, 'a')), 0);
    }
    int rewritten = 0;
    for (int round = 0; round < 6; ++round) {
        // Kill the writer at varying points of a save, once it has finished at least one.
        const int status = killWriterDuringSaves(path, 200000, 'b', std::chrono::microseconds(300 + 900 * round));
        ASSERT_NE(status, -1) << "the writer did not start or never saved";
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";

        Store store(path);
        Store::KeyRef key;
        ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
        uint32_t number = 0;
        std::string text;
        ASSERT_EQ(store.getValue(key, "Big", number, text), Store::ValueType::Text) << "round " << round;
        ASSERT_GE(text.size(), 200000u);
        // One letter throughout, with at least the starting length, means that the text comes from
        // a single save and is not stitched from an old one and a new one.
        EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
        // The writers never write 'a', so another first letter proves that one of their saves
        // reached the file.
        if (text[0] != 'a')
            ++rewritten;
    }
    EXPECT_GT(rewritten, 0) << "no writer got as far as one save";
}

// Writers killed in the middle of saves leave their temporary copies of the store; the next save removes
// every one of them, under the lock that all writers hold, and leaves the other files of the folder.
TEST_F(Registry, TheNextSaveRemovesTheTemporaryFilesOfKilledSaves)
{
    const std::string path = folder.file("user.reg");
    // Counts names of the form "user.reg." plus six letters or digits, 15 characters in all.
    // "user.reg.corrupt" has 16 and is left out. The cast matters because isalnum is undefined for
    // negative char values.
    auto temporaries = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            count += name.size() == std::string("user.reg.XXXXXX").size() && name.rfind("user.reg.", 0) == 0
                && std::all_of(name.begin() + 9, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        }
        return count;
    };
    // Each writer's first save removes what the writer killed before it left, so one is looked for at a
    // time; the kills fall at points spread over the time a save takes.
    int left = 0;
    std::chrono::microseconds save(0);
    for (int round = 0; round < 30 && left == 0; ++round) {
        // 7 and 30 have no common factor, so the rounds visit each thirtieth of a save once, in a
        // scattered order. If a save takes 3000 microseconds, round 1 waits 700 and round 2 waits
        // 1400. Round 0 waits not at all, since save is measured only during that round.
        const auto after = save * ((round * 7) % 30) / 30;
        ASSERT_NE(killWriterDuringSaves(path, 200000, 'a', after, round == 0 ? &save : nullptr), -1);
        left = temporaries();
    }
    // Should every kill have missed a save, a copy made as a killed save makes it stands in.
    if (left == 0) {
        std::ofstream(folder.file("user.reg.k1LLed")) << "OttumRegistry 1\n";
        left = 1;
    }
    // Near misses that the cleaning must leave: seven characters instead of six, a hyphen, another
    // store's prefix, and five characters. The count right after shows that the test's own pattern
    // does not take them for temporary files either.
    for (const char* keep : {"user.reg.corrupt", "user.reg.Ab-123", "machine.reg.AbC123", "user.reg.AbC12"})
        std::ofstream(folder.file(keep)) << "keep";
    ASSERT_EQ(temporaries(), left);

    Store store(path);
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    ASSERT_EQ(store.setNumber(key, "After", 1), 0);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_TRUE(app.logContains("temporary file(s) of interrupted saves"));
    for (const char* keep : {"user.reg.corrupt", "user.reg.Ab-123", "machine.reg.AbC123", "user.reg.AbC12"})
        EXPECT_TRUE(std::filesystem::exists(folder.file(keep))) << keep;
    uint32_t number = 0;
    std::string text;
    // The cleaning removes only leftovers; the last whole save of the killed writers is still the
    // store's content.
    EXPECT_EQ(store.getValue(key, "Big", number, text), Store::ValueType::Text);
}

TEST_F(Registry, ALastLineWithoutItsEndIsDamagedAndTheCompleteLinesLoad)
{
    {
        std::ofstream out(folder.file("user.reg"), std::ios::binary);
        out << "OttumRegistry 1\nK :Software\nD :Good :17\nS :Cut :half a val";
    }
    Store store(folder.file("user.reg"));
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    uint32_t number = 0;
    std::string text;
    EXPECT_EQ(store.getValue(key, "Good", number, text), Store::ValueType::Number);
    EXPECT_EQ(number, 17u);
    EXPECT_EQ(store.getValue(key, "Cut", number, text), Store::ValueType::None);
    EXPECT_TRUE(app.logContains("line 4 unreadable, skipped"));
    EXPECT_TRUE(std::filesystem::exists(folder.file("user.reg.corrupt")));
}

// Two processes write the one store file at once, each value in a save of its own, while this one reads
// the file: no read sees it empty or cut, and every value a writer was told was saved is in the file.
TEST_F(Registry, TwoWriterProcessesKeepEveryAcknowledgedValue)
{
    const std::string path = folder.file("user.reg");
    constexpr int kWrites = 120;
    std::vector<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Store store(path);
            Store::KeyRef key;
            // The list of acknowledged values goes to a file, because the child's memory is lost
            // to the parent. A name is written there only after its save has returned 0.
            std::ofstream acknowledged(folder.file("ack" + std::to_string(writer)));
            if (store.createKey(store.root(), "Software\\Writers", true, key) == 0) {
                for (int i = 0; i < kWrites; ++i) {
                    const std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
                    // The numbers differ between the writers as well as between the steps: step 3
                    // stores 21 for writer 0 and 22 for writer 1. A value filed under the wrong
                    // name would therefore show.
                    if (store.setNumber(key, name, static_cast<uint32_t>(i * 7 + writer)) == 0)
                        acknowledged << name << " " << i * 7 + writer << "\n";
                }
            }
            // _exit runs no destructors and flushes no streams, so without this close the end of
            // the list could be lost.
            acknowledged.close();
            ::_exit(0);
        }
        writers.push_back(child);
    }
    int reads = 0;
    for (int live = 2; live > 0;) {
        live = 0;
        // With WNOHANG, waitpid gives 0 while the child runs, its id once when it has ended, and
        // -1 after that. Only the 0 counts as alive, so the loop ends after a last look at the
        // file.
        for (const pid_t writer : writers)
            live += ::waitpid(writer, nullptr, WNOHANG) == 0 ? 1 : 0;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration. The read takes no lock, so it relies on the store being replaced whole and
        // not rewritten in place.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++reads;
        ASSERT_FALSE(bytes.empty()) << "read " << reads;
        ASSERT_EQ(bytes.back(), '\n') << "read " << reads;
    }
    for (const pid_t writer : writers)
        ::waitpid(writer, nullptr, 0);
    Store store(path);
    int checked = 0;
    for (int writer = 0; writer < 2; ++writer) {
        Store::KeyRef key;
        ASSERT_EQ(store.createKey(store.root(), "Software\\Writers", true, key), 0);
        std::ifstream acknowledged(folder.file("ack" + std::to_string(writer)));
        std::string name;
        uint32_t expected = 0;
        while (acknowledged >> name >> expected) {
            uint32_t number = 0;
            std::string text;
            ASSERT_EQ(store.getValue(key, name, number, text), Store::ValueType::Number) << name;
            EXPECT_EQ(number, expected) << name;
            ++checked;
        }
    }
    // All 240 values must be there: no save failed, and neither writer overwrote what the other
    // had stored in between.
    EXPECT_EQ(checked, 2 * kWrites);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    // The prefix ends in a dot, so user.reg itself passes, while a temporary file or a copy of a
    // damaged store would fail.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("user.reg.", 0) == 0, false) << entry.path();
}

// The writes between beginBatch and commitBatch reach the file together, in one commit.
TEST_F(Registry, ABatchOfWritesIsStoredInOneCommit)
{
    Ref<RegistryKey> key = openGameKey();
    ASSERT_TRUE(key);
    const std::string path = folder.file("user.reg");
    // Opening the key has already created the file, so there is a time and a content to compare
    // with.
    const auto before = std::filesystem::last_write_time(path);
    const std::string fileBefore = readFile(path);
    key->beginBatch();
    EXPECT_TRUE(key->setInt("Width", 640));
    EXPECT_TRUE(key->setString("Name", "Ann"));
    // Batches nest. The commit that matches this inner begin returns success but writes nothing;
    // the file changes only when the outermost batch is committed.
    key->beginBatch();
    EXPECT_TRUE(key->setInt("Height", 480));
    EXPECT_TRUE(key->commitBatch());
    // Reads inside a batch already see its pending changes.
    EXPECT_EQ(key->getInt("Width", 0), 640);
    EXPECT_EQ(readFile(path), fileBefore) << "nothing is written inside the batch";
    EXPECT_TRUE(key->commitBatch());
    const std::string after = readFile(path);
    for (const char* line : {"D :Width :640\n", "S :Name :Ann\n", "D :Height :480\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line;
    EXPECT_GE(std::filesystem::last_write_time(path), before);
    // A commit without a batch, or of a batch without writes, has nothing to do.
    EXPECT_TRUE(key->commitBatch());
    key->beginBatch();
    EXPECT_TRUE(key->commitBatch());
    EXPECT_EQ(readFile(path), after);
}

TEST_F(Registry, FreshSettingsReadTheirDefaultsAndSaveAllSix)
{
    engine::Ref<engine::Settings> settings(new engine::Settings("Vantaro", "OttumDash!"));
    settings->load();
    expectDefaults(*settings);
    settings->setMusicEnabled(false);
    settings->setVisitUrl("http://example.invalid/");
    settings->save();

    Ref<RegistryKey> key = openGameKey();
    std::vector<std::string> values;
    EXPECT_TRUE(key->listValues(values));
    // All six values are written, though only two were changed, and in this fixed order.
    EXPECT_EQ(values,
        (std::vector<std::string>{
            "FullScreen", "MusicEnabled", "SoundEnabled", "ShowLink", "VisitURL", "ILink"}));
    // The default 7 is neither on nor off, so a missing value cannot pass for a stored 0 or 1.
    EXPECT_EQ(key->getInt("MusicEnabled", 7), 0);
    EXPECT_EQ(key->getInt("FullScreen", 7), 1);
    EXPECT_EQ(key->getString("VisitURL", ""), "http://example.invalid/");
}

TEST_F(Registry, SettingsReadWhatIsStoredAndDefaultsForTheWrongType)
{
    {
        Ref<RegistryKey> key = openGameKey();
        key->setInt("FullScreen", 0);
        // Each line tests a different rule: 0 is off, 42 counts as on, and the text "0" is not a
        // number, so music falls back to its default of on. The number under ILink is no text, so
        // that setting reads as empty.
        key->setInt("SoundEnabled", 42);
        key->setString("MusicEnabled", "0");
        key->setInt("ILink", 3);
        key->setString("VisitURL", "http://example.invalid/visit");
    }
    engine::Ref<engine::Settings> settings(new engine::Settings("Vantaro", "OttumDash!"));
    settings->load();
    EXPECT_FALSE(settings->isFullScreen());
    EXPECT_TRUE(settings->isSoundEnabled());
    EXPECT_TRUE(settings->isMusicEnabled());
    EXPECT_EQ(settings->getILink(), "");
    EXPECT_EQ(settings->getVisitUrl(), "http://example.invalid/visit");
}

TEST_F(Registry, SettingsWithoutAStoreLiveOnTheirDefaults)
{
    // This has to come first: the settings open their key in the constructor, as the log check
    // right after it shows.
    blockTheStore();
    engine::Ref<engine::Settings> settings(new engine::Settings("Vantaro", "OttumDash!"));
    EXPECT_TRUE(app.logContains("Failed to open registry key Software\\Vantaro\\OttumDash!.  "));
    settings->setFullScreen(false);
    // Loading does not keep what was set by hand. With no key to read, the switch goes back to its
    // default of on.
    settings->load();
    EXPECT_TRUE(settings->isFullScreen());
    // There is no key to write to, so this must simply come back.
    settings->save();
}

// Counts the lines instead of asking whether there is one, for messages that may appear only a
// given number of times.
int logLinesWith(test::FakeApp& app, const std::string& text)
{
    int count = 0;
    for (const std::string& line : app.logLines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Gives the permission bits only, without the file type. The result is 0 for a file that cannot be
// examined, as well as for one whose mode is really 0000.
mode_t modeOf(const std::string& path)
{
    struct stat file {};
    return ::stat(path.c_str(), &file) == 0 ? file.st_mode & 07777 : 0;
}

TEST_F(Registry, AReadOnlyFileIsLeftAsItIsAndChangesLastTheSession)
{
    {
        Ref<RegistryKey> key = openGameKey();
        ASSERT_TRUE(key->setInt("MusicEnabled", 1));
    }
    const std::string path = folder.file("user.reg");
    // A save replaces the file by a rename, which asks for write permission on the folder and not
    // on the file. The store therefore has to respect the file's mode by itself.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = readFile(path);
    {
        Store store(path);
        Store::KeyRef key;
        ASSERT_EQ(store.createKey(store.root(), "Software\\Vantaro\\OttumDash!", true, key), 0);
        // A change to a read-only store returns success, although it lives only in memory. That
        // differs from a write that fails, which returns its error.
        EXPECT_EQ(store.setNumber(key, "MusicEnabled", 0), 0);
        EXPECT_EQ(store.setText(key, "Name", "Ann"), 0);
        store.beginBatch();
        EXPECT_EQ(store.setNumber(key, "SoundEnabled", 0), 0);
        EXPECT_EQ(store.commitBatch(), 0);
        Store::KeyRef added;
        EXPECT_EQ(store.createKey(key, "users", false, added), 0);
        uint32_t number = 7;
        std::string text;
        EXPECT_EQ(store.getValue(key, "MusicEnabled", number, text), Store::ValueType::Number);
        EXPECT_EQ(number, 0u) << "the change holds for the session";
    }
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(modeOf(path), 0444u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"user.reg"});
    // Several changes, a batch and a new key have been held back by now, yet the log names the
    // reason a single time.
    EXPECT_EQ(logLinesWith(app, "read-only"), 1);
}

TEST_F(Registry, ARewriteKeepsThePermissionsOfTheFile)
{
    Ref<RegistryKey> key = openGameKey();
    ASSERT_TRUE(key->setInt("A", 1));
    const std::string path = folder.file("user.reg");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The new content arrives in a new file that takes the old one's place, so the mode 0640 would
    // be lost if it were not carried over. The check for the new number shows that a rewrite
    // really took place.
    ASSERT_TRUE(key->setInt("A", 2));
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_NE(readFile(path).find("D :A :2\n"), std::string::npos);
}

TEST_F(Registry, AFolderAnotherUserCouldChangeIsNeitherReadNorWritten)
{
    // Made first by someone else and open to all, with a profile planted in it.
    const std::string shared = folder.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    const std::string planted = "OttumRegistry 1\nK :Software\\Vantaro\\OttumDash!\\users\\Mallory\nS :mode0MaxLevel :99\n";
    {
        std::ofstream out(shared + "/user.reg", std::ios::binary);
        out << planted;
    }
    bool needRoot = false;
    // First a folder of this user's that everyone may write to, then a private one that belongs to
    // user 65534. Only root can give a folder away, so other users run just the first case.
    for (const auto& [mode, owner] : {std::pair<mode_t, uid_t>{0777, ::geteuid()}, {0700, 65534}}) {
        if (owner != ::geteuid() && ::geteuid() != 0) {
            needRoot = true;
            continue;
        }
        // The mode is set explicitly because the umask cuts what mkdir was asked for.
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        ASSERT_EQ(::chown(shared.c_str(), owner, static_cast<gid_t>(-1)), 0);
        ::setenv("OTTUM_REGISTRY_DIR", shared.c_str(), 1);
        {
            Ref<RegistryKey> users(app.openRegistryKey(RegistryRoot::CurrentUser, "Vantaro\\OttumDash!\\users"));
            // The key still opens and works, but on memory alone: it starts empty, and what it
            // takes is readable until it goes.
            ASSERT_TRUE(users);
            std::vector<std::string> names;
            EXPECT_TRUE(users->listSubkeys(names));
            EXPECT_TRUE(names.empty()) << "the planted profile is not read";
            EXPECT_TRUE(users->setString("activeUser", "Ann"));
            EXPECT_EQ(users->getString("activeUser", ""), "Ann");
        }
        EXPECT_EQ(readFile(shared + "/user.reg"), planted);
        // Only the planted file is there, so neither a lock file nor a temporary file was put into
        // the folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1) << "nothing is added";
    }
    EXPECT_EQ(logLinesWith(app, "not this user's alone"), 1);
    ::setenv("OTTUM_REGISTRY_DIR", folder.path().c_str(), 1);
    // The skip comes last, so the case that needs no root has been checked and the variable is
    // back on the test's own folder.
    if (needRoot)
        GTEST_SKIP() << "needs root to give the folder to another user";
}

TEST_F(Registry, WithoutAFolderTheStoreLivesInMemoryAndSaysSoOnce)
{
    // The second round opens the store again to show that the message is not repeated.
    for (int round = 0; round < 2; ++round) {
        std::shared_ptr<Store> store = os::openRegistryStore("", 1);
        Store::KeyRef key;
        ASSERT_EQ(store->createKey(store->root(), "Software\\Vantaro", true, key), 0);
        EXPECT_EQ(store->setNumber(key, "A", 5), 0);
        uint32_t number = 0;
        std::string text;
        EXPECT_EQ(store->getValue(key, "A", number, text), Store::ValueType::Number);
        EXPECT_EQ(number, 5u);
    }
    EXPECT_EQ(logLinesWith(app, "no home folder"), 1);
}

TEST_F(Registry, ABatchStartsFromWhatAnotherProcessStored)
{
    const std::string path = folder.file("user.reg");
    // Two stores on one file stand in for two processes, each with its own picture of the content.
    Store mine(path);
    Store other(path);
    Store::KeyRef myKey;
    Store::KeyRef otherKey;
    ASSERT_EQ(mine.createKey(mine.root(), "Software", true, myKey), 0);
    ASSERT_EQ(other.createKey(other.root(), "Software", true, otherKey), 0);
    ASSERT_EQ(other.setText(otherKey, "MaxLevel", "40"), 0);
    uint32_t number = 0;
    std::string text;
    // A plain read answers from what this store loaded, so the other store's value is not seen
    // yet. Beginning a batch reads the file again, and the same read then finds "40".
    EXPECT_EQ(mine.getValue(myKey, "MaxLevel", number, text), Store::ValueType::None);
    mine.beginBatch();
    EXPECT_EQ(mine.getValue(myKey, "MaxLevel", number, text), Store::ValueType::Text);
    EXPECT_EQ(text, "40");
    EXPECT_EQ(mine.setText(myKey, "Medals", "D"), 0);
    EXPECT_EQ(mine.commitBatch(), 0);
    // Both values are in the file: the commit put its own change on top of what the other store
    // had saved.
    const std::string stored = readFile(path);
    EXPECT_NE(stored.find("S :MaxLevel :40\n"), std::string::npos);
    EXPECT_NE(stored.find("S :Medals :D\n"), std::string::npos);
}

TEST_F(Registry, OneHolderOfTheStoreLockAtATime)
{
    // Held by pointer so that the lock can be let go in the middle of the test; its destructor
    // releases it.
    auto first = std::make_unique<os::StoreLock>(folder.path());
    EXPECT_EQ(first->status(), os::StoreLock::Status::Held);
    {
        const os::StoreLock second(folder.path());
        // The lock works between two holders in one process too, so starting a second process is
        // not needed here.
        EXPECT_EQ(second.status(), os::StoreLock::Status::Taken);
    }
    first.reset();
    const os::StoreLock again(folder.path());
    EXPECT_EQ(again.status(), os::StoreLock::Status::Held);
    // A folder that cannot be made holds no store to lock.
    const os::StoreLock none("");
    EXPECT_EQ(none.status(), os::StoreLock::Status::NoStore);
}

// A lock file replaced while it is held is let go when the lock is taken again on the new one: the old
// file's lock keeps nobody out any more, and its descriptor is not kept open for the rest of the run.
TEST_F(Registry, ARenewedLockLetsGoOfTheReplacedFile)
{
    const std::string path = folder.file(os::StoreLock::kFileName);
    os::StoreLock lock(folder.path());
    ASSERT_EQ(lock.status(), os::StoreLock::Status::Held);
    // An flock lock belongs to the open file and not to its name, so it moves along to the ".old"
    // name and leaves the original name free.
    ASSERT_EQ(::rename(path.c_str(), (path + ".old").c_str()), 0);
    EXPECT_EQ(lock.renew(), os::StoreLock::Status::Held);
    const int old = ::open((path + ".old").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    // Without waiting, this succeeds only if nobody has the old file locked any more, which shows
    // that renewing closed the old descriptor.
    EXPECT_EQ(::flock(old, LOCK_EX | LOCK_NB), 0) << "the replaced file is still locked";
    ::close(old);
    EXPECT_EQ(os::StoreLock(folder.path()).status(), os::StoreLock::Status::Taken) << "the new file is held";
}

TEST_F(Registry, SettingsWithoutAStoreLoadEveryDefault)
{
    blockTheStore();
    engine::Ref<engine::Settings> settings(new engine::Settings("Vantaro", "OttumDash!"));
    // Every setting is moved away from its default first, so loading has to restore each of them
    // and cannot pass by leaving one alone.
    settings->setFullScreen(false);
    settings->setMusicEnabled(false);
    settings->setSoundEnabled(false);
    settings->setShowLink(false);
    settings->setVisitUrl("http://example.invalid/");
    settings->setILink("a link");
    settings->load();
    expectDefaults(*settings);
}

// Each odd lock file either keeps a second holder out or is refused as a lock: two games never share the
// store without a word. A file that can only be read, or a folder, is still locked.
TEST_F(Registry, AnOddLockFileIsHeldReadOnlyOrRefusedNeverSharedSilently)
{
    using Status = os::StoreLock::Status;
    // Root is not stopped by permission bits, so it can open even the file of mode 0000 and hold
    // its lock, while other users cannot.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const std::string& lock)> make;
        Status first;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& lock) { ::mkdir(lock.c_str(), 0700); }, Status::Held},
        {"a link", [](const std::string& lock) { (void)!::symlink("elsewhere", lock.c_str()); }, Status::Unusable},
        {"mode 0000",
            [](const std::string& lock) {
                // Creates an empty file. The braces are needed: with parentheses this line would
                // declare a new stream called lock instead of opening the path.
                std::ofstream{lock};
                ::chmod(lock.c_str(), 0000);
            },
            root ? Status::Held : Status::Unusable},
        {"mode 0400",
            [](const std::string& lock) {
                std::ofstream{lock};
                ::chmod(lock.c_str(), 0400);
            },
            Status::Held},
        {"another user's",
            [](const std::string& lock) {
                // Without root the chown fails and its result is ignored. The file then stays this
                // user's own, and the expected status is the same.
                std::ofstream{lock};
                ::chmod(lock.c_str(), 0644);
                (void)!::chown(lock.c_str(), 65534, 65534);
            },
            Status::Held},
        {"a pipe", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0600); }, Status::Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The position in the array gives each case a folder of its own, so a lock held for one
        // case cannot affect the next.
        const std::string store = folder.file(std::string("store-") + std::to_string(&c - cases));
        ASSERT_EQ(::mkdir(store.c_str(), 0700), 0);
        c.make(store + "/" + os::StoreLock::kFileName);
        const os::StoreLock first(store);
        EXPECT_EQ(first.status(), c.first) << std::strerror(first.error());
        const os::StoreLock second(store);
        // Where the first holder has the lock, the second is told that it is taken. Where the file
        // cannot serve as a lock, both are told so, and neither believes that it holds one.
        EXPECT_EQ(second.status(), c.first == Status::Held ? Status::Taken : Status::Unusable);
        if (c.first == Status::Unusable) {
            EXPECT_EQ(first.path(), store + "/" + os::StoreLock::kFileName);
        }
    }
    // A folder this program cannot write to holds no store it could write either.
    if (!root) {
        // Root could write here in spite of the mode 0500, so the check is made only for other
        // users.
        const std::string locked = folder.file("read-only");
        ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
        EXPECT_EQ(os::StoreLock(locked).status(), Status::NoStore);
    }
}

// A lease another process holds on the lock file (a file server's, an indexer's) is waited for until it is
// broken: the lock is had, never refused as a lock file that cannot be locked.
TEST_F(Registry, ALockFileUnderAnotherProcesssLeaseIsLockedOnceTheLeaseIsBroken)
{
    const std::string path = folder.file(os::StoreLock::kFileName);
    std::ofstream{path};
    const test::LeaseHolder lease(path);
    if (!lease.held())
        GTEST_SKIP() << "this file system gives no lease";
    const os::StoreLock lock(folder.path());
    EXPECT_EQ(lock.status(), os::StoreLock::Status::Held) << std::strerror(lock.error());
    // The second attempt shows that the lock is really in force and not merely reported as held.
    EXPECT_EQ(os::StoreLock(folder.path()).status(), os::StoreLock::Status::Taken);
}

// The guards a save applies to the file as it finds it then, not as it was loaded: a file made read-only
// meanwhile is left alone, a damaged one is kept aside before it is replaced.
TEST_F(Registry, ASaveChecksTheFileAsItIsNowNotAsItWasLoaded)
{
    const std::string path = folder.file("user.reg");
    Store store(path);
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    ASSERT_EQ(store.setNumber(key, "A", 1), 0);

    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string readOnly = readFile(path);
    // The store loaded the file while it could still be written, so only a check made at the time
    // of the save can notice the new mode. The change counts as successful but stays in memory.
    EXPECT_EQ(store.setNumber(key, "A", 2), 0);
    EXPECT_EQ(readFile(path), readOnly) << "made read-only while open";
    EXPECT_EQ(modeOf(path), 0444u);

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // This store loads the good content before the damage is written behind its back, so it has to
    // find the unknown Z line when it saves.
    Store other(path);
    Store::KeyRef otherKey;
    ASSERT_EQ(other.createKey(other.root(), "Software", true, otherKey), 0);
    const std::string damaged = readFile(path) + "Z :what is this\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(other.setNumber(otherKey, "B", 3), 0);
    EXPECT_EQ(readFile(path + ".corrupt"), damaged) << "damaged while open";
    // The save goes through after the copy is made, so one bad line does not block later changes.
    EXPECT_NE(readFile(path).find("D :B :3\n"), std::string::npos);
}

// A commit flushes the new file before it renames it into place; a flush or a rename that fails leaves the
// old file and no temporary file, and the store says why.
TEST_F(Registry, ACommitFlushesBeforeItRenamesAndAFailedOneLeavesNoTemporary)
{
    test::CommitRecorder commits;
    const std::string path = folder.file("user.reg");
    Store store(path);
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    // Creating the key makes exactly one commit. The folder is flushed last, because the rename is
    // an entry in the folder and lasts through a crash only once that is on disk.
    EXPECT_EQ(test::CommitRecorder::calls, (std::vector<std::string>{"flush", "rename", "flush folder"}));
    const std::string before = readFile(path);
    // The recorder notes the size at the flush. It equals the finished file's size, so nothing is
    // written after the flush.
    EXPECT_EQ(test::CommitRecorder::flushedBytes, std::vector<long long>{static_cast<long long>(before.size())})
        << "every byte is written before the flush";
    // EIO makes the flush fail and EXDEV the rename. The failing step must be the last call
    // recorded, so after a failed flush no rename is tried.
    for (const int failing : {EIO, EXDEV}) {
        SCOPED_TRACE(failing);
        test::CommitRecorder::failing = failing;
        test::CommitRecorder::calls.clear();
        EXPECT_EQ(store.setNumber(key, "A", 1), failing);
        ASSERT_FALSE(test::CommitRecorder::calls.empty()) << "the commit never reached the disk";
        EXPECT_EQ(test::CommitRecorder::calls.back(), failing == EIO ? "flush" : "rename");
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"user.reg"});
    }
}

// The first save that is refused or fails after the start is told once in a box, which never comes again
// in that run; the log keeps every reason.
TEST_F(Registry, TheFirstLostSaveIsToldOnceInABox)
{
    test::DialogRecorder dialogs;
    const std::string path = folder.file("user.reg");
    {
        // The file has to exist before it can be made read-only, so a first store creates it and
        // goes away again.
        Store store(path);
        Store::KeyRef key;
        ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    engine::LostSaveNotice notice("Ottum Dash!");
    Store store(path);
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    notice.showIfDue();
    EXPECT_TRUE(dialogs.shown.empty()) << "loading is no save";
    // The call returns 0, yet it counts as a lost save, because the change will not outlive the
    // store. The second one below adds no second box.
    EXPECT_EQ(store.setNumber(key, "A", 1), 0);
    EXPECT_EQ(store.setNumber(key, "A", 2), 0);
    notice.showIfDue();
    // The recorder joins the title and the text of a box with a bar.
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Ottum Dash!|Ottum Dash! cannot save your progress:\n" + path
        + " is read-only.\nWhat you do from now on will not be kept when the game ends."});

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    {
        test::CommitRecorder commits;
        test::CommitRecorder::failing = EXDEV;
        // A different file and a different kind of loss, a failed rename this time, and still no
        // second box. The limit belongs to the run and not to one store.
        Store writable(folder.file("other.reg"));
        EXPECT_EQ(writable.createKey(writable.root(), "Software", true, key), EXDEV);
    }
    notice.showIfDue();
    EXPECT_EQ(dialogs.shown.size(), 1u) << "never a second box";
    EXPECT_EQ(logLinesWith(app, "the file is read-only"), 1);
    EXPECT_EQ(logLinesWith(app, "LostSaveNotice - "), 1);
}

class OddStoreFile : public Registry, public ::testing::WithParamInterface<test::OddFile> {};

// A store that is a pipe, a device, a folder or far larger than any store ends its reading at once: it is
// unreadable, left as it is, and every change says it will not be saved.
TEST_P(OddStoreFile, IsUnreadableAtOnceAndLeftAsItIs)
{
    const std::string path = folder.file("user.reg");
    // One byte over the limit is the smallest size that must be refused, for the kind that has a
    // size.
    ASSERT_TRUE(test::makeOddFile(GetParam(), path, static_cast<long long>(Store::kMaxFileBytes) + 1));
    auto outcome = std::make_shared<std::vector<std::string>>();
    // The work runs under a time limit, since a store that opened a pipe or read an endless device
    // might never return. The path is copied and the outcome is shared, so neither depends on the
    // test's own variables.
    const bool ended = test::finishesWithin(std::chrono::seconds(10), [path, outcome] {
        Store::setLostSaveHandler(
            [outcome](Store::SaveOutcome, const std::string& reason) { outcome->push_back(reason); });
        Store store(path);
        Store::KeyRef key;
        // The handler runs inside createKey, so its reason is stored first and the "1" for a
        // refused change second.
        outcome->push_back(std::to_string(store.createKey(store.root(), "Software", true, key) != 0));
        Store::setLostSaveHandler(nullptr);
    });
    ASSERT_TRUE(ended) << "the store never came to the end of " << path;
    ASSERT_EQ(outcome->size(), 2u);
    EXPECT_NE((*outcome)[0].find(path + " cannot be read: "), std::string::npos) << (*outcome)[0];
    EXPECT_EQ((*outcome)[1], "1") << "the change is refused";
    EXPECT_EQ(logLinesWith(app, path + ": unreadable, changes will not be saved."), 1);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"user.reg"}) << "no copy, no temporary file";
    struct stat after {};
    // lstat looks at the entry itself and does not follow a link.
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    if (GetParam() == test::OddFile::HugeSparse) {
        EXPECT_EQ(after.st_size, static_cast<off_t>(Store::kMaxFileBytes) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddStoreFile,
    ::testing::Values(test::OddFile::Fifo, test::OddFile::LinkToZero, test::OddFile::Folder,
        test::OddFile::HugeSparse),
    [](const ::testing::TestParamInfo<test::OddFile>& info) { return std::string(test::oddFileName(info.param)); });

// A store at the largest size still reads.
TEST_F(Registry, AStoreAtTheLargestSizeReads)
{
    const std::string path = folder.file("user.reg");
    std::string bytes = "OttumRegistry 1\nK :Software\nD :A :7\nS :Long :";
    // Fills the file to exactly the limit. The text before it has 45 bytes and the closing line
    // end takes one more, so there are kMaxFileBytes - 46 letters.
    bytes += std::string(Store::kMaxFileBytes - bytes.size() - 1, 'x') + "\n";
    std::ofstream(path, std::ios::binary) << bytes;
    Store store(path);
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    uint32_t number = 0;
    std::string text;
    EXPECT_EQ(store.getValue(key, "A", number, text), Store::ValueType::Number);
    EXPECT_EQ(number, 7u);
}

class StoreUmask : public Registry, public ::testing::WithParamInterface<mode_t> {};

// Under any umask, the usual one among them, what the store makes is its owner's to read and write: the
// folders on a fresh home, the store (its owner's alone) and the copy of a damaged one, so each change is
// read back at the next start; a file that exists keeps its mode.
TEST_P(StoreUmask, WithoutTheOwnersWriteBitStillSaves)
{
    // The child process of this style starts the test program anew instead of only forking it,
    // which matters when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const mode_t mask = GetParam();
    const std::string path = folder.file("home/.config/Vantaro/OttumDash!/user.reg");
    // The block runs in a child process, because it gives up its user and changes the umask, and
    // neither should reach the other tests. The child's exit code says whether its checks passed.
    EXPECT_EXIT(
        {
            if (!test::becomeUnprivileged(folder.path()))
                test::endChild("no unprivileged user\n");
            ::umask(mask);
            test::ChildChecks check;
            const auto readBack = [&path](uint32_t& number) {
                // A new store each time, so the answer comes from the file and not from memory.
                Store next(path);
                Store::KeyRef key;
                std::string text;
                return next.createKey(next.root(), "Software", true, key) == 0
                    && next.getValue(key, "A", number, text) == Store::ValueType::Number;
            };
            {
                Store store(path);
                Store::KeyRef key;
                check(store.createKey(store.root(), "Software", true, key) == 0, "the new store is saved");
                check(store.setNumber(key, "A", 1) == 0, "the store is saved again");
            }
            uint32_t number = 0;
            check(readBack(number) && number == 1, "the next start reads the change back");
            check(modeOf(path) == 0600, "the store is its owner's alone, to read and write");
            for (const uint32_t value : {2u, 3u}) {
                // Two rounds are needed: the second must replace the copy that the first one made,
                // which would fail if the umask had left that copy without its owner's write bit.
                const std::string damaged = readFile(path) + "Z :damage " + std::to_string(value) + "\n";
                std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
                Store store(path);
                Store::KeyRef key;
                check(store.createKey(store.root(), "Software", true, key) == 0
                        && store.setNumber(key, "A", value) == 0,
                    "a damaged store is saved");
                check(readFile(path + ".corrupt") == damaged, "the damaged store is kept aside each time");
            }
            check(readBack(number) && number == 3, "the next start reads the change to the damaged store");
            ::chmod(path.c_str(), 0640);
            {
                Store store(path);
                Store::KeyRef key;
                check(store.createKey(store.root(), "Software", true, key) == 0
                        && store.setNumber(key, "A", 4) == 0,
                    "a store of the player's mode is saved");
            }
            check(modeOf(path) == 0640, "an existing store keeps its mode");
            test::endChild(check.failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// 0022 is the usual mask, 0222 takes the write bit from everybody, 0277 and 0777 take more still,
// and 0000 takes nothing. The store must come out as 0600 under each of them.
INSTANTIATE_TEST_SUITE_P(Masks, StoreUmask,
    ::testing::Values(mode_t(0022), mode_t(0222), mode_t(0277), mode_t(0777), mode_t(0000)),
    [](const ::testing::TestParamInfo<mode_t>& info) { return test::umaskName(info.param); });

// A value of the key Software as a new store of the file reads it: its type, and its number or text.
Store::ValueType storedValue(const std::string& path, const std::string& name, uint32_t& number, std::string& text)
{
    Store store(path);
    Store::KeyRef key;
    store.createKey(store.root(), "Software", true, key);
    return store.getValue(key, name, number, text);
}

// The box of a save that a folder refuses, with the reason.
std::string refusedBox(const std::string& reason)
{
    // Unlike the box for a read-only file, this one says that the changes wait and can still be
    // written.
    return "Ottum Dash!|Ottum Dash! cannot save your progress:\n" + reason
        + ".\nNothing is saved, and no new player can be made, until it can be written; then the next save "
          "writes what waited.\nWhat still waits when the game ends is lost.";
}

// A settings folder this user may not write, or one that cannot be made below a parent this user may not
// write, refuses every change: no key opens and each change fails, with the log's lines and one box. The
// refused changes wait, and once the folder can be written the next save writes them all.
TEST_F(Registry, AFolderThatRefusesWritesFailsEachChangeUntilASaveCanWriteThemAll)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the second case the settings folder does not exist, and it cannot be made because its
    // parent refuses.
    const struct {
        const char* what;
        std::string readOnly; // the folder made 0500, below folder
        std::string settings; // the store's folder, below folder
    } cases[] = {
        {"the folder read-only", "settings", "settings"},
        {"its parent read-only", "parent", "parent/settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string readOnly = folder.file(c.readOnly);
        const std::string settings = folder.file(c.settings);
        const std::string path = settings + "/user.reg";
        // Runs in a child process that gives up root, since root would not be stopped by the mode
        // 0500.
        EXPECT_EXIT(
            {
                if (!test::becomeUnprivileged(folder.path()))
                    test::endChild("no unprivileged user\n");
                test::ChildChecks check;
                check(::mkdir(readOnly.c_str(), 0500) == 0, "the read-only folder is made");
                ::setenv("OTTUM_REGISTRY_DIR", settings.c_str(), 1);
                test::DialogRecorder dialogs;
                engine::LostSaveNotice notice("Ottum Dash!");
                check(!openGameKey(), "no key opens");
                check(app.logContains(
                          "Failed to open registry key Software\\Vantaro\\OttumDash!.  Permission denied\n"),
                    "the key's failure is logged");
                check(app.logContains("Registry store " + path + ": 1 change still not written, lost.\n"),
                    "and the change it lost");
                const auto read = [](Store& store, uint32_t& number, std::string& text) {
                    Store::KeyRef key;
                    uint32_t ignored = 0;
                    std::string none;
                    // The result is ignored on purpose: while the folder refuses writes this call
                    // fails, yet the key can still be used in memory, and the reads that follow
                    // decide.
                    store.createKey(store.root(), "Software\\users\\Ann", true, key);
                    // getValue has an output for each type. The two spare variables take the one
                    // that is not wanted, so reading the name cannot touch the level that was just
                    // read.
                    return store.getValue(key, "Level", number, none) == Store::ValueType::Number
                        && store.getValue(key, "Name", ignored, text) == Store::ValueType::Text;
                };
                {
                    Store store(path);
                    Store::KeyRef key;
                    check(store.createKey(store.root(), "Software\\users\\Ann", true, key) == EACCES,
                        "the key is refused");
                    check(store.setText(key, "Name", "Ann") == EACCES, "the text is refused");
                    check(store.setNumber(key, "Level", 3) == EACCES, "the number is refused");
                    uint32_t number = 0;
                    std::string text;
                    check(read(store, number, text) && number == 3 && text == "Ann", "the changes wait");
                    check(!std::filesystem::exists(path), "nothing is written");
                    notice.showIfDue();
                    check(dialogs.shown == std::vector<std::string>{refusedBox(
                              path + " cannot be written: Permission denied")},
                        "the player is told once");
                    check(::chmod(readOnly.c_str(), 0700) == 0, "the folder is made writable");
                    check(store.setNumber(key, "Level", 4) == 0, "the next change is saved");
                }
                Store next(path);
                uint32_t number = 0;
                std::string text;
                check(read(next, number, text) && number == 4 && text == "Ann",
                    "a second store reads every change");
                notice.showIfDue();
                check(dialogs.shown.size() == 1, "never a second box");
                test::endChild(check.failures);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Every write that fails is a failure, whatever refused it (a folder or file this user may not write, a
// read-only file system, a full disk, a disk error): the change waits, the handler is told, and the next
// save that can write writes it and says so.
TEST_F(Registry, EveryFailedWriteIsAFailureAndTheNextSaveThatCanWritesIt)
{
    auto told = std::make_shared<std::vector<std::string>>();
    Store::setLostSaveHandler([told](Store::SaveOutcome outcome, const std::string& reason) {
        // Keeps the outcome together with the reason. Anything that is not a refusal is marked
        // "other", which here is the save that finally gets through.
        told->push_back(std::string(outcome == Store::SaveOutcome::Refused ? "refused " : "other ") + reason);
    });
    test::CommitRecorder commits;
    for (const int error : {EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        const std::string path = folder.file("user-" + std::to_string(error) + ".reg");
        told->clear();
        Store store(path);
        Store::KeyRef key;
        // The error is set after the store is made and before its first save, so even the creation
        // of the key is refused.
        test::CommitRecorder::failing = error;
        EXPECT_EQ(store.createKey(store.root(), "Software", true, key), error);
        EXPECT_EQ(store.setNumber(key, "A", 1), error);
        EXPECT_FALSE(std::filesystem::exists(path));
        // One message for each of the two failed calls, with the system's own words for the error.
        EXPECT_EQ(*told,
            std::vector<std::string>(2, "refused " + path + " cannot be written: " + std::strerror(error)));
        test::CommitRecorder::failing = 0;
        // Only B is changed here, but A has been waiting and goes into the file with it. The
        // second store below reads both.
        EXPECT_EQ(store.setText(key, "B", "b"), 0);
        EXPECT_EQ(told->size(), 3u);
        EXPECT_EQ(told->back(), "other " + path) << "the save that wrote is told";
        uint32_t number = 0;
        std::string text;
        EXPECT_EQ(storedValue(path, "A", number, text), Store::ValueType::Number);
        EXPECT_EQ(number, 1u);
        EXPECT_EQ(storedValue(path, "B", number, text), Store::ValueType::Text);
        EXPECT_EQ(text, "b");
    }
    // The handler is shared by all stores, so it is taken away before later tests use theirs.
    Store::setLostSaveHandler(nullptr);
}

// A save that writes ends a refused spell: the next refusal is told in a box again. Changes that still wait
// when the store goes are logged as lost, and the file keeps what was written.
TEST_F(Registry, ASecondRefusedSpellIsToldAgainAndWhatStillWaitsAtTheEndIsLogged)
{
    test::DialogRecorder dialogs;
    test::CommitRecorder commits;
    engine::LostSaveNotice notice("Ottum Dash!");
    const std::string path = folder.file("user.reg");
    {
        Store store(path);
        Store::KeyRef key;
        ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
        EXPECT_EQ(store.setNumber(key, "A", 1), 0);
        test::CommitRecorder::failing = EROFS;
        // The number 2 is refused but kept, so the next successful save, the one for B, also
        // writes A as 2.
        EXPECT_EQ(store.setNumber(key, "A", 2), EROFS);
        notice.showIfDue();
        const std::string readOnlyBox = refusedBox(path + " cannot be written: Read-only file system");
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{readOnlyBox});
        test::CommitRecorder::failing = 0;
        EXPECT_EQ(store.setNumber(key, "B", 3), 0);
        notice.showIfDue();
        EXPECT_EQ(dialogs.shown.size(), 1u) << "a save that writes is no loss";
        test::CommitRecorder::failing = EACCES;
        EXPECT_EQ(store.setNumber(key, "C", 4), EACCES);
        // A second refusal in the same spell. It adds no box of its own, but it is counted, so the
        // log speaks of 2 changes although both concern the one name C.
        EXPECT_EQ(store.setNumber(key, "C", 5), EACCES);
        notice.showIfDue();
        const std::string deniedBox = refusedBox(path + " cannot be written: Permission denied");
        EXPECT_EQ(dialogs.shown, (std::vector<std::string>{readOnlyBox, deniedBox}));
        // Nothing is logged as lost while the store lives, because a later save could still write
        // it. The line appears when the block ends and the store goes.
        EXPECT_EQ(logLinesWith(app, "still not written"), 0);
    }
    EXPECT_EQ(logLinesWith(app, "Registry store " + path + ": 2 changes still not written, lost.\n"), 1);
    notice.showIfDue();
    EXPECT_EQ(dialogs.shown.size(), 2u);
    uint32_t number = 0;
    std::string text;
    EXPECT_EQ(storedValue(path, "A", number, text), Store::ValueType::Number);
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(storedValue(path, "B", number, text), Store::ValueType::Number);
    // C was never written, while A and B keep what the successful save between the two spells
    // stored.
    EXPECT_EQ(storedValue(path, "C", number, text), Store::ValueType::None);
}

class OddCorruptCopy : public Registry, public ::testing::WithParamInterface<test::OddFile> {};

// An odd file where the copy of a damaged store goes never holds a start: the store loads and saves, and
// the copy is skipped with one line.
TEST_P(OddCorruptCopy, IsSkippedWithOneLineAndTheStoreSaves)
{
    const std::string path = folder.file("user.reg");
    // The Z line makes the store damaged, so opening it calls for a copy, and the odd file lies
    // exactly where that copy should go.
    std::ofstream(path, std::ios::binary) << "OttumRegistry 1\nK :Software\nD :A :7\nZ :what is this\n";
    ASSERT_TRUE(test::makeOddFile(GetParam(), path + ".corrupt"));
    auto saved = std::make_shared<int>(-1);
    const bool ended = test::finishesWithin(std::chrono::seconds(60), [path, saved] {
        Store store(path);
        Store::KeyRef key;
        *saved = store.createKey(store.root(), "Software", true, key);
        if (*saved == 0)
            *saved = store.setNumber(key, "B", 8);
    });
    ASSERT_TRUE(ended) << "the store waited on " << path << ".corrupt";
    EXPECT_EQ(*saved, 0);
    // The good line is kept and the new one follows it, while the Z line is gone from the
    // rewritten store.
    EXPECT_NE(readFile(path).find("D :A :7\nD :B :8\n"), std::string::npos) << readFile(path);
    EXPECT_EQ(logLinesWith(app, path + ".corrupt: no regular file, the damaged store is not kept aside."), 1);
    struct stat copy {};
    EXPECT_EQ(::lstat((path + ".corrupt").c_str(), &copy), 0);
    EXPECT_FALSE(S_ISREG(copy.st_mode)) << "left as it is";
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddCorruptCopy,
    ::testing::Values(test::OddFile::Fifo, test::OddFile::LinkToZero, test::OddFile::Folder),
    [](const ::testing::TestParamInfo<test::OddFile>& info) { return std::string(test::oddFileName(info.param)); });

// A link where the copy of a damaged store goes is not followed: what it points to outside the folder is
// left as it is, and the copy is skipped with one line.
TEST_F(Registry, ALinkAtTheDamagedCopysNameIsNotFollowed)
{
    // The store lies in a subfolder, so the file the link points to is really outside the store's
    // folder.
    const std::string path = folder.file("settings/user.reg");
    const std::string outside = folder.file("outside");
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("settings")));
    std::ofstream(outside, std::ios::binary) << "the player's own file\n";
    ASSERT_EQ(::symlink(outside.c_str(), (path + ".corrupt").c_str()), 0);
    std::ofstream(path, std::ios::binary) << "OttumRegistry 1\nK :Software\nD :A :7\nZ :what is this\n";
    Store store(path);
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    EXPECT_EQ(store.setNumber(key, "B", 8), 0);
    EXPECT_EQ(readFile(outside), "the player's own file\n");
    EXPECT_EQ(logLinesWith(app, path + ".corrupt: no regular file, the damaged store is not kept aside."), 1);
    struct stat copy {};
    ASSERT_EQ(::lstat((path + ".corrupt").c_str(), &copy), 0);
    EXPECT_TRUE(S_ISLNK(copy.st_mode));
}

// Each damaged store replaces the copy of the one before whole: a shorter one leaves nothing of the longer.
TEST_F(Registry, AShorterDamagedStoreCutsTheCopyToItsOwnLength)
{
    const std::string path = folder.file("user.reg");
    // The long one comes first. If the copy were overwritten without being cut, the end of the 200
    // letters would remain behind the short content.
    for (const std::string& damage : {std::string(200, 'x'), std::string("y")}) {
        SCOPED_TRACE(damage.size());
        const std::string damaged = "OttumRegistry 1\nK :Software\nZ :" + damage + "\n";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        // Opening is enough to make the copy; no change has to be saved first.
        Store store(path);
        EXPECT_EQ(readFile(path + ".corrupt"), damaged);
    }
}

// An update reads the file once under its lock and writes what it read with its changes on top: each line
// it cannot read is logged once, and a damaged file is still kept aside before it is replaced.
TEST_F(Registry, AnUpdateReadsTheFileOnceAndKeepsADamagedOneAside)
{
    const std::string path = folder.file("user.reg");
    Store store(path);
    Store::KeyRef key;
    ASSERT_EQ(store.createKey(store.root(), "Software", true, key), 0);
    const std::string damaged = "OttumRegistry 1\nK :Software\nD :A :7\nZ :another writer's damage\n";
    // Written behind the store's back after it loaded. The store has never seen A, so the 7 read
    // below can only come from a fresh read of the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    uint32_t seen = 0;
    EXPECT_EQ(store.update([&] {
        std::string text;
        store.getValue(key, "A", seen, text);
        // Builds on the number just read, so B becomes 8. Both steps run inside one update, and no
        // other writer can come between them.
        store.setNumber(key, "B", seen + 1);
    }),
        0);
    EXPECT_EQ(seen, 7u);
    // A second reading of the file, for the write or for the copy, would log the damaged line
    // twice.
    EXPECT_EQ(logLinesWith(app, path + ": line 4 unreadable, skipped."), 1);
    EXPECT_EQ(readFile(path + ".corrupt"), damaged);
    EXPECT_NE(readFile(path).find("D :A :7\nD :B :8\n"), std::string::npos) << readFile(path);
}

// An odd file that is refused leaves no descriptor behind (a pipe is left out: an open that waited on it would
// hold the whole program, where the odd stores' watchdog catches that).
TEST_F(Registry, ARefusedOddFileKeepsNoDescriptor)
{
    const auto openDescriptors = [] {
        // The listing holds a descriptor of its own while it counts. It is included each time, so
        // the comparison is not disturbed.
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    for (const test::OddFile kind : {test::OddFile::LinkToZero, test::OddFile::Folder}) {
        SCOPED_TRACE(test::oddFileName(kind));
        const std::string path = folder.file(test::oddFileName(kind));
        ASSERT_TRUE(test::makeOddFile(kind, path));
        const auto before = openDescriptors();
        int error = 0;
        EXPECT_LT(os::openRegular(path.c_str(), O_RDONLY, 0, error), 0);
        EXPECT_NE(error, 0);
        EXPECT_EQ(openDescriptors(), before);
    }
}

// A lease another process holds on the store is waited for until it is broken: the store is read and
// saved, never taken for unreadable.
TEST_F(Registry, AStoreUnderAnotherProcesssLeaseIsReadOnceTheLeaseIsBroken)
{
    const std::string path = folder.file("user.reg");
    std::ofstream(path, std::ios::binary) << "OttumRegistry 1\nK :Software\nD :A :7\n";
    const test::LeaseHolder lease(path);
    if (!lease.held())
        GTEST_SKIP() << "this file system gives no lease";
    int saved = -1;
    uint32_t number = 0;
    {
        Store store(path);
        Store::KeyRef key;
        std::string text;
        saved = store.createKey(store.root(), "Software", true, key);
        // A value that is missing or of another type is set to 0, so that the check for 7 below
        // fails clearly.
        if (store.getValue(key, "A", number, text) != Store::ValueType::Number)
            number = 0;
        if (saved == 0)
            saved = store.setNumber(key, "B", 8);
    }
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(saved, 0);
    EXPECT_NE(readFile(path).find("D :B :8\n"), std::string::npos);
    EXPECT_EQ(logLinesWith(app, "unreadable"), 0);
}

} // namespace
