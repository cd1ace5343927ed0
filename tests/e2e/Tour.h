#pragma once
// The screens of a walk, for the eye and for the layout rules: at each named step the whole picture the
// game draws is kept and checked with the rules of test::screenFaults; at the end every frame is written
// into the build's sheets, one PNG per step and one contact sheet of them all. As in the game's window,
// each picture is drawn over the one before it, so a screen that leaves part of the window unpainted shows
// what was there before.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"

namespace engine {
class Component;
}

namespace e2e {

class Tour {
public:
    // The frames go to folder/name/, the contact sheet to folder/name.png.
    Tour(std::filesystem::path folder, std::string name);

    // Draws and checks the tree as it stands.
    void shoot(const std::string& step, engine::Component& root);
    // Writes the frames and the sheet; false when a file could not be written.
    bool write() const;

    const std::vector<std::string>& faults() const { return m_faults; }
    size_t frameCount() const { return m_frames.size(); }

private:
    struct Frame {
        std::string step;
        engine::Ref<engine::MemoryBitmap> picture;
    };

    std::filesystem::path m_folder;
    std::string m_name;
    std::vector<Frame> m_frames;
    // What the window shows, drawn over at every step.
    engine::Ref<engine::MemoryBitmap> m_window;
    std::vector<std::string> m_faults;
};

} // namespace e2e
