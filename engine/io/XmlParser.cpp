#include "engine/io/XmlParser.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Exception.h"
#include "engine/io/AttributeSet.h"

namespace engine {

namespace {

enum class State {
    Prolog,
    Text,
    TagOpen,
    TagName,
    InTag,
    AttrName,
    AfterAttrName,
    BeforeValue,
    AttrValue,
    Entity,
    EndTag,
    EmptyTagEnd,
    Comment,
    Skip,
    CData,
    Done,
};

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// atoi's reading of a decimal reference, clamped instead of overflowing; only the low 8 bits are used.
int32_t decimalReference(std::string_view digits)
{
    size_t i = 0;
    while (i < digits.size() && isSpace(static_cast<unsigned char>(digits[i])))
        ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-'))
        negative = digits[i++] == '-';
    int64_t value = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        value = value * 10 + (digits[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX + static_cast<int64_t>(negative);
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// The character a reference names; false for a name that is none.
inline bool entityChar(std::string_view name, char& out)
{
    switch (name.size()) {
    case 2:
        if (name[1] == 't' && (name[0] == 'l' || name[0] == 'g')) {
            out = name[0] == 'l' ? '<' : '>';
            return true;
        }
        break;
    case 3:
        if (name == "amp") {
            out = '&';
            return true;
        }
        break;
    case 4:
        if (name == "quot" || name == "apos") {
            out = name[0] == 'q' ? '"' : '\'';
            return true;
        }
        break;
    default: break;
    }
    if (name.empty() || name[0] != '#')
        return false;
    out = static_cast<char>(static_cast<uint32_t>(decimalReference(name.substr(1))) & 0xFF);
    return true;
}

void decodeEntity(const std::string& name, std::string& out)
{
    char c = 0;
    if (!entityChar(name, c))
        throw Exception("Unknown entity: &" + name + ";");
    out += c;
}

class Parse {
public:
    Parse(XmlContentHandler* handler, XmlInputSource* source)
        : m_handler(handler)
        , m_source(source)
    {
    }

    void run();

private:
    void push(State state) { m_stack.push_back(state); }
    State pop()
    {
        if (m_stack.empty())
            return State::Prolog;
        const State state = m_stack.back();
        m_stack.pop_back();
        return state;
    }
    void startElement() { m_handler->startElement(m_tagName, m_attributes); }
    // startElement for a tag read byte by byte: its attributes, collected one after another, become the
    // set's pairs in one fill.
    void startSteppedElement();
    void clearSteppedAttributes()
    {
        m_steppedText.clear();
        m_steppedSizes.clear();
    }
    // Moves the collected text into a name, leaving the text empty with the name's old storage.
    void takeText(std::string& name)
    {
        name.swap(m_text);
        m_text.clear();
    }
    // Returns true when the document is complete.
    bool step(int c);
    void stepText(int c);
    void stepTag(int c);
    void stepAttribute(int c);
    void stepMarkup(int c);
    bool endEmptyTag(int c);
    enum class Tag { Partial, Read, Last };
    // Reads the tag whose "<" is at p, from the text or the prolog, when the block holds all of it and
    // it is a plain start, empty or end tag: the events the byte steps give for it, with after just past
    // it; Last when it completes the document. Anything else is Partial, and the byte steps take the tag
    // from its "<" as if this had not looked at it.
    Tag wholeTag(const unsigned char* p, const unsigned char* end, const unsigned char*& after);
    Tag partial()
    {
        m_text.clear();
        return Tag::Partial;
    }
#if defined(__SSE2__)
    // Reads the attribute whose name begins at r when the 32 bytes from r hold all of it as
    // name="value" or name='value', the value plain (no reference, tab, line feed or carriage
    // return): adds its pair and returns where it ends; nullptr for any other.
    const unsigned char* plainAttribute(const unsigned char* r);
#endif
    // Takes the run of bytes from p on that the current state would only collect or skip one by one;
    // returns where the run ends.
    const unsigned char* scan(const unsigned char* p, const unsigned char* end);

    XmlContentHandler* m_handler;
    XmlInputSource* m_source;
    State m_state = State::Prolog;
    std::vector<State> m_stack;
    std::string m_text;
    std::string m_entity;
    std::string m_tagName;
    std::string m_attrName;
    int m_quote = 0;
    int64_t m_depth = 0;
    AttributeSet m_attributes;
    // A whole tag's attributes as they stand in the block, and the values that needed decoding.
    std::vector<AttributeSet::TextPair> m_pairs;
    // Where a tag's decoded values go: as long as the block and sixteen bytes, so that a tag's values,
    // never longer than the tag, fit without the buffer moving under the views of them.
    std::unique_ptr<char[]> m_decoded;
    size_t m_decodedSize = 0;
    // The attributes of a tag read byte by byte: each name and value appended to one text, their lengths
    // beside.
    std::string m_steppedText;
    std::vector<std::pair<size_t, size_t>> m_steppedSizes;
};

void Parse::startSteppedElement()
{
    m_pairs.clear();
    const char* at = m_steppedText.data();
    for (const auto& [nameSize, valueSize] : m_steppedSizes) {
        m_pairs.emplace_back(std::string_view(at, nameSize), std::string_view(at + nameSize, valueSize));
        at += nameSize + valueSize;
    }
    m_attributes.view(m_pairs.data(), m_pairs.size());
    startElement();
    m_attributes.clear();
    clearSteppedAttributes();
}

// Which bytes end a run that a state only appends (or skips) byte by byte: one bit per kind of run. A
// carriage return ends every run, since it is read as a line feed and swallows the one after it.
enum RunStop : uint16_t {
    kStopText = 1,
    kStopValue = 2,
    kStopTagName = 4,
    kStopAttrName = 8,
    kStopClose = 16,
    kStopEntity = 32,
    kStopProlog = 64,
    kStopSpaces = 128,
    kStopName = 256,
};

struct RunTable {
    uint16_t stop[256] = {};

    constexpr RunTable()
    {
        auto mark = [this](const char* bytes, uint16_t kind) {
            for (; *bytes; ++bytes)
                stop[static_cast<unsigned char>(*bytes)] |= kind;
        };
        for (int32_t c = 0; c < 256; ++c)
            stop[c] |= kStopSpaces;
        const char spaces[] = " \t\n\v\f";
        for (const char* c = spaces; *c; ++c)
            stop[static_cast<unsigned char>(*c)] &= static_cast<uint16_t>(~kStopSpaces);
        mark("\r", 0xFFFF);
        mark("<&", kStopText);
        mark("\"'&\t\n", kStopValue);
        mark("-/>E[ \t\n\v\f", kStopTagName);
        mark("= \t\n\v\f", kStopAttrName);
        mark(">", kStopClose);
        mark(";", kStopEntity);
        mark("<", kStopProlog);
        mark("/> \t\n\v\f", kStopName);
    }
};

constexpr RunTable kRuns;

#if defined(__SSE2__)
// The bytes of sixteen that end a run of the kind, one bit each, as the table says.
template <uint16_t kind>
int stops(__m128i v)
{
    auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // The blanks but the space: tab, line feed, vertical tab, form feed and carriage return.
    auto controlBlank = [v] {
        const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
        return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8('\r' - '\t')), shifted);
    };
    auto any = [](__m128i a, __m128i b) { return _mm_or_si128(a, b); };
    __m128i m;
    if constexpr (kind == kStopText)
        m = any(any(is('<'), is('&')), is('\r'));
    else if constexpr (kind == kStopValue)
        m = any(any(any(is('"'), is('\'')), is('&')), any(any(is('\t'), is('\n')), is('\r')));
    else if constexpr (kind == kStopTagName)
        m = any(any(any(controlBlank(), is(' ')), any(is('-'), is('/'))),
                any(any(is('>'), is('E')), is('[')));
    else if constexpr (kind == kStopAttrName)
        m = any(any(controlBlank(), is(' ')), is('='));
    else if constexpr (kind == kStopClose)
        m = any(is('>'), is('\r'));
    else if constexpr (kind == kStopEntity)
        m = any(is(';'), is('\r'));
    else if constexpr (kind == kStopProlog)
        m = any(is('<'), is('\r'));
    else
        m = any(any(controlBlank(), is(' ')), any(is('/'), is('>')));
    return _mm_movemask_epi8(m);
}
#endif

template <uint16_t kind>
const unsigned char* runEnd(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time while the block holds them; runs of blanks are short.
    if constexpr (kind != kStopSpaces) {
        for (; end - p >= 16; p += 16) {
            if (const int m = stops<kind>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))
                return p + __builtin_ctz(static_cast<unsigned>(m));
        }
    }
#endif
    while (p < end && !(kRuns.stop[*p] & kind))
        ++p;
    return p;
}

// Where a quoted value's plain run from p ends: at its quote, a "&", a tab, a line feed or a carriage
// return (the other quote is a character of the value).
inline __attribute__((always_inline)) const unsigned char* valueEnd(const unsigned char* p, const unsigned char* end, unsigned char quote)
{
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8(static_cast<char>(quote));
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), is('&')),
                                       _mm_or_si128(_mm_or_si128(is('\t'), is('\n')), is('\r')));
        if (const int bits = _mm_movemask_epi8(m))
            return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    for (; p < end; ++p) {
        const unsigned char c = *p;
        if (c == quote || ((kRuns.stop[c] & kStopValue) && c != '"' && c != '\''))
            return p;
    }
    return p;
}

