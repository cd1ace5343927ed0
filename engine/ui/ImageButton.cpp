/*
 * Keeps three pictures as children 0, 1 and 2 of a selector and shows one by button state.
 * setImages creates the selector on its first call and refills it in the same order later, because
 * showState relies on those indexes. Until setImages has succeeded, showState does nothing.
 */
#include "engine/ui/ImageButton.h"

#include "engine/graphics/Bitmap.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"

namespace engine {

namespace {

Image* tintedImage(Bitmap* bitmap, float grey)
{
    Image* image = new Image(bitmap);
    image->setColorMode(ColorMode::Additive);
    image->setColorRGB(grey, grey, grey);
    return image;
}

} // namespace

ImageButton::~ImageButton() = default;

bool ImageButton::setImages(Bitmap* up, Bitmap* over, Bitmap* pressed)
{
    if (!up)
        return false;
    if (!m_selector) {
        m_selector = new Selector;
        addChild(m_selector);
    } else {
        m_selector->removeAllChildren();
    }
    for (Bitmap* picture : { up, over, pressed }) {
        if (picture)
            picture->setPivotMode(pivotMode());
    }
    Image* upImage = new Image(up);
    m_selector->addChild(upImage);
    upImage->recalcBounds();
    // The up picture alone sets the button's bounds, so a state change does not alter them.
    m_bounds = upImage->getBounds();
    m_selector->addChild(over ? new Image(over) : tintedImage(up, 0.3f));
    // A missing pressed picture falls back to the over picture, then to the up picture with a
    // stronger grey than the over state gets.
    if (pressed)
        m_selector->addChild(new Image(pressed));
    else if (over)
        m_selector->addChild(new Image(over));
    else
        m_selector->addChild(tintedImage(up, 0.4f));
    setOwnFlags(Input);
    m_selector->select(0, 0.0f, true);
    return true;
}

void ImageButton::showState()
{
    if (!m_selector)
        return;
    switch (getState()) {
    case ButtonState::Up:
    case ButtonState::PressedOutside:
        m_selector->select(0, 0.0f, false);
        break;
    case ButtonState::Over:
        m_selector->select(1, 0.0f, false);
        break;
    case ButtonState::Pressed:
        m_selector->select(2, 0.0f, false);
        break;
    }
}

} // namespace engine
