/*
 * Boots a real game without a window and steps it by hand. The constructor points the registry at
 * a scratch folder, stores a profile there and only then initialises the game; after that each
 * frame() fires one update and one render into a 640x480 bitmap. The public members let a derived
 * benchmark send commands to the game between frames, and framesUntil() with isIn() runs it up to
 * a wanted state.
 */
#pragma once
// The Game started on a headless application over the archive beside the benchmark program, with a profile
// of its own in a registry folder of its own, run frame by frame at 30 frames a second.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "engine/core/Random.h"
#include "engine/core/ResourceStrings.h"
#include "engine/graphics/MemoryBitmap.h"
#include "engine/graphics/SoftRenderContext.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/ui/ScreenLayoutLoader.h"
#include "game/app/flows/Game.h"
#include "game/app/profile/UserManager.h"

namespace bench {

class HeadlessGame {
public:
    static constexpr float kFrame = 1.0f / 30.0f;

    explicit HeadlessGame(const std::string& scratchName) : m_registry(scratchName)
    {
        // The last argument 0 keeps an audio driver already chosen in the environment; the
        // registry folder below is forced with 1.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("OTTUM_REGISTRY_DIR", m_registry.path().c_str(), 1);
        engine::seedRandom(engine::kDefaultRandomSeed);
        // Resources are found from the program's own path, whatever the working directory;
        // parent_path() drops the final slash, so it is put back.
        app.setBaseDirectory(std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");
        engine::ScreenLayoutLoader::install();
        game::UserManager users;
        if (users.open(
                app.loadString(engine::kCompanyNameString), app.loadString(engine::kProgramNameString))) {
            engine::Ref<game::UserProfile> profile = new game::UserProfile("Bench");
            users.addUser(profile.get());
            users.close();
        }
        engine::AppConfig config;
        game->getConfig(config);
        game->init(&app);
        target->allocate(640, 480);
    }

    ~HeadlessGame()
    {
        // Members die in reverse order, so without this the game would outlive the scratch folder,
        // the context and the bitmap.
        game->terminate();
        game = nullptr;
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    void frame()
    {
        engine::FrameEvent event;
        event.elapsed = kFrame;
        app.updateSignal.fire(event);
        context->pushState();
        app.renderSignal.fire(*context);
        context->popState();
        ++m_frames;
    }

    template <typename Holds> bool framesUntil(Holds&& holds, int32_t bound)
    {
        for (int32_t i = 0; i < bound && !holds(); ++i)
            frame();
        // Asked once more, so a condition that comes true in the last permitted frame still
        // counts; a bound of 0 only tests.
        return holds();
    }

    template <typename State> bool isIn() const { return dynamic_cast<State*>(game->getCurrentState()) != nullptr; }

    // The frames run since the start.
    int32_t framesRun() const { return m_frames; }

    engine::HeadlessApp app { 640, 480 };
    engine::Ref<game::Game> game = new game::Game;
    engine::Ref<engine::MemoryBitmap> target = new engine::MemoryBitmap;
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(target.get());

private:
    ScratchFolder m_registry;
    int32_t m_frames = 0;
};

} // namespace bench
