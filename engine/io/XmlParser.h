#pragma once
// The small event-driven XML parser every data file is read with: a byte-driven state machine over an
// XmlInputSource that calls a content handler and builds no tree. It accepts the subset of XML the data
// uses and is lenient about the rest (no namespaces, no validation, end tags not matched to start tags).
// Failures are thrown as engine::Exception; the handler has seen every event up to the failing byte.

#include "engine/io/XmlContentHandler.h"
#include "engine/io/XmlInputSource.h"

namespace engine {

class XmlParser {
public:
    // Reads the source to the end of the root element. The source is not closed.
    static void parse(XmlContentHandler* handler, XmlInputSource* source);
};

} // namespace engine
