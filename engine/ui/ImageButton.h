#pragma once
// A button that shows one of three pictures (up, over, pressed) through a selector.

#include "engine/ui/Button.h"

namespace engine {

class Bitmap;
class Selector;

class ImageButton : public Button {
public:
    ImageButton() = default;
    ~ImageButton() override;

    std::string getTypeName() override { return "ImageButton"; }
    void showState() override;

    // The over and pressed pictures may be null; without an up picture nothing changes and the result is
    // false.
    virtual bool setImages(Bitmap* up, Bitmap* over, Bitmap* pressed);

    Selector* getSelector() const { return m_selector; }

private:
    Selector* m_selector = nullptr;
};

} // namespace engine
