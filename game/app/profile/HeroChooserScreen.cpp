/*
 * Shows the buttons of the unlocked heroes and types a text for the button under the pointer.
 * init() must run before the pointer handlers have any effect, since it creates the typer they
 * drive; without the layout's description text there is no typer and they return at once. Lock
 * states, strings and sounds all come from the host.
 */
#include "game/app/profile/HeroChooserScreen.h"

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "game/app/profile/HeroRules.h"
#include "game/world/Heroes.h"
#include "game/world/Theme.h"

namespace game {

namespace {

constexpr const char* kChoosePrefix = "heroChoose";
// Must equal the length of kChoosePrefix, as it marks where the hero's name starts in an action.
constexpr size_t kChoosePrefixLength = 10;
constexpr const char* kMasterGroup = "docGrp";

} // namespace

// The host is held as a plain pointer and used without a check, so it must not be null and must
// outlive the screen.
HeroChooserScreen::HeroChooserScreen(ProfileHost* host)
    : m_host(host)
{
}

HeroChooserScreen::~HeroChooserScreen() = default;

bool HeroChooserScreen::loadLayoutFile(const std::string& file)
{
    return loadLayout(file);
}

void HeroChooserScreen::setComponentShown(const char* name, bool shown)
{
    if (engine::Component* component = getComponent(name))
        component->setVisible(shown);
}

void HeroChooserScreen::init()
{
    m_descText = find<engine::TextItem>("heroDescText");
    // The layout's text item is never shown itself; it supplies the typer's first text and its
    // position.
    if (m_descText)
        m_descText->setVisible(false);
    else if (engine::App* app = engine::getApp())
        app->log("HeroChooserScreen::init: the layout has no heroDescText\n");

    // The typer is created once and kept, so later calls only refresh the buttons.
    if (!m_typer && m_descText) {
        m_typer = new engine::TextTyper;
        if (Theme* base = m_host->getBaseTheme())
            m_typer->setFont(base->getFont("dialogFont"));
        m_typer->setTypingParams(375.0f, 800.0f, 0.0f);
        m_typer->setTextOffset(0.0f, 15.0f);
        m_typer->setText(m_descText->getText());
        m_typer->setPosition(m_descText->getPosition());
        addChild(m_typer.get());
    }

    // The first hero is always there; the master's button sits in a group that shows once the hero before it
    // is unlocked.
    for (int32_t i = 1; i < kHeroCount; ++i) {
        const std::string button = std::string(kHeroes[i].name) + "Btn";
        if (kHeroes[i].master) {
            const bool previousLocked = m_host->isHeroLocked(kHeroes[i - 1].name);
            if (engine::Component* group = getComponent(kMasterGroup)) {
                group->setVisible(!previousLocked);
                group->setInputEnabled(!previousLocked);
            }
            // Hiding the group is enough while the hero before is locked. Once the group shows,
            // the master's button still follows the master's own lock below.
            if (previousLocked)
                continue;
        }
        setComponentShown(button.c_str(), !m_host->isHeroLocked(kHeroes[i].name));
    }
}

void HeroChooserScreen::onButtonEnter(const std::string& action)
{
    if (!m_typer)
        return;
    // Typing starts over for every button, including one whose action matches nothing below and so
    // leaves the text as it was.
    m_typer->reset();
    std::string text;
    bool changed = true;
    // Tested before the prefix, which this action also contains; otherwise it would be read as a
    // hero named Cancel.
    if (action == "heroChooseCancel") {
        text = m_host->getString("heroChooserBack");
    } else if (action.find(kChoosePrefix) != std::string::npos) {
        const std::string hero = action.size() > kChoosePrefixLength ? action.substr(kChoosePrefixLength) : "";
        if (m_host->isHeroLocked(hero)) {
            // The string is chosen by hero name and filled with the number of medals the hero
            // needs. The hover sound is played only for an unlocked hero.
            text = engine::formatChecked(m_host->getString("lockedHero" + hero), { heroUnlockMedals(hero) });
        } else {
            text = m_host->getString(kChoosePrefix + hero);
            m_host->playMenuSound(hero + "OverSound", 1.0f, 1.0f);
        }
    } else {
        changed = false;
    }
    if (changed)
        m_typer->setText(text);
    m_typer->resume();
}

void HeroChooserScreen::onButtonLeave(const std::string&)
{
    if (!m_typer)
        return;
    // Stops the description in progress before the default text replaces it and is typed from its
    // start.
    m_typer->pause();
    m_typer->reset();
    m_typer->setText(m_host->getString("heroChooserDefText"));
    m_typer->resume();
}

} // namespace game
