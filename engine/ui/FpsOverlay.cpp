/*
 * Creates two text lines as children and rewrites them from the application's counters on every
 * update.
 */
#include "engine/ui/FpsOverlay.h"

#include <cinttypes>
#include <cstdio>

#include "engine/core/App.h"
#include "engine/ui/TextItem.h"

namespace engine {

namespace {

TextItem* addLine(Container& parent, const std::string& fontName, float y)
{
    auto* line = new TextItem;
    line->setFontName(fontName);
    line->setXAlign(0);
    line->setPositionXY(10.0f, y);
    parent.addChild(line);
    return line;
}

} // namespace

FpsOverlay::FpsOverlay(const std::string& fontName)
{
    m_frameRateText = addLine(*this, fontName, 10.0f);
    m_blitRateText = addLine(*this, fontName, 30.0f);
    setInputEnabled(false);
    setAlpha(1.0f);
    setOwnFlags(Update);
}

FpsOverlay::~FpsOverlay() = default;

void FpsOverlay::update(FrameEvent& event)
{
    // Without an application the lines keep their last text.
    if (App* app = getApp()) {
        char text[64];
        std::snprintf(text, sizeof text, "FPS: %.2f", static_cast<double>(app->getFrameRate()));
        m_frameRateText->setText(text);
        // Zero padding to 12 digits keeps the line's length steady: 1234567 shows as 000001234567.
        std::snprintf(text, sizeof text, "PPS: %012" PRId64, app->getBlitRate());
        m_blitRateText->setText(text);
    }
    // Runs last, so the fade and the children are updated with this frame's text already set.
    FadeContainer::update(event);
}

} // namespace engine
