#pragma once
// What the XML parser drives: five operations that every XML reader implements. Names, text and
// attributes are the parser's own buffers; a handler copies what it keeps.

#include <string>

namespace engine {

class AttributeSet;

class XmlContentHandler {
public:
    virtual ~XmlContentHandler() = default;
    virtual void startElement(const std::string& name, const AttributeSet& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    virtual void startDocument() = 0;
    virtual void endDocument() = 0;
    virtual void characters(const std::string& text) = 0;
};

// A content handler that ignores every event; readers override what they need.
class XmlDefaultHandler : public XmlContentHandler {
public:
    void startElement(const std::string&, const AttributeSet&) override { }
    void endElement(const std::string&) override { }
    void startDocument() override { }
    void endDocument() override { }
    void characters(const std::string&) override { }
};

} // namespace engine
