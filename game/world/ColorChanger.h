#pragma once
// A coloured marker on a maze cell: it carries a colour number 0-4, shows itself tinted in it, is filed
// both as a device and as a colour changer, and reports its colour to the running level when the hero
// touches it.

#include "game/world/PlayObjects.h"

namespace game {

class ColorChanger : public Device {
public:
    explicit ColorChanger(Level* owner);

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void onHeroTouch(HeroWimbit* hero) override;
    void setCell(const engine::Point& cell) override { placeAtCell(cell); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    std::unique_ptr<engine::AttributeSet> getParams() const override;
    // "color" as a colour name; a name that is no colour reads as none (4).
    void readXml(const engine::AttributeSet& attributes) override;
    void writeXml(engine::XmlWriter& writer) override;

    virtual void setColor(int32_t color);
    virtual int32_t getColor() const { return m_color; }
    virtual void remove() { setDead(); }

    engine::Component* getView() const { return m_view.get(); }

private:
    void buildView(GameScreen* screen);

    int32_t m_color = 0;
};

} // namespace game
