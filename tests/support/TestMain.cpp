#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Random.h"

namespace {

// Every test starts from the same random sequence, whatever ran before it in the same process.
class ReseedRandom : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { engine::seedRandom(engine::kDefaultRandomSeed); }
};

// No test may touch the user's real registry store, and test processes that ctest runs side by side must not
// share scratch files: every program gets a temporary folder of its own, holding its registry store and the
// scratch folder that both ::testing::TempDir() and std::filesystem::temp_directory_path() name.
class TemporaryFolders {
public:
    TemporaryFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ottum-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        std::error_code ignored;
        const std::string registry = m_folder + "/registry";
        const std::string scratch = m_folder + "/tmp";
        std::filesystem::create_directory(registry, ignored);
        std::filesystem::create_directory(scratch, ignored);
        ::setenv("OTTUM_REGISTRY_DIR", registry.c_str(), 1);
        ::setenv("TEST_TMPDIR", scratch.c_str(), 1);
        ::setenv("TMPDIR", scratch.c_str(), 1);
    }
    ~TemporaryFolders()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    // Headless by default, however the program was started; a driver named in the environment still wins.
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Number grouping follows the user's locale, read once a process: the tests pin the C locale, whose
    // lack of grouping gives the fallback "," and groups of three, whatever the machine's settings.
    ::setenv("LC_ALL", "C", 1);
    TemporaryFolders folders;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReseedRandom);
    return RUN_ALL_TESTS();
}
