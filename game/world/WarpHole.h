#pragma once
// A hole that carries creatures to its partner, another hole with the same id; it names the direction in
// which they leave the partner. The hole moves nothing itself: the play controller hands the hole and its
// partner to the hero's and the followers' warp states.

#include "engine/ui/Container.h"
#include "engine/ui/TextItem.h"
#include "game/world/GridObject.h"
#include "game/world/Maze.h"

namespace game {

class WarpHole : public GridObject {
public:
    static constexpr uint32_t kWarpCellFlag = 1;

    explicit WarpHole(Level* owner);
    ~WarpHole() override;

    static const ClassRecord& classRecord();
    // Reads a "warpHole" element into the level.
    static void readElement(Level& level, const engine::AttributeSet& attributes);

    const ClassRecord& getClassRecord() const override { return classRecord(); }
    // Pairs the hole; a hole without partner logs and marks itself dead.
    void setLevel(Level* level) override;
    void setCell(const engine::Point& cell) override;
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    void detachEditorView() override;
    void detachGameView() override;
    std::unique_ptr<engine::AttributeSet> getParams() const override;
    void readXml(const engine::AttributeSet& attributes) override;
    void writeXml(engine::XmlWriter& writer) override;

    int32_t getId() const { return m_id; }
    Direction getEmergeDir() const { return m_emergeDir; }
    WarpHole* getPartner() const { return m_partner; }

private:
    void buildView(GameScreen* screen);
    void refreshEditorText();

    engine::Ref<engine::Container> m_view;
    engine::Ref<engine::TextItem> m_editorText;
    int32_t m_id = 0;
    bool m_cellFlagged = false;
    Direction m_emergeDir = Direction::North;
    // Not counted: both holes belong to the same level.
    WarpHole* m_partner = nullptr;
};

// Finds a hole's partner among the level's holes: the first other hole of the same id, in the order they
// were added. The play controller implements it.
class WarpHoleList {
public:
    virtual WarpHole* findWarpPartner(const WarpHole& hole) = 0;

protected:
    ~WarpHoleList() = default;
};

} // namespace game
