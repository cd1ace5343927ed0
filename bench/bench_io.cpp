// The io module against peers on the same inputs in one process: XML parsing against expat and pugixml
// (a large generated document, and every shipped layout and level read from memory), the digest against
// libcrypto's MD5, archive reading with verification against plain fread and against fread with libcrypto's
// MD5 of the same bytes (the fair peer: both read and digest every byte). The last lines give
// "ratio NAME OURS_OVER_PEER" (peer time over our time: above 1 we are faster), on processor time: from the
// medians when the runs are repeated, and for the XML rows, where ours and the peer take turns in one loop,
// from their summed turns. Each XML peer takes its fastest in-memory entry (expat one final call over the
// whole document, pugixml its in-place parse of a copy made outside the timed part) and must meet the same
// elements, attributes and text as ours, counted outside the timed part: each turn times a parse alone. The
// pugixml rows named "_dropping_whitespace_text" let it drop the whitespace-only text (its default), which
// ours keeps.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <expat.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <malloc.h>
#include <openssl/evp.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/ScratchFolder.h"
#include "bench/ThreadCost.h"
#include "engine/core/App.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/core/Exception.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/DigestConstants.h"
#include "engine/io/Md5.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"

namespace {


// Level- and layout-like XML, about four megabytes.
const std::string& xmlDocument()
{
    static const std::string document = [] {
        std::string xml = "<?xml version=\"1.0\"?>\n<levelSet name=\"bench\">\n";
        for (int level = 0; xml.size() < 4u << 20; ++level) {
            xml += "  <level name=\"level" + std::to_string(level)
                + "\" time=\"2:30\" theme=\"res/Themes/forest\">\n";
            xml += "    <maze width=\"20\" height=\"15\">\n";
            for (int row = 0; row < 15; ++row)
                xml += "      <row y=\"" + std::to_string(row)
                    + "\">0 1 1 2 0 1 3 1 1 0 4 1 1 5 1 6 1 1 0 1</row>\n";
            xml += "    </maze>\n    <objectList>\n";
            for (int i = 0; i < 40; ++i) {
                xml += "      <object type=\"cage\" colour=\"Green\" cellLoc=\"" + std::to_string(i % 20)
                    + "," + std::to_string(i % 15)
                    + "\" range=\"(1.5, 2.25)\" label=\"A &amp; B &lt; C\"/>\n";
            }
            xml += "    </objectList>\n    <!-- layout of the level's screen -->\n";
            xml += "    <screenLayout><textItem name=\"title\" pos=\"320,40\" color=\"1,0.5,0.25,1\">Level "
                + std::to_string(level) + "</textItem></screenLayout>\n  </level>\n";
        }
        xml += "</levelSet>\n";
        return xml;
    }();
    return document;
}

struct Counts {
    size_t elements = 0;
    size_t attributes = 0;
    size_t textBytes = 0;
};

class CountingHandler : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string&, const engine::AttributeSet& attributes) override
    {
        ++counts.elements;
        counts.attributes += attributes.size();
    }
    void characters(const std::string& text) override { counts.textBytes += text.size(); }
    Counts counts;
};

// Ours reads each document from a stream that holds it once, as a file's bytes are on disk: each parse
// reads it from the start through the source's block, as the game reads its files, and pays no copy of the
// whole.
class OursOverDocuments {
public:
    explicit OursOverDocuments(const std::vector<const std::string*>& documents)
    {
        for (const std::string* document : documents)
            m_streams.emplace_back(new engine::MemoryInputStream(*document));
    }
    void parse(engine::XmlContentHandler& handler) const
    {
        for (const engine::Ref<engine::MemoryInputStream>& stream : m_streams) {
            stream->seek(0, engine::SeekableInputStream::Start);
            engine::Ref<engine::StreamXmlInputSource> source = new engine::StreamXmlInputSource(stream.get());
            engine::XmlParser::parse(&handler, source.get());
        }
    }
    Counts count() const
    {
        CountingHandler handler;
        parse(handler);
        return handler.counts;
    }

private:
    std::vector<engine::Ref<engine::MemoryInputStream>> m_streams;
};

