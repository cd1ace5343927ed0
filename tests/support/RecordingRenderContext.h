#pragma once
// A render context for tests that draws nothing and records every drawing call with the render state it
// was made in.

#include <string>
#include <vector>

#include "engine/graphics/RenderContext.h"

namespace test {

struct DrawCall {
    std::string kind; // "image", "imageAt", "imageAtOrigin", "text", "line", "rect", "fillRect", "circle"
    engine::Bitmap* bitmap = nullptr;
    engine::Rect source { 0, 0, 0, 0 };
    std::string text;
    engine::Vec2 at { 0.0f, 0.0f };
    engine::Vec2 to { 0.0f, 0.0f };
    engine::Vec2 translation { 0.0f, 0.0f };
    engine::Vec2 scale { 1.0f, 1.0f };
    float rotation = 0.0f;
    float alpha = 1.0f;
    engine::Color color;
    engine::ColorMode colorMode = engine::ColorMode::None;
    engine::Font* font = nullptr;
    engine::WaveEffect* effect = nullptr;
    bool smoothing = false;
    uint32_t modeWord = 0;
};

class RecordingRenderContext : public engine::RenderContext {
public:
    void drawImage(engine::Bitmap* bitmap, const engine::Rect& source, float x, float y) override;
    void drawImageAt(engine::Bitmap* bitmap, float x, float y) override;
    void drawImageAtOrigin(engine::Bitmap* bitmap) override;
    void drawText(const char* text, float x, float y) override;
    void drawTextAtOrigin(const char* text) override;
    void drawRect(const engine::Rect& rect) override;
    void drawRectSize(float w, float h) override;
    void fillRect(const engine::Rect& rect) override;
    void fillRectSize(float w, float h) override;
    void drawLine(const engine::Vec2& from, const engine::Vec2& to) override;
    void drawCircle(const engine::Vec2& centre, float radius) override;

    // The calls of one kind, in order.
    std::vector<DrawCall> callsOf(const std::string& kind) const;

    std::vector<DrawCall> calls;

private:
    DrawCall record(const std::string& kind);
};

} // namespace test
