// Feeds arbitrary bytes to ScreenLayout::loadLayout as a layout file. Every file the layout names (includes,
// particle definitions) reads the same bytes, so includes nest and repeat as far as the loader lets them;
// every picture name that is not empty gives a small blank picture.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzApp.h"
#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScreenLayout.h"

namespace {

class LayoutFuzzApp : public fuzz::FuzzApp {
public:
    using FuzzApp::FuzzApp;
    engine::Font* loadFont(const std::string&) override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LayoutFuzzApp app(data, size);
    engine::Ref<engine::ScreenLayout> screen = new engine::ScreenLayout;
    screen->loadLayout("res/screenLayouts/fuzz.xml");
    engine::FrameEvent event;
    event.elapsed = 0.05f;
    screen->update(event);
    screen->removeAllChildren();
    return 0;
}