// Tells the source how much of its block the parse used, also when a step throws.
class Consumed {
public:
    Consumed(XmlInputSource* source, const unsigned char* block, const unsigned char*& at)
        : m_source(source)
        , m_block(block)
        , m_at(at)
    {
    }
    ~Consumed() { m_source->consume(static_cast<int32_t>(m_at - m_block)); }

private:
    XmlInputSource* m_source;
    const unsigned char* m_block;
    const unsigned char*& m_at;
};

const unsigned char* Parse::scan(const unsigned char* p, const unsigned char* end)
{
    auto append = [p, end]<uint16_t kind>(std::string& to) {
        const unsigned char* q = runEnd<kind>(p, end);
        to.append(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
        return q;
    };
    switch (m_state) {
    case State::Text: {
        const unsigned char* q = append.template operator()<kStopText>(m_text);
        // A carriage return and the line feed after it read as one line feed here, not byte by byte.
        while (end - q >= 2 && q[0] == '\r' && q[1] == '\n') {
            m_text += '\n';
            const unsigned char* from = q + 2;
            q = runEnd<kStopText>(from, end);
            m_text.append(reinterpret_cast<const char*>(from), static_cast<size_t>(q - from));
        }
        return q;
    }
    case State::AttrValue: return append.template operator()<kStopValue>(m_text);
    case State::TagName: return append.template operator()<kStopTagName>(m_text);
    case State::AttrName: return append.template operator()<kStopAttrName>(m_text);
    case State::EndTag:
    case State::Comment:
    case State::CData: return append.template operator()<kStopClose>(m_text);
    case State::Entity: return append.template operator()<kStopEntity>(m_entity);
    case State::Skip: return runEnd<kStopClose>(p, end);
    case State::Prolog: return runEnd<kStopProlog>(p, end);
    case State::InTag: return runEnd<kStopSpaces>(p, end);
    default: return p;
    }
}

void Parse::run()
{
    m_handler->startDocument();
    bool afterCarriageReturn = false;
    for (;;) {
        int32_t count = 0;
        const unsigned char* block = m_source->buffered(count);
        if (count <= 0) {
            if (m_state == State::Done) {
                m_handler->endDocument();
                return;
            }
            throw Exception("missing end tag");
        }
        const unsigned char* p = block;
        const unsigned char* const end = block + count;
        const Consumed consumed(m_source, block, p);
        while (p < end) {
            if (!afterCarriageReturn) {
                p = scan(p, end);
                if (p == end)
                    break;
                if (*p == '<' && (m_state == State::Text || (m_state == State::Prolog && m_text.empty()))) {
                    const unsigned char* after = p;
                    const Tag tag = wholeTag(p, end, after);
                    p = after;
                    if (tag == Tag::Last)
                        return;
                    if (tag == Tag::Read)
                        continue;
                }
            }
            int c = *p++;
            if (c == '\n' && afterCarriageReturn) {
                afterCarriageReturn = false;
                continue;
            }
            afterCarriageReturn = c == '\r';
            if (afterCarriageReturn)
                c = '\n';
            if (step(c))
                return;
        }
    }
}

#if defined(__SSE2__)
const unsigned char* Parse::plainAttribute(const unsigned char* r)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16));
    // Every mask from the two loads alone, side by side: none waits for another's bits.
    auto bits = [lo, hi](auto mask) {
        return static_cast<uint32_t>(_mm_movemask_epi8(mask(lo))) | static_cast<uint32_t>(_mm_movemask_epi8(mask(hi))) << 16;
    };
    auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // Tab, line feed, vertical tab, form feed and carriage return: they end a name, and a value that
    // holds one is left to the general path.
    auto controlBlank = [](__m128i v) {
        const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
        return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8('\r' - '\t')), shifted);
    };
    const uint32_t equalsSigns = bits([&](__m128i v) { return is(v, '='); });
    const uint32_t blanks = bits([&](__m128i v) { return _mm_or_si128(controlBlank(v), is(v, ' ')); });
    const uint32_t doubleQuotes = bits([&](__m128i v) { return is(v, '"'); });
    const uint32_t singleQuotes = bits([&](__m128i v) { return is(v, '\''); });
    const uint32_t breaks = bits([&](__m128i v) { return _mm_or_si128(controlBlank(v), is(v, '&')); });
    // The name's first byte is its own whatever it is.
    const uint32_t nameStops = (blanks | equalsSigns) & ~uint32_t(1);
    if (nameStops == 0)
        return nullptr;
    const unsigned equals = static_cast<unsigned>(__builtin_ctz(nameStops));
    if (equals > 29 || !(equalsSigns >> equals & 1))
        return nullptr;
    const uint32_t quotes = doubleQuotes >> (equals + 1) & 1 ? doubleQuotes
        : singleQuotes >> (equals + 1) & 1                  ? singleQuotes
                                                             : 0;
    if (quotes == 0)
        return nullptr;
    const uint32_t valueStops = (quotes | breaks) >> (equals + 2);
    if (valueStops == 0)
        return nullptr;
    const unsigned close = equals + 2 + static_cast<unsigned>(__builtin_ctz(valueStops));
    if (!(quotes >> close & 1))
        return nullptr;
    m_pairs.emplace_back(std::string_view(reinterpret_cast<const char*>(r), equals),
                         std::string_view(reinterpret_cast<const char*>(r + equals + 2), close - equals - 2));
    return r + close + 1;
}
#endif

