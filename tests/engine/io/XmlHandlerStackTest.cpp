/*
 * Feeds events to a stack of element handlers, through the parser and by direct calls, and
 * compares the order in which they arrive. The readers of one test append to one shared log, so
 * each line shows which reader was on top at that moment. A reader that meets its delegate name
 * pushes a child while it handles the start tag, so the child sees what follows, up to and
 * including the end tag that pops it.
 */
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "engine/io/XmlHandler.h"

namespace {

// Records every event it receives under its own element name.
class Reader : public engine::XmlElementHandler {
public:
    Reader(
        const std::string& name, engine::XmlHandlerStack* stack, std::string* log, std::string delegate = "")
        : XmlElementHandler(name, log)
        , m_stack(stack)
        , m_log(log)
        , m_delegate(std::move(delegate))
    {
    }

    void startElement(const std::string& name, const engine::AttributeSet&) override
    {
        add("start " + name);
        // The push comes after the start tag is logged, so that tag belongs to the parent. The
        // child gets no delegate of its own, so a nested element of the same name pushes no third
        // reader.
        if (name == m_delegate)
            m_stack->push(new Reader(name, m_stack, m_log));
    }
    void endElement(const std::string& name) override { add("end " + name); }
    void endDocument() override { add("endDocument"); }
    void characters(const std::string& text) override { add("text " + text); }

private:
    void add(const std::string& event) { *m_log += elementName() + ": " + event + "\n"; }

    engine::XmlHandlerStack* m_stack;
    std::string* m_log;
    std::string m_delegate;
};

std::string readWithStack(const std::string& document, const std::string& root, const std::string& delegate)
{
    // Declared before the stack so that it outlives the readers, which hold a plain pointer to it.
    std::string log;
    engine::Ref<engine::XmlHandlerStack> stack = new engine::XmlHandlerStack;
    stack->push(new Reader(root, stack.get(), &log, delegate));
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    engine::XmlParser::parse(stack.get(), source.get());
    EXPECT_EQ(stack->size(), 0u);
    return log;
}

TEST(XmlHandlerStack, ChildReaderGetsTheInsideAndItsEndTag)
{
    const std::string log = readWithStack("<level><maze><cell/></maze><objects/></level>", "level", "maze");
    EXPECT_EQ(log,
        "level: start level\n"
        "level: start maze\n"
        "maze: start cell\n"
        "maze: end cell\n"
        "maze: end maze\n"
        "level: start objects\n"
        "level: end objects\n"
        "level: end level\n"
        "level: endDocument\n");
}

TEST(XmlHandlerStack, EndTagOfAnotherNamePopsNothing)
{
    std::string log;
    engine::Ref<engine::XmlHandlerStack> stack = new engine::XmlHandlerStack;
    stack->push(new Reader("level", stack.get(), &log));
    // The comparison is exact: a trailing space, which the parser keeps in end tag names, makes it
    // another name.
    stack->endElement("level ");
    stack->endElement("other");
    EXPECT_EQ(stack->size(), 1u);
    // Popping the last reader also sends it endDocument, which this test never calls itself.
    stack->endElement("level");
    EXPECT_EQ(stack->size(), 0u);
    EXPECT_EQ(log, "level: end level \nlevel: end other\nlevel: end level\nlevel: endDocument\n");
}

TEST(XmlHandlerStack, NestedElementOfTheSameNamePopsEarly)
{
    // The stack compares names and does not count depth: the inner end tag of b pops the child, so
    // the outer one reaches reader a, as does everything after it.
    const std::string log = readWithStack("<a><b><b/></b><c/></a>", "a", "b");
    EXPECT_EQ(log,
        "a: start a\n"
        "a: start b\n"
        "b: start b\n"
        "b: end b\n"
        "a: end b\n"
        "a: start c\n"
        "a: end c\n"
        "a: end a\n"
        "a: endDocument\n");
}

TEST(XmlHandlerStack, EventsOnAnEmptyStackAreIgnored)
{
    engine::Ref<engine::XmlHandlerStack> stack = new engine::XmlHandlerStack;
    engine::AttributeSet attributes;
    stack->startDocument();
    stack->startElement("a", attributes);
    stack->characters("x");
    stack->endElement("a");
    stack->endDocument();
    EXPECT_EQ(stack->top(), nullptr);
}

} // namespace