void XMLCALL expatStart(void* data, const XML_Char*, const XML_Char** attributes)
{
    auto* counts = static_cast<Counts*>(data);
    ++counts->elements;
    for (const XML_Char** a = attributes; *a; a += 2)
        ++counts->attributes;
}

void XMLCALL expatEnd(void*, const XML_Char*)
{
}

// What a parse that keeps nothing is handed, as ours is handed its events in a handler that keeps nothing.
void XMLCALL expatTakeStart(void*, const XML_Char*, const XML_Char**)
{
}

void XMLCALL expatTakeText(void*, const XML_Char*, int)
{
}

void XMLCALL expatText(void* data, const XML_Char*, int length)
{
    static_cast<Counts*>(data)->textBytes += static_cast<size_t>(length);
}

// The text ours reads outside the document's element (the line end after it): it is no content to XML, and
// the peers leave it out.
class TextOutsideTheRoot : public engine::XmlDefaultHandler {
public:
    void startElement(const std::string&, const engine::AttributeSet&) override { ++m_depth; }
    void endElement(const std::string&) override { --m_depth; }
    void characters(const std::string& text) override { bytes += m_depth == 0 ? text.size() : 0; }
    size_t bytes = 0;

private:
    int32_t m_depth = 0;
};

size_t textOutsideTheRoot(const std::vector<const std::string*>& documents)
{
    TextOutsideTheRoot handler;
    for (const std::string* document : documents) {
        const engine::Ref<engine::MemoryInputStream> stream = new engine::MemoryInputStream(*document);
        engine::Ref<engine::StreamXmlInputSource> source = new engine::StreamXmlInputSource(stream.get());
        engine::XmlParser::parse(&handler, source.get());
    }
    return handler.bytes;
}

// expat's in-memory entry: the whole document in one final call, counting what it meets or not.
Counts parseExpat(const std::vector<const std::string*>& documents, bool counting)
{
    Counts counts;
    for (const std::string* xml : documents) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(parser, counting ? expatStart : expatTakeStart, expatEnd);
        XML_SetCharacterDataHandler(parser, counting ? expatText : expatTakeText);
        if (XML_Parse(parser, xml->data(), static_cast<int>(xml->size()), 1) != XML_STATUS_OK)
            counts = Counts{};
        XML_ParserFree(parser);
    }
    return counts;
}

void countPugi(const pugi::xml_node& node, Counts& counts)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            ++counts.elements;
            for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
                ++counts.attributes;
            countPugi(child, counts);
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            counts.textBytes += std::char_traits<char>::length(child.value());
        }
    }
}

// pugixml's fastest entry: it parses a buffer in place, here a copy of each document written again before
// each timed parse into the same buffers, and its trees are counted after it. With kPugixmlKeepsOurText it
// keeps the whitespace-only text ours keeps (parse_ws_pcdata).
constexpr unsigned int kPugixmlKeepsOurText = pugi::parse_default | pugi::parse_ws_pcdata;

class PugixmlInPlace {
public:
    PugixmlInPlace(const std::vector<const std::string*>& documents, unsigned int options)
        : m_documents(documents)
        , m_options(options)
        , m_parsed(documents.size())
    {
    }
    void prepare()
    {
        m_copies.resize(m_documents.size());
        for (size_t i = 0; i < m_documents.size(); ++i)
            m_copies[i].assign(m_documents[i]->begin(), m_documents[i]->end());
    }
    bool parse()
    {
        bool parsed = true;
        for (size_t i = 0; i < m_copies.size(); ++i)
            parsed = m_parsed[i].load_buffer_inplace(m_copies[i].data(), m_copies[i].size(), m_options)
                && parsed;
        return parsed;
    }
    Counts count() const
    {
        Counts counts;
        for (const pugi::xml_document& parsed : m_parsed)
            countPugi(parsed, counts);
        return counts;
    }

private:
    std::vector<const std::string*> m_documents;
    unsigned int m_options;
    std::vector<std::vector<char>> m_copies;
    std::vector<pugi::xml_document> m_parsed;
};

