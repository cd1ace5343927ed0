/*
 * Shows one chapter of a level set as a map and lets its pins be moved in edit mode. init() comes
 * first, since it finds the layout parts that show() fills with the background, the pins and the
 * status bar. Each show() replaces the pins and leaves edit mode, so enterEditMode() has to follow
 * it again, as it does when paging by key. The pin handlers share m_draggedPin, set on press and
 * cleared on release, and the release writes the new place to the manifest.
 */
#include "game/app/between/MapScreen.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/os/VirtualKeys.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scene.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/LevelEndScreen.h"
#include "game/app/between/MapPin.h"
#include "game/world/GridObject.h"
#include "game/world/LevelManifest.h"
#include "game/world/Theme.h"

namespace game {

MapScreen::MapScreen(MapHost& host)
    : m_host(host)
{
}

MapScreen::~MapScreen()
{
    // The key signal belongs to the application and not to this screen, so the connection
    // enterEditMode() may have made is cut here.
    if (engine::App* app = engine::getApp())
        disconnectFrom(app->keyDownSignal);
}

void MapScreen::init(const std::string& layoutFile)
{
    loadLayout(layoutFile);
    // Parts the layout lacks are tolerated: the code that uses these pointers tests them first.
    m_headerText = find<engine::TextItem>("headerText");
    m_backgroundGroup = find<engine::Container>("bgImgGrp");
    m_pinGroup = find<engine::Container>("pinGrp");
    m_statusBarMedalGroup = find<engine::Container>("statusBarMedalGrp");
    m_statusBarNoMedalGroup = find<engine::Container>("statusBarNoMedalGrp");
    m_statusMedalGroup = find<engine::Container>("statusMedalGrp");
    m_statusCaptionMedal = find<engine::TextItem>("statusLevelTextMedal");
    m_statusCaptionNoMedal = find<engine::TextItem>("statusLevelTextNoMedal");
    // Made once and kept, so a repeated init() does not add a second layer.
    if (!m_tooltipLayer) {
        m_tooltipLayer = new engine::Container;
        m_tooltipLayer->setOwnFlags(engine::Component::Visible);
        addChild(m_tooltipLayer.get());
    }
}

void MapScreen::show(int32_t level, LevelManifest* manifest)
{
    // Read before updateStatusBar(), which formats the caption with it.
    m_captionFormat = m_host.getString("mapLevelCaptionFormat");
    m_editMode = false;
    m_draggedPin = nullptr;
    m_level = level;
    m_manifest = manifest;
    // Without a manifest the level is noted, but the pins and pictures of the last chapter stay as
    // they are.
    if (!manifest)
        return;
    showBackground(level);

    // These are plain pointers; the pin group keeps the pins alive. The list is emptied before the
    // group lets go of them, so it does not point at pins that are gone.
    m_pins.clear();
    if (m_pinGroup) {
        m_pinGroup->removeAllChildren();
        const engine::Point range = manifest->getThemeLevelRange(level);
        // The range holds the first level in x and the last in y, both included. Levels start at
        // 1, and a range with y below x gives no pins.
        for (int32_t k = std::max(range.x, 1); k <= range.y; ++k) {
            // The reference holds the new pin until the group takes it over further down.
            engine::Ref<MapPin> pin = new MapPin(m_host);
            pin->build(k, *manifest);
            m_pins.push_back(pin.get());
            pin->setLabelVisible(false);
            pin->enterSignal.connect(this, &MapScreen::onPinEnter);
            pin->leaveSignal.connect(this, &MapScreen::onPinLeave);
            // The tooltip exists only after build(), so it is fetched here and not earlier.
            if (m_tooltipLayer && pin->getTooltip())
                m_tooltipLayer->addChild(pin->getTooltip());
            m_pinGroup->addChild(pin.get());
            // Follows build(), which resets the look to plain. For level 7 in a chapter of 5 to 9,
            // pins 5 and 6 are ticked, 7 is animated, and 8 and 9 are plain.
            pin->setLook(k == level ? MapPin::Current : k < level ? MapPin::Checked : MapPin::Plain);
        }
    }
    updateStatusBar(level);

    auto* adventure = getComponent("adventureMode");
    auto* retro = getComponent("retroMode");
    if (adventure && retro) {
        // The component of the mode now on the map is dimmed to 0.7 and the other is at full
        // alpha; nothing changes unless the layout has both.
        const bool normal = manifestMode(*manifest) == GameMode::Normal;
        adventure->setAlpha(normal ? 0.7f : 1.0f);
        retro->setAlpha(normal ? 1.0f : 0.7f);
    }
}

// Needs m_manifest set; show() calls it only after its null test. A level without a theme entry
// leaves the old title and picture in place.
void MapScreen::showBackground(int32_t level)
{
    const int32_t entry = m_manifest->findThemeEntryForLevel(level);
    if (entry < 0)
        return;
    if (m_headerText)
        m_headerText->setText(m_manifest->getEntryParam(entry));
    if (!m_backgroundGroup)
        return;
    // The old picture leaves the group before the images are purged, so the group no longer holds
    // it at that point.
    m_backgroundGroup->removeAllChildren();
    engine::App* app = engine::getApp();
    if (!app)
        return;
    app->purgeImages();
    const std::string path = m_manifest->getEntryPath(entry);
    // The map picture is looked for beside the theme file, so the path is cut where the file name
    // begins. A path without that name leaves the background empty.
    const size_t cut = path.find("Theme.xml");
    if (cut == std::string::npos)
        return;
    if (engine::Bitmap* picture = m_host.loadPicture(path.substr(0, cut) + "/themeMap.jpg"))
        m_backgroundGroup->addChild(new engine::Image(picture));
}

void MapScreen::updateStatusBar(int32_t level)
{
    const std::string caption = engine::formatChecked(m_captionFormat, { level });
    // Both captions are set because either bar may be the one shown below.
    for (engine::TextItem* text : { m_statusCaptionMedal, m_statusCaptionNoMedal })
        if (text)
            text->setText(caption);
    const Medal medal = m_manifest ? m_host.getLevelMedal(manifestMode(*m_manifest), level - 1) : Medal::None;
    if (medal == Medal::None) {
        showIfPresent(m_statusBarMedalGroup, false);
        showIfPresent(m_statusBarNoMedalGroup, true);
        return;
    }
    if (m_statusMedalGroup) {
        // Emptied even when the new picture is missing, so the medal of an earlier level does not
        // remain.
        m_statusMedalGroup->removeAllChildren();
        Theme* menu = m_host.getMenuTheme();
        if (engine::Bitmap* picture = menu ? menu->getImage(std::string("medal") + medalName(medal) + "Sm") : nullptr)
            m_statusMedalGroup->addChild(new engine::Image(picture));
    }
    showIfPresent(m_statusBarMedalGroup, true);
    showIfPresent(m_statusBarNoMedalGroup, false);
}

void MapScreen::enterEditMode(bool alreadyListening)
{
    m_editMode = true;
    m_draggedPin = nullptr;
    for (MapPin* pin : m_pins) {
        // The press signal stands for all three connections, which are made together; a second
        // call on the same pins therefore connects nothing twice.
        if (!isConnectedTo(&pin->leftDownSignal)) {
            pin->leftDownSignal.connect(this, &MapScreen::onPinPressed);
            pin->leftUpSignal.connect(this, &MapScreen::onPinReleased);
            pin->moveSignal.connect(this, &MapScreen::onPinMoved);
        }
        pin->setOwnFlags(engine::Component::Input);
        pin->setLabelVisible(true);
    }
    // An active screen already hears the keys through its layout; a second connection would page twice.
    engine::App* app = engine::getApp();
    if (!alreadyListening && app && !isConnectedTo(&app->keyDownSignal))
        app->keyDownSignal.connect(this, &MapScreen::onEditKey);
}

void MapScreen::onPinEnter(engine::MouseEvent* event)
{
    // All pins share this handler, and the event's target tells which one is meant. A null event
    // or a target of another type is ignored.
    if (auto* pin = event ? dynamic_cast<MapPin*>(event->target) : nullptr)
        pin->showTooltip();
}

void MapScreen::onPinLeave(engine::MouseEvent* event)
{
    if (auto* pin = event ? dynamic_cast<MapPin*>(event->target) : nullptr)
        pin->hideTooltip();
}

void MapScreen::onPinPressed(engine::MouseEvent* event)
{
    if (!m_editMode || !event)
        return;
    m_draggedPin = dynamic_cast<MapPin*>(event->target);
    // The capture is meant to keep the moves coming to this pin when the pointer runs ahead of it;
    // onPinReleased() gives it back.
    if (m_draggedPin && event->scene)
        event->scene->setCapture(m_draggedPin);
}

void MapScreen::onPinMoved(engine::MouseEvent*)
{
    if (!m_editMode || !m_draggedPin)
        return;
    if (engine::App* app = engine::getApp()) {
        // The place comes from the application's mouse position and not from the event, so the
        // pin's origin jumps to the pointer.
        const engine::Point mouse = app->getMousePosition();
        m_draggedPin->setPositionXY(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    }
}

void MapScreen::onPinReleased(engine::MouseEvent* event)
{
    if (!m_editMode || !m_draggedPin)
        return;
    // The drag ends before anything else is done, and the local pointer keeps the pin for the
    // save. Without a manifest the drag still ends, but nothing is stored.
    MapPin* pin = m_draggedPin;
    m_draggedPin = nullptr;
    if (event && event->scene)
        event->scene->releaseCapture();
    if (!m_manifest)
        return;
    // Written on each release, also when the pin was pressed but not moved.
    m_manifest->setLevelMapPos(pin->getLevel(), pin->getX(), pin->getY());
    m_manifest->save();
}

int32_t MapScreen::pagedLevel(int32_t direction) const
{
    if (!m_manifest)
        return 0;
    const engine::Point range = m_manifest->getThemeLevelRange(m_level);
    if (range.y < range.x)
        return 0;
    // In a chapter of 11 to 20, back gives 10, the last level before it, and on gives 21, the
    // first after it. At either end the result stays inside the current chapter, which is then
    // shown again.
    return direction < 0 ? std::max(range.x - 1, 1) : std::min(range.y + 1, kLastLevel);
}

void MapScreen::handleKey(int32_t key)
{
    if (!m_editMode) {
        ScreenLayout::handleKey(key);
        return;
    }
    if (key == os::VK_ESCAPE) {
        // The host does the closing; here only the key connection is cut, so that later keys do
        // not arrive through it.
        m_host.onCommand("mapEditClose");
        if (engine::App* app = engine::getApp())
            disconnectFrom(app->keyDownSignal);
    } else if (key == os::VK_LEFT || key == os::VK_RIGHT) {
        const int32_t level = pagedLevel(key == os::VK_LEFT ? -1 : 1);
        if (level > 0) {
            // show() switches edit mode off and makes new pins without drag handlers, so edit mode
            // is entered again. The argument is true because this key has just arrived, which
            // means the keys are already connected.
            show(level, m_manifest);
            enterEditMode(true);
        }
    }
}

} // namespace game
