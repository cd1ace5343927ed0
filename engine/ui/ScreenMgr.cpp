/*
 * Works through a queue of screens, one switch at a time. An update either checks whether the
 * running switch has settled or takes the next entry from the queue, and then updates the
 * children. m_switching spans the updates in between, while the old and the new screen are both
 * children.
 */
#include "engine/ui/ScreenMgr.h"

namespace engine {

ScreenMgr::ScreenMgr()
{
    setOwnFlags(Visible | Update);
}

ScreenMgr::~ScreenMgr()
{
    m_queue.clear();
    m_incoming.reset();
    m_current.reset();
}

void ScreenMgr::activate()
{
    unblockFlags(Input);
}

void ScreenMgr::deactivate()
{
    blockFlags(Input);
}

void ScreenMgr::queueScreen(TransitionScreen* screen, float delay)
{
    if (screen)
        screen->setDelay(delay);
    m_queue.emplace_back(screen);
}

void ScreenMgr::update(FrameEvent& event)
{
    if (m_switching) {
        const bool incomingSettled = !m_incoming || m_incoming->isSettled();
        const bool currentSettled = !m_current || m_current->isSettled();
        if (incomingSettled && currentSettled) {
            if (m_current)
                removeChild(m_current.get());
            m_current = m_incoming;
            m_incoming.reset();
            m_switching = false;
        }
    } else if (!m_queue.empty()) {
        m_incoming = m_queue.front();
        m_queue.pop_front();
        // Queuing the current screen again, or none while nothing is shown, uses up the entry and
        // starts no switch.
        if (m_incoming.get() == m_current.get()) {
            m_incoming.reset();
            m_switching = false;
        } else {
            if (m_current) {
                m_current->setDelay(0.0f);
                m_current->hide();
            }
            if (m_incoming) {
                addChild(m_incoming.get());
                m_incoming->show();
            }
            m_switching = true;
        }
    }
    Container::update(event);
}

} // namespace engine
