#pragma once
// The simplest leaf: draws one bitmap, whole or a source rectangle of it, placed by its pivot.

#include "engine/core/Ref.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Component.h"

namespace engine {

class Image : public Component {
public:
    explicit Image(Bitmap* bitmap);
    ~Image() override;

    std::string getTypeName() override { return "Image"; }
    void draw(RenderContext& context) override;
    void recalcBounds() override;

    Bitmap* getBitmap() const { return m_bitmap.get(); }
    int32_t getBitmapHeight() const { return m_bitmap ? m_bitmap->getHeight() : 0; }
    void setUseSourceRect(bool use) { m_useSourceRect = use; }
    void setSourceRect(const Rect& rect) { m_sourceRect = rect; }

private:
    Rect m_sourceRect { 0, 0, 0, 0 };
    bool m_useSourceRect = false;
    Ref<Bitmap> m_bitmap;
};

} // namespace engine
