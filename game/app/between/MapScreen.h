#pragma once
// One chapter of a level set as a map: its picture, one pin per level, the chapter title and a status bar
// with the level caption and its saved medal. In edit mode the pins are dragged and the new places written
// back into the manifest file, and the arrow keys page through the chapters.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/MapHost.h"
#include "game/world/Medal.h"

namespace engine {
class Container;
class TextItem;
struct MouseEvent;
} // namespace engine

namespace game {

class LevelManifest;
class MapPin;
class Theme;

class MapScreen : public engine::TransitionScreen {
public:
    static constexpr int32_t kLastLevel = 101;

    explicit MapScreen(MapHost& host);
    ~MapScreen() override;

    virtual void init(const std::string& layoutFile);
    // Builds the chapter that holds the level. The manifest stays the Game's and must outlive the map.
    virtual void show(int32_t level, LevelManifest* manifest);
    virtual void enterEditMode(bool alreadyListening);
    virtual void onPinEnter(engine::MouseEvent* event);
    virtual void onPinLeave(engine::MouseEvent* event);
    virtual void onPinPressed(engine::MouseEvent* event);
    virtual void onPinReleased(engine::MouseEvent* event);
    virtual void onPinMoved(engine::MouseEvent* event);
    virtual void updateStatusBar(int32_t level);
    void handleKey(int32_t key) override;

    // show() of the base screen stays reachable for screens that replace show.
    using TransitionScreen::show;

    const std::vector<MapPin*>& getPins() const { return m_pins; }
    bool isEditMode() const { return m_editMode; }
    int32_t getLevel() const { return m_level; }
    LevelManifest* getManifest() const { return m_manifest; }
    const std::string& getCaptionFormat() const { return m_captionFormat; }
    engine::Container* getTooltipLayer() const { return m_tooltipLayer.get(); }

protected:
    // The level shown after paging one chapter back (-1) or on (+1), kept within 1 to 101; 0 when the chapter
    // of the level shown has no levels.
    int32_t pagedLevel(int32_t direction) const;
    void setCaptionFormat(const std::string& format) { m_captionFormat = format; }
    engine::Container* getStatusMedalBar() const { return m_statusBarMedalGroup; }
    engine::Container* getStatusNoMedalBar() const { return m_statusBarNoMedalGroup; }

    MapHost& m_host;

private:
    void onEditKey(int32_t key) { handleKey(key); }
    void showBackground(int32_t level);

    engine::TextItem* m_headerText = nullptr;
    engine::Container* m_backgroundGroup = nullptr;
    engine::Container* m_pinGroup = nullptr;
    engine::Container* m_statusBarMedalGroup = nullptr;
    engine::Container* m_statusBarNoMedalGroup = nullptr;
    engine::Container* m_statusMedalGroup = nullptr;
    engine::TextItem* m_statusCaptionMedal = nullptr;
    engine::TextItem* m_statusCaptionNoMedal = nullptr;
    engine::Ref<engine::Container> m_tooltipLayer;
    std::vector<MapPin*> m_pins;
    bool m_editMode = false;
    MapPin* m_draggedPin = nullptr;
    std::string m_captionFormat;
    LevelManifest* m_manifest = nullptr;
    int32_t m_level = 1;
};

} // namespace game