// Every shipped screen layout and level, read into memory once: small files with many attributes to a tag.
const std::vector<std::string>& shippedDocuments()
{
    static const std::vector<std::string> documents = [] {
        std::vector<std::string> found;
        for (const char* folder : { "data/res/screenLayouts", "data/res/levels" }) {
            const std::filesystem::path root = std::filesystem::path(OTTUM_SOURCE_DIR) / folder;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                if (entry.is_regular_file() && entry.path().extension() == ".xml") {
                    std::ifstream in(entry.path(), std::ios::binary);
                    found.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                }
            }
        }
        return found;
    }();
    return documents;
}

std::vector<const std::string*> generatedSet()
{
    return { &xmlDocument() };
}

std::vector<const std::string*> shippedSet()
{
    std::vector<const std::string*> set;
    for (const std::string& document : shippedDocuments())
        set.push_back(&document);
    return set;
}

using bench::minorFaults;
using bench::threadSeconds;

// The peer's time over ours, per XML row, from the timed runs.
std::map<std::string, double>& xmlRatios()
{
    static std::map<std::string, double> ratios;
    return ratios;
}

// pugixml in place keeping the whitespace-only text, or in its default, which drops it (the rows say so).
enum class XmlPeer { Expat, Pugixml, PugixmlWithoutWhitespaceText };

