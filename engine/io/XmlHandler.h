#pragma once
// Readers written as one small handler per element kind. XmlHandlerStack is the parser's content handler
// and forwards every event to the reader on top; a reader hands a child element to a child reader by
// pushing it, and is on top again once that element has ended.

#include <deque>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/XmlContentHandler.h"

namespace engine {

class XmlHandler : public XmlDefaultHandler, public virtual Object { };

// The reader of one named element; target is the object it fills (not owned).
class XmlElementHandler : public XmlHandler {
public:
    XmlElementHandler(const std::string& elementName, void* target)
        : m_target(target)
        , m_elementName(elementName)
    {
    }

    const std::string& elementName() const { return m_elementName; }
    void* target() const { return m_target; }

private:
    void* m_target;
    std::string m_elementName;
};

class XmlHandlerStack : public XmlHandler {
public:
    void push(XmlElementHandler* handler);
    XmlElementHandler* top() const { return m_handlers.empty() ? nullptr : m_handlers.back().get(); }
    size_t size() const { return m_handlers.size(); }

    void startElement(const std::string& name, const AttributeSet& attributes) override;
    // Forwarded to the top reader; an end tag carrying the top reader's own element name then pops it
    // (the last reader also receives endDocument first).
    void endElement(const std::string& name) override;
    void startDocument() override;
    void characters(const std::string& text) override;

private:
    std::deque<Ref<XmlElementHandler>> m_handlers;
};

// Takes an element and everything inside it without reading any of it. Each nested element gets a
// handler of its own, so that one of the same name cannot end the outer one early.
class XmlSkipHandler : public XmlElementHandler {
public:
    XmlSkipHandler(const std::string& name, XmlHandlerStack& stack)
        : XmlElementHandler(name, nullptr)
        , m_stack(stack)
    {
    }

    void startElement(const std::string& name, const AttributeSet&) override
    {
        m_stack.push(new XmlSkipHandler(name, m_stack));
    }

private:
    XmlHandlerStack& m_stack;
};

} // namespace engine
