#pragma once
// The hero's start cell in a level file: a faint marker in play, the full picture in the editor. Filing
// it makes it the level's player spawner.

#include "engine/ui/Image.h"
#include "game/world/GridObject.h"

namespace game {

class PlayerSpawner : public GridObject {
public:
    explicit PlayerSpawner(Level* owner);
    ~PlayerSpawner() override;

    static const ClassRecord& classRecord();
    // Reads a "playerSpawner" element into the level.
    static void readElement(Level& level, const engine::AttributeSet& attributes);

    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    void detachEditorView() override;
    void detachGameView() override;
    void setCell(const engine::Point& cell) override;
    void writeXml(engine::XmlWriter& writer) override;

    engine::Image* getMarker() const { return m_marker.get(); }

private:
    engine::Ref<engine::Image> m_marker;
};

} // namespace game