// Ours and the peer take turns in one loop, each parse timed on its own on this thread's processor clock, so
// that what the machine does meanwhile weighs on both alike. Each timed turn is the parse alone: ours hands
// its events to a handler that keeps nothing, expat to callbacks that keep nothing, pugixml builds its tree;
// the counts are taken outside the timed part (ours and expat in a parse of their own, pugixml by walking
// its tree), and both must have met the same elements, attributes and text (but for the text outside the
// document's element), or the row fails. Both sides' memory stays as warm: the process keeps what it frees
// (see main), and the minor page faults of each side's turns are printed beside the times.
void BM_XmlTurns(benchmark::State& state, const std::string& name, XmlPeer peer,
                 std::vector<const std::string*> (*documents)())
{
    const std::vector<const std::string*> set = documents();
    size_t bytes = 0;
    for (const std::string* document : set)
        bytes += document->size();
    if (set.empty()) {
        state.SkipWithError("no documents");
        return;
    }
    const OursOverDocuments ours(set);
    PugixmlInPlace pugixml(set, peer == XmlPeer::Pugixml ? kPugixmlKeepsOurText : pugi::parse_default);
    // Where the peer drops whitespace-only text, only the elements and attributes are compared.
    const bool sameText = peer != XmlPeer::PugixmlWithoutWhitespaceText;
    const size_t outside = textOutsideTheRoot(set);
    const Counts oursCounts = ours.count();
    const Counts expatCounts = peer == XmlPeer::Expat ? parseExpat(set, true) : Counts {};
    double oursSeconds = 0, peerSeconds = 0;
    long oursFaults = 0, peerFaults = 0;
    for (auto _ : state) {
        if (peer != XmlPeer::Expat)
            pugixml.prepare();
        engine::XmlDefaultHandler takesAll;
        const long f0 = minorFaults();
        const double t0 = threadSeconds();
        ours.parse(takesAll);
        const double t1 = threadSeconds();
        const long f1 = minorFaults();
        bool peerParsed = true;
        if (peer == XmlPeer::Expat)
            parseExpat(set, false);
        else
            peerParsed = pugixml.parse();
        const double t2 = threadSeconds();
        oursFaults += f1 - f0;
        peerFaults += minorFaults() - f1;
        oursSeconds += t1 - t0;
        peerSeconds += t2 - t1;
        Counts peerCounts = expatCounts;
        if (peer != XmlPeer::Expat)
            peerCounts = peerParsed ? pugixml.count() : Counts {};
        if (oursCounts.elements != peerCounts.elements || oursCounts.attributes != peerCounts.attributes
            || (sameText && oursCounts.textBytes != peerCounts.textBytes + outside) || oursCounts.elements == 0) {
            state.SkipWithError(("the two read different documents: ours " + std::to_string(oursCounts.elements) +
                                 " elements, " + std::to_string(oursCounts.textBytes) + " text bytes; the peer " +
                                 std::to_string(peerCounts.elements) + ", " + std::to_string(peerCounts.textBytes))
                                    .c_str());
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursSeconds / n * 1e3;
    state.counters["peer_ms"] = peerSeconds / n * 1e3;
    state.counters["ours_faults"] = double(oursFaults) / n;
    state.counters["peer_faults"] = double(peerFaults) / n;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    if (oursSeconds > 0)
        xmlRatios()[name] = peerSeconds / oursSeconds;
}

constexpr size_t kBigSize = 64u << 20;

const std::string& bigBuffer()
{
    static const std::string bytes = [] {
        std::string b(kBigSize, '\0');
        uint32_t x = 12345;
        for (char& c : b) {
            x = x * 214013u + 2531011u;
            c = static_cast<char>(x >> 16);
        }
        return b;
    }();
    return bytes;
}

void BM_DigestOurs(benchmark::State& state)
{
    const std::string& bytes = bigBuffer();
    for (auto _ : state) {
        engine::Md5Context context;
        engine::md5Init(context, 0);
        engine::md5Update(context, bytes.data(), bytes.size());
        engine::md5Final(context);
        benchmark::DoNotOptimize(context.digest[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_DigestMd5(benchmark::State& state)
{
    const std::string& bytes = bigBuffer();
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void putU16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void putU32(std::string& out, uint32_t v)
{
    putU16(out, static_cast<uint16_t>(v & 0xFFFF));
    putU16(out, static_cast<uint16_t>(v >> 16));
}

std::string seededDigest(const char* data, size_t size)
{
    engine::Md5Context context;
    engine::md5Init(context, engine::kArchiveSeed);
    engine::md5Update(context, data, size);
    engine::md5Final(context);
    return std::string(reinterpret_cast<const char*>(context.digest), 16);
}

// The run's own scratch folder: two runs at once never write over or remove each other's archive.
bench::ScratchFolder& scratch()
{
    static bench::ScratchFolder folder("ottum-bench-io");
    return folder;
}

// 64 entries of 1 MiB each, written once to a file in the run's scratch folder.
const std::string& archivePath()
{
    static const std::string path = [] {
        const std::string& data = bigBuffer();
        const size_t entrySize = 1u << 20;
        std::string records;
        putU32(records, static_cast<uint32_t>(data.size() / entrySize));
        for (size_t offset = 0; offset < data.size(); offset += entrySize) {
            putU32(records, static_cast<uint32_t>(12 + offset));
            putU32(records, static_cast<uint32_t>(entrySize));
            records += seededDigest(data.data() + offset, entrySize);
            const std::string name = "res/data/entry" + std::to_string(offset / entrySize) + ".bin";
            putU16(records, static_cast<uint16_t>(name.size() + 1));
            records += name;
            records += '\0';
        }
        std::string header = "FAVT";
        putU16(header, 1);
        putU16(header, 0);
        putU32(header, static_cast<uint32_t>(12 + data.size()));
        std::string toc;
        putU16(toc, 1);
        putU16(toc, 0);
        toc += seededDigest(records.data(), records.size());
        const std::string file = (scratch().path() / "bench_io.tva").string();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << header << data << toc << records;
        return file;
    }();
    return path;
}

void BM_ArchiveReadOurs(benchmark::State& state)
{
    engine::HeadlessApp app;
    engine::Ref<engine::ArchiveLoader> loader = new engine::ArchiveLoader;
    loader->openReader(archivePath());
    std::vector<char> buffer(64u << 10);
    for (auto _ : state) {
        size_t total = 0;
        for (const engine::ArchiveTocEntry* entry : loader->toc()->entries()) {
            engine::Ref<engine::SeekableInputStream> stream = loader->getInputStream(entry->name);
            for (int32_t n; (n = stream->read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0;)
                total += static_cast<size_t>(n);
            stream->close();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}

void BM_ArchiveReadFread(benchmark::State& state)
{
    std::vector<char> buffer(64u << 10);
    for (auto _ : state) {
        std::FILE* file = std::fopen(archivePath().c_str(), "rb");
        std::fseek(file, 12, SEEK_SET);
        size_t total = 0;
        while (total < kBigSize) {
            const size_t n = std::fread(buffer.data(), 1, std::min(buffer.size(), kBigSize - total), file);
            if (n == 0)
                break;
            total += n;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}

// Every entry read as the archive stores it, each digested with MD5 as it arrives.
void BM_ArchiveReadFreadMd5(benchmark::State& state)
{
    std::vector<char> buffer(64u << 10);
    const size_t entrySize = 1u << 20;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        std::FILE* file = std::fopen(archivePath().c_str(), "rb");
        std::fseek(file, 12, SEEK_SET);
        size_t total = 0;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        for (size_t entry = 0; entry < kBigSize / entrySize; ++entry) {
            EVP_DigestInit_ex(context, EVP_md5(), nullptr);
            for (size_t done = 0; done < entrySize;) {
                const size_t n = std::fread(buffer.data(), 1, std::min(buffer.size(), entrySize - done), file);
                if (n == 0)
                    break;
                EVP_DigestUpdate(context, buffer.data(), n);
                done += n;
                total += n;
            }
            EVP_DigestFinal_ex(context, digest, &length);
            benchmark::DoNotOptimize(digest[0]);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
}

BENCHMARK(BM_DigestOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigestMd5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadFreadMd5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Every benchmark here runs on one thread, so its processor time is its time; on a shared machine
    // that is much steadier than the wall clock, which counts the time other programs held the cores.
    bench::printHost(std::string("scalar readers, ") + bench::compiledLevel());
    // Memory freed stays with the process, so that no side of a turn meets pages the other side's last
    // turn gave back to the kernel: each parses into memory as warm as the other's.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const struct {
        const char* name;
        XmlPeer peer;
        std::vector<const std::string*> (*documents)();
    } xmlRows[] = {
        { "xml_parse_vs_expat", XmlPeer::Expat, generatedSet },
        { "xml_parse_vs_pugixml_inplace", XmlPeer::Pugixml, generatedSet },
        { "xml_parse_vs_pugixml_inplace_dropping_whitespace_text", XmlPeer::PugixmlWithoutWhitespaceText, generatedSet },
        { "xml_shipped_vs_expat", XmlPeer::Expat, shippedSet },
        { "xml_shipped_vs_pugixml_inplace", XmlPeer::Pugixml, shippedSet },
        { "xml_shipped_vs_pugixml_inplace_dropping_whitespace_text", XmlPeer::PugixmlWithoutWhitespaceText,
          shippedSet },
    };
    for (const auto& row : xmlRows) {
        const std::string name = row.name;
        const XmlPeer peer = row.peer;
        const auto documents = row.documents;
        benchmark::RegisterBenchmark(("BM_XmlTurns/" + name).c_str(),
                                     [name, peer, documents](benchmark::State& state) {
                                         BM_XmlTurns(state, name, peer, documents);
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    for (const auto& [name, ratio] : xmlRatios())
        bench::RatioReporter::printRatio(name.c_str(), ratio);
    // Our archive read checks every entry's digest, so its peer is fread plus MD5 of the same bytes; the
    // plain fread row stays as a timing of the disk cache alone.
    const std::pair<const char*, std::pair<const char*, const char*>> comparisons[] = {
        { "digest_vs_md5", { "BM_DigestOurs", "BM_DigestMd5" } },
        { "archive_read_vs_fread_md5", { "BM_ArchiveReadOurs", "BM_ArchiveReadFreadMd5" } },
    };
    for (const auto& [name, pair] : comparisons)
        reporter.printComparison(name, pair.first, pair.second);
    return 0;
}
