#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

// Every test starts from the same random sequence, whatever ran before it in the same process.
class ReseedRandom : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { engine::seedRandom(engine::kDefaultRandomSeed); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReseedRandom);
    return RUN_ALL_TESTS();
}
