#pragma once
// Shows one transition screen at a time: screens wait in a queue with a start delay, and a switch hides
// the current screen, adds and shows the next one, and waits until both have settled before the old one
// leaves the tree.

#include <deque>

#include "engine/ui/Container.h"
#include "engine/ui/TransitionScreen.h"

namespace engine {

class ScreenMgr : public Container {
public:
    ScreenMgr();
    ~ScreenMgr() override;

    std::string getTypeName() override { return "ScreenMgr"; }
    void activate() override;
    void deactivate() override;
    void update(FrameEvent& event) override;

    // None is allowed: the current screen is hidden and nothing replaces it.
    void queueScreen(TransitionScreen* screen, float delay);
    bool isBusy() const { return m_switching || !m_queue.empty(); }
    TransitionScreen* getCurrentScreen() const { return m_current.get(); }
    TransitionScreen* getIncomingScreen() const { return m_incoming.get(); }

private:
    Ref<TransitionScreen> m_current;
    Ref<TransitionScreen> m_incoming;
    std::deque<Ref<TransitionScreen>> m_queue;
    bool m_switching = false;
};

} // namespace engine
