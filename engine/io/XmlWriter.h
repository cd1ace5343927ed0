#pragma once
// Writes an XML document as indented text with typed attributes in the text forms AttributeSet reads.
// Attribute values are escaped, so everything written parses back to the same values.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/io/FileOutputStream.h"

namespace engine {

class XmlWriter : public FileOutputStream {
public:
    explicit XmlWriter(const std::string& path);
    explicit XmlWriter(std::FILE* file);

    virtual void startElement(const std::string& name);
    virtual void endElement();
    virtual void writeFloatRange(const std::string& name, const FloatRange& value);
    virtual void writeIntRange(const std::string& name, const IntRange& value);
    virtual void writeChar(const std::string& name, char value);
    virtual void writeVec2(const std::string& name, const Vec2& value);
    virtual void writePoint(const std::string& name, const Point& value);
    virtual void writeBool(const std::string& name, bool value);
    virtual void writeFloat(const std::string& name, float value);
    virtual void writeInt(const std::string& name, int32_t value);
    virtual void writeString(const std::string& name, const std::string& value);
    // Whole seconds as "minutes:seconds".
    virtual void writeTime(const std::string& name, float seconds);

    int32_t close() override { return FileOutputStream::close(); }
    // Raw bytes (element text); closes an open start tag first.
    int32_t write(const void* data, int32_t count) override;

    // The text written for one value between quotes: & < > " and the line and tab bytes as references.
    static std::string escape(const std::string& value);

private:
    void writeText(const std::string& text);
    void writeAttribute(const std::string& name, const std::string& value);
    void closeStartTag();
    void writeIndent();

    std::deque<std::string> m_names;
    bool m_startTagOpen = false;
    int32_t m_depth = 0;
};

} // namespace engine
