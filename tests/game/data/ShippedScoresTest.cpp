// The shipped high-score layouts read through the score screen as the game reads them: every component the
// code looks up is there, every button fires its action, and the table's font has every character a row
// shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DataTree.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/platform/TempFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/Table.h"
#include "engine/ui/TextItem.h"
#include "game/app/scores/HighScoreScreen.h"
#include "game/app/scores/HighScoreStore.h"
#include "support/FakeApp.h"
#include "support/NullResources.h"

namespace {

class Actions : public engine::ActionListener {
public:
    void onAction(const std::string& action) override { fired.push_back(action); }
    std::vector<std::string> fired;
};

// Strings answered by their names, so a title shows which string it is.
class NamedStrings : public test::NullResources {
public:
    std::string getString(const std::string& name) const override { return name; }
};

class ShippedScores : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
        ASSERT_TRUE(game::HighScoreStore::instance()->open("Vantaro", "OttumDash!"));
    }
    void TearDown() override { game::HighScoreStore::instance()->close(); }

    // Clicks the named button and answers the action it fired.
    static std::string click(engine::ScreenLayout& screen, const std::string& name)
    {
        auto* button = screen.find<engine::Button>(name);
        if (!button)
            return "(no button " + name + ")";
        Actions actions;
        engine::ActionListener* before = screen.getActionListener();
        screen.setActionListener(&actions);
        button->notifyClick();
        screen.setActionListener(before);
        return actions.fired.empty() ? "(nothing)" : actions.fired.back();
    }

    const test::DataPaths paths;
    const NamedStrings strings;
    test::TempFolder registry;
    test::FakeApp app;
};

TEST_F(ShippedScores, ScoreScreenHasItsComponentsAndButtons)
{
    engine::Ref<game::HighScoreScreen> screen(new game::HighScoreScreen(strings));
    ASSERT_TRUE(screen->init("res/screenLayouts/highScoreScreen.xml"));
    EXPECT_TRUE(app.logLines.empty()) << app.logLines.front();
    EXPECT_NE(screen->find<engine::TextItem>("highScoreTitle"), nullptr);
    EXPECT_NE(screen->getComponent("onlineScoreCaption"), nullptr);
    screen->show(game::GameMode::Normal, false);
    engine::Table* table = screen->getTable();
    ASSERT_NE(table, nullptr);
    std::vector<std::string> columns;
    for (const engine::TableColumn& c : table->getColumns())
        columns.push_back(c.name);
    EXPECT_EQ(columns, (std::vector<std::string>{"rank", "player", "points", "level"}));
    EXPECT_GE(table->getVisibleRowCount(), 10);
    ASSERT_NE(table->getFont(), nullptr);
    for (const char c : std::string("0123456789.,() DOCTORDERADUMabcxyzLOADINGERROR"))
        EXPECT_TRUE(c == ' ' || table->getFont()->hasGlyph(static_cast<uint8_t>(c))) << c;

    const struct {
        const char* button;
        const char* action;
    } buttons[] = {
        {"highScoreNormalButton", "highScoreNormal"}, {"highScoreRetroButton", "highScoreRetro"},
        {"highScoreLocalButton", "highScoreLocal"},   {"highScoreGlobalButton", "highScoreGlobal"},
        {"highScoreResetButton", "highScoreReset"},   {"highScoreDoneButton", "highScoreDone"},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(click(*screen, b.button), b.action);
    auto* down = screen->find<engine::Button>("scoreScrollDownButton");
    ASSERT_NE(down, nullptr);
    down->notifyPress();
    EXPECT_EQ(screen->getScrollDirection(), 1);
    EXPECT_EQ(table->getFirstVisibleRow(), 1);
    down->notifyRelease();
    EXPECT_EQ(screen->getScrollDirection(), 0);
    EXPECT_NE(screen->find<engine::Button>("scoreScrollUpButton"), nullptr);
}

// Relative luminance of a pixel (0xAARRGGBB), as contrast ratios are measured.
double luminance(uint32_t pixel)
{
    const auto channel = [](uint32_t byte) {
        const double c = byte / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((pixel >> 16) & 0xFF) + 0.7152 * channel((pixel >> 8) & 0xFF) + 0.0722 * channel(pixel & 0xFF);
}

// The normal table with a run's score highlighted, drawn into the build tree for a look by eye.
TEST_F(ShippedScores, ScoreScreenIsDrawnWithAHighlightedRow)
{
    engine::Ref<game::HighScoreScreen> screen(new game::HighScoreScreen(strings));
    ASSERT_TRUE(screen->init("res/screenLayouts/highScoreScreen.xml"));
    screen->setUserNameSource([] { return std::optional<std::string>("Wimbit Fan"); });
    ASSERT_TRUE(screen->addLocalScore(game::GameMode::Normal, 750, 4));
    screen->show(game::GameMode::Normal, false);
    engine::FrameEvent frame;
    frame.elapsed = 0.02f;
    screen->update(frame);
    engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
    out->allocate(640, 480);
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
    screen->draw(*context);
    engine::Table& table = *screen->getTable();
    EXPECT_GT(table.getFirstVisibleRow(), 0) << "the new row is scrolled into view";
    // The display shows the back buffer without its alpha; so does the picture.
    for (int32_t i = 0; i < 640 * 480; ++i)
        out->pixels()[i] |= 0xFF000000u;
    std::filesystem::create_directories(paths.data / "sheets");
    test::writePng(paths.data / "sheets" / "highScores.png", *out);

    // The row font draws light letters in a dark outline: the player's own row reads only when its letters
    // stay lighter than its band, by the contrast asked of body text.
    ASSERT_GE(table.getHighlightedRow(), table.getFirstVisibleRow());
    ASSERT_NE(table.getFont(), nullptr);
    const int32_t height = table.getFont()->getHeight();
    const int32_t top = static_cast<int32_t>(table.getPosition().y) + (table.getHighlightedRow() - table.getFirstVisibleRow()) * height;
    const int32_t left = static_cast<int32_t>(table.getBounds().left);
    const int32_t right = static_cast<int32_t>(table.getBounds().right);
    const uint32_t band = out->pixels()[(top + 1) * 640 + left + 1];
    double lightest = 0.0;
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < right; ++x)
            lightest = std::max(lightest, luminance(out->pixels()[y * 640 + x]));
    EXPECT_GE((lightest + 0.05) / (luminance(band) + 0.05), 4.5)
        << "the own row's letters against its band 0x" << std::hex << band;
}

TEST_F(ShippedScores, ResetConfirmationAnswersWithBothActions)
{
    engine::Ref<engine::TransitionScreen> confirm(new engine::TransitionScreen);
    ASSERT_TRUE(confirm->loadLayout("res/screenLayouts/highScoreResetConfirm.xml"));
    EXPECT_EQ(click(*confirm, "highScoreResetConfirmButton"), "highScoreResetConfirm");
    EXPECT_EQ(click(*confirm, "highScoreResetCancelButton"), "highScoreResetCancel");
    EXPECT_EQ(confirm->getCancelAction(), "highScoreResetCancel");
}

} // namespace