Parse::Tag Parse::wholeTag(const unsigned char* p, const unsigned char* end, const unsigned char*& after)
{
    if (m_state == State::Text && !m_text.empty()) {
        m_handler->characters(m_text);
        m_text.clear();
    }
    const unsigned char* q = p + 1;
    if (q == end)
        return partial();
    if (*q == '/') {
        const unsigned char* close = runEnd<kStopClose>(q + 1, end);
        if (close == end || *close != '>')
            return partial();
        m_tagName.assign(reinterpret_cast<const char*>(q + 1), static_cast<size_t>(close - q - 1));
        m_state = m_depth-- == 1 ? State::Done : State::Text;
        after = close + 1;
        m_handler->endElement(m_tagName);
        return Tag::Read;
    }
    // Markup declarations, instructions and names that begin oddly go byte by byte.
    if (*q == '!' || *q == '?' || (kRuns.stop[*q] & kStopName))
        return partial();
    const unsigned char* r = runEnd<kStopName>(q + 1, end);
    if (r == end || *r == '\r')
        return partial();
    m_tagName.assign(reinterpret_cast<const char*>(q), static_cast<size_t>(r - q));
    m_pairs.clear();
    if (m_decodedSize < static_cast<size_t>(end - p) + 16) {
        // Left unset: only the bytes a value writes are ever read.
        m_decodedSize = static_cast<size_t>(end - p) + 16;
        m_decoded = std::make_unique_for_overwrite<char[]>(m_decodedSize);
    }
    char* decoded = m_decoded.get();
    for (;;) {
        if (r == end)
            return partial();
        if (!(kRuns.stop[*r] & kStopSpaces)) {
            r = runEnd<kStopSpaces>(r + 1, end);
            if (r == end)
                return partial();
        }
        if (*r == '\r')
            return partial();
        if (*r == '>' || *r == '/') {
            const bool empty = *r == '/';
            if (empty && (r + 1 == end || r[1] != '>'))
                return partial();
            m_attributes.view(m_pairs.data(), m_pairs.size());
            startElement();
            m_attributes.clear();
            if (!empty) {
                ++m_depth;
                m_tagName.clear();
                m_state = State::Text;
                after = r + 1;
                return Tag::Read;
            }
            m_handler->endElement(m_tagName);
            after = r + 2;
            if (m_depth == 0) {
                m_handler->endDocument();
                return Tag::Last;
            }
            m_tagName.clear();
            m_state = State::Text;
            return Tag::Read;
        }
        // An attribute: its name takes the first byte whatever it is, then runs to "=" or a blank.
#if defined(__SSE2__)
        // The common one, name="value" with no blanks, references or line ends, within 32 bytes: read
        // from the bits of one look at them, not byte after byte.
        if (end - r >= 32) {
            if (const unsigned char* next = plainAttribute(r)) {
                r = next;
                continue;
            }
        }
#endif
        const unsigned char* e = runEnd<kStopAttrName>(r + 1, end);
        if (e == end || *e == '\r')
            return partial();
        const std::string_view name(reinterpret_cast<const char*>(r), static_cast<size_t>(e - r));
        if (*e != '=') {
            e = runEnd<kStopSpaces>(e, end);
            if (e == end || *e != '=')
                return partial();
        }
        ++e;
        if (e != end && (kRuns.stop[*e] & kStopSpaces) == 0)
            e = runEnd<kStopSpaces>(e, end);
        if (e == end || (*e != '"' && *e != '\''))
            return partial();
        const unsigned char quote = *e;
        const unsigned char* v = e + 1;
        const unsigned char* stop = valueEnd(v, end, quote);
        if (stop == end)
            return partial();
        if (*stop == quote) {
            // The common value: one run of the block.
            m_pairs.emplace_back(name, std::string_view(reinterpret_cast<const char*>(v), static_cast<size_t>(stop - v)));
            r = stop + 1;
            continue;
        }
        char* const value = decoded;
        for (;; stop = valueEnd(v, end, quote)) {
            // The buffer has room for sixteen bytes past any end, so a short run is one copy.
            if (stop - v <= 16 && end - v >= 16)
                std::memcpy(decoded, v, 16);
            else
                std::memcpy(decoded, v, static_cast<size_t>(stop - v));
            decoded += stop - v;
            if (stop == end || *stop == '\r')
                return partial();
            if (*stop == quote)
                break;
            if (*stop == '&') {
                const unsigned char* semicolon = runEnd<kStopEntity>(stop + 1, end);
                if (semicolon == end || *semicolon == '\r'
                    || !entityChar(std::string_view(reinterpret_cast<const char*>(stop + 1),
                                                    static_cast<size_t>(semicolon - stop - 1)),
                                   *decoded))
                    return partial();
                ++decoded;
                v = semicolon + 1;
                continue;
            }
            // Tabs and line feeds are dropped.
            v = stop + 1;
        }
        m_pairs.emplace_back(name, std::string_view(value, static_cast<size_t>(decoded - value)));
        r = stop + 1;
    }
}

