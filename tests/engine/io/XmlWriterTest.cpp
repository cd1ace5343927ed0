/*
 * Compares the exact text the XML writer puts into a file, then reads typed values back through
 * the parser to show that both sides agree. Each test writes into its own temporary folder and
 * lets the writer go at the end of an inner block, before the file is read. A start tag stays open
 * for attributes until a child, text or the end of the element closes it, so attributes are
 * written directly after their startElement.
 */
#include "engine/io/XmlWriter.h"

#include <cmath>
#include <gtest/gtest.h>

#include "IoTestSupport.h"

namespace {

// The writer's file with the CR LF line ends turned back into line feeds.
std::string written(const std::string& path)
{
    std::string text = test::readFile(path);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a carriage return directly before a line feed is dropped. A lone one is kept, so it
        // would still show in a comparison.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

TEST(XmlWriter, IndentsTagsAndWritesCrLf)
{
    test::TempDir dir;
    const std::string path = dir.path("out.xml");
    {
        engine::Ref<engine::XmlWriter> writer = new engine::XmlWriter(path);
        writer->startElement("root");
        writer->writeInt("n", 3);
        writer->startElement("a");
        writer->startElement("b");
        writer->endElement();
        writer->endElement();
        writer->startElement("empty");
        writer->endElement();
        writer->endElement();
        // Only this test closes the writer by hand and checks the result; the others rely on the
        // end of the block.
        EXPECT_EQ(writer->close(), 0);
    }
    // Each attribute is followed by a blank, hence the space before ">". An element without
    // content ends in "/>", and one with children gets its end tag on a line of its own at its own
    // depth.
    EXPECT_EQ(test::readFile(path),
        "<root n=\"3\" >\r\n\t<a >\r\n\t\t<b />\r\n\t</a>\r\n\t<empty />\r\n</root>\r\n");
}

TEST(XmlWriter, TypedAttributeTexts)
{
    test::TempDir dir;
    const std::string path = dir.path("out.xml");
    {
        engine::Ref<engine::XmlWriter> writer = new engine::XmlWriter(path);
        writer->startElement("e");
        // Times become minutes and seconds without padding, and the fraction is cut off: 90.7 is
        // 60 + 30, so "1:30". Both parts of a negative time carry the sign, so -61 gives "-1:-1",
        // and NaN is written as "0:0".
        writer->writeTime("t1", 90.7f);
        writer->writeTime("t2", 5.0f);
        writer->writeTime("t3", -61.0f);
        writer->writeTime("t4", NAN);
        writer->writeBool("b", true);
        writer->writeFloat("f", 0.5f);
        writer->writePoint("p", engine::Point(3, -4));
        writer->writeVec2("v", engine::Vec2(1.5f, 2.0f));
        writer->writeChar("c", 'x');
        writer->writeIntRange("ir", engine::IntRange(1, 2));
        writer->writeFloatRange("fr", engine::FloatRange(0.5f, 1.0f));
        writer->endElement();
    }
    EXPECT_EQ(written(path),
        "<e t1=\"1:30\" t2=\"0:5\" t3=\"-1:-1\" t4=\"0:0\" b=\"true\" f=\"0.500000\" p=\"3,-4\" "
        "v=\"1.500000,2.000000\" c=\"x\" ir=\"(1,2)\" fr=\"(0.500000,1.000000)\" />\n");
}

TEST(XmlWriter, LongValuesAreWrittenWhole)
{
    test::TempDir dir;
    const std::string path = dir.path("out.xml");
    const std::string longValue(1000, 'z');
    {
        engine::Ref<engine::XmlWriter> writer = new engine::XmlWriter(path);
        writer->startElement("e");
        writer->writeString("s", longValue);
        writer->endElement();
    }
    EXPECT_EQ(written(path), "<e s=\"" + longValue + "\" />\n");
}

TEST(XmlWriter, TextClosesTheStartTag)
{
    test::TempDir dir;
    const std::string path = dir.path("out.xml");
    {
        engine::Ref<engine::XmlWriter> writer = new engine::XmlWriter(path);
        writer->startElement("e");
        // The text starts on a new line after the start tag, but the end tag follows it directly,
        // without a line break or indent.
        writer->write("hi", 2);
        writer->endElement();
    }
    EXPECT_EQ(written(path), "<e >\nhi</e>\n");
}

// Reads the first element's attributes back through the parser.
class FirstElement : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string&, const engine::AttributeSet& attributes) override
    {
        // The child element has no attributes, so without this check its start tag would replace
        // the values under test with an empty set.
        if (!seen)
            values = attributes;
        seen = true;
    }
    engine::AttributeSet values;
    bool seen = false;
};

