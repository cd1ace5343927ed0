/*
 * Routes parser events to the reader on top of the stack and drops them when the stack is empty. A
 * reader pushed during a start tag receives the events that follow it, until its own end tag
 * removes it.
 */
#include "engine/io/XmlHandler.h"

#include <algorithm>

namespace engine {

void XmlHandlerStack::push(XmlElementHandler* handler)
{
    m_handlers.emplace_back(handler);
}

void XmlHandlerStack::startElement(const std::string& name, const AttributeSet& attributes)
{
    if (XmlElementHandler* handler = top())
        handler->startElement(name, attributes);
}

void XmlHandlerStack::endElement(const std::string& name)
{
    // This reference keeps the reader alive through the whole call, including its removal from the
    // stack.
    const Ref<XmlElementHandler> handler = top();
    if (!handler)
        return;
    handler->endElement(name);
    if (name != handler->elementName())
        return;
    if (m_handlers.size() == 1)
        handler->endDocument();
    // The handler may have pushed a child of its own while handling its end tag.
    auto it = std::find_if(m_handlers.rbegin(), m_handlers.rend(),
        [&](const Ref<XmlElementHandler>& held) { return held.get() == handler.get(); });
    // A reverse iterator's base lies one element further on, so stepping once first makes base()
    // point at the found reader.
    if (it != m_handlers.rend())
        m_handlers.erase(std::next(it).base());
}

void XmlHandlerStack::startDocument()
{
    if (XmlElementHandler* handler = top())
        handler->startDocument();
}

void XmlHandlerStack::characters(const std::string& text)
{
    if (XmlElementHandler* handler = top())
        handler->characters(text);
}

} // namespace engine
