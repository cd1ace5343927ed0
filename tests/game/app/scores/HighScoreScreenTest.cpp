/*
 * Drives the high score screen against a real score store, with a layout file written to a
 * temporary folder and a loopback server in place of the score service. Each test gets its screen
 * from makeScreen(), lets show() pick one of the lists by mode and by local or online, and then
 * reads the lists, the table, the title or the stored registry values. The store is a shared
 * instance that takes its service address when it is opened, so a test that needs another address
 * closes it, changes the setting and opens it again before making a screen. The scrolling tests
 * feed update() fixed frame times, so that steps depend on added-up time and not on the clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "ScoreTestSupport.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/Table.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextItem.h"
#include "game/app/scores/HighScoreScreen.h"
#include "support/LoopbackHttpServer.h"
#include "support/NullResources.h"

using game::GameMode;
using game::HighScoreEntry;
using game::HighScoreList;
using game::HighScoreScreen;
using game::ListState;

namespace {

// The component names, column names and button names are what the tests look up or read, so they
// have to agree with them. The table shows 10 rows, from which the scrolling cases follow: 25
// entries scroll no further than first row 25 - 10 = 15.
constexpr const char* kLayout = R"(<?xml version="1.0"?>
<screenLayout>
  <text name="highScoreTitle" font="res/fonts/title.xml" string="" x="320" y="20"/>
  <text name="onlineScoreCaption" font="res/fonts/caption.xml" string="online" x="320" y="50"/>
  <textButton name="highScoreNormalButton" string="A" font="res/fonts/rows.xml" overFont="res/fonts/rows.xml" action="highScoreNormal"/>
  <textButton name="highScoreRetroButton" string="R" font="res/fonts/rows.xml" overFont="res/fonts/rows.xml" action="highScoreRetro"/>
  <textButton name="highScoreLocalButton" string="L" font="res/fonts/rows.xml" overFont="res/fonts/rows.xml" action="highScoreLocal"/>
  <textButton name="highScoreGlobalButton" string="G" font="res/fonts/rows.xml" overFont="res/fonts/rows.xml" action="highScoreGlobal"/>
  <table name="scoreTable" font="res/fonts/rows.xml" x="40" y="80" rows="10">
    <column name="rank" width="50"/>
    <column name="player" width="300"/>
    <column name="points" width="120" xAlign="right"/>
    <column name="level" width="60" xAlign="right"/>
  </table>
</screenLayout>
)";

// Gives back the key in brackets in place of a text, so a title check shows which key was asked
// for, as in "[highScoreTitleRetro]".
class Strings : public test::NullResources {
public:
    std::string getString(const std::string& name) const override { return "[" + name + "]"; }
};

class ScoreScreen : public test::ScoreStoreTest {
protected:
    // The layout has to be on disk and the base directory set before makeScreen() calls init(),
    // which is given only the bare file name. The trailing slash belongs to the directory, as the
    // file name is joined to it.
    void SetUp() override
    {
        test::ScoreStoreTest::SetUp();
        std::ofstream(folder.file("highScoreScreen.xml")) << kLayout;
        app.setBaseDirectory(folder.path() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
        ASSERT_TRUE(openStore());
    }
    // The user source reads the fixture's member at each call, so a test can change or clear it
    // before or after the screen is made. It captures the fixture, which outlives the screens held
    // in a test body.
    engine::Ref<HighScoreScreen> makeScreen()
    {
        engine::Ref<HighScoreScreen> screen(new HighScoreScreen(strings));
        EXPECT_TRUE(screen->init("highScoreScreen.xml"));
        screen->setUserNameSource([this] { return user; });
        return screen;
    }

    // The store opened again on the service the server plays.
    bool reopenStoreAt(const test::LoopbackHttpServer& server)
    {
        // Closing comes first because an open store keeps the address it was opened with; writing
        // the setting alone would change nothing.
        game::HighScoreStore::instance()->close();
        settingsKey()->setString("ScoreServiceURL", server.url("/"));
        return openStore();
    }

    // A cell as the screen's table reads it.
    static std::string cell(HighScoreScreen& screen, int32_t row, const char* column)
    {
        // The model is built on the list the screen shows at this moment, so show() decides which
        // table is read. Rows count from 0.
        engine::Ref<game::HighScoreTableModel> model(new game::HighScoreTableModel(screen.getList()));
        engine::TableColumn c;
        c.name = column;
        return model->getCellText(row, c);
    }

    // Declared in the fixture because the screen is constructed with it and uses it for its
    // titles.
    Strings strings;
    // An empty optional stands for having no active user.
    std::optional<std::string> user = std::string("Ann");
};

TEST_F(ScoreScreen, FirstStartShowsTwentyDefaultRowsAndStoresOnlyTheNormalTable)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    screen->show(GameMode::Normal, false);
    HighScoreList* normal = screen->getLocalList(GameMode::Normal);
    // The twenty defaults run from 10,000 points in row 0 down to 500 in row 19.
    ASSERT_EQ(normal->getCount(), 20);
    EXPECT_EQ(normal->getState(), ListState::Ready);
    EXPECT_EQ(cell(*screen, 0, "player"), "DOCTOR OTTUM");
    EXPECT_EQ(cell(*screen, 0, "points"), "10,000");
    EXPECT_EQ(cell(*screen, 19, "points"), "500");
    EXPECT_EQ(cell(*screen, 19, "rank"), "20. ");
    EXPECT_EQ(cell(*screen, 0, "level"), "(5)");
    // Row 20 is one past the last entry; the model answers with a filler text instead of reading
    // outside the list.
    EXPECT_EQ(cell(*screen, 20, "player"), "O_o");
    EXPECT_EQ(normal->getHighlight(), 0) << "the last default inserted, 10000 points, ranks first";
    EXPECT_EQ(screen->getLocalList(GameMode::Retro)->getHighlight(), 0);
    // The fallback of -1 tells a missing count from a stored one, here and for the retro table
    // below, which is filled in memory but not written.
    EXPECT_EQ(tableKey("storyModeScores")->getInt("count", -1), 20);

    EXPECT_EQ(screen->getLocalList(GameMode::Retro)->getCount(), 20);
    EXPECT_EQ(
        dynamic_cast<HighScoreEntry*>(screen->getLocalList(GameMode::Retro)->getEntry(0))->getName(), "DERAD OTTUM");
    EXPECT_EQ(tableKey("retroModeScores")->getInt("count", -1), -1);
    auto* title = screen->find<engine::TextItem>("highScoreTitle");
    EXPECT_EQ(title->getText(), "[highScoreTitleNormal]");
    EXPECT_FALSE(screen->getComponent("onlineScoreCaption")->isVisible());
}

// The lowest default has 500 points and the one above it more than 750, so the new entry takes
// index 19 and rank 20, and pushes the 500 down to index 20 and rank 21. The table grows to 21
// rows because nothing has to drop out.
TEST_F(ScoreScreen, AScoreOf750EntersAtRank20HighlightedAndStored)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    EXPECT_TRUE(screen->addLocalScore(GameMode::Normal, 750, 3));
    HighScoreList* normal = screen->getLocalList(GameMode::Normal);
    ASSERT_EQ(normal->getCount(), 21);
    EXPECT_EQ(normal->getHighlight(), 19);
    auto* entered = dynamic_cast<HighScoreEntry*>(normal->getEntry(19));
    EXPECT_EQ(entered->getName(), "Ann");
    EXPECT_EQ(entered->getRank(), 20);
    EXPECT_EQ(normal->getEntry(20)->getSortValue(), 500);
    EXPECT_EQ(normal->getEntry(20)->getRank(), 21);
    EXPECT_EQ(tableKey("storyModeScores")->getInt("count", -1), 21);
    // Stored names start with the index in three digits, counted from 0: index 19 gives
    // "019player" for the entry of rank 20.
    EXPECT_EQ(tableKey("storyModeScores")->getString("019player", ""), "Ann");

    // A new screen reads the stored table back; a reload clears the highlight.
    engine::Ref<HighScoreScreen> again = makeScreen();
    EXPECT_EQ(again->getLocalList(GameMode::Normal)->getCount(), 21);
    EXPECT_EQ(again->getLocalList(GameMode::Normal)->getHighlight(), -1);
}

// One score offered to a local table, and whether addLocalScore() should take it.
struct ScoreCase {
    const char* name;
    game::GameMode mode;
    int32_t points;
    bool entered;
};

class LocalScores : public ScoreScreen, public ::testing::WithParamInterface<ScoreCase> {};

// Zero and negative points are turned away in either mode. A positive score gets in even below
// every default, 400 against 500, as long as the table is not full.
TEST_P(LocalScores, OnlyAPositiveScoreEnters)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    EXPECT_EQ(screen->addLocalScore(GetParam().mode, GetParam().points, 1), GetParam().entered);
}

// The last argument turns the case name into the test name, so case names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LocalScores,
    ::testing::Values(ScoreCase { "zero", GameMode::Normal, 0, false },
        ScoreCase { "negative", GameMode::Retro, -5, false },
        ScoreCase { "belowTheDefaultsWhileRoomIsLeft", GameMode::Normal, 400, true },
        ScoreCase { "retro", GameMode::Retro, 600, true }, ScoreCase { "normal", GameMode::Normal, 9000, true }),
    [](const auto& info) { return std::string(info.param.name); });

// Local and online tables treat a missing user differently: the local one takes the score under an
// empty name, the online one is not contacted at all and stays in the state Created.
TEST_F(ScoreScreen, WithoutAnActiveUserTheScoreEntersNameless)
{
    // 20,000 points beat every default, so the nameless entry is found at index 0.
    user.reset();
    engine::Ref<HighScoreScreen> screen = makeScreen();
    ASSERT_TRUE(screen->addLocalScore(GameMode::Retro, 20000, 7));
    EXPECT_EQ(dynamic_cast<HighScoreEntry*>(screen->getLocalList(GameMode::Retro)->getEntry(0))->getName(),
        "");
    screen->submitOnlineScore(GameMode::Retro, 20000, 7);
    EXPECT_EQ(screen->getOnlineList(GameMode::Retro)->getState(), ListState::Created);
}

TEST_F(ScoreScreen, ResetRefillsTheDefaultsAndEmptiesTheStoredRetroTable)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    // 99,999 tops both tables, so finding 10,000 at index 0 after the reset shows that the added
    // score is gone.
    ASSERT_TRUE(screen->addLocalScore(GameMode::Normal, 99999, 9));
    ASSERT_TRUE(screen->addLocalScore(GameMode::Retro, 99999, 9));
    screen->reset();
    EXPECT_EQ(screen->getLocalList(GameMode::Normal)->getCount(), 20);
    EXPECT_EQ(screen->getLocalList(GameMode::Normal)->getEntry(0)->getSortValue(), 10000);
    EXPECT_EQ(screen->getLocalList(GameMode::Retro)->getCount(), 20);
    // After a reset both lists hold twenty defaults in memory, but only the Normal ones are
    // written. The stored Retro count is 0 rather than missing, since the earlier score had
    // already created that table.
    EXPECT_EQ(tableKey("storyModeScores")->getInt("count", -1), 20);
    EXPECT_EQ(tableKey("retroModeScores")->getInt("count", -1), 0);
}

TEST_F(ScoreScreen, ShowChoosesTheTableAndTitle)
{
    // An address the store refuses lets the online cases run without a server: show() then ends in
    // Error at once instead of starting a download.
    game::HighScoreStore::instance()->close();
    settingsKey()->setString("ScoreServiceURL", "not a web address");
    ASSERT_TRUE(openStore());
    engine::Ref<HighScoreScreen> screen = makeScreen();
    auto* title = screen->find<engine::TextItem>("highScoreTitle");
    // The list pointers are taken before the first show(), so the loop also checks that showing a
    // table switches between existing lists and does not make new ones. Online and local
    // alternate, which makes the caption change its visibility at each step.
    const struct {
        GameMode mode;
        bool global;
        HighScoreList* list;
        const char* title;
    } cases[] = {
        {GameMode::Retro, true, screen->getOnlineList(GameMode::Retro), "[highScoreTitleRetroGlobal]"},
        {GameMode::Retro, false, screen->getLocalList(GameMode::Retro), "[highScoreTitleRetro]"},
        {GameMode::Normal, true, screen->getOnlineList(GameMode::Normal), "[highScoreTitleNormalGlobal]"},
        {GameMode::Normal, false, screen->getLocalList(GameMode::Normal), "[highScoreTitleNormal]"},
    };
    for (const auto& c : cases) {
        screen->show(c.mode, c.global);
        EXPECT_EQ(screen->getList(), c.list) << c.title;
        EXPECT_EQ(title->getText(), c.title);
        EXPECT_EQ(screen->getComponent("onlineScoreCaption")->isVisible(), c.global) << c.title;
    }
    // Without a usable service address an online table shows ERROR at once.
    EXPECT_EQ(screen->getOnlineList(GameMode::Normal)->getState(), ListState::Error);
    EXPECT_EQ(
        game::HighScoreTableModel::statusText(screen->getOnlineList(GameMode::Normal)->getState()), "ERROR");
}

// Which table is shown is said by the title and the caption: the tabs stay as the layout draws them.
TEST_F(ScoreScreen, ShowingATableLeavesTheTabsAsTheLayoutMadeThem)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    // The first element spells out std::pair so that the list's type can be deduced from it; the
    // braces after it are converted to that type. The four combinations cover both modes, online
    // and local.
    for (const auto& [mode, global] : { std::pair { GameMode::Retro, true }, { GameMode::Normal, false },
             { GameMode::Retro, false }, { GameMode::Normal, true } }) {
        screen->show(mode, global);
        for (const char* name :
            { "highScoreNormalButton", "highScoreRetroButton", "highScoreLocalButton", "highScoreGlobalButton" }) {
            // Names the mode, table and tab in a failure message, which the line number alone
            // could not tell inside two loops.
            SCOPED_TRACE(std::to_string(game::modeNumber(mode)) + (global ? " online " : " local ") + name);
            auto* tab = screen->find<engine::TextButton>(name);
            ASSERT_NE(tab, nullptr);
            // Checks the underline bit alone, so other style bits of the label are free to change.
            EXPECT_EQ(tab->getLabel()->getStyle() & engine::TextItem::Underline, 0);
            EXPECT_EQ(tab->getAlpha(), 1.0f);
        }
    }
}

// A table whose download failed after some rows keeps them with the state Error, and showing it again asks the
// service nothing: only an empty table is fetched again.
TEST_F(ScoreScreen, AnOnlineTableThatFailedPartWayKeepsItsRowsAndIsNotFetchedAgain)
{
    std::string rows = "<highscores>";
    for (int32_t i = 0; i < 5; ++i)
        rows += "<entry><name>p</name><score>" + std::to_string(900 - i) + "</score></entry>";
    rows += "</highscores>";
    // Declared ahead of the server, like the rows, because the handler holds references to both
    // and they have to outlive it.
    int32_t requests = 0;
    test::LoopbackHttpServer server([&](const std::string&) {
        ++requests;
        // Only the first reply breaks off: it promises 9999 bytes, sends 120 characters of the
        // document and closes. The opening tag takes 12 characters and each entry 47, so two
        // entries end at character 106 and the third is cut after 14 more. A repeated fetch would
        // get the full reply and give itself away by five rows.
        if (requests == 1)
            return test::LoopbackHttpServer::Reply { "HTTP/1.1 200 OK\r\nContent-Length: 9999\r\nConnection: "
                                                     "close\r\n\r\n"
                    + rows.substr(0, 120),
                false, 0 };
        return test::LoopbackHttpServer::Reply { test::LoopbackHttpServer::reply(200, rows), false, 0 };
    });
    ASSERT_TRUE(reopenStoreAt(server));
    engine::Ref<HighScoreScreen> screen = makeScreen();
    HighScoreList* online = screen->getOnlineList(GameMode::Normal);
    screen->show(GameMode::Normal, true);
    ASSERT_EQ(settled(*online), ListState::Error);
    // The exact number is left open between 1 and 4, because it depends on how much the reader had
    // handled when the connection ended; what counts is that it stays the same afterwards.
    const int32_t kept = online->getCount();
    ASSERT_GE(kept, 1);
    ASSERT_LT(kept, 5);
    // Two more showings, each checked after the list has settled, so that a download started by
    // mistake would have had time to change the rows.
    for (int32_t shown = 0; shown < 2; ++shown) {
        screen->show(GameMode::Normal, true);
        EXPECT_EQ(settled(*online), ListState::Error);
        EXPECT_EQ(online->getCount(), kept);
    }
    EXPECT_EQ(requests, 1);
    // The other mode's table is still empty, so showing it asks the service.
    screen->show(GameMode::Retro, true);
    settled(*screen->getOnlineList(GameMode::Retro));
    EXPECT_EQ(requests, 2);
    server.stop();
}

// An online table shown again, or shown in the other tab and back, while its download runs is not asked
// for a second time: one request, and the table loads once.
TEST_F(ScoreScreen, AnOnlineTableShownAgainWhileItLoadsIsNotFetchedASecondTime)
{
    std::string rows = "<highscores><entry><name>p</name><score>900</score></entry></highscores>";
    // Set by the test and read by the server's handler on another thread, hence atomic. While it
    // is false the handler holds its reply back, which keeps the table in the state Loading for as
    // long as the test needs.
    std::atomic<bool> answer{false};
    test::LoopbackHttpServer server([&](const std::string&) {
        while (!answer)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return test::LoopbackHttpServer::Reply { test::LoopbackHttpServer::reply(200, rows), false, 0 };
    });
    ASSERT_TRUE(reopenStoreAt(server));
    engine::Ref<HighScoreScreen> screen = makeScreen();
    HighScoreList* online = screen->getOnlineList(GameMode::Normal);
    screen->show(GameMode::Normal, true);
    // Waiting for the request to arrive makes sure the download is really under way before the
    // table is shown again.
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    ASSERT_EQ(online->getState(), ListState::Loading);
    screen->show(GameMode::Normal, true);
    screen->show(GameMode::Normal, false);
    screen->show(GameMode::Normal, true);
    answer = true;
    EXPECT_EQ(settled(*online), ListState::Ready);
    EXPECT_EQ(online->getCount(), 1);
    // Allows 300 ms for a stray second request to arrive; a timeout, and so false, is the wanted
    // result.
    EXPECT_FALSE(server.waitForRequests(2, 300)) << "asked again";
    server.stop();
}

// The firstRows are the different first visible rows in the order they appear, without repeats.
struct ScrollCase {
    const char* name;
    int32_t rows;
    std::vector<int32_t> firstRows;
};

class Scrolling : public ScoreScreen, public ::testing::WithParamInterface<ScrollCase> {};

// A held scroll button at a fixed 0.05 s a frame: a step at the press, at 0.4 s, then every 0.1 s.
TEST_P(Scrolling, HeldDownScrollsAndStopsAtTheLastPage)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    HighScoreList* list = screen->getLocalList(GameMode::Normal);
    // Takes out the defaults so that the case alone fixes the number of rows. Falling points put
    // each new entry at the end.
    list->clear();
    for (int32_t i = 0; i < GetParam().rows; ++i)
        list->addEntry(new HighScoreEntry("n", 1000 - i, 1));
    // Ranks start at 1, so rank 0 matches no entry. Without this the highlight would stay where
    // adding entries had put it.
    list->setHighlightByRank(0);
    screen->show(GameMode::Normal, false);
    engine::FrameEvent frame;
    frame.elapsed = 0.05f;
    screen->update(frame);
    screen->onButtonPress("scoreScrollDown");
    // Read right after the press and before another update, so the immediate step is already in
    // it: 1 when there is something to scroll, otherwise 0.
    std::vector<int32_t> seen{screen->getTable()->getFirstVisibleRow()};
    // Forty frames of 0.05 s make 2 s. Row 1 comes at the press, row 2 at 0.4 s and row 15
    // thirteen steps later at about 1.7 s, which leaves time for a step too far to show up.
    for (int32_t i = 0; i < 40; ++i) {
        screen->update(frame);
        if (screen->getTable()->getFirstVisibleRow() != seen.back())
            seen.push_back(screen->getTable()->getFirstVisibleRow());
    }
    EXPECT_EQ(seen, GetParam().firstRows);
    screen->onButtonRelease("scoreScrollDown");
    EXPECT_EQ(screen->getScrollDirection(), 0);
    screen->onButtonPress("scoreScrollUp");
    // One press scrolls back a single row, from 15 to 14, and at the top the first row stays 0.
    EXPECT_EQ(screen->getTable()->getFirstVisibleRow(), std::max(0, seen.back() - 1));
}

// Both ends are included; a first above last gives an empty vector.
std::vector<int32_t> range(int32_t first, int32_t last)
{
    std::vector<int32_t> out;
    for (int32_t i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Scrolling,
                         ::testing::Values(ScrollCase{"twentyFiveRowsStopAt15", 25, range(1, 15)},
                                           ScrollCase{"fewerRowsThanShownStay", 6, {0}},
                                           ScrollCase{"onePageExactlyStays", 10, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 0.15 s a frame the times after the press are 0.15, 0.30, 0.45, 0.60, 0.75 and 0.90. The first
// two are short of 0.4 s and keep row 1, the third brings row 2, and each later frame brings one
// more. A frame longer than the interval still gives one step, not two.
TEST_F(ScoreScreen, HeldDownStepsComeAtThePressAfter04sAndThenEachFrameOfMoreThan01s)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    // Five entries on top of the twenty defaults make 25 rows, so the end at row 15 is not reached
    // within the six frames.
    for (int32_t i = 0; i < 5; ++i)
        screen->getLocalList(GameMode::Normal)->addEntry(new HighScoreEntry("n", 50 * 1000 + i, 1));
    screen->getLocalList(GameMode::Normal)->setHighlightByRank(0);
    screen->show(GameMode::Normal, false);
    engine::FrameEvent frame;
    frame.elapsed = 0.15f;
    screen->update(frame);
    screen->onButtonPress("scoreScrollDown");
    std::vector<int32_t> firstRows{screen->getTable()->getFirstVisibleRow()};
    for (int32_t i = 0; i < 6; ++i) {
        screen->update(frame);
        firstRows.push_back(screen->getTable()->getFirstVisibleRow());
    }
    EXPECT_EQ(firstRows, (std::vector<int32_t>{1, 1, 1, 2, 3, 4, 5}));
}

TEST_F(ScoreScreen, NoScrollingWhileTheListLoads)
{
    engine::Ref<HighScoreScreen> screen = makeScreen();
    HighScoreList* list = screen->getLocalList(GameMode::Normal);
    for (int32_t i = 0; i < 5; ++i)
        list->addEntry(new HighScoreEntry("n", 100 + i, 1));
    list->setHighlightByRank(0);
    screen->show(GameMode::Normal, false);
    // The entries stay in the list; the state alone makes the table report 0 rows, and with none
    // to scroll the press has no effect. Back in Ready the same press moves one row.
    list->setState(ListState::Loading);
    screen->onButtonPress("scoreScrollDown");
    EXPECT_EQ(screen->getTable()->getFirstVisibleRow(), 0);
    EXPECT_EQ(screen->getTable()->getRowCount(), 0);
    list->setState(ListState::Ready);
    screen->onButtonPress("scoreScrollDown");
    EXPECT_EQ(screen->getTable()->getFirstVisibleRow(), 1);
}

} // namespace
