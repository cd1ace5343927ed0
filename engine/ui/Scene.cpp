/*
 * Ties the tree to the application's signals and turns mouse positions into component events. The
 * button handlers first update the button bits, then trackMouse settles hover, capture and target,
 * and the component it returns receives the call. One event object is reused for all deliveries,
 * so its target and point hold only for the call in progress.
 */
#include "engine/ui/Scene.h"

#include "engine/core/App.h"

namespace engine {

Scene::Scene()
{
    m_event.scene = this;
}

Scene::~Scene()
{
    m_capture.reset();
    m_hover.reset();
    disconnectFromApp();
}

void Scene::activate()
{
    App* app = getApp();
    // The update signal stands for all seven, which are connected and disconnected together; this
    // keeps a repeated call from connecting twice.
    if (!app || isConnectedTo(&app->updateSignal))
        return;
    app->updateSignal.connect(this, &Scene::onUpdate);
    app->renderSignal.connect(this, &Scene::onRender);
    app->leftButtonDownSignal.connect(this, &Scene::onLeftDown);
    app->leftButtonUpSignal.connect(this, &Scene::onLeftUp);
    app->rightButtonDownSignal.connect(this, &Scene::onRightDown);
    app->rightButtonUpSignal.connect(this, &Scene::onRightUp);
    app->mouseMoveSignal.connect(this, &Scene::onMouseMove);
}

void Scene::deactivate()
{
    Container::deactivate();
    disconnectFromApp();
}

void Scene::disconnectFromApp()
{
    App* app = getApp();
    if (!app)
        return;
    disconnectFrom(app->updateSignal);
    disconnectFrom(app->renderSignal);
    disconnectFrom(app->leftButtonDownSignal);
    disconnectFrom(app->leftButtonUpSignal);
    disconnectFrom(app->rightButtonDownSignal);
    disconnectFrom(app->rightButtonUpSignal);
    disconnectFrom(app->mouseMoveSignal);
}

void Scene::update(FrameEvent& event)
{
    Container::update(event);
    // Bounds come after the update, so that they take in this frame's movement.
    Container::recalcBounds();
}

void Scene::draw(RenderContext& context)
{
    Container::draw(context);
}

void Scene::onUpdate(const FrameEvent& event)
{
    // The signal hands out a const event and update needs one it may change, hence the copy.
    FrameEvent frame = event;
    update(frame);
}

void Scene::onRender(RenderContext& context)
{
    draw(context);
}

void Scene::setCapture(Component* component)
{
    m_capture = component;
}

void Scene::releaseCapture()
{
    m_capture.reset();
}

Ref<Component> Scene::trackMouse(const Point& position)
{
    // A count of 1 means the hover reference is the last one, so the component is let go without a
    // leave event.
    if (m_hover && m_hover->refCount() == 1)
        m_hover.reset();
    m_event.point = Vec2(position);
    Ref<Component> hit = Container::hitTest(Input, m_event.point);
    // During a capture, anything else under the pointer counts as no hit: with A capturing and the
    // pointer moving from A to B, A gets mouseLeave but B gets no mouseEnter.
    if (m_capture && hit.get() != m_capture.get())
        hit.reset();
    if (hit.get() != m_hover.get()) {
        if (m_hover) {
            // The extra reference keeps the component alive through its own handler, whatever that
            // does to the hover.
            Ref<Component> old = m_hover;
            m_event.target = old.get();
            old->mouseLeave(m_event);
        }
        m_hover = hit;
        if (hit) {
            m_event.target = hit.get();
            hit->mouseEnter(m_event);
        }
    }
    // Read again here, since the leave and enter handlers may have set or released the capture.
    // The point is made relative to the capturing component: (120, 50) with the component at (100,
    // 40) gives (20, 10).
    if (m_capture) {
        Ref<Component> capture = m_capture;
        m_event.target = capture.get();
        m_event.point = Vec2(position) - capture->getAbsolutePosition();
        return capture;
    }
    m_event.target = hit.get();
    return hit;
}

void Scene::onLeftDown(const Point& position)
{
    // Set before tracking, so that enter and leave events already carry the new state, and kept
    // even when no component is hit. Bit 1 is the left button, bit 2 the right.
    m_event.buttons |= 1;
    if (Ref<Component> target = trackMouse(position))
        target->leftButtonDown(m_event);
}

void Scene::onLeftUp(const Point& position)
{
    m_event.buttons &= ~1;
    if (Ref<Component> target = trackMouse(position))
        target->leftButtonUp(m_event);
}

void Scene::onRightDown(const Point& position)
{
    m_event.buttons |= 2;
    if (Ref<Component> target = trackMouse(position))
        target->rightButtonDown(m_event);
}

void Scene::onRightUp(const Point& position)
{
    m_event.buttons &= ~2;
    if (Ref<Component> target = trackMouse(position))
        target->rightButtonUp(m_event);
}

void Scene::onMouseMove(const Point& position)
{
    if (Ref<Component> target = trackMouse(position))
        target->mouseMove(m_event);
}

} // namespace engine
