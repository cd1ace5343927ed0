#pragma once
// A one-shot device of one follower colour: touched by the hero it hands its colour to the play controller,
// whose colour-pop state releases the caged followers of that colour one after another, and leaves.

#include "engine/ui/Container.h"
#include "game/world/PlayObjects.h"

namespace game {

class WimbitPop : public Device {
public:
    explicit WimbitPop(Level* owner);

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void onHeroTouch(HeroWimbit* hero) override;
    void setCell(const engine::Point& cell) override { placeAtCell(cell); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    std::unique_ptr<engine::AttributeSet> getParams() const override;
    // "color" as a colour name (default the current colour's); a name that is no colour reads as none (4).
    void readXml(const engine::AttributeSet& attributes) override;
    void writeXml(engine::XmlWriter& writer) override;

    // Stores the colour and shows the picture "wimbitPop" followed by the colour's name.
    virtual void setColor(int32_t color);
    virtual int32_t getColor() const { return m_color; }

    engine::Container* getView() const { return dynamic_cast<engine::Container*>(m_view.get()); }

private:
    void buildView(GameScreen* screen);

    int32_t m_color = 0;
};

} // namespace game
