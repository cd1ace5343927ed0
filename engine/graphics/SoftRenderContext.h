/*
 * The class draws into the surface it keeps in m_target, while the free functions work on a
 * LockInfo, so their caller has to lock the surface first and unlock it afterwards. The other
 * routines take a colour and an opacity apart; fillOpaque takes one finished pixel instead.
 */
#pragma once
// The render context that draws into one target surface in software: images through the blitters,
// rectangles, lines and circles through the primitive routines below.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/graphics/RenderContext.h"
#include "engine/graphics/Surface.h"

namespace engine {

class SoftRenderContext : public RenderContext {
public:
    explicit SoftRenderContext(Surface* target);
    ~SoftRenderContext() override;

    void drawImage(Bitmap* bitmap, const Rect& source, float x, float y) override;
    void drawImageAt(Bitmap* bitmap, float x, float y) override;
    void drawImageAtOrigin(Bitmap* bitmap) override;
    void drawRect(const Rect& rect) override;
    void drawRectSize(float w, float h) override;
    void fillRect(const Rect& rect) override;
    void fillRectSize(float w, float h) override;
    void drawLine(const Vec2& from, const Vec2& to) override;
    void drawCircle(const Vec2& centre, float radius) override;

private:
    uint8_t opacity() const;

    // Held by reference, so the surface stays alive at least as long as the context that draws
    // into it.
    Ref<Surface> m_target;
};

// No opacity is applied here, so the pixel must arrive already packed, alpha included.
void fillOpaque(const LockInfo& lock, uint32_t pixel);
void fillBlend(const LockInfo& lock, uint32_t color, uint8_t opacity);
void rectBorderBlend(const LockInfo& lock, uint32_t color, uint8_t opacity);
void lineBlend(const LockInfo& lock, uint32_t color, const Vec2& from, const Vec2& to, uint8_t opacity);
void circleOutline(const LockInfo& lock, uint32_t color, const Vec2& centre, float radius, uint8_t opacity);
void plotCircleOctants(const LockInfo& lock, uint32_t color, int32_t x, int32_t y, const Point& centre,
                       uint8_t opacity);

} // namespace engine