// The prolog, the text between tags, and a reference in the text or in an attribute's value.
void Parse::stepText(int c)
{
    const char byte = static_cast<char>(c);
    switch (m_state) {
    case State::Prolog:
        if (c == '<') {
            push(State::Text);
            m_state = State::TagOpen;
        }
        break;
    case State::Text:
        if (c == '<') {
            push(State::Text);
            if (!m_text.empty()) {
                m_handler->characters(m_text);
                m_text.clear();
            }
            m_state = State::TagOpen;
        } else if (c == '&') {
            push(State::Text);
            m_entity.clear();
            m_state = State::Entity;
        } else {
            m_text += byte;
        }
        break;
    case State::Entity:
        if (c == ';') {
            m_state = pop();
            decodeEntity(m_entity, m_text);
        } else {
            m_entity += byte;
        }
        break;
    default:
        break;
    }
}

// A tag's name, the blanks between its attributes and an end tag.
void Parse::stepTag(int c)
{
    const char byte = static_cast<char>(c);
    switch (m_state) {
    case State::TagOpen:
        if (c == '/') {
            m_state = State::EndTag;
        } else if (c == '?') {
            pop();
            m_state = State::Skip;
        } else {
            m_tagName.clear();
            clearSteppedAttributes();
            m_text += byte;
            m_state = State::TagName;
        }
        break;
    case State::TagName:
        if (c == '-' && m_text == "!-") {
            m_state = State::Comment;
        } else if (c == '/') {
            m_state = State::EmptyTagEnd;
        } else if (c == '>') {
            takeText(m_tagName);
            ++m_depth;
            startSteppedElement();
            m_tagName.clear();
            m_state = pop();
        } else if (c == 'E' && m_text == "!DOCTYP") {
            m_text.clear();
            m_state = State::Skip;
        } else if (c == '[' && m_text == "![CDATA") {
            m_text.clear();
            m_state = State::CData;
        } else if (isSpace(c)) {
            takeText(m_tagName);
            m_state = State::InTag;
        } else {
            m_text += byte;
        }
        break;
    case State::InTag:
        if (c == '/') {
            m_state = State::EmptyTagEnd;
        } else if (c == '>') {
            m_state = pop();
            startSteppedElement();
            ++m_depth;
            m_tagName.clear();
        } else if (!isSpace(c)) {
            m_text += byte;
            m_state = State::AttrName;
        }
        break;
    case State::EndTag:
        if (c == '>') {
            m_state = pop();
            takeText(m_tagName);
            if (m_depth-- == 1)
                m_state = State::Done;
            m_handler->endElement(m_tagName);
        } else {
            m_text += byte;
        }
        break;
    default:
        break;
    }
}

