#pragma once
// A button with a checked flag that shows one of four pictures (unchecked, unchecked under the pointer,
// checked, checked under the pointer); also the option of a radio group.

#include "engine/ui/Button.h"

namespace engine {

class Bitmap;
class Selector;

class Checkbox : public Button {
public:
    Checkbox() = default;
    ~Checkbox() override;

    std::string getTypeName() override { return "Checkbox"; }
    void showState() override { updateVisual(); }
    void notifyClick() override { fireClick(); }

    virtual bool setImages(Bitmap* unchecked, Bitmap* uncheckedOver, Bitmap* checked, Bitmap* checkedOver);
    virtual bool isChecked() { return m_checked; }
    // Tells nobody and plays nothing.
    virtual void setChecked(bool checked);
    virtual void showCheckState();

    Selector* getSelector() const { return m_selector; }

private:
    void updateVisual() { showCheckState(); }
    void fireClick();

    bool m_checked = false;
    Selector* m_selector = nullptr;
};

} // namespace engine
