#pragma once
// A caged follower's cell in a level file, with its colour and follower type. The play controller releases
// its follower when the level starts.

#include "engine/ui/Image.h"
#include "game/world/GridObject.h"

namespace game {

// The follower a cage holds, numbered as in the level file (the reader reads any other number as 0).
enum class CageType : int32_t {
    Ordinary = 0,
    Bomb = 1,
    ExtraLife = 2,
};

// The bomb and extra-life cages, which free their follower apart from the ordinary ones.
inline bool isSpecialCage(CageType type)
{
    return type == CageType::Bomb || type == CageType::ExtraLife;
}

// The type after this one, the last followed by the first.
inline CageType nextCageType(CageType type)
{
    return type == CageType::Ordinary ? CageType::Bomb
        : type == CageType::Bomb      ? CageType::ExtraLife
                                      : CageType::Ordinary;
}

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

    void setColorAndType(FollowerColor color, CageType type);
    FollowerColor getColor() const { return m_color; }
    CageType getType() const { return m_type; }
    engine::Image* getMarker() const { return m_marker.get(); }

private:
    engine::Ref<engine::Image> m_marker;
    FollowerColor m_color = FollowerColor::None;
    CageType m_type = CageType::Ordinary;
};

} // namespace game