// An attribute's name, its "=" and its quoted value.
void Parse::stepAttribute(int c)
{
    const char byte = static_cast<char>(c);
    switch (m_state) {
    case State::AttrName:
        if (isSpace(c) || c == '=') {
            takeText(m_attrName);
            m_state = c == '=' ? State::BeforeValue : State::AfterAttrName;
        } else {
            m_text += byte;
        }
        break;
    case State::AfterAttrName:
        if (c == '=')
            m_state = State::BeforeValue;
        else if (!isSpace(c))
            throw Exception("Error in attribute\tprocessing.");
        break;
    case State::BeforeValue:
        if (c == '"' || c == '\'') {
            m_quote = c;
            m_state = State::AttrValue;
        } else if (!isSpace(c)) {
            throw Exception("Error in attribute\tprocessing");
        }
        break;
    case State::AttrValue:
        if (c == m_quote) {
            m_steppedText += m_attrName;
            m_steppedText += m_text;
            m_steppedSizes.emplace_back(m_attrName.size(), m_text.size());
            m_text.clear();
            m_state = State::InTag;
        } else if (c == '&') {
            push(State::AttrValue);
            m_entity.clear();
            m_state = State::Entity;
        } else if (c != '\t' && c != '\n') {
            m_text += byte;
        }
        break;
    default:
        break;
    }
}

