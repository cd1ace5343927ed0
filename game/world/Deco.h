#pragma once
// A decoration sprite of a level: one image of the world theme at a pixel position, with no effect on play.
// The editor can listen for right clicks on it and write it back to a level file.

#include <string>

#include "engine/ui/Image.h"

namespace engine {
class XmlWriter;
struct MouseEvent;
} // namespace engine

namespace game {

class Deco;

class DecoClickListener {
public:
    virtual ~DecoClickListener() = default;
    virtual void decoClicked(Deco& deco) = 0;
};

class Deco : public engine::Image {
public:
    Deco(const std::string& name, engine::Bitmap* bitmap, bool missingImage);
    ~Deco() override;

    virtual void setClickListener(DecoClickListener* listener);
    virtual void onRightClick();
    virtual void writeXml(engine::XmlWriter& writer);
    virtual std::string getName() const { return m_name; }
    // A deco's component name is its deco name, so that both ways of asking agree.
    const std::string& getName() override { return m_name; }
    virtual bool hasImage() const { return !m_missingImage; }

    bool isWallDeco() const { return m_wallDeco; }
    bool isPlaced() const { return m_placed; }
    void setPlaced(bool placed) { m_placed = placed; }

private:
    void rightDown(engine::MouseEvent* event);

    DecoClickListener* m_clickListener = nullptr;
    std::string m_name;
    bool m_missingImage;
    bool m_placed = false;
    bool m_wallDeco;
};

} // namespace game
