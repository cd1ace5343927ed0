/*
 * Builds one level's pin on the map and runs the fade of its tooltip. build() makes the looks, the
 * label and the tooltip from the themes, the manifest and the saved medal, and may be called again
 * for a rebuild. The tooltip is not a child of the pin: MapScreen takes it through getTooltip()
 * and places it in a layer of its own. showTooltip() and hideTooltip() only change the fade state,
 * and update() then moves the alpha and switches itself off through the Update flag once the fade
 * rests.
 */
#include "game/app/between/MapPin.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/AnimImage.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"
#include "engine/ui/TextItem.h"
#include "game/app/between/MapHost.h"
#include "game/app/between/MapScreen.h"
#include "game/world/GridObject.h"
#include "game/world/LevelManifest.h"
#include "game/world/Theme.h"

namespace game {

namespace {

constexpr const char* kLabelFont = "res/fonts/ArialNarrow14.xml";

// Accepts a null theme, so callers need to test only the bitmap.
engine::Bitmap* themeImage(Theme* theme, const std::string& name)
{
    return theme ? theme->getImage(name) : nullptr;
}

// An image of the bitmap, or an empty container holding its place when the picture is missing.
engine::Component* pictureOrEmpty(engine::Bitmap* bitmap)
{
    if (bitmap)
        return new engine::Image(bitmap);
    return new engine::Container;
}

// Without a font the item keeps the one it was made with.
engine::TextItem* shadowedText(engine::Font* font, const std::string& text)
{
    auto* item = new engine::TextItem;
    if (font)
        item->setFont(font);
    item->setXAlign(1);
    item->setShadow(0.6f, 1.0f, 1.0f);
    item->setText(text);
    return item;
}

} // namespace

GameMode manifestMode(const LevelManifest& manifest)
{
    // The search is case-sensitive and covers the whole path, folder names included.
    return manifest.getPath().find("Normal") != std::string::npos ? GameMode::Normal : GameMode::Retro;
}

MapPin::MapPin(MapPinHost& host)
    : m_host(host)
{
    setOwnFlags(Visible);
}

MapPin::~MapPin()
{
    removeAllChildren();
    m_looks.reset();
    m_label.reset();
    // Removing the children does not reach the tooltip, which hangs elsewhere, so it is marked for
    // deletion by flag.
    if (m_tooltip)
        m_tooltip->setOwnFlags(Delete);
}

void MapPin::build(int32_t level, const LevelManifest& manifest)
{
    // Set before buildTooltip(), which writes the level into the tooltip's title.
    m_level = level;
    removeAllChildren();
    engine::App* app = engine::getApp();
    Theme* base = m_host.getBaseTheme();
    Theme* menu = m_host.getMenuTheme();

    m_looks = new engine::Selector;
    addChild(m_looks.get());
    // The order of these four children must match the Look values, because setLook() passes the
    // value on as the child index. That is why a missing picture still gets an empty container:
    // without it the later looks would move down by one.
    m_looks->addChild(pictureOrEmpty(themeImage(base, "mapPin")));
    m_looks->addChild(pictureOrEmpty(themeImage(base, "mapPinChecked")));
    auto* current = new engine::AnimImage;
    current->loadFrames("res/maps/dotPinCurrent", ".jpg", 0);
    current->setFramePivot(1);
    current->setFrameRate(4.0f);
    current->play();
    m_looks->addChild(current);

    // Levels on the map count from 1 and saved medals from 0, so level 5 asks for index 4.
    const Medal medal = m_host.getLevelMedal(manifestMode(manifest), level - 1);
    auto* dot = new engine::Container;
    // A level without a medal gets the ticked picture in its medal dot. The dot container is added
    // even when neither picture exists, which keeps index 3 valid.
    if (engine::Bitmap* bitmap = medal > Medal::None
            ? themeImage(menu, std::string("dotPin") + medalName(medal))
            : themeImage(base, "mapPinChecked"))
        dot->addChild(new engine::Image(bitmap));
    m_looks->addChild(dot);

    const std::string caption = "Level:" + std::to_string(level);
    m_label = shadowedText(app ? app->getFont(kLabelFont) : nullptr, caption);
    m_label->setPositionXY(0.0f, 15.0f);
    addChild(m_label.get());

    engine::Vec2 mapPos = manifest.getLevelMapPos(level);
    // Pin and tooltip share this position, so a NaN or an infinity is replaced before either uses
    // it.
    if (!std::isfinite(mapPos.x) || !std::isfinite(mapPos.y))
        mapPos = engine::Vec2(320.0f, 240.0f);
    setPosition(mapPos);
    buildTooltip(mapPos, medal);

    // The new tooltip starts out invisible, so the fade state has to start at Hidden as well, even
    // if the old one was showing.
    m_tooltipState = TooltipState::Hidden;
    m_tooltipAlpha = 0.0f;
    setLook(Plain);
}

void MapPin::buildTooltip(const engine::Vec2& mapPos, Medal medal)
{
    // On a rebuild the old tooltip may still hang in the map's layer; it is marked before the
    // reference to it is replaced.
    if (m_tooltip)
        m_tooltip->setOwnFlags(Delete);
    Theme* base = m_host.getBaseTheme();
    Theme* menu = m_host.getMenuTheme();
    m_tooltip = new engine::Container;
    // Keeps the tooltip off the left edge: a pin at x 30 gets it at 80, a pin at x 200 keeps 200.
    m_tooltip->setPositionXY(std::max(mapPos.x, 80.0f), mapPos.y - 15.0f);
    if (engine::Bitmap* window = themeImage(menu, "menuWindowMedTrans")) {
        auto* back = new engine::Image(window);
        back->setScaleXY(0.75f, 0.5f);
        back->setAlpha(0.9f);
        // With a medal the window moves 20 to the left, towards the medal picture placed at -63.
        back->setPositionXY(medal > Medal::None ? -20.0f : 0.0f, -30.0f);
        m_tooltip->addChild(back);
    }
    engine::Font* font = base ? base->getFont("dialogFont") : nullptr;
    engine::TextItem* title = shadowedText(font, "Level:" + std::to_string(m_level));
    title->setPositionXY(0.0f, -55.0f);
    m_tooltip->addChild(title);
    if (engine::Bitmap* picture
        = medal > Medal::None ? themeImage(menu, std::string("medal") + medalName(medal)) : nullptr) {
        auto* image = new engine::Image(picture);
        image->setPositionXY(-63.0f, -30.0f);
        m_tooltip->addChild(image);
    }
    // Without a medal the status line is a fixed string; otherwise the medal's name is put into
    // the format.
    const std::string status = medal > Medal::None
        ? engine::formatChecked(m_host.getString("mapMedalFormat"), { medalName(medal) })
        : m_host.getString("mapLevelNotClear");
    engine::TextItem* line = shadowedText(font, status);
    line->setPositionXY(0.0f, -30.0f);
    m_tooltip->addChild(line);
    m_tooltip->setVisible(false);
}

void MapPin::setLook(int32_t look)
{
    if (m_looks)
        m_looks->select(look, 0.0f, true);
}

// Gives -1 until build() has made the selector.
int32_t MapPin::getLook() const
{
    return m_looks ? m_looks->getSelectedIndex() : -1;
}

void MapPin::setLabelVisible(bool visible)
{
    if (m_label)
        m_label->setVisible(visible);
}

void MapPin::showTooltip()
{
    if (!m_tooltip)
        return;
    // From Hidden the fade starts at alpha 0. A tooltip that is still fading out turns round and
    // keeps its alpha, so it does not jump; one fading in or fully shown is left as it is.
    if (m_tooltipState == TooltipState::Hidden) {
        m_tooltipAlpha = 0.0f;
        m_tooltip->setAlpha(0.0f);
        m_tooltip->setVisible(true);
        setOwnFlags(Update);
        m_tooltipState = TooltipState::FadingIn;
    } else if (m_tooltipState == TooltipState::FadingOut) {
        m_tooltipState = TooltipState::FadingIn;
    }
}

void MapPin::hideTooltip()
{
    if (m_tooltipState == TooltipState::FadingIn || m_tooltipState == TooltipState::Shown) {
        // In the Shown state update() has cleared this flag, so without setting it again the
        // fade-out would not run.
        setOwnFlags(Update);
        m_tooltipState = TooltipState::FadingOut;
    }
}

void MapPin::update(engine::FrameEvent& event)
{
    switch (m_tooltipState) {
    case TooltipState::Hidden:
        if (m_tooltip)
            m_tooltip->setVisible(false);
        // The fade has ended, so the pin stops asking for updates until showTooltip() sets the
        // flag again.
        clearOwnFlags(Update);
        break;
    case TooltipState::FadingIn:
        // The alpha moves with the frame time and not by frame count: a frame of 0.03 seconds adds
        // about 0.1. The cap at 1 makes the end test below reliable after a long frame.
        m_tooltipAlpha = std::min(m_tooltipAlpha + kFadeRate * event.elapsed, 1.0f);
        if (m_tooltip)
            m_tooltip->setAlpha(m_tooltipAlpha);
        if (m_tooltipAlpha >= 1.0f)
            m_tooltipState = TooltipState::Shown;
        break;
    case TooltipState::Shown:
        clearOwnFlags(Update);
        break;
    case TooltipState::FadingOut:
        // Starts from the alpha reached so far: leaving the pin at 0.5 takes about 0.15 seconds to
        // fade out, half of a full fade.
        m_tooltipAlpha = std::max(m_tooltipAlpha - kFadeRate * event.elapsed, 0.0f);
        if (m_tooltip)
            m_tooltip->setAlpha(m_tooltipAlpha);
        if (m_tooltipAlpha <= 0.0f) {
            // The next update finds the Hidden state and clears the Update flag.
            m_tooltipState = TooltipState::Hidden;
            if (m_tooltip)
                m_tooltip->setVisible(false);
        }
        break;
    default:
        break;
    }
    Container::update(event);
}

} // namespace game
