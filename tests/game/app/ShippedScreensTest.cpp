// The user select and hero chooser layouts the game ships, read from the built data tree into the screens
// that use them: every component the screens look up is there with the right type, the screens work on
// them, and each is drawn into the build tree for a look by eye.

#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "ProfileStore.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "engine/ui/TextItem.h"
#include "game/app/HeroChooserScreen.h"
#include "game/app/UserListScreen.h"
#include "game/data/DataTree.h"

using namespace game;

namespace {

// Runs the real layout files through the real loader: SetUp points the application at the built
// data tree and has it read from disk. A failed assertion in SetUp keeps the test body from
// running, so a missing tree is reported once, with its reason.
class ShippedScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/screenLayouts/userSelect.xml"))
            << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
    }

    // Renders the screen in software into a 640 by 480 bitmap and writes it as a PNG. The
    // background is filled first, so parts the screen leaves undrawn show a plain colour. No
    // pixels are compared; the picture is for the eye only.
    void draw(engine::Component& screen, const std::string& picture)
    {
        engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
        out->allocate(640, 480);
        engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
        context->setColor(engine::Color(0.25f, 0.35f, 0.3f, 1.0f));
        context->fillRect(engine::Rect(0, 0, 640, 480));
        screen.draw(*context);
        std::filesystem::create_directories(paths.data / "sheets");
        const std::filesystem::path png = paths.data / "sheets" / picture;
        test::writePng(png, *out);
        std::cout << "[ picture  ] " << png.string() << "\n";
    }

    const test::DataPaths paths;
    test::FakeApp app;
    test::ProfileStore store;
};

TEST_F(ShippedScreens, TheUserSelectHoldsItsListAndButtons)
{
    UserManager users;
    ASSERT_TRUE(users.open(test::kCompany, test::kProduct));
    for (const char* name : { "Alice", "bob", "Carol" }) {
        engine::Ref<UserProfile> profile = new UserProfile(name);
        users.addUser(profile.get());
    }
    engine::Ref<UserListScreen> screen = new UserListScreen(&users);
    ASSERT_TRUE(screen->loadLayout("res/screenLayouts/userSelect.xml"));
    // Loading can succeed and still log a complaint, so the log has to be empty as well.
    EXPECT_TRUE(app.takeLog().empty());
    screen->init();
    ASSERT_NE(screen->getList(), nullptr);
    for (const char* name : { "new", "delete", "ok" })
        EXPECT_NE(dynamic_cast<engine::Button*>(screen->getComponent(name)), nullptr) << name;
    EXPECT_EQ(screen->getDefaultAction(), "userSelectOk");
    // Four visible rows are enough to show the three users without scrolling.
    EXPECT_GE(screen->getList()->getVisibleRowCount(), 4);
    // Three users fill rows 0 to 2, so the selection stands on the last row.
    EXPECT_EQ(screen->getList()->getSelectedIndex(), 2);
    EXPECT_FALSE(screen->isFull());
    draw(*screen, "userSelect.png");
}

// A host with just enough behaviour for the screen: recognisable texts, no theme and no sound. In
// spite of its name it reports one hero, Doc, as locked.
class AllUnlocked : public HeroChooserHost {
public:
    bool isHeroLocked(const std::string& name) override { return name == "Doc"; }
    std::string getString(const std::string& name) override { return "Text of " + name + "."; }
    Theme* getBaseTheme() override { return nullptr; }
    void playMenuSound(const std::string&, float, float) override {}
};

TEST_F(ShippedScreens, TheHeroChooserHoldsEveryHeroButtonAndTheDescription)
{
    AllUnlocked host;
    engine::Ref<HeroChooserScreen> screen = new HeroChooserScreen(&host);
    ASSERT_TRUE(screen->loadLayoutFile("res/screenLayouts/heroChooser.xml"));
    EXPECT_TRUE(app.takeLog().empty());
    ASSERT_NE(dynamic_cast<engine::TextItem*>(screen->getComponent("heroDescText")), nullptr);
    EXPECT_NE(screen->getComponent("docGrp"), nullptr);
    // Each hero button fires the choice of its own hero.
    class Actions : public engine::ActionListener {
    public:
        void onAction(const std::string& action) override { fired.insert(action); }
        // A set keeps an action once however often it fires, so count() gives 0 or 1: the test
        // shows that a button fired its action, not how many times.
        std::set<std::string> fired;
    } actions;
    screen->setActionListener(&actions);
    // The hero's name builds both the component name and the action: "Derad" is looked up as
    // "DeradBtn" and must fire "heroChooseDerad". The clicks come before init(), so they check the
    // wiring of the loaded layout, and Doc's button is expected to fire although the host reports
    // him locked.
    for (const char* hero : { "Derad", "Dizzy", "Rizzo", "Bozz", "Doc" }) {
        auto* button = dynamic_cast<engine::Button*>(screen->getComponent(std::string(hero) + "Btn"));
        ASSERT_NE(button, nullptr) << hero;
        button->notifyClick();
        EXPECT_EQ(actions.fired.count(std::string("heroChoose") + hero), 1u) << hero;
    }
    EXPECT_NE(dynamic_cast<engine::Button*>(screen->getComponent("cancel")), nullptr);
    EXPECT_EQ(screen->getCancelAction(), "heroChooseCancel");
    screen->init();
    // The log was already empty after loading, so this second look covers the clicks and init().
    EXPECT_TRUE(app.takeLog().empty());
    draw(*screen, "heroChooser.png");
}

} // namespace
