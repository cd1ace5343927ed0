#pragma once
// What the one-colour devices share: a colour number 0-4 read and written as its colour name, and a view
// container at the device's cell on the floor layer that each device dresses in its colour.

#include "game/world/Device.h"

namespace engine {
class Container;
}

namespace game {

class ColorDevice : public Device {
public:
    void setCell(const engine::Point& cell) override { placeAtCell(cell); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    std::unique_ptr<engine::AttributeSet> getParams() const override;
    // "color" as a colour name (default the current colour's); a name that is no colour reads as none.
    void readXml(const engine::AttributeSet& attributes) override;
    void writeXml(engine::XmlWriter& writer) override;

    // Stores the colour (out of 0-4: none, 4) and shows it on the view, when there is one.
    virtual void setColor(FollowerColor color);
    virtual FollowerColor getColor() const { return m_color; }

    engine::Container* getView() const;

protected:
    ColorDevice(Level* owner, const char* element);

    // Dresses the view in the current colour; called with a view only.
    virtual void showColor(engine::Container& view) = 0;

    FollowerColor m_color = FollowerColor::Green;

private:
    void buildView(GameScreen* screen);

    const char* m_element;
};

} // namespace game
