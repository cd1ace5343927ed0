#pragma once
// A sorter on a maze cell. Touched by the hero it recolours the followers of the hero's chain one after
// another, so that their colours come out sorted along the chain, while an effect travels from the hero
// down the chain; the play controller pauses the level meanwhile. Each sorter sorts once, then leaves.

#include "engine/core/State.h"
#include "game/world/Device.h"

namespace game {

class ChainLink;

class AutoSort : public Device {
public:
    using StateHolder = engine::StateHolder<engine::FrameEvent&, ChainLink*>;

    explicit AutoSort(Level* owner);
    ~AutoSort() override;

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& event) override;
    void onHeroTouch(HeroWimbit* hero) override;
    // Starts the sorter idle, waiting for the hero.
    void setLevel(Level* level) override;
    void setCell(const engine::Point& cell) override { placeAtCellSorted(cell); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    void writeXml(engine::XmlWriter& writer) override;

    // The sort has finished; the play controller's sorting state waits for it.
    bool isDone() const { return m_done; }
    void setDone() { m_done = true; }
    StateHolder& states() { return m_states; }
    // The name of the current state, for logs and tests.
    const char* getStateName() const;

private:
    void buildView(GameScreen* screen, const char* name);

    StateHolder m_states;
    bool m_done = false;
};

} // namespace game
