#pragma once
// A monster's cell in a level file, with its monster type (an entry of the monster manifest) and a free
// parameter text its monster reads. The play controller makes the type's monster here when the level
// starts; a bombed monster comes back here.

#include <string>

#include "engine/ui/Image.h"
#include "game/world/MonsterSource.h"

namespace game {

class MonsterSpawner : public MonsterSource {
public:
    explicit MonsterSpawner(Level* owner);
    ~MonsterSpawner() override;

    static const ClassRecord& classRecord();
    // Reads a "monsterSpawner" element into the level; a type the level's manifest does not know is
    // logged and skipped.
    static void readElement(Level& level, const engine::AttributeSet& attributes);

    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    void detachEditorView() override;
    void detachGameView() override;
    void setCell(const engine::Point& cell) override;
    void writeXml(engine::XmlWriter& writer) override;
    std::unique_ptr<engine::AttributeSet> getParams() const override;
    void readXml(const engine::AttributeSet& attributes) override;

    std::string getAiClass() const override;
    // The MonsterType of the manifest; null until one is set.
    engine::Object* getMonsterType() const override { return m_type.get(); }
    void setMonsterType(engine::Object* type);
    const std::string& getSpawnParams() const { return m_spawnParams; }
    void setSpawnParams(const std::string& text) { m_spawnParams = text; }
    engine::Image* getMarker() const { return m_marker.get(); }

private:
    void showMarker(GameScreen* screen, ScreenLayer layer, float scale, float alpha, bool centrePivot);

    engine::Ref<engine::Image> m_marker;
    engine::Ref<engine::Object> m_type;
    std::string m_spawnParams;
};

} // namespace game
