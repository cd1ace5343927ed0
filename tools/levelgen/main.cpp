// levelgen: makes the generated levels of both game modes.
//
//   levelgen DATA_DIR OUTPUT_DIR [FILE...]
//
// DATA_DIR is the folder that holds res/ (the monster manifest is read from it); each level of the plan (or
// only the named ones, without ".xml") is written to OUTPUT_DIR/FILE.xml by the game's level writer, the
// folder made where it is missing. The same plan always gives the same bytes.

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "LevelGenerator.h"
#include "LevelPlan.h"
#include "engine/platform/HeadlessApp.h"
#include "game/creatures/MonsterClasses.h"
#include "game/creatures/MonsterManifest.h"
#include "game/world/GridObjectReaders.h"
#include "game/world/Level.h"
#include "game/world/LevelWriter.h"
#include "tools/media/ToolUsage.h"

int main(int argc, char** argv)
{
    const char* const usage = "usage: levelgen DATA_DIR OUTPUT_DIR [FILE...]\n";
    const bool helpAsked = media::helpAsked(argc, argv);
    if (helpAsked || argc < 3)
        return media::printUsage(usage, helpAsked);
    const std::string dataDir = std::string(argv[1]) + "/";
    const std::string outDir = argv[2];
    const std::set<std::string> only(argv + 3, argv + argc);

    engine::HeadlessApp app;
    app.setBaseDirectory(dataDir);
    app.setUseDiskFiles(true);
    game::registerGridObjectReaders();
    engine::Ref<game::MonsterManifest> monsters = new game::MonsterManifest;
    if (!monsters->load(game::MonsterManifest::kPath, game::monsterClassLookup())) {
        std::fprintf(stderr, "levelgen: cannot read %s%s\n", dataDir.c_str(), game::MonsterManifest::kPath);
        return 1;
    }
    std::error_code made;
    std::filesystem::create_directories(outDir, made);
    if (made) {
        std::fprintf(stderr, "levelgen: cannot make %s: %s\n", outDir.c_str(), made.message().c_str());
        return 1;
    }
    levelgen::LevelGenerator generator(monsters.get());
    int32_t written = 0;
    for (const levelgen::LevelPlan& plan : levelgen::levelPlans()) {
        if (!only.empty() && !only.count(plan.file))
            continue;
        engine::Ref<game::Level> level = generator.make(plan);
        if (!level) {
            std::fprintf(stderr, "levelgen: %s: %s\n", plan.file.c_str(), generator.error().c_str());
            return 1;
        }
        const std::string path = outDir + "/" + plan.file + ".xml";
        if (!game::LevelWriter::save(*level, path)) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("levelgen: %s \"%s\" (draft %d)\n", plan.file.c_str(), plan.name.c_str(), generator.draftsTried());
        level->clearObjects();
        level->removeAllDecos();
        ++written;
    }
    std::printf("levelgen: %d levels\n", written);
    return 0;
}
