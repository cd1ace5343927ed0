/*
 * Checks how a deco is classified by its name, when it accepts clicks, and that its name and
 * position survive being written to XML. The click test runs the same deco without and then with a
 * listener; the file test writes a deco, closes the file and parses it again with a small reader.
 */
#include "game/world/Deco.h"

#include <gtest/gtest.h>
#include <string>

#include "WorldFiles.h"
#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/io/XmlWriter.h"

namespace {

using engine::Ref;
using game::Deco;

TEST(Deco, WallDecosAreNamedWithWallOrCorner)
{
    // The match is case-sensitive and may be anywhere in the name: mossWallwall counts for its
    // final lowercase part, WallVine does not.
    struct Case {
        const char* name;
        bool wall;
    } cases[] = { { "wallVine", true }, { "mossWallwall", true }, { "brickwall", true },
        { "cornerStone", true }, { "oldcorner", true }, { "WallVine", false }, { "Corner", false },
        { "floorDeco", false }, { "", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Deco> deco = new Deco(c.name, nullptr, false);
        EXPECT_EQ(deco->isWallDeco(), c.wall);
    }
}

class Listener : public game::DecoClickListener {
public:
    void decoClicked(Deco& deco) override { clicked = deco.getName(); }
    std::string clicked;
};

TEST(Deco, TakesMouseInputOnlyOnceAListenerIsSet)
{
    test::FakeApp app;
    Ref<Deco> deco = new Deco("floorDeco", app.createImage(4, 4), false);
    EXPECT_FALSE(deco->isInputEnabled());
    engine::MouseEvent event;
    // Without a listener both calls must pass without effect.
    deco->rightButtonDown(event);
    deco->onRightClick();

    Listener listener;
    deco->setClickListener(&listener);
    // Setting the same listener again must not connect the signal twice, hence the single delegate
    // expected below.
    deco->setClickListener(&listener);
    EXPECT_TRUE(deco->isInputEnabled());
    deco->rightButtonDown(event);
    EXPECT_EQ(listener.clicked, "floorDeco");
    EXPECT_EQ(deco->rightDownSignal.delegateCount(), 1u);
}

class DecoReader : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        if (name != "deco")
            return;
        // The fallback values differ from what the test writes, so a missing attribute cannot pass
        // for a correct one.
        decoName = attributes.getString("decoName", "?");
        pos = attributes.getVec2("pos", engine::Vec2 { -1.0f, -1.0f });
    }
    std::string decoName;
    engine::Vec2 pos { 0.0f, 0.0f };
};

class DecoFileTest : public test::WorldFilesTest { };

TEST_F(DecoFileTest, AMissingImageDecoIsWrittenBackWithItsOwnName)
{
    // Quotes and an ampersand need escaping in an attribute. The deco is given an image, yet with
    // true as the last argument it reports having none.
    Ref<Deco> deco = new Deco("lost \"deco\" & co", app.createImage(2, 2), true);
    deco->setPosition({ 12.5f, -3.25f });
    EXPECT_FALSE(deco->hasImage());
    {
        // The file is closed before it is parsed, so the reader sees the complete element.
        engine::XmlWriter writer(pathOf("deco.xml"));
        deco->writeXml(writer);
        writer.close();
    }
    DecoReader reader;
    app.parseXmlFile(pathOf("deco.xml"), &reader);
    EXPECT_EQ(reader.decoName, "lost \"deco\" & co");
    EXPECT_EQ(reader.pos, engine::Vec2(12.5f, -3.25f));
}

} // namespace
