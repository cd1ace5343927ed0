/*
 * Turns the button state and the checked flag into one of four pictures held by a selector.
 * setImages adds them in a fixed order that showCheckState relies on: 0 and 1 unchecked, 2 and 3
 * checked, the odd ones for the pointer being over.
 */
#include "engine/ui/Checkbox.h"

#include "engine/graphics/Bitmap.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"

namespace engine {

Checkbox::~Checkbox() = default;

// A second call replaces the looks in the same selector rather than stacking a second selector over the
// first.
bool Checkbox::setImages(Bitmap* unchecked, Bitmap* uncheckedOver, Bitmap* checked, Bitmap* checkedOver)
{
    if (!unchecked || !checked)
        return false;
    if (!m_selector) {
        // The link made by addChild holds the reference that keeps this raw pointer valid.
        m_selector = new Selector;
        addChild(m_selector);
    } else {
        m_selector->removeAllChildren();
    }
    for (Bitmap* picture : { unchecked, uncheckedOver, checked, checkedOver }) {
        if (picture)
            picture->setPivotMode(pivotMode());
    }
    m_selector->addChild(new Image(unchecked));
    // A missing over picture falls back to the plain one, so the later indices do not shift.
    m_selector->addChild(new Image(uncheckedOver ? uncheckedOver : unchecked));
    m_selector->addChild(new Image(checked));
    m_selector->addChild(new Image(checkedOver ? checkedOver : checked));
    setOwnFlags(Input);
    m_selector->recalcBounds();
    recalcBounds();
    m_selector->select(0, 0.0f, true);
    setChecked(false);
    return true;
}

void Checkbox::setChecked(bool checked)
{
    m_checked = checked;
    showCheckState();
}

void Checkbox::showCheckState()
{
    if (!m_selector)
        return;
    switch (getState()) {
    case ButtonState::Up:
    case ButtonState::PressedOutside:
        m_selector->select(m_checked ? 2 : 0, 0.0f, false);
        break;
    case ButtonState::Over:
    case ButtonState::Pressed:
        m_selector->select(m_checked ? 3 : 1, 0.0f, false);
        break;
    }
}

void Checkbox::fireClick()
{
    // Flipped before Button::notifyClick, so code run from there reads the new value.
    m_checked = !m_checked;
    showCheckState();
    Button::notifyClick();
}

} // namespace engine
