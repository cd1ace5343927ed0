// The particle effects the game ships, each run from its start until it is done (or for a few seconds when it
// never stops) at 30 frames a second: no stream makes more particles than twice what it can show at once (its
// maximum, what it emits before it stops, or what its rate keeps alive over its longest life), so that no
// effect pays, in the frame it starts or later, for particles nobody sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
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
constexpr int32_t kLongestRun = 4 * 30;

class ShippedEffects : public ::testing::Test, public test::ShippedTree {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTree("res/Themes/base/fx/zoogBombExplode.xml")); }
    void TearDown() override { closeTree(); }

    // Every particle definition of the tree, by its resource path.
    std::vector<std::string> effectFiles() const
    {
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

TEST_F(ShippedEffects, NoStreamMakesMoreThanTwiceTheParticlesItCanShowAtOnce)
{
    const std::vector<std::string> files = effectFiles();
    ASSERT_GE(files.size(), 20u) << "the shipped effects were found";
    for (const std::string& file : files) {
        engine::ParticleDefHandler reader;
        app.parseXmlFile(file, &reader);
        Ref<engine::ParticleSystemDef> definition = reader.getDefinition();
        ASSERT_TRUE(definition) << file;
        definition->loadImages();
        Ref<engine::ParticleSystem> system = new engine::ParticleSystem;
        ASSERT_TRUE(system->setDefinition(*definition)) << file;
        const size_t streams = system->getChildCount();
        std::vector<size_t> emitted(streams, 0);
        system->start();
        for (int32_t frame = 0; frame < kLongestRun && !system->isDone(); ++frame) {
            engine::FrameEvent event;
            event.elapsed = kFrame;
            system->update(event);
            // A particle emitted in this update has been moved on by this one frame only.
            for (size_t i = 0; i < streams; ++i) {
                const engine::ParticleStream& stream = *system->getStream(i);
                for (size_t c = 0; c < stream.getChildCount(); ++c) {
                    const auto* particle = static_cast<const engine::Particle*>(stream.getChild(c));
                    if (particle->getLifetime() - particle->getRemainingLife() <= kFrame * 1.01f)
                        ++emitted[i];
                }
            }
        }
        for (size_t i = 0; i < streams; ++i) {
            const engine::ParticleStream& stream = *system->getStream(i);
            const engine::ParticleStreamParams& p = stream.getParams();
            const bool stops = definition->autoStopTime > 0.0f || p.autoStopTime > 0.0f;
            double shown = std::floor(p.emissionRate * p.lifetime.max) + 1.0;
            if (p.maxParticles > 0)
                shown = std::min(shown, static_cast<double>(p.maxParticles));
            if (stops)
                shown = std::min(shown, static_cast<double>(emitted[i]));
            EXPECT_LE(static_cast<double>(stream.getBuiltCount()), 2.0 * std::max(shown, 1.0))
                << file << " stream " << i << ": pool of " << stream.getPoolSize() << ", " << emitted[i]
                << " emitted, at most " << shown << " shown at once";
        }
    }
    expectNothingLogged("the effects");
}

} // namespace
