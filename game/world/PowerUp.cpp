/*
 * Carries the behaviour that power-ups share: placing on a cell, building views, saving the cell
 * and reacting to the hero's touch. Subclasses supply the element name, the editor picture and
 * startPowerUp, which onHeroTouch calls before marking the device dead.
 */
#include "game/world/PowerUp.h"

#include "engine/io/XmlWriter.h"
#include "engine/ui/Image.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"

namespace game {

PowerUp::PowerUp(Level* owner, float radius)
    : Device(owner)
{
    m_shape = new CircleShape(radius);
}

void PowerUp::setCell(const engine::Point& cell)
{
    placeAtCellSorted(cell);
}

engine::Image* PowerUp::addImage(engine::Container& view, engine::Bitmap* picture)
{
    // The local reference ends with this call; the returned pointer relies on the view keeping its
    // child.
    engine::Ref<engine::Image> image = new engine::Image(picture);
    view.addChild(image.get());
    return image.get();
}

engine::Bitmap* PowerUp::themeImage(const char* name) const
{
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    return theme ? theme->getImage(name) : nullptr;
}

engine::Container* PowerUp::newView(GameScreen* screen, const char* name)
{
    engine::Ref<engine::Container> view = new engine::Container();
    if (name)
        view->setName(name);
    showView(view.get(), screen, ScreenLayer::Sorted);
    return view.get();
}

void PowerUp::attachEditorView(GameScreen* screen)
{
    // Any earlier editor view goes first, so attaching twice does not leave two.
    detachEditorView();
    engine::Ref<engine::Container> view = new engine::Container();
    addImage(*view, themeImage(getEditorImage()));
    showView(view.get(), screen, ScreenLayer::Sorted);
    GridObject::attachEditorView(screen);
}

void PowerUp::writeXml(engine::XmlWriter& writer)
{
    writer.startElement(getElementName());
    writer.writePoint("cellLoc", m_cell);
    writer.endElement();
}

void PowerUp::onHeroTouch(HeroWimbit*)
{
    // A dead device ignores further touches, so the power-up starts at most once. Without a
    // controller it is still used up.
    if (isDead())
        return;
    if (PlayEvents* controller = getPlayEvents())
        startPowerUp(*controller);
    setDead();
}

} // namespace game
