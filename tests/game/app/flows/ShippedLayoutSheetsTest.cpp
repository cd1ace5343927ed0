// Every screen layout the game ships, loaded from the build's data tree with the real pictures and fonts and
// drawn over a plain backdrop into data/sheets/layouts/, so each screen can be looked at by eye. A layout that
// does not load, or that logs while loading (a missing picture or font), fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/data/DataTree.h"
#include "support/FakeApp.h"

namespace {

std::vector<std::filesystem::path> shippedLayouts(const std::filesystem::path& tree)
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : { "res/screenLayouts", "res/screenLayouts/help", "res/story/layouts" }) {
        const std::filesystem::path dir = tree / folder;
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                files.push_back(std::filesystem::relative(entry.path(), tree));
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShippedLayoutSheets, EveryLayoutLoadsQuietlyAndIsDrawnIntoTheSheets)
{
    const test::DataPaths paths;
    ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/screenLayouts/mainMenu.xml")) << "build ottum_data first";
    test::FakeApp app;
    app.setBaseDirectory(paths.tree.string() + "/");
    app.setUseDiskFiles(true);
    engine::ScreenLayoutLoader::install();

    const std::vector<std::filesystem::path> layouts = shippedLayouts(paths.tree);
    ASSERT_GE(layouts.size(), 30u);
    const std::filesystem::path sheets = paths.data / "sheets" / "layouts";
    std::filesystem::create_directories(sheets);
    for (const std::filesystem::path& file : layouts) {
        SCOPED_TRACE(file.string());
        engine::Ref<engine::ScreenLayout> layout = new engine::ScreenLayout;
        ASSERT_TRUE(layout->loadLayout(file.generic_string()));
        EXPECT_EQ(app.takeLog(), std::vector<std::string>{});

        engine::Ref<engine::MemoryBitmap> out = new engine::MemoryBitmap;
        out->allocate(640, 480);
        engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(out.get());
        context->setColor(engine::Color(0.25f, 0.35f, 0.3f, 1.0f));
        context->fillRect(engine::Rect(0, 0, 640, 480));
        layout->draw(*context);
        // res/screenLayouts/help/helpWarps.xml is drawn as help_helpWarps.png, res/story/layouts/... as story_...
        std::string name = (file.parent_path() / file.stem()).generic_string();
        for (const auto& [prefix, shown] : { std::pair<std::string, std::string>{ "res/screenLayouts/", "" },
                 { "res/story/layouts/", "story/" } })
            if (name.rfind(prefix, 0) == 0)
                name = shown + name.substr(prefix.size());
        std::replace(name.begin(), name.end(), '/', '_');
        const std::filesystem::path png = sheets / (name + ".png");
        test::writePng(png, *out);
    }
    std::cout << "[ pictures ] " << layouts.size() << " layouts in " << sheets.string() << "\n";
}

} // namespace
