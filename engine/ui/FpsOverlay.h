#pragma once
// Two text lines over the game that show the frame rate and the renderer's blit rate, refreshed every
// frame.

#include <string>

#include "engine/ui/ScreenLayout.h"

namespace engine {

class TextItem;

class FpsOverlay : public ScreenLayout {
public:
    explicit FpsOverlay(const std::string& fontName);
    ~FpsOverlay() override;

    void update(FrameEvent& event) override;

    TextItem* getFrameRateText() const { return m_frameRateText; }
    TextItem* getBlitRateText() const { return m_blitRateText; }

private:
    // Both are children of the overlay, which owns them.
    TextItem* m_frameRateText = nullptr;
    TextItem* m_blitRateText = nullptr;
};

} // namespace engine