TEST(XmlWriter, EveryTypedValueReadsBack)
{
    test::TempDir dir;
    const std::string path = dir.path("out.xml");
    // Holds the characters that markup would misread, and also a tab and line ends, which the
    // parser drops or changes when they stand raw in a value. They survive only if the writer
    // escapes them.
    const std::string awkward = "a & b < c > d \"quoted\" 'single' \ttab\nline\r\xff";
    {
        engine::Ref<engine::XmlWriter> writer = new engine::XmlWriter(path);
        writer->startElement("values");
        writer->writeString("s", awkward);
        writer->writeString("empty", "");
        // The lowest int is spelled as a subtraction because 2147483648 does not fit an int
        // literal.
        writer->writeInt("i", -2147483647 - 1);
        // This and the other fractions here are exact in binary and within six decimals, so the
        // results can be compared for equality.
        writer->writeFloat("f", -1234.5f);
        writer->writeBool("b", false);
        writer->writePoint("p", engine::Point(-7, 8));
        writer->writeVec2("v", engine::Vec2(0.25f, -0.75f));
        writer->writeChar("c", '"');
        writer->writeChar("amp", '&');
        writer->writeIntRange("ir", engine::IntRange(-3, 4));
        writer->writeFloatRange("fr", engine::FloatRange(0.125f, 2.5f));
        writer->writeTime("t", 125.9f);
        writer->startElement("child");
        writer->endElement();
        writer->endElement();
    }
    FirstElement reader;
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(test::readFile(path)));
    engine::XmlParser::parse(&reader, source.get());
    const engine::AttributeSet& a = reader.values;
    EXPECT_EQ(a.getString("s", ""), awkward);
    // The fallback differs from the expected value, as it does for most of these lookups, so a
    // missing attribute cannot pass as an empty one.
    EXPECT_EQ(a.getString("empty", "x"), "");
    EXPECT_EQ(a.getInt("i", 0), -2147483647 - 1);
    EXPECT_EQ(a.getFloat("f", 0), -1234.5f);
    EXPECT_FALSE(a.getBool("b", true));
    EXPECT_EQ(a.getPoint("p", {}), engine::Point(-7, 8));
    EXPECT_EQ(a.getVec2("v", {}), engine::Vec2(0.25f, -0.75f));
    EXPECT_EQ(a.getChar("c", 0), '"');
    EXPECT_EQ(a.getChar("amp", 0), '&');
    EXPECT_EQ(a.getIntRange("ir", {}), engine::IntRange(-3, 4));
    EXPECT_EQ(a.getFloatRange("fr", {}), engine::FloatRange(0.125f, 2.5f));
    // The fraction of 125.9 is lost in writing, so 2 minutes and 5 seconds come back as 125.
    EXPECT_EQ(a.getTime("t", 0), 125.0f);
}

TEST(XmlWriter, UnopenableFileThrows)
{
    test::TempDir dir;
    try {
        // The writer does not create missing parent folders, so its constructor throws.
        engine::XmlWriter writer(dir.path("missing/folder/out.xml"));
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to open file");
    }
}

} // namespace
