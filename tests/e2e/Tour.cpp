/*
 * Keeps pictures of named steps in a run and turns them into PNG files for the eye. Each shot
 * draws a component tree in software into one window bitmap that lasts from shot to shot, stores a
 * copy under the step's name and collects the layout faults found in that tree. Nothing reaches
 * the disk until the write, which leaves the collected frames as they are.
 */
#include "e2e/Tour.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/SoftRenderContext.h"
#include "engine/ui/Component.h"
#include "support/PngFile.h"
#include "support/ScreenCheck.h"

namespace e2e {

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// The contact sheet shows the frames at half size, four to a row, with a gap between them.
constexpr int32_t kColumns = 4;
constexpr int32_t kGap = 4;

// Averages each colour channel on its own, rounding down, and makes the result opaque: channel
// values 0, 0, 255 and 255 sum to 510 and give 127.
uint32_t average(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
        out |= (sum / 4) << shift;
    }
    return out;
}

// The number in front keeps two shots of the same step apart: index 0 with "the main menu" gives
// "01_the_main_menu.png".
std::string fileName(size_t index, const std::string& step)
{
    char number[24];
    std::snprintf(number, sizeof number, "%02zu_", index + 1);
    std::string name = number;
    for (const char c : step)
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return name + ".png";
}

} // namespace

Tour::Tour(std::filesystem::path folder, std::string name)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
{
}

void Tour::shoot(const std::string& step, engine::Component& root)
{
    // Filled with opaque black only once; later shots draw over what the one before left.
    if (!m_window) {
        m_window = new engine::MemoryBitmap;
        m_window->allocate(kWidth, kHeight);
        std::fill(m_window->pixels(), m_window->pixels() + size_t(kWidth) * kHeight, 0xFF000000u);
    }
    engine::Ref<engine::SoftRenderContext> context = new engine::SoftRenderContext(m_window.get());
    root.draw(*context);
    // A copy of its own, since the next shot draws into the same window.
    engine::Ref<engine::MemoryBitmap> picture = new engine::MemoryBitmap;
    picture->allocate(kWidth, kHeight);
    std::copy(m_window->pixels(), m_window->pixels() + size_t(kWidth) * kHeight, picture->pixels());
    m_frames.push_back({ step, picture });
    for (const std::string& fault : test::screenFaults(root))
        m_faults.push_back(m_name + ", " + step + ": " + fault);
}

bool Tour::write() const
{
    const std::filesystem::path frames = m_folder / m_name;
    std::error_code error;
    std::filesystem::remove_all(frames, error);
    std::filesystem::create_directories(frames, error);
    bool written = !error;
    // Rounded up, so five frames take (5 + 3) / 4 = 2 rows.
    const int32_t rows = static_cast<int32_t>((m_frames.size() + kColumns - 1) / kColumns);
    const int32_t cellW = kWidth / 2 + kGap, cellH = kHeight / 2 + kGap;
    engine::Ref<engine::MemoryBitmap> sheet = new engine::MemoryBitmap;
    sheet->allocate(kColumns * cellW + kGap, std::max(rows, 1) * cellH + kGap);
    uint32_t* out = sheet->pixels();
    std::fill(out, out + size_t(sheet->getWidth()) * size_t(sheet->getHeight()), 0xFF303030u);
    for (size_t i = 0; i < m_frames.size(); ++i) {
        engine::MemoryBitmap& picture = *m_frames[i].picture;
        // The write stands before the && so that one failed picture does not keep the later ones
        // from being written.
        written = test::writePngFile(frames / fileName(i, m_frames[i].step), picture) && written;
        const int32_t left = kGap + static_cast<int32_t>(i % kColumns) * cellW;
        const int32_t top = kGap + static_cast<int32_t>(i / kColumns) * cellH;
        const uint32_t* in = picture.pixels();
        for (int32_t y = 0; y < kHeight / 2; ++y) {
            for (int32_t x = 0; x < kWidth / 2; ++x) {
                // Top left of a 2 by 2 block; the last one starts at (638, 478), so its neighbours
                // stay inside the picture.
                const size_t at = size_t(2 * y) * kWidth + size_t(2 * x);
                out[size_t(top + y) * size_t(sheet->getWidth()) + size_t(left + x)]
                    = average(in[at], in[at + 1], in[at + kWidth], in[at + kWidth + 1]);
            }
        }
    }
    return test::writePngFile(m_folder / (m_name + ".png"), *sheet) && written;
}

} // namespace e2e
