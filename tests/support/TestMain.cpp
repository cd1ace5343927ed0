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

// No test may touch the user's real registry store: every program gets a temporary one of its own.
class TemporaryRegistry {
public:
    TemporaryRegistry()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ottum-registry-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_folder = pattern;
            ::setenv("OTTUM_REGISTRY_DIR", m_folder.c_str(), 1);
        }
    }
    ~TemporaryRegistry()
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
    TemporaryRegistry registry;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReseedRandom);
    return RUN_ALL_TESTS();
}
