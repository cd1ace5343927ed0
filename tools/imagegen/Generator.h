#pragma once
// Paints the pictures of a description and writes them below an output folder: PNG, or JPEG (with its
// "_name.png" mask when the picture asks for one), chosen by the file's extension. Each picture starts the
// engine's random sequence from its own seed, so a picture's bytes depend on its own description only.

#include <map>
#include <string>

#include "Description.h"
#include "engine/core/Ref.h"
#include "engine/graphics/MemoryBitmap.h"

namespace imagegen {

class Generator {
public:
    explicit Generator(const Description& description) : m_description(description) {}

    // Paints one picture; the pictures it stamps must come before it in the description.
    engine::Ref<engine::MemoryBitmap> paint(const Picture& picture);
    // Paints and writes every picture; returns how many files were written.
    int32_t writeAll(const std::string& outputFolder);
    // A contact sheet of every picture painted so far, on a checker board, in description order.
    engine::Ref<engine::MemoryBitmap> sheet(int32_t columns, int32_t slot);

private:
    void runStep(const Picture& picture, const Step& step, engine::MemoryBitmap& bitmap);

    const Description& m_description;
    std::map<std::string, engine::Ref<engine::MemoryBitmap>> m_painted;
};

} // namespace imagegen
