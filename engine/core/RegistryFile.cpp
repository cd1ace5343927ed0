/*
 * Turns the registry's tree into text and back. Parsing goes line by line: a key line walks from
 * the root, creating missing nodes, and makes its key the current one; the value lines after it
 * are added there. A line that cannot be read is noted by number and skipped, so the rest still
 * loads. Serializing writes each key ahead of its own values, the order that parsing relies on.
 */
#include "engine/core/RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace os {

namespace {

// Every field starts with ":" so that an empty one is still a field; bytes that could end or split a
// field, or that are not printable, are written as %XX.
std::string escape(const std::string& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out = ":";
    for (const char c : text) {
        // Through unsigned char, because a plain char may be negative for bytes from 0x80 up and
        // would fail the range tests and the table index.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || byte == '%' || byte == '\\') {
            // The high half comes first: the name "a b" is written as ":a%20b".
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Returns -1 for anything but a hexadecimal digit, which makes unescape reject the field. Lower
// case is accepted although escape writes upper case.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The reverse of escape. On failure out may hold the part decoded so far, so callers use it only
// after true. It is cleared before field is read, so the two must be different strings.
bool unescape(const std::string& field, std::string& out)
{
    if (field.empty() || field[0] != ':')
        return false;
    out.clear();
    for (size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        // Both digits must be there: ":%4" has size 3 and fails at i = 1, while ":%41" has size 4
        // and gives "A".
        if (i + 2 >= field.size())
            return false;
        const int high = hexDigit(field[i + 1]);
        const int low = hexDigit(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Splits at runs of white space, so no field is ever empty and a caller may look at its first
// character.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field)
        fields.push_back(field);
    return fields;
}

} // namespace

// A backslash is refused because it separates the names in a path. Value names never stand in a
// path, so they may contain one, and may also be empty.
bool RegistryFile::validKeyName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxKeyName && name.find('\0') == std::string::npos
        && name.find('\\') == std::string::npos;
}

bool RegistryFile::validValueName(const std::string& name)
{
    return name.size() <= kMaxValueName && name.find('\0') == std::string::npos;
}

std::vector<std::string> RegistryFile::splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // A path of n characters has at most n + 1 parts, which bounds the loop. "a\\b" gives "a" and
    // "b"; a trailing separator adds an empty part.
    for (size_t guard = 0; guard <= path.size(); ++guard) {
        const size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Empty input reads as a registry file with nothing in it, since there is no first line to compare
// with the header.
RegistryFile::Reading RegistryFile::parse(const std::string& bytes, const RegistryNodeRef& root)
{
    Reading reading;
    int lineNumber = 0;
    RegistryNodeRef current;
    bool headerSeen = false;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? bytes.size() : end + 1;
        ++lineNumber;
        if (end == std::string::npos) {
            // A line without its end was cut while it was written: its value may be cut too.
            reading.unreadableLines.push_back(lineNumber);
            break;
        }
        // Lines ended by a carriage return and line feed are accepted as well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!headerSeen) {
            headerSeen = true;
            if (line != kHeader) {
                reading.registryFile = false;
                return reading;
            }
            continue;
        }
        const std::vector<std::string> fields = splitFields(line);
        // A blank line is no error, but it still counts towards the line numbers.
        if (fields.empty())
            continue;
        bool ok = false;
        if (fields[0] == "K" && fields.size() == 2) {
            if (fields[1][0] == ':') {
                const std::string path = fields[1].substr(1);
                RegistryNodeRef key = root;
                // An empty path, the line "K :", stands for the root itself.
                ok = true;
                if (!path.empty()) {
                    // The path is split before its parts are unescaped, so a backslash written as
                    // %5C does not split a name; validKeyName then refuses it.
                    for (const std::string& part : splitPath(path)) {
                        std::string name;
                        // The ":" stands only before the whole path, so each part gets its own
                        // back for unescape. Nodes created for earlier parts remain when a later
                        // one fails.
                        if (!unescape(":" + part, name) || !validKeyName(name)
                            || key->depth + 1 > kMaxDepth) {
                            ok = false;
                            break;
                        }
                        key = RegistryNode::child(key, name);
                    }
                }
                // After a path that failed there is no current key, so the values that follow are
                // reported instead of landing in the key before.
                current = ok ? key : nullptr;
            }
        } else if ((fields[0] == "D" || fields[0] == "S") && fields.size() == 3 && current) {
            std::string name;
            std::string text;
            // Names are compared folded, so "Size" and "size" are the same value: the first stays
            // and the second line is reported.
            if (unescape(fields[1], name) && validValueName(name) && unescape(fields[2], text)
                && !current->findValue(RegistryNode::fold(name))) {
                RegistryNode::Value value;
                value.name = name;
                if (fields[0] == "S") {
                    value.type = RegistryValueType::Text;
                    // The text ends at its first zero byte, which %00 can bring in.
                    value.text = text.substr(0, text.find('\0'));
                    ok = true;
                } else {
                    char* end = nullptr;
                    // strtoull sets errno only on failure, so an old error has to be cleared
                    // first.
                    errno = 0;
                    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
                    // strtoull accepts a minus sign and wraps the number, hence the separate test.
                    // 4294967295 is the largest value that passes; "12x" fails because end stops
                    // at the x.
                    ok = !text.empty() && text[0] != '-' && *end == '\0' && errno == 0
                        && number <= 0xFFFFFFFFull;
                    value.type = RegistryValueType::Number;
                    value.number = static_cast<uint32_t>(number);
                }
                if (ok)
                    current->values.push_back(std::move(value));
            }
        }
        if (!ok)
            reading.unreadableLines.push_back(lineNumber);
    }
    return reading;
}

std::string RegistryFile::serialize(const RegistryNodeRef& root)
{
    std::string out = std::string(kHeader) + "\n";
    struct Frame {
        // Plain pointers into the tree, which must not change while it is being written.
        const RegistryNode* key;
        std::string path;
    };
    std::vector<Frame> stack{{root.get(), ""}};
    // Depth-first with an explicit stack; children pushed in reverse keep the sorted order in the file.
    while (!stack.empty()) {
        // A copy, since the entry is popped and later pushes may move the stack's storage while
        // the path is still needed.
        const Frame frame = stack.back();
        stack.pop_back();
        out += "K :" + frame.path + "\n";
        for (const RegistryNode::Value& value : frame.key->values) {
            if (value.type == RegistryValueType::Number)
                out += "D " + escape(value.name) + " " + escape(std::to_string(value.number)) + "\n";
            else
                out += "S " + escape(value.name) + " " + escape(value.text) + "\n";
        }
        for (auto it = frame.key->children.rbegin(); it != frame.key->children.rend(); ++it) {
            // Drops the ":" of the single name: "My Key" below "Soft" is written as "K
            // :Soft\\My%20Key".
            std::string part = escape(it->second->name).substr(1);
            stack.push_back({it->second.get(), frame.path.empty() ? part : frame.path + "\\" + part});
        }
    }
    return out;
}

} // namespace os
