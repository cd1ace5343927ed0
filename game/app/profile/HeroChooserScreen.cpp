#include "game/app/profile/HeroChooserScreen.h"

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "game/app/profile/HeroRules.h"
#include "game/world/Theme.h"

namespace game {

namespace {

constexpr const char* kChoosePrefix = "heroChoose";
constexpr size_t kChoosePrefixLength = 10;

} // namespace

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
    if (m_descText)
        m_descText->setVisible(false);
    else if (engine::App* app = engine::getApp())
        app->log("HeroChooserScreen::init: the layout has no heroDescText\n");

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

    for (const char* hero : { "Dizzy", "Rizzo", "Bozz" })
        setComponentShown((std::string(hero) + "Btn").c_str(), !m_host->isHeroLocked(hero));

    const bool bozzLocked = m_host->isHeroLocked("Bozz");
    if (engine::Component* group = getComponent("docGrp")) {
        group->setVisible(!bozzLocked);
        group->setInputEnabled(!bozzLocked);
    }
    if (!bozzLocked)
        setComponentShown("DocBtn", !m_host->isHeroLocked("Doc"));
}

void HeroChooserScreen::onButtonEnter(const std::string& action)
{
    if (!m_typer)
        return;
    m_typer->reset();
    std::string text;
    bool changed = true;
    if (action == "heroChooseCancel") {
        text = m_host->getString("heroChooserBack");
    } else if (action.find(kChoosePrefix) != std::string::npos) {
        const std::string hero = action.size() > kChoosePrefixLength ? action.substr(kChoosePrefixLength) : "";
        if (m_host->isHeroLocked(hero)) {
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
    m_typer->pause();
    m_typer->reset();
    m_typer->setText(m_host->getString("heroChooserDefText"));
    m_typer->resume();
}

} // namespace game
