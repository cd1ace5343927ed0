#pragma once
// A component's bounds: a rectangle that tells the component's parent whenever it changes, so that a
// container ordering its children by their bounds keeps its order current without reading every child
// again. Write it through its operations; a field written directly goes untold.

#include "engine/core/Geometry.h"

namespace engine {

class Component;

class ComponentBounds : public RectF {
public:
    explicit ComponentBounds(Component* owner)
        : RectF(0.0f, 0.0f, 0.0f, 0.0f)
        , m_owner(owner)
    {
    }
    ComponentBounds(const ComponentBounds&) = delete;
    ComponentBounds& operator=(const ComponentBounds& other) { return *this = static_cast<const RectF&>(other); }
    ComponentBounds& operator=(const RectF& other)
    {
        change([&](RectF& r) { r = other; });
        return *this;
    }
    void set(float l, float t, float r, float b)
    {
        change([=](RectF& rect) { rect.set(l, t, r, b); });
    }
    void setWidth(float w)
    {
        change([=](RectF& r) { r.setWidth(w); });
    }
    void setHeight(float h)
    {
        change([=](RectF& r) { r.setHeight(h); });
    }
    void moveTo(float x, float y)
    {
        change([=](RectF& r) { r.moveTo(x, y); });
    }
    void offset(float dx, float dy)
    {
        change([=](RectF& r) { r.offset(dx, dy); });
    }
    void scale(float sx, float sy)
    {
        change([=](RectF& r) { r.scale(sx, sy); });
    }
    void setIntersection(const RectF& a, const RectF& b)
    {
        change([&](RectF& r) { r.setIntersection(a, b); });
    }
    void unite(const RectF& o)
    {
        change([&](RectF& r) { r.unite(o); });
    }
    void normalize()
    {
        change([](RectF& r) { r.normalize(); });
    }

private:
    template <typename Edit> void change(Edit&& edit)
    {
        const RectF before = *this;
        edit(static_cast<RectF&>(*this));
        if (!(before == *this))
            tellParent();
    }
    void tellParent();

    Component* m_owner;
};

} // namespace engine
