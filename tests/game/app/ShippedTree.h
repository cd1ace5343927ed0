#pragma once
// A test over the data tree built with the tests: the application reads the shipped files from disk and
// the layout loader is installed.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/ScreenLayoutLoader.h"
#include "game/data/DataTree.h"
#include "support/FakeApp.h"

namespace test {

class ShippedTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(paths.tree / "res/screenLayouts/userSelect.xml"))
            << "the data tree is built with the tests";
        app.setBaseDirectory(paths.tree.string() + "/");
        app.setUseDiskFiles(true);
        engine::ScreenLayoutLoader::install();
    }

    const DataPaths paths;
    FakeApp app;
};

} // namespace test
