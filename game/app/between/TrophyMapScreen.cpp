/*
 * Shows a map page whose pins tell which levels have been reached. show() runs the base class
 * first, then connects the pins and sets their looks from the host's highest level; the paging
 * actions call show() again with the same manifest and another level.
 */
#include "game/app/between/TrophyMapScreen.h"

#include "engine/ui/Container.h"
#include "game/app/between/MapPin.h"
#include "game/world/LevelManifest.h"

namespace game {

TrophyMapScreen::TrophyMapScreen(MapHost& host)
    : MapScreen(host)
{
}

TrophyMapScreen::~TrophyMapScreen() = default;

void TrophyMapScreen::show(int32_t level, LevelManifest* manifest)
{
    MapScreen::show(level, manifest);
    // show() runs again for every page turned, so the flag keeps the screen's own signal from
    // being connected twice and one press from being handled twice.
    if (!m_actionsConnected) {
        actionSignal.connect(this, &TrophyMapScreen::onScreenAction);
        m_actionsConnected = true;
    }
    for (MapPin* pin : getPins()) {
        pin->enterSignal.connect(this, &TrophyMapScreen::onPinHover);
        pin->leaveSignal.connect(this, &TrophyMapScreen::onPinUnhover);
        pin->setOwnFlags(engine::Component::Input);
    }
    setCaptionFormat(m_host.getString("trophyMapLevelCaptionFormat"));
    markReachedLevels();
    updateStatusBar(-1);
}

// The level is ignored: hovering a pin and leaving it both end with the two bars hidden.
void TrophyMapScreen::updateStatusBar(int32_t)
{
    if (engine::Container* medal = getStatusMedalBar())
        medal->setVisible(false);
    if (engine::Container* noMedal = getStatusNoMedalBar())
        noMedal->setVisible(false);
}

void TrophyMapScreen::markReachedLevels()
{
    if (!getManifest())
        return;
    // With 12 as the highest level of the manifest's mode, pins up to 12 get the medal dot and 13
    // onwards the plain look.
    const int32_t reached = m_host.getMaxLevel(manifestMode(*getManifest()));
    for (MapPin* pin : getPins())
        pin->setLook(pin->getLevel() <= reached ? MapPin::MedalDot : MapPin::Plain);
}

void TrophyMapScreen::onScreenAction(const std::string& action)
{
    // 0 means no page to show: any other action leaves it so, and the map stays as it is.
    int32_t level = 0;
    if (action == "mapPrevChapt")
        level = pagedLevel(-1);
    else if (action == "mapNextChapt")
        level = pagedLevel(1);
    if (level > 0)
        show(level, getManifest());
}

void TrophyMapScreen::onPinHover(engine::MouseEvent* event)
{
    if (auto* pin = event ? dynamic_cast<MapPin*>(event->target) : nullptr)
        updateStatusBar(pin->getLevel());
}

void TrophyMapScreen::onPinUnhover(engine::MouseEvent*)
{
    updateStatusBar(-1);
}

} // namespace game
