/*
 * Checks the XML parser by the events it sends, the errors it throws and the bytes it leaves
 * unread. A table gives exact traces for small documents, each parsed from a plain stream and
 * again from one that hands out a few bytes per read. The generated documents have no expected
 * trace: parsing them one byte at a time gives the reference, and larger pieces must agree with
 * it. Further tests bound the number of stream reads and the work spent on tags with very many
 * attributes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <random>
#include <utility>

#include "IoTestSupport.h"
#include "support/CaseName.h"

namespace {

// The trace is in the recorder's format: events joined by a bar, with control and high bytes shown
// as \xNN. The description labels failures and also supplies the name of the test case.
struct TraceCase {
    const char* what;
    std::string document;
    std::string trace;
};

// Two parameterised tests share this fixture, so a row added to the table is checked both from a
// plain stream and in small pieces.
class XmlParserTrace : public testing::TestWithParam<TraceCase> { };

TEST_P(XmlParserTrace, GivesEventsOrError)
{
    EXPECT_EQ(test::parseTrace(GetParam().document), GetParam().trace) << GetParam().what;
}

// Several rows fix lenient behaviour that callers can meet. End tags are not matched against start
// tags, and blanks before their ">" stay in the name. Tabs and line feeds inside a value are
// dropped, so "x\n\ty z" arrives as "xy z", while line ends in text become a single line feed. A
// comment splits text into two events, but a reference does not. A numeric reference keeps its low
// byte: 321 is 256 + 65, which gives A. Tabs in error messages show as \x09.
const TraceCase kTraceCases[] = {
    { "empty element, both quote kinds", "<a x='1' y=\"2\"/>", "SD|SE a x=1 y=2|EE a|ED" },
    { "references in text", "<a>&lt;&#65;&amp;</a>", "SD|SE a|CH <A&|EE a|ED" },
    { "named references", "<a>&gt;&quot;&apos;</a>", "SD|SE a|CH >\"'|EE a|ED" },
    { "comment splits text", "<a>x<!-- c -->y</a>", "SD|SE a|CH x|CH y|EE a|ED" },
    { "comment ends at -->", "<a><!-- a > b -- c -->z</a>", "SD|SE a|CH z|EE a|ED" },
    { "cdata holds a tag", "<a><![CDATA[<b>]]></a>", "SD|SE a|CH <b>|EE a|ED" },
    { "empty cdata still reported", "<a><![CDATA[]]></a>", "SD|SE a|CH |EE a|ED" },
    { "end tag of another name", "<a></b>", "SD|SE a|EE b|ED" },
    { "end tag keeps its spaces", "<a></a >", "SD|SE a|EE a |ED" },
    { "only a start tag", "<a>", "SD|SE a|ERROR missing end tag" },
    { "unclosed text", "<a>x", "SD|SE a|ERROR missing end tag" },
    { "empty source", "", "SD|ERROR missing end tag" },
    { "only a prolog", "<?xml version=\"1.0\"?>", "SD|ERROR missing end tag" },
    { "unquoted value", "<a x=1/>", "SD|ERROR Error in attribute\\x09processing" },
    { "name after name", "<a x y=\"1\"/>", "SD|ERROR Error in attribute\\x09processing." },
    { "quote after a blank, not an equals, in a long tag", "<a x \"1\" y=\"2\"                              />",
      "SD|ERROR Error in attribute\\x09processing." },
    { "slash then blank", "<a / >", "SD|ERROR Expected >\\x09for\\x09tag: <a/>" },
    { "unknown entity", "<a>&foo;</a>", "SD|SE a|ERROR Unknown entity: &foo;" },
    { "value over two lines", "<a v=\"x\n\ty z\"/>", "SD|SE a v=xy z|EE a|ED" },
    { "comment before root keeps whitespace", "<!-- c -->\n<a/>", "SD|CH \\x0A|SE a|EE a|ED" },
    { "processing instruction before root", "<?xml version=\"1.0\"?>\n<a/>", "SD|SE a|EE a|ED" },
    { "doctype before root", "<!DOCTYPE a>\n<a/>", "SD|SE a|EE a|ED" },
    { "byte 0xFF is a character", "<a>\xff</a>", "SD|SE a|CH \\xFF|EE a|ED" },
    { "bytes after the root ignored", "<a></a>garbage<<", "SD|SE a|EE a|ED" },
    { "hexadecimal reference gives 0", "<a>&#x41;</a>", "SD|SE a|CH \\x00|EE a|ED" },
    { "reference takes the low byte", "<a>&#321;</a>", "SD|SE a|CH A|EE a|ED" },
    { "huge reference does not overflow", "<a>&#99999999999999999999;</a>", "SD|SE a|CH \\xFF|EE a|ED" },
    { "line ends normalised", "<a>x\r\ny\rz\n</a>", "SD|SE a|CH x\\x0Ay\\x0Az\\x0A|EE a|ED" },
    { "last of a repeated attribute", "<a x=\"1\" x=\"2\"/>", "SD|SE a x=2|EE a|ED" },
    { "whitespace runs reported", "<a> <b/> </a>", "SD|SE a|CH  |SE b|EE b|CH  |EE a|ED" },
    { "instruction inside element ignores text", "<a><?p?>text<b/></a>", "SD|SE a|SE b|EE b|EE a|ED" },
    { "references in a value", "<a v=\"&#10;&quot;&lt;\"/>", "SD|SE a v=\\x0A\"<|EE a|ED" },
    { "markup bytes inside a value", "<a v=\"<>\" w='say \"hi\"'/>", "SD|SE a v=<> w=say \"hi\"|EE a|ED" },
    { "blanks around equals", "<a v = 'x' ></a>", "SD|SE a v=x|EE a|ED" },
    { "nested elements", "<a><b c=\"1\">t</b></a>", "SD|SE a|SE b c=1|CH t|EE b|EE a|ED" },
    { "decimal reference not re-read", "<a>&#60;b&#62;</a>", "SD|SE a|CH <b>|EE a|ED" },
};

// GoogleTest needs distinct case names within a suite, so no two rows may have descriptions that
// turn into the same name.
INSTANTIATE_TEST_SUITE_P(Table, XmlParserTrace, testing::ValuesIn(kTraceCases),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return test::caseName(info.param.what); });

// Hands out its bytes a few at a time, so the parser's blocks end anywhere: inside names, values,
// references, comments and between a carriage return and its line feed.
class TrickleStream : public engine::MemoryInputStream {
public:
    TrickleStream(const std::string& text, int32_t piece)
        : MemoryInputStream(text)
        , m_piece(piece)
    {
    }
    int32_t read(void* buffer, int32_t count) override
    {
        // Taking the smaller count respects the caller's buffer. A short read does not mean the
        // end of the data; a read of 0 does.
        return MemoryInputStream::read(buffer, std::min(count, m_piece));
    }

private:
    int32_t m_piece;
};

TEST_P(XmlParserTrace, GivesTheSameEventsFromBlocksOfAnySize)
{
    // A piece of 1 delivers each byte alone, while 2, 3 and 5 move the block ends to different
    // places in the same document. Recorder and source are made anew for each size, because a
    // parse fills one and consumes the other.
    for (int32_t piece : {1, 2, 3, 5}) {
        test::EventRecorder recorder;
        engine::Ref<engine::StreamXmlInputSource> source
            = new engine::StreamXmlInputSource(new TrickleStream(GetParam().document, piece));
        std::string trace;
        try {
            engine::XmlParser::parse(&recorder, source.get());
            trace = recorder.trace;
        } catch (const engine::Exception& e) {
            // Events sent before the throw remain in the recorder, so the error is appended to
            // them, as parseTrace does.
            trace = recorder.trace + "|ERROR " + test::visible(e.what());
        }
        EXPECT_EQ(trace, GetParam().trace) << GetParam().what << ", pieces of " << piece;
    }
}

// The events, or the error, of a parse from blocks of the given size, and the bytes it left in the source.
std::string traceInPieces(const std::string& document, int32_t piece)
{
    test::EventRecorder recorder;
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new TrickleStream(document, piece));
    try {
        engine::XmlParser::parse(&recorder, source.get());
    } catch (const engine::Exception& e) {
        // A failed parse returns without the leftover bytes, so how far the parser had read when
        // it threw is not compared.
        return recorder.trace + "|ERROR " + test::visible(e.what());
    }
    std::string left;
    char bytes[64];
    // Reading through the source, not the stream, also returns bytes the source had buffered
    // ahead. The leftover text therefore does not depend on the block size. The loop goes on after
    // short reads and stops at 0 or a negative count.
    for (int32_t count; (count = source->read(bytes, static_cast<int32_t>(sizeof bytes))) > 0;)
        left.append(bytes, static_cast<size_t>(count));
    return recorder.trace + "|LEFT " + test::visible(left);
}

// Random documents of markup pieces, well and badly formed: read from whole blocks, where a tag the
// block holds is read at once, and from blocks that end inside tags, they give the events, the error
// and the leftover bytes that reading byte by byte gives.
TEST(XmlParser, BlocksAndSingleBytesAgreeOnRandomDocuments)
{
    std::string manyAttributes;
    for (int i = 40; i > 0; --i)
        manyAttributes += " n" + std::to_string(i % 23) + (i % 3 ? "='v'" : "='&amp;'");
    const char* const pieces[] = {
        "<a", "<b", "</a>", "</b>", "</a >", ">", "/>", "/", " ", "\n", "\r", "\r\n", "\t", "x", "=", "\"", "'",
        "&amp;", "&lt;", "&#65;", "&bad;", "&", ";", "<!-- c -->", "<?p?>", "<![CDATA[t]]>", "<!DOCTYPE a>",
        " k=\"v\"", " k='v'", " y = 'w'", " k=\"a&quot;b\"", " k=\"a\tb\nc\"", " k=\"a\r\nb\"", " k=\"&nope;\"",
        " k=\"'\"", "<c k=\"1\" l='2'>", "</c>", "<d/>", "<e f=\"&#10;\"/>", "<e f g=\"1\"/>", "<e f=1/>",
        "<e / >", "<e\r\nf='1'>", "E", "-", "[", "!", "?", "<", "text", "\xff"};
    // The seed is fixed, and the standard fixes this generator's sequence. Plain remainders are
    // used instead of library distributions, whose results differ between implementations, so a
    // failing document comes up again on the next run.
    std::mt19937 random(5);
    for (int n = 0; n < 2000; ++n) {
        // Odd n opens a root element, even n starts with a prolog, and multiples of 10 start with
        // neither. For example, 3 gives the root, 4 the prolog and 10 nothing.
        std::string document = n % 2 ? "<r>" : (n % 5 ? "<?xml version=\"1.0\"?>\n" : "");
        const uint32_t count = 1 + random() % 20;
        for (uint32_t i = 0; i < count; ++i)
            document += pieces[random() % std::size(pieces)];
        // Two documents in three get an end tag and trailing text, so that reading past the root
        // would show in the leftover bytes. The others may end anywhere, even inside a tag.
        if (n % 3)
            document += "</r>rest";
        const std::string bytewise = traceInPieces(document, 1);
        // Pieces of 7 end inside many tags, while 4096 is larger than any document built here. The
        // assertion stops the test at the first mismatch, since one fault would otherwise be
        // printed for very many documents.
        for (int32_t piece : {7, 4096})
            ASSERT_EQ(traceInPieces(document, piece), bytewise) << test::visible(document) << ", pieces of " << piece;
    }
}

// Texts, names and values longer than sixteen bytes, with the byte that ends them at every place: the
// reader scans long runs sixteen bytes at a time and must stop where the byte steps stop.
TEST(XmlParser, LongRunsEndWhereTheByteStepsEndThem)
{
    // Many of these end a run in one place and are plain content in another: a ">" ends a tag but
    // may stand inside a quoted value.
    const char* const stops[] = {"&amp;", "&lt;", "\r", "\r\n", "\t", "\n", "'", "\"", " ", "-", "/", ">", "=",
                                 "E", "[", ";", "<", "\xc3\xa9", "!", "&#66;", "]]"};
    std::mt19937 random(11);
    // About one addition in four is a stop and the others are single letters. The last addition
    // may overshoot the length by up to four bytes, as when "&amp;" is added one byte short of it.
    auto run = [&](size_t length) {
        std::string text;
        while (text.size() < length)
            text += random() % 4 ? std::string(1, static_cast<char>('a' + random() % 26)) : stops[random() % std::size(stops)];
        return text;
    };
    for (int n = 0; n < 600; ++n) {
        // Lengths from 14 to 53 cover runs shorter than one sixteen-byte step as well as runs of
        // three steps with a remainder.
        const size_t length = 14 + random() % 40;
        std::string document = "<root>";
        // The cases place the run in text, in a value of either quote kind, in an element name,
        // and in an attribute name, a comment and the text after it.
        switch (n % 5) {
        case 0: document += run(length) + "</root>"; break;
        case 1: document += "<e k=\"" + run(length) + "\"/></root>"; break;
        case 2: document += "<e k='" + run(length) + "' q=\"" + run(length) + "\"></e></root>"; break;
        case 3: document += "<" + run(length) + " v='1'/></root>"; break;
        default: document += "<e " + run(length) + "='x'/><!--" + run(length) + "-->" + run(length) + "</root>"; break;
        }
        const std::string bytewise = traceInPieces(document, 1);
        // A piece of 5 is shorter than a sixteen-byte step, 17 is one step and a byte, and 4096
        // exceeds the whole document.
        for (int32_t piece : {5, 17, 4096})
            ASSERT_EQ(traceInPieces(document, piece), bytewise) << test::visible(document) << ", pieces of " << piece;
    }
}

// Every byte value, control bytes and bytes past 0x7F included, inside and at the end of a long run
// of each kind: the sixteen-byte scans stop exactly where the byte steps stop.
TEST(XmlParser, EveryByteEndsALongRunWhereTheByteStepsDo)
{
    // Twenty bytes are more than one sixteen-byte step, so a byte placed after the pad falls into
    // the second step.
    const std::string pad(20, 'a');
    // Each pair is the markup before and after the tested run. Together they reach text, values,
    // element and attribute names, comments, end tag names and the place just after a value.
    const std::pair<std::string, std::string> contexts[] = {
        {"<root>", "</root>"},
        {"<root><e k=\"", "\"/></root>"},
        {"<root><e k='", "'/></root>"},
        {"<root><", " v='1'/></root>"},
        {"<root><e ", "='x'/></root>"},
        {"<root><!--", "--></root>"},
        {"<root><e/></", "></root>"},
        {"<root><e k='1'", "/></root>"},
        // Short attributes with more of the tag after them, read from one look at 32 bytes.
        {"<root><e k=\"x", "y\" w='1'/>" + pad + "</root>"},
        {"<root><e k='x", "y' w=\"1\"/>" + pad + "</root>"},
        {"<root><e x", "y='1' w='2'/>" + pad + "</root>"},
        {"<root><e xy=", "'1' w='2'/>" + pad + "</root>"},
    };
    for (int value = 0; value < 256; ++value) {
        // The count and character constructor is needed for value 0, which a C string would take
        // as its end.
        const std::string byte(1, static_cast<char>(value));
        for (const auto& [open, close] : contexts) {
            // The byte stands in the middle of a long run, at its start and alone. With 12
            // contexts and 256 values that makes 9216 documents.
            for (const std::string& run : {pad + byte + pad, byte + pad + pad, byte}) {
                const std::string document = open + run + close;
                // Many of these documents are malformed, for instance when the byte is the quote
                // that closes the value early. That is still a useful case, because the error text
                // is part of the comparison.
                const std::string bytewise = traceInPieces(document, 1);
                for (int32_t piece : {17, 4096})
                    ASSERT_EQ(traceInPieces(document, piece), bytewise)
                        << test::visible(document) << ", pieces of " << piece;
            }
        }
    }
}

// An empty root ends the parse at its ">"; an end tag ends it with the byte after it.
TEST(XmlParser, LeavesTheBytesAfterTheRootInTheSource)
{
    // In the last case the byte taken after the end tag is the carriage return alone. Its line
    // feed must stay in the source and not be swallowed as part of a pair.
    const std::pair<std::string, std::string> cases[] = {
        {"<a/>rest", "rest"}, {"<a></a>rest", "est"}, {"<a>\r</a>\r\nrest", "\nrest"}};
    for (const auto& [document, rest] : cases) {
        engine::Ref<engine::StreamXmlInputSource> source
            = new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
        engine::XmlDefaultHandler handler;
        engine::XmlParser::parse(&handler, source.get());
        char left[8] = {};
        const int32_t count = source->read(left, 8);
        // The clamp keeps a negative count from becoming a huge size in the conversion.
        EXPECT_EQ(std::string(left, static_cast<size_t>(std::max(count, 0))), rest) << document;
    }
}

// Counts the stream reads a parse makes.
class CountingStream : public engine::MemoryInputStream {
public:
    using MemoryInputStream::MemoryInputStream;
    int32_t read(void* buffer, int32_t count) override
    {
        // Calls are counted whatever they return, so a read that merely finds the end of the data
        // counts as well.
        ++reads;
        return MemoryInputStream::read(buffer, count);
    }
    int reads = 0;
};

TEST(XmlParser, ReadsThroughABuffer)
{
    std::string document = "<root>";
    for (int i = 0; i < 5000; ++i)
        document += "<item name=\"n" + std::to_string(i) + "\" value=\"(1.5, 2)\"/>";
    document += "</root>";
    // The test keeps its own reference so that it can look at the counter after the parse.
    engine::Ref<CountingStream> stream = new CountingStream(document);
    engine::Ref<engine::StreamXmlInputSource> source = new engine::StreamXmlInputSource(stream.get());
    engine::XmlDefaultHandler handler;
    engine::XmlParser::parse(&handler, source.get());
    // The document is 183903 bytes, which is 44 whole blocks of 4096 and a part. The bound is
    // therefore 46 reads, leaving room for the partial block and one more that finds the end.
    EXPECT_LE(stream->reads, static_cast<int>(document.size() / 4096) + 2);
}

TEST(StreamXmlInputSource, ReadDrainsBufferedBytesFirst)
{
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(std::string("abcdef")));
    // This first call may pull the whole stream into the buffer. The read below must then hand out
    // the five buffered bytes before asking the stream, or they would be lost.
    EXPECT_EQ(source->readChar(), 'a');
    char rest[8] = {};
    EXPECT_EQ(source->read(rest, 8), 5);
    EXPECT_EQ(std::string(rest, 5), "bcdef");
    // The end is reported as -1, which stays distinct from the byte 0xFF, a valid character in the
    // trace table.
    EXPECT_EQ(source->readChar(), -1);
    EXPECT_TRUE(source->close());
}

// Reads every attribute of every element back by its name, as readers that walk a tag's attributes do.
class AttributeReader : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string&, const engine::AttributeSet& attributes) override
    {
        // The size and the first value are replaced at each start tag, so after the parse they
        // describe the last element. The misread count adds up over all of them.
        distinct = attributes.size();
        for (const auto& [name, value] : attributes) {
            // The value found by iteration is compared with the one found by lookup, so a set
            // whose order or index went wrong shows up here.
            if (attributes.getString(name, "(missing)") != value)
                ++misread;
        }
        first = attributes.getString("n0", "(missing)");
    }
    size_t distinct = 0;
    size_t misread = 0;
    std::string first;
};

// Describes one oversized tag through a function that writes its attributes one by one, and what
// must remain once repeated names have been merged.
struct HostileTag {
    const char* what;
    size_t count;
    // The attribute i of the tag, as written.
    std::string (*attribute)(size_t i);
    size_t distinct;
    const char* first; // the value n0 reaches the reader with
};

// The expected first value follows from the last write winning. With i % 1000 over 2000
// attributes, n0 is written at 0 and at 1000, so "1000" remains; with i % 2 over 20000, its last
// turn is 19998. The names with the long beginning include no n0, so the lookup gives its
// fallback.
const HostileTag kHostileTags[] = {
    { "distinct names, a tag longer than a block", 20000,
      [](size_t i) { return " n" + std::to_string(i) + "='v" + std::to_string(i) + "'"; }, 20000, "v0" },
    { "one name given again and again", 20000, [](size_t i) { return " n0=\"" + std::to_string(i) + "\""; }, 1,
      "19999" },
    { "names sharing a long beginning", 4000,
      [](size_t i) { return " " + std::string(200, 'p') + std::to_string(i) + "='x'"; }, 4000, "(missing)" },
    { "repeated names within one block", 2000,
      [](size_t i) { return " n" + std::to_string(i % 1000) + "='" + std::to_string(i) + "'"; }, 1000, "1000" },
    { "two names in turn, read byte by byte", 20000,
      [](size_t i) { return " n" + std::to_string(i % 2) + "=\r\n'" + std::to_string(i) + "'"; }, 2, "19998" },
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileTag. Without it the parameter would be printed as raw bytes, pointers included.
void PrintTo(const HostileTag& tag, std::ostream* out)
{
    *out << tag.what;
}

class XmlHostileTags : public testing::TestWithParam<HostileTag> { };

// A tag with thousands of attributes costs steps (comparisons, moves) in proportion to n log n, not n squared,
// whichever way the parser reads it, and every attribute keeps its last value.
TEST_P(XmlHostileTags, CostNLogNSteps)
{
    const HostileTag& tag = GetParam();
    std::string document = "<root><e";
    for (size_t i = 0; i < tag.count; ++i)
        document += tag.attribute(i);
    document += "/></root>";
    AttributeReader reader;
    // The counter is static and runs on across tests, so only the difference counts. The reader's
    // lookups happen inside the parse and fall between the two readings.
    const uint64_t before = engine::AttributeSet::workSteps();
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(document));
    engine::XmlParser::parse(&reader, source.get());
    const uint64_t work = engine::AttributeSet::workSteps() - before;
    EXPECT_EQ(reader.distinct, tag.distinct) << tag.what;
    EXPECT_EQ(reader.misread, 0u) << tag.what;
    EXPECT_EQ(reader.first, tag.first) << tag.what;
    const double n = static_cast<double>(tag.count);
    // For 20000 attributes the bound is about 1.02 million steps, where quadratic work would be
    // around 400 million.
    EXPECT_LE(static_cast<double>(work), 3.0 * n * std::log2(n) + 8.0 * n) << tag.what;
}

INSTANTIATE_TEST_SUITE_P(Table, XmlHostileTags, testing::ValuesIn(kHostileTags),
    test::PrintedCaseName());

TEST(XmlParser, ErrorsAreThrownByValue)
{
    engine::XmlDefaultHandler handler;
    engine::Ref<engine::StreamXmlInputSource> source
        = new engine::StreamXmlInputSource(new engine::MemoryInputStream(std::string("<a>")));
    // The type must match exactly this class or one derived from it; a thrown pointer would fail
    // here and would also escape the catch clauses of the trace helpers.
    EXPECT_THROW(engine::XmlParser::parse(&handler, source.get()), engine::Exception);
}

} // namespace
