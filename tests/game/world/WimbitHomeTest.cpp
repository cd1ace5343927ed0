/*
 * Checks a home object in a maze level: how its colour, minimum count and cell are read from a
 * level file and written back, and what its editor and game views show. The reading tests wrap the
 * object's XML in a whole level with level(), load that into the play room and fetch the result
 * with onlyHome(). The view tests create a home directly and attach it to the room's screen.
 */
#include "game/world/WimbitHome.h"

#include <gtest/gtest.h>
#include <string>

#include "WorldFiles.h"
#include "engine/io/XmlWriter.h"
#include "support/PlayRoom.h"

namespace {

using engine::Point;
using engine::Ref;
using game::WimbitHome;

class HomeFiles : public test::WorldFilesTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: it creates the folder and turns on disk reading for the
        // application.
        test::WorldFilesTest::SetUp();
        // Four cells by three, the same size as the gridSize that level() writes.
        play = new test::PlayRoom({ "+-+-+-+-+", "|. . . .|", "+ + + + +", "|. . . .|", "+ + + + +", "|. . . .|",
            "+-+-+-+-+" });
        screen = &play->screen();
    }

    void TearDown() override
    {
        // The objects go while the room and the application still exist.
        play->clearObjects();
        test::WorldFilesTest::TearDown();
    }

    std::string level(const std::string& objects)
    {
        return writeFile("level.xml",
            "<level name=\"t\"><maze gridSize=\"4,3\" cellSize=\"47\"/><objectList>"
            "<playerSpawner cellLoc=\"0,0\"/>"
                + objects + "</objectList></level>");
    }

    // Answers null for several homes as well as for none, so the null checks in the tests also
    // catch a home that was loaded twice. The room has to keep holding the object while the
    // pointer is in use.
    WimbitHome* onlyHome()
    {
        const auto homes = play->objectsOf<WimbitHome>();
        return homes.size() == 1 ? homes.front().get() : nullptr;
    }

    Ref<test::PlayRoom> play;
    game::GameScreen* screen = nullptr;
};

TEST_F(HomeFiles, AHomeWithoutAttributesHasNoColourAndNoMinimumAtTheOrigin)
{
    ASSERT_TRUE(play->loadFromFile(level("<wimbitHome/>")));
    WimbitHome* home = onlyHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getColor(), game::FollowerColor::None);
    EXPECT_EQ(home->getMinCount(), 0);
    EXPECT_EQ(home->getCell(), (Point { 0, 0 }));
    EXPECT_EQ(home->getClassRecord().name, "WimbitHome");
    // A home marks its own cell, which takes that cell out of the places to spawn in.
    EXPECT_TRUE(play->getMaze()->testCellFlag(Point { 0, 0 }, WimbitHome::kNoSpawnFlag));
    EXPECT_FALSE(play->getMaze()->isSpawnCell(Point { 0, 0 }));
}

TEST_F(HomeFiles, ColourNamesReadInEitherCaseAndAnythingElseReadsAsNone)
{
    using game::FollowerColor;
    // Only the first letter may vary in case: blue and Blue both read, while GREEN in capitals
    // gives None.
    const std::pair<const char*, FollowerColor> cases[]
        = { { "blue", FollowerColor::Blue }, { "Blue", FollowerColor::Blue },
              { "Yellow", FollowerColor::Yellow }, { "purple", FollowerColor::Purple },
              { "GREEN", FollowerColor::None }, { "red", FollowerColor::None }, { "", FollowerColor::None } };
    for (const auto& [text, color] : cases) {
        SCOPED_TRACE(text);
        // Removes the home of the previous case, so that onlyHome finds just the new one.
        play->clearObjects();
        ASSERT_TRUE(play->loadFromFile(level(std::string("<wimbitHome color=\"") + text + "\"/>")));
        ASSERT_NE(onlyHome(), nullptr);
        EXPECT_EQ(onlyHome()->getColor(), color);
    }
}

TEST_F(HomeFiles, AWrittenHomeReadsBackWithCellColourAndMinimum)
{
    Ref<WimbitHome> home = new WimbitHome(play.get());
    home->setColor(game::FollowerColor::Purple);
    home->setMinCount(1234);
    // The last cell of the 4 by 3 grid. Like the colour and the count, it differs from the
    // default, so a value lost in writing would show.
    home->setCell(Point { 3, 2 });
    {
        engine::XmlWriter writer(pathOf("home.xml"));
        home->writeXml(writer);
        writer.close();
    }
    std::string element = readFile("home.xml");
    // An XML declaration may stand only at the very start of a document, so it is cut off, with
    // the two characters that end it, before the element goes inside a level.
    if (element.rfind("<?xml", 0) == 0)
        element = element.substr(element.find("?>") + 2);
    ASSERT_TRUE(play->loadFromFile(level(element)));
    ASSERT_NE(onlyHome(), nullptr);
    EXPECT_EQ(onlyHome()->getColor(), game::FollowerColor::Purple);
    EXPECT_EQ(onlyHome()->getMinCount(), 1234);
    EXPECT_EQ(onlyHome()->getCell(), (Point { 3, 2 }));
    auto params = onlyHome()->getParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->getInt("minCount", -1), 1234);
}

TEST_F(HomeFiles, TheCountShowsInTheEditorAlwaysAndInPlayOnlyWhenSet)
{
    struct Case {
        bool editor;
        int32_t count;
        const char* text;
    };
    // A count of 0 is blank in play but shown as 0 in the editor; 1234 gets a thousands comma in
    // both.
    const Case cases[] = { { false, 0, "" }, { true, 0, "0" }, { false, 1234, "1,234" }, { true, 1234, "1,234" } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        Ref<WimbitHome> home = new WimbitHome(play.get());
        engine::AttributeSet params;
        params.setInt("minCount", test.count);
        home->readXml(params);
        if (test.editor)
            home->attachEditorView(screen);
        else
            home->attachGameView(screen);
        ASSERT_NE(home->getCountText(), nullptr);
        EXPECT_EQ(home->getCountText()->getText(), test.text);
        EXPECT_EQ(home->isEditorView(), test.editor);
        home->detachGameView();
        EXPECT_EQ(home->getView(), nullptr);
    }
}

TEST_F(HomeFiles, ActiveFollowsTheFlagOnlyWhereAnActivePictureExists)
{
    Ref<WimbitHome> home = new WimbitHome(play.get());
    // No view is attached yet, so this sets just the flag.
    home->setActive(true);
    EXPECT_TRUE(home->isActive());
    home->attachEditorView(screen);
    home->setActive(true);
    // The home is active, but the editor view has no active picture to select, so the index stays
    // 0.
    EXPECT_EQ(home->getSelector()->getSelectedIndex(), 0);
    home->attachGameView(screen);
    // Attaching the game view does not pick up a flag set earlier; the active picture, index 1,
    // appears with the next call of setActive.
    EXPECT_EQ(home->getSelector()->getSelectedIndex(), 0);
    home->setActive(true);
    EXPECT_EQ(home->getSelector()->getSelectedIndex(), 1);
    home->setActive(false);
    EXPECT_EQ(home->getSelector()->getSelectedIndex(), 0);
    EXPECT_FALSE(home->isActive());
    home->detachGameView();
}

} // namespace
