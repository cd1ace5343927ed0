// Feeds arbitrary bytes to the XML parser through a handler stack whose readers delegate child elements
// and read every attribute through every typed getter; then checks that the same bytes, written as an
// attribute value the way the XML writer escapes it, parse back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzApp.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlHandler.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "engine/io/XmlWriter.h"

namespace {

class Reader : public engine::XmlElementHandler {
public:
    Reader(const std::string& name, engine::XmlHandlerStack* stack, int depth)
        : XmlElementHandler(name, nullptr)
        , m_stack(stack)
        , m_depth(depth)
    {
    }

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        ++fuzz::reached();
        // Every term is added on its own as unsigned, so the sum wraps instead of overflowing.
        for (const auto& [key, value] : attributes) {
            add(attributes.getInt(key, 0));
            add(attributes.getFloat(key, 0.0f) != 0.0f);
            add(attributes.getFloatRange(key, {}).min != 0.0f);
            add(attributes.getIntRange(key, {}).max);
            add(attributes.getTime(key, 0.0f) > 1.0f);
            add(attributes.getVec2(key, { 0, 0 }).x > 0.0f);
            add(attributes.getPoint(key, { 0, 0 }).y);
            add(attributes.getColor(key, {}).a > 0.5f);
            add(attributes.getBool(key, false));
            add(attributes.getChar(key, 0));
            add(static_cast<int64_t>(value.size()));
        }
        if (m_depth < 64 && !name.empty() && (name[0] & 1))
            m_stack->push(new Reader(name, m_stack, m_depth + 1));
    }

private:
    void add(int64_t term) { m_sink += static_cast<unsigned>(term); }

    engine::XmlHandlerStack* m_stack;
    int m_depth;
    unsigned m_sink = 0;
};

class ValueReader : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string&, const engine::AttributeSet& attributes) override
    {
        value = attributes.getString("v", "(missing)");
    }
    std::string value;
};

void checkRoundTrip(const std::string& value)
{
    ValueReader reader;
    const std::string document = "<a v=\"" + engine::XmlWriter::escape(value) + "\" />";
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    engine::XmlParser::parse(&reader, source.get());
    if (reader.value != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Ref<engine::XmlHandlerStack> stack = new engine::XmlHandlerStack;
    stack->push(new Reader("root", stack.get(), 0));
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(data, size));
    try {
        engine::XmlParser::parse(stack.get(), source.get());
    } catch (const engine::Exception&) {
    }
    checkRoundTrip(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
