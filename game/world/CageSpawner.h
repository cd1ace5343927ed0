#pragma once
// A caged follower's cell in a level file, with its colour and follower type. The play controller releases
// its follower when the level starts.

#include "engine/ui/Image.h"
#include "game/world/GridObject.h"

namespace game {

// The follower a cage holds, numbered as in the level file.
enum CageType : int32_t {
    CageOrdinary = 0,
    CageBomb = 1,
    CageExtraLife = 2,
};

class CageSpawner : public GridObject {
public:
    explicit CageSpawner(Level* owner);
    ~CageSpawner() override;

    static const ClassRecord& classRecord();
    // Reads a "cageSpawner" element into the level.
    static void readElement(Level& level, const engine::AttributeSet& attributes);

    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    void detachEditorView() override;
    void detachGameView() override;
    void setCell(const engine::Point& cell) override;
    void writeXml(engine::XmlWriter& writer) override;

    static constexpr int32_t kMaxType = CageExtraLife;

    void setColorAndType(int32_t color, int32_t type);
    int32_t getColor() const { return m_color; }
    int32_t getType() const { return m_type; }
    engine::Image* getMarker() const { return m_marker.get(); }

private:
    engine::Ref<engine::Image> m_marker;
    int32_t m_color = 4;
    int32_t m_type = CageOrdinary;
};

} // namespace game
