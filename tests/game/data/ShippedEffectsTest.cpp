// The particle effects the game ships, each run from its start until it is done (or for a few seconds when it
// never stops) at 30 frames a second: every stream's pool is built whole with the effect, and the effect runs
// on those particles alone, making and letting go of none while it runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShippedTree.h"
#include "engine/core/FrameEvent.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ParticleSystemDef.h"

namespace fs = std::filesystem;

namespace {

using engine::Ref;

constexpr float kFrame = 1.0f / 30.0f;
// 120 frames of a thirtieth of a second, so an endless effect is cut off after 4 seconds.
constexpr int32_t kLongestRun = 4 * 30;

class ShippedEffects : public ::testing::Test, public test::ShippedTree {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTree("res/Themes/base/fx/zoogBombExplode.xml")); }
    void TearDown() override { closeTree(); }

    // Every particle definition of the tree, by its resource path.
    std::vector<std::string> effectFiles() const
    {
        // Definitions are found by content, not by name or folder: any .xml file under res that
        // contains the opening tag's text counts, so a new effect is tested without being listed
        // here.
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(paths.tree / "res")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".xml")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find("<particleSystem") != std::string::npos)
                found.push_back(fs::relative(entry.path(), paths.tree).generic_string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(ShippedEffects, EveryStreamRunsOnThePoolBuiltWithTheEffect)
{
    const std::vector<std::string> files = effectFiles();
    // Without this floor an empty list would pass, since the loop below would not run at all.
    ASSERT_GE(files.size(), 20u) << "the shipped effects were found";
    for (const std::string& file : files) {
        engine::ParticleDefHandler reader;
        app.parseXmlFile(file, &reader);
        Ref<engine::ParticleSystemDef> definition = reader.getDefinition();
        ASSERT_TRUE(definition) << file;
        // Comes before setDefinition, because right after that call every pooled particle is
        // expected to hold its picture as a child.
        definition->loadImages();
        Ref<engine::ParticleSystem> system = new engine::ParticleSystem;
        ASSERT_TRUE(system->setDefinition(*definition)) << file;
        const size_t streams = system->getChildCount();
        // Two records of the same particles: the vectors keep the slot order for the comparison at
        // the end, the sets answer quickly whether a particle belongs to its stream.
        std::vector<std::vector<const engine::Particle*>> pools(streams);
        std::vector<std::set<const engine::Particle*>> members(streams);
        for (size_t i = 0; i < streams; ++i) {
            const engine::ParticleStream& stream = *system->getStream(i);
            for (size_t k = 0; k < stream.getPoolSize(); ++k) {
                const engine::Particle* particle = stream.getPoolParticle(k);
                ASSERT_NE(particle, nullptr) << file << " stream " << i;
                EXPECT_EQ(particle->getChildCount(), 1u) << file << " stream " << i << ": a picture each";
                pools[i].push_back(particle);
                members[i].insert(particle);
            }
        }
        // Started only after the pools are recorded, so anything made during the run has an
        // address outside the record.
        system->start();
        // Ends at whichever comes first, the effect being done or the frame limit.
        for (int32_t frame = 0; frame < kLongestRun && !system->isDone(); ++frame) {
            engine::FrameEvent event;
            event.elapsed = kFrame;
            system->update(event);
            for (size_t i = 0; i < streams; ++i) {
                const engine::ParticleStream& stream = *system->getStream(i);
                for (size_t c = 0; c < stream.getChildCount(); ++c) {
                    // The pointer is only looked up by address and never followed. Each stream is
                    // checked against its own set, so a particle borrowed from a neighbouring
                    // stream fails too.
                    const auto* particle = static_cast<const engine::Particle*>(stream.getChild(c));
                    ASSERT_EQ(members[i].count(particle), 1u)
                        << file << " stream " << i << ": a particle from outside the pool";
                }
            }
        }
        for (size_t i = 0; i < streams; ++i) {
            const engine::ParticleStream& stream = *system->getStream(i);
            // The size must match before the slots are compared, since the loop below indexes the
            // pool by the recorded size. Comparing addresses slot by slot then shows a particle
            // that was replaced or moved, even when the size stayed the same.
            ASSERT_EQ(stream.getPoolSize(), pools[i].size()) << file << " stream " << i;
            for (size_t k = 0; k < pools[i].size(); ++k)
                EXPECT_EQ(stream.getPoolParticle(k), pools[i][k]) << file << " stream " << i;
        }
    }
    // Runs once after the loop, so it covers the reading, image loading and running of all the
    // effects together.
    expectNothingLogged("the effects");
}

} // namespace
