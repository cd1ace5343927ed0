// Feeds arbitrary bytes to ScreenLayout::loadLayout as a layout file. Every file the layout names (includes,
// particle definitions) reads the same bytes, so includes nest and repeat as far as the loader lets them;
// every picture name that is not empty gives a small blank picture.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/ui/ScreenLayout.h"

namespace {

class FuzzApp : public engine::HeadlessApp {
public:
    FuzzApp()
        : HeadlessApp(640, 480)
    {
    }

    engine::XmlInputSource* openXmlSource(const std::string&) override
    {
        return new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    }
    engine::Bitmap* loadImage(const std::string& path) override
    {
        return path.empty() ? nullptr : createImage(4, 4);
    }
    engine::Font* loadFont(const std::string&) override { return nullptr; }

    std::string document;

protected:
    void writeLog(const char*) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzApp app;
    app.document.assign(reinterpret_cast<const char*>(data), size);
    engine::Ref<engine::ScreenLayout> screen = new engine::ScreenLayout;
    screen->loadLayout("res/screenLayouts/fuzz.xml");
    engine::FrameEvent event;
    event.elapsed = 0.05f;
    screen->update(event);
    screen->removeAllChildren();
    return 0;
}
