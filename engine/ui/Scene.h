#pragma once
// The root of the component tree: driven by the application's update, render and mouse signals, it
// updates and draws the tree and routes each mouse event to the component under the pointer, or to the
// component that holds the mouse capture, with hover enter and leave events.

#include "engine/ui/Container.h"

namespace engine {

class Scene : public Container {
public:
    Scene();
    ~Scene() override;

    std::string getTypeName() override { return "Scene"; }
    void activate() override;
    void deactivate() override;
    void draw(RenderContext& context) override;
    void update(FrameEvent& event) override;

    void setCapture(Component* component);
    void releaseCapture();
    Component* getCapture() const { return m_capture.get(); }
    Component* getHover() const { return m_hover.get(); }

    // Handlers of the application's signals.
    void onUpdate(const FrameEvent& event);
    void onRender(RenderContext& context);
    void onLeftDown(const Point& position);
    void onLeftUp(const Point& position);
    void onRightDown(const Point& position);
    void onRightUp(const Point& position);
    void onMouseMove(const Point& position);
    // The component's own move handler stays reachable beside the signal's.
    using Component::onMouseMove;

private:
    // Sends the hover leave and enter events and returns the component the event goes to, held for the
    // delivery.
    Ref<Component> trackMouse(const Point& position);
    void disconnectFromApp();

    Ref<Component> m_hover;
    Ref<Component> m_capture;
    MouseEvent m_event;
};

} // namespace engine
