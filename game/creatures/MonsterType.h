#pragma once
// A kind of monster as the monster manifest describes it: the class that plays it, the picture that marks
// its spawners, how often it changes its way of moving, its weighted movement sets, its fleeing set and the
// free parameters of its class.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "game/creatures/MonsterParamSet.h"
#include "game/world/MonsterKind.h"

namespace game {

class MonsterType : public MonsterKind {
public:
    MonsterType();
    ~MonsterType() override;
    MonsterType(const MonsterType&) = delete;
    MonsterType& operator=(const MonsterType&) = delete;

    const std::string& getName() const override { return m_name; }
    const std::string& getAiClass() const override { return m_aiClass; }
    const std::string& getEditorImage() const override { return m_editorImage; }
    // After how many cells a new mover picks a new movement set: each mover draws its own limit in the
    // range; 0 is never.
    engine::IntRange getMoveChangeFreq() const { return m_moveChangeFreq; }
    int32_t getMoveParamCount() const { return static_cast<int32_t>(m_moveParams.size()); }
    // The set at that position in file order; null outside the list.
    MonsterParamSet* getMoveParams(int32_t index) const;
    const MonsterParamSet& getFleeParams() const { return *m_fleeParams; }
    const engine::AttributeSet& getClassParams() const { return m_classParams; }
    // A movement set drawn by weight from the engine's sequence; the first set when the draw falls past
    // the end (all weights 0); null without sets.
    MonsterParamSet* pickMoveParams() const;

    void setName(const std::string& name) { m_name = name; }
    void setAiClass(const std::string& aiClass) { m_aiClass = aiClass; }
    void setEditorImage(const std::string& image) { m_editorImage = image; }
    // Negative ends read 0: a negative limit would stop the mover after no cells at all.
    void setMoveChangeFreq(const engine::IntRange& range);
    void addMoveParams(MonsterParamSet* params);
    void setFleeParams(MonsterParamSet* params);
    // A negative "accuracy" reads 0.
    void setClassParams(const engine::AttributeSet& params);

private:
    std::string m_name;
    std::string m_aiClass;
    std::string m_editorImage;
    engine::IntRange m_moveChangeFreq { 0, 0 };
    std::vector<engine::Ref<MonsterParamSet>> m_moveParams;
    engine::AttributeSet m_classParams;
    engine::Ref<MonsterParamSet> m_fleeParams;
};

} // namespace game
