#include "support/UiTestApp.h"

#include <cstdio>

#include "support/FakeFont.h"

namespace test {

engine::Font* UiTestApp::loadFont(const std::string& path)
{
    ++fontLoads[path];
    const bool wide = path.find("wide") != std::string::npos;
    return makeFixedWidthFont(this, wide ? 16 : 8, wide ? 20 : 10);
}

engine::Bitmap* UiTestApp::loadImage(const std::string& path)
{
    for (size_t at = path.find('_'); at != std::string::npos; at = path.find('_', at + 1)) {
        int width = 0, height = 0;
        if (std::sscanf(path.c_str() + at + 1, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            return createImage(width, height);
    }
    return nullptr;
}

} // namespace test
