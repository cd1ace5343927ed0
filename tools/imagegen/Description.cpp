/*
 * Turns a description file into colours, styles and pictures, and resolves colour texts for both
 * the reader and the painter. The reader takes parser events one by one: outside a picture they
 * define something, inside one they are collected as steps in document order. Colour values are
 * resolved while reading, so a colour can build only on those already read. Styles and steps keep
 * their raw attributes until painting, so they may name colours defined further down.
 */
#include "Description.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/XmlContentHandler.h"

namespace imagegen {

namespace {

// The seed of a picture that gives none: FNV-1a of its name.
uint32_t nameSeed(const std::string& name)
{
    // The hash depends on the name alone, so a picture without a seed keeps the same one from run
    // to run, and renaming it changes its random details. The unsigned product wraps at 32 bits by
    // design.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Returns false instead of throwing, so that color() can go on to try the text as a name. Six
// digits give an opaque colour, eight carry alpha in the last two: "ff000080" is red with alpha
// 128/255.
bool parseHex(const std::string& text, engine::Color& out)
{
    std::string digits = text;
    if (!digits.empty() && digits[0] == '#')
        digits.erase(0, 1);
    if (digits.size() != 6 && digits.size() != 8)
        return false;
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    const unsigned long v = std::strtoul(digits.c_str(), nullptr, 16);
    if (digits.size() == 6)
        out = engine::Color(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f,
                            1.0f);
    else
        out = engine::Color(float((v >> 24) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f,
                            float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f);
    return true;
}

// Holds the state between parser events: m_picture is set from a picture's start tag to its end
// tag and decides how an element is read.
class DescriptionReader : public engine::XmlDefaultHandler {
public:
    explicit DescriptionReader(Description& description) : m_description(description) {}

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override
    {
        // Inside a picture any element becomes a step, whatever its name. Unknown kinds are
        // reported later, by the generator's runStep.
        if (m_picture) {
            m_picture->steps.push_back(Step{name, attributes});
            return;
        }
        if (name == "color") {
            const std::string colorName = attributes.getString("name", "");
            if (colorName.empty())
                throw engine::Exception("a colour without a name");
            // The value may itself use a known name with modifiers, such as "ink+0.2". A repeated
            // name replaces the earlier colour; a missing value throws as an unknown colour.
            m_description.colors[colorName] = m_description.color(attributes.getString("value", ""));
        } else if (name == "style") {
            const std::string styleName = attributes.getString("name", "");
            if (styleName.empty())
                throw engine::Exception("a style without a name");
            m_description.styles[styleName] = attributes;
        } else if (name == "picture") {
            Picture picture;
            picture.name = attributes.getString("name", "");
            picture.file = attributes.getString("file", "");
            const engine::Point size = attributes.getPoint("size", engine::Point(0, 0));
            picture.width = size.x;
            picture.height = size.y;
            // The mask keeps the default seed within 31 bits, so it passes through the signed
            // getInt without turning negative.
            picture.seed = static_cast<uint32_t>(attributes.getInt("seed", static_cast<int32_t>(nameSeed(picture.name) & 0x7FFFFFFF)));
            picture.mask = attributes.getBool("mask", false);
            if (picture.name.empty() || picture.file.empty())
                throw engine::Exception("a picture needs a name and a file");
            if (picture.width < 1 || picture.height < 1 || picture.width > 4096 || picture.height > 4096)
                throw engine::Exception("picture " + picture.name + ": size out of range");
            // Names must be unique because stamps and the contact sheet find painted pictures by
            // name.
            for (const Picture& other : m_description.pictures)
                if (other.name == picture.name)
                    throw engine::Exception("picture " + picture.name + " named twice");
            m_description.pictures.push_back(std::move(picture));
            // The pointer refers into the vector and would dangle if it grew. That holds off
            // because no picture is added while m_picture is set.
            m_picture = &m_description.pictures.back();
        }
    }

    void endElement(const std::string& name) override
    {
        if (name == "picture")
            m_picture = nullptr;
    }

private:
    Description& m_description;
    Picture* m_picture = nullptr;
};

} // namespace

engine::Color Description::color(const std::string& text) const
{
    // The search starts at 1, so a modifier sign cannot be the first character. A colour name
    // containing one of these signs further on is cut there and cannot be looked up whole.
    size_t op = text.find_first_of("+-/", 1);
    const std::string base = text.substr(0, op);
    engine::Color c;
    // Hex is tried before names, so a colour named "facade" would be read as digits.
    if (!parseHex(base, c)) {
        const auto found = colors.find(base);
        if (found == colors.end())
            throw engine::Exception("unknown colour " + text);
        c = found->second;
    }
    // Modifiers apply left to right: "Green+0.2/0.5".
    for (int32_t guard = 0; op != std::string::npos && guard < 8; ++guard) {
        const char kind = text[op];
        const size_t next = text.find_first_of("+-/", op + 1);
        const float amount = std::strtof(text.substr(op + 1, next == std::string::npos ? std::string::npos : next - op - 1).c_str(), nullptr);
        if (kind == '/') {
            c.a *= amount;
        } else {
            const float t = kind == '+' ? amount : -amount;
            // Plus moves each channel toward 1 and minus toward 0 by the given share of the
            // distance. A channel of 0.2 with "+0.5" becomes 0.2 + 0.8 * 0.5 = 0.6, and "-0.5"
            // after that gives 0.3. Alpha stays as it is.
            const float target = t >= 0.0f ? 1.0f : 0.0f;
            const float k = t >= 0.0f ? t : -t;
            c = engine::Color(c.r + (target - c.r) * k, c.g + (target - c.g) * k, c.b + (target - c.b) * k, c.a);
        }
        op = next;
    }
    return c;
}

void readDescription(const std::string& path, Description& description)
{
    // Definitions go straight into the caller's description, so those read before an error remain
    // in it. The rethrow puts the file's path in front of the reason.
    DescriptionReader reader(description);
    try {
        engine::getApp()->parseDiskXmlFile(path, &reader);
    } catch (const engine::Exception& e) {
        throw engine::Exception(path + ": " + e.what());
    }
}

} // namespace imagegen