// Comments, declarations and instructions skipped, character data kept.
void Parse::stepMarkup(int c)
{
    const char byte = static_cast<char>(c);
    switch (m_state) {
    case State::Comment:
        if (c == '>' && endsWith(m_text, "--")) {
            m_text.clear();
            m_state = pop();
        } else {
            m_text += byte;
        }
        break;
    case State::Skip:
        if (c == '>') {
            m_state = pop();
            if (m_state == State::Text)
                m_state = State::Prolog;
        }
        break;
    case State::CData:
        if (c == '>' && endsWith(m_text, "]]")) {
            m_text.resize(m_text.size() - 2);
            m_handler->characters(m_text);
            m_text.clear();
            m_state = pop();
        } else {
            m_text += byte;
        }
        break;
    default:
        break;
    }
}

// The ">" of an empty tag: the element starts and ends; true when it was the document's last.
bool Parse::endEmptyTag(int c)
{
    if (c != '>')
        throw Exception("Expected >\tfor\ttag: <" + m_tagName + "/>");
    if (m_tagName.empty())
        m_tagName = m_text;
    startSteppedElement();
    m_handler->endElement(m_tagName);
    if (m_depth == 0) {
        m_handler->endDocument();
        return true;
    }
    m_text.clear();
    m_tagName.clear();
    m_state = pop();
    return false;
}

bool Parse::step(int c)
{
    switch (m_state) {
    case State::Prolog:
    case State::Text:
    case State::Entity:
        stepText(c);
        break;
    case State::TagOpen:
    case State::TagName:
    case State::InTag:
    case State::EndTag:
        stepTag(c);
        break;
    case State::AttrName:
    case State::AfterAttrName:
    case State::BeforeValue:
    case State::AttrValue:
        stepAttribute(c);
        break;
    case State::Comment:
    case State::Skip:
    case State::CData:
        stepMarkup(c);
        break;
    case State::EmptyTagEnd:
        return endEmptyTag(c);
    case State::Done:
        m_handler->endDocument();
        return true;
    }
    return false;
}

} // namespace

void XmlParser::parse(XmlContentHandler* handler, XmlInputSource* source)
{
    Parse parse(handler, source);
    parse.run();
}

} // namespace engine
