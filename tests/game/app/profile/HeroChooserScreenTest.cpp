/*
 * Checks which hero buttons the chooser screen shows, which text it types as the pointer moves
 * over them and which sounds it asks for. The fixture builds the component tree by hand, and Host
 * supplies the locked heroes and the texts and records the sounds. A test sets host.locked, calls
 * init() and then sends button events, reading the outcome from the visibility flags, typed() and
 * host.sounds. init() has to come before the events, because it makes the typer that they write
 * to.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Ref.h"
#include "engine/ui/FadeContainer.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/TextItem.h"
#include "game/app/profile/HeroChooserScreen.h"
#include "support/FakeApp.h"
#include "support/NullProfileHost.h"

using namespace game;

namespace {

// Returns each text as its own key in brackets, so the typed text reveals which key the screen
// asked for.
class Host : public test::NullProfileHost {
public:
    bool isHeroLocked(const std::string& name) override { return locked.count(name) != 0; }
    std::string getString(const std::string& name) const override
    {
        // rfind with position 0 matches only at the start of the name, which makes it a prefix
        // test. The %d is where the screen puts the medal count: lockedHeroRizzo ends as
        // "lockedHeroRizzo needs 25 medals".
        if (name.rfind("lockedHero", 0) == 0)
            return name + " needs %d medals";
        return "[" + name + "]";
    }
    void playMenuSound(const std::string& name, float volume, float pitch) override
    {
        EXPECT_EQ(volume, 1.0f);
        EXPECT_EQ(pitch, 1.0f);
        sounds.push_back(name);
    }

    // Derad and Dizzy are left out, so they count as unlocked unless a test replaces the set.
    std::set<std::string> locked { "Rizzo", "Bozz", "Doc", "Wimbit" };
    std::vector<std::string> sounds;
};

class HeroChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text and position are set before any init(), since the typer takes both from this item.
        desc->setText("Pick a hero");
        desc->setPositionXY(40.0f, 300.0f);
        add(desc.get(), "heroDescText", screen.get());
        for (const char* name : { "DeradBtn", "DizzyBtn", "RizzoBtn", "BozzBtn" })
            add(new engine::ImageButton, name, screen.get());
        add(docGroup.get(), "docGrp", screen.get());
        docGroup->setInputEnabled(true);
        // A child of the group and not of the screen, so hiding the group hides this button
        // whatever its own flag says.
        add(new engine::ImageButton, "DocBtn", docGroup.get());
    }

    // Registers with the screen even when the parent is the group, because getComponent looks
    // names up there. Everything starts visible, so a hidden component is the work of init().
    void add(engine::Component* component, const std::string& name, engine::Container* parent)
    {
        component->setVisible(true);
        parent->addChild(component);
        screen->registerComponent(component, name);
    }
    // Shown by its own setting, whatever its parents are.
    bool shown(const char* name)
    {
        // A set bit in the block flags means blocked, so a component is shown when its Visible bit
        // is clear.
        return (screen->getComponent(name)->getBlockFlags() & engine::Component::Visible) == 0;
    }
    // Joins all words of the typer, including those not revealed yet, so no frames have to run
    // before the text can be compared.
    std::string typed()
    {
        std::string text;
        for (const std::string& word : screen->getTyper()->getWords())
            text += word;
        return text;
    }

    test::FakeApp app;
    // Declared before screen, which holds a pointer to it, so the host is destroyed after the
    // screen's reference is released.
    Host host;
    engine::Ref<HeroChooserScreen> screen = new HeroChooserScreen(&host);
    engine::Ref<engine::TextItem> desc = new engine::TextItem;
    engine::Ref<engine::FadeContainer> docGroup = new engine::FadeContainer;
};

TEST_F(HeroChooser, ShowsExactlyTheUnlockedHeroes)
{
    const struct {
        std::set<std::string> locked;
        bool rizzo, bozz, docGroup, doc;
    } cases[] = {
        { { "Rizzo", "Bozz", "Doc" }, false, false, false, false },
        { { "Bozz", "Doc" }, true, false, false, false },
        { { "Doc" }, true, true, true, false },
        { {}, true, true, true, true },
        // Doc alone unlocked is still behind the hidden group.
        { { "Rizzo", "Bozz" }, false, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked.size() << " locked");
        host.locked = c.locked;
        // The same screen is initialised again for each row, so init() must also show what an
        // earlier row hid: Rizzo is hidden in the first row and shown in the second.
        screen->init();
        EXPECT_TRUE(shown("DizzyBtn"));
        EXPECT_EQ(shown("RizzoBtn"), c.rizzo);
        EXPECT_EQ(shown("BozzBtn"), c.bozz);
        EXPECT_EQ(shown("docGrp"), c.docGroup);
        EXPECT_EQ(docGroup->isInputEnabled(), c.docGroup);
        if (c.docGroup) {
            EXPECT_EQ(shown("DocBtn"), c.doc);
        }
        EXPECT_FALSE(shown("heroDescText"));
    }
}

TEST_F(HeroChooser, TheTyperIsMadeOnceWithTheFirstDescriptionNotTypedYet)
{
    screen->init();
    engine::TextTyper* typer = screen->getTyper();
    ASSERT_NE(typer, nullptr);
    EXPECT_EQ(typed(), "Pick a hero");
    EXPECT_EQ(typer->getPosition(), (engine::Vec2{ 40.0f, 300.0f }));
    EXPECT_EQ(typer->getRevealed(), 0);
    EXPECT_FALSE(typer->testFlags(engine::Component::Update)) << "not typed until resumed";
    EXPECT_EQ(typer->getParent(), screen.get());
    screen->init();
    EXPECT_EQ(screen->getTyper(), typer);
}

TEST_F(HeroChooser, ALaterShowingKeepsTheTextThePointerLeft)
{
    screen->init();
    screen->onButtonEnter("heroChooseDizzy");
    // If init() copied the description again, this text would replace the one typed for Dizzy.
    desc->setText("Another first text");
    screen->init();
    EXPECT_EQ(typed(), "[heroChooseDizzy]") << "the first description is set the first time only";
}

TEST_F(HeroChooser, PointingAtAButtonTypesItsTextAndPlaysAnUnlockedHerosSound)
{
    screen->init();
    // The rows run in order and the last depends on the one before it: an unknown action leaves
    // Derad's text in place and plays nothing.
    const struct {
        const char* action;
        const char* text;
        const char* sound;
    } cases[] = {
        { "heroChooseDizzy", "[heroChooseDizzy]", "DizzyOverSound" },
        { "heroChooseRizzo", "lockedHeroRizzo needs 25 medals", nullptr },
        { "heroChooseBozz", "lockedHeroBozz needs 40 medals", nullptr },
        { "heroChooseDoc", "lockedHeroDoc needs 50 medals", nullptr },
        { "heroChooseWimbit", "lockedHeroWimbit needs 0 medals", nullptr },
        { "heroChooseCancel", "[heroChooserBack]", nullptr },
        { "heroChooseDerad", "[heroChooseDerad]", "DeradOverSound" },
        { "somethingElse", "[heroChooseDerad]", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        host.sounds.clear();
        screen->onButtonEnter(c.action);
        EXPECT_EQ(typed(), c.text);
        EXPECT_EQ(screen->getTyper()->getRevealed(), 0) << "typed again from the start";
        EXPECT_EQ(host.sounds, c.sound ? std::vector<std::string>{ c.sound } : std::vector<std::string>{});
    }
    screen->onButtonLeave("heroChooseDizzy");
    EXPECT_EQ(typed(), "[heroChooserDefText]");
    host.sounds.clear();
    screen->onButtonEnter("heroChooseDizzy");
    screen->onButtonEnter("heroChooseDizzy");
    EXPECT_EQ(host.sounds.size(), 2u) << "every time the pointer enters";
}

TEST_F(HeroChooser, ALockedHerosTextIsNeverAFormatBeyondOneNumber)
{
    // Puts other conversions around the %d. Only the %d may be replaced, here by Rizzo's 25;
    // handing this text to a printf-style call would make it look for arguments that were never
    // passed.
    class Hostile : public Host {
        std::string getString(const std::string&) const override { return "%s%s%n %d %x"; }
    } hostile;
    // Hostile inherits the locked set of Host, so Rizzo is locked and the text with the number is
    // the one used.
    engine::Ref<HeroChooserScreen> other = new HeroChooserScreen(&hostile);
    engine::Ref<engine::TextItem> text = new engine::TextItem;
    other->addChild(text.get());
    other->registerComponent(text.get(), "heroDescText");
    other->init();
    other->onButtonEnter("heroChooseRizzo");
    std::string typedText;
    for (const std::string& word : other->getTyper()->getWords())
        typedText += word;
    EXPECT_EQ(typedText, "%s%s%n 25 %x");
}

TEST_F(HeroChooser, ALayoutWithoutTheDescriptionLogsAndStillSetsTheButtons)
{
    engine::Ref<HeroChooserScreen> bare = new HeroChooserScreen(&host);
    engine::Ref<engine::ImageButton> rizzo = new engine::ImageButton;
    bare->addChild(rizzo.get());
    bare->registerComponent(rizzo.get(), "RizzoBtn");
    bare->init();
    EXPECT_TRUE(app.logContains("HeroChooserScreen::init: the layout has no heroDescText\n"));
    EXPECT_NE(rizzo->getBlockFlags() & engine::Component::Visible, 0u);
    // Without a description init() makes no typer, so this event has to cope with a null one.
    bare->onButtonEnter("heroChooseDizzy");
    EXPECT_EQ(bare->getTyper(), nullptr);
}

} // namespace
