#include "engine/os/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"

namespace os {

struct RegistryStore::Key {
    struct Value {
        std::string name;
        ValueType type = ValueType::None;
        uint32_t number = 0;
        std::string text;
    };

    std::string name;
    int depth = 0;
    bool deleted = false;
    std::map<std::string, KeyRef> children; // by folded name: the sorted order of enumeration
    std::vector<Value> values;

    Value* findValue(const std::string& folded)
    {
        for (Value& value : values) {
            if (fold(value.name) == folded)
                return &value;
        }
        return nullptr;
    }

    static std::string fold(const std::string& name)
    {
        std::string folded = name;
        for (char& c : folded)
            c = static_cast<char>(engine::foldCase(static_cast<unsigned char>(c)));
        return folded;
    }
};

namespace {

constexpr const char* kHeader = "OttumRegistry 1";

void report(const std::string& text)
{
    if (engine::App* app = engine::getApp())
        app->logEngine("%s", text.c_str());
    else
        std::fputs(text.c_str(), stderr);
}

// Every field starts with ":" so that an empty one is still a field; bytes that could end or split a
// field, or that are not printable, are written as %XX.
std::string escape(const std::string& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out = ":";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || byte == '%' || byte == '\\') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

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

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field)
        fields.push_back(field);
    return fields;
}

bool validKeyName(const std::string& name)
{
    return !name.empty() && name.size() <= RegistryStore::kMaxKeyName && name.find('\0') == std::string::npos
        && name.find('\\') == std::string::npos;
}

bool validValueName(const std::string& name)
{
    return name.size() <= RegistryStore::kMaxValueName && name.find('\0') == std::string::npos;
}

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t guard = 0; guard <= path.size(); ++guard) {
        const size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

int makeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string prefix = folder.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

int writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

} // namespace

RegistryStore::RegistryStore(std::string filePath)
    : m_filePath(std::move(filePath)), m_root(std::make_shared<Key>())
{
    load();
}

RegistryStore::~RegistryStore() = default;

void RegistryStore::load()
{
    std::ifstream in(m_filePath, std::ios::binary);
    if (!in) {
        // A file that exists but cannot be read is never replaced by what little this store knows.
        struct stat info;
        if (::stat(m_filePath.c_str(), &info) == 0 || errno != ENOENT) {
            m_unreadable = errno != 0 ? errno : EACCES;
            report("Registry store " + m_filePath + ": unreadable, changes will not be saved.\n");
        }
        return;
    }
    std::string line;
    int lineNumber = 0;
    int bad = 0;
    KeyRef current;
    bool headerSeen = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!headerSeen) {
            headerSeen = true;
            if (line != kHeader) {
                report("Registry store " + m_filePath + ": not a registry file, ignored.\n");
                bad = 1;
                break;
            }
            continue;
        }
        const std::vector<std::string> fields = splitFields(line);
        if (fields.empty())
            continue;
        bool ok = false;
        if (fields[0] == "K" && fields.size() == 2) {
            if (fields[1][0] == ':') {
                const std::string path = fields[1].substr(1);
                KeyRef key = m_root;
                ok = true;
                if (!path.empty()) {
                    for (const std::string& part : splitPath(path)) {
                        std::string name;
                        if (!unescape(":" + part, name) || !validKeyName(name)
                            || key->depth + 1 > kMaxDepth) {
                            ok = false;
                            break;
                        }
                        KeyRef& child = key->children[Key::fold(name)];
                        if (!child) {
                            child = std::make_shared<Key>();
                            child->name = name;
                            child->depth = key->depth + 1;
                        }
                        key = child;
                    }
                }
                current = ok ? key : nullptr;
            }
        } else if ((fields[0] == "D" || fields[0] == "S") && fields.size() == 3 && current) {
            std::string name;
            std::string text;
            if (unescape(fields[1], name) && validValueName(name) && unescape(fields[2], text)
                && !current->findValue(Key::fold(name))) {
                Key::Value value;
                value.name = name;
                if (fields[0] == "S") {
                    value.type = ValueType::Text;
                    value.text = text.substr(0, text.find('\0'));
                    ok = true;
                } else {
                    char* end = nullptr;
                    errno = 0;
                    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
                    ok = !text.empty() && text[0] != '-' && *end == '\0' && errno == 0
                        && number <= 0xFFFFFFFFull;
                    value.type = ValueType::Number;
                    value.number = static_cast<uint32_t>(number);
                }
                if (ok)
                    current->values.push_back(std::move(value));
            }
        }
        if (!ok) {
            ++bad;
            report("Registry store " + m_filePath + ": line " + std::to_string(lineNumber)
                + " unreadable, skipped.\n");
        }
    }
    if (bad > 0) {
        in.close();
        std::ifstream original(m_filePath, std::ios::binary);
        std::ofstream copy(m_filePath + ".corrupt", std::ios::binary | std::ios::trunc);
        copy << original.rdbuf();
    }
}

std::string RegistryStore::serialize() const
{
    std::string out = std::string(kHeader) + "\n";
    struct Frame {
        const Key* key;
        std::string path;
    };
    std::vector<Frame> stack{{m_root.get(), ""}};
    // Depth-first with an explicit stack; children pushed in reverse keep the sorted order in the file.
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        out += "K :" + frame.path + "\n";
        for (const Key::Value& value : frame.key->values) {
            if (value.type == ValueType::Number)
                out += "D " + escape(value.name) + " " + escape(std::to_string(value.number)) + "\n";
            else
                out += "S " + escape(value.name) + " " + escape(value.text) + "\n";
        }
        for (auto it = frame.key->children.rbegin(); it != frame.key->children.rend(); ++it) {
            std::string part = escape(it->second->name).substr(1);
            stack.push_back({it->second.get(), frame.path.empty() ? part : frame.path + "\\" + part});
        }
    }
    return out;
}

int RegistryStore::save()
{
    if (m_unreadable != 0)
        return m_unreadable;
    const size_t slash = m_filePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : m_filePath.substr(0, slash);
    if (slash != std::string::npos && slash > 0) {
        if (const int error = makeFolders(folder))
            return error;
    }
    const std::string temporary = m_filePath + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, serialize());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), m_filePath.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int RegistryStore::createKey(const KeyRef& parent, const std::string& path, bool nesting, KeyRef& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    result = nullptr;
    if (!parent || parent->deleted)
        return ENOENT;
    if (path.empty()) {
        result = parent;
        return 0;
    }
    if (!nesting && path.find('\\') != std::string::npos)
        return EINVAL;
    const std::vector<std::string> parts = splitPath(path);
    for (const std::string& part : parts) {
        if (!validKeyName(part))
            return EINVAL;
    }
    if (parent->depth + static_cast<int>(parts.size()) > kMaxDepth)
        return EINVAL;
    KeyRef key = parent;
    bool created = false;
    for (const std::string& part : parts) {
        KeyRef& child = key->children[Key::fold(part)];
        if (!child) {
            child = std::make_shared<Key>();
            child->name = part;
            child->depth = key->depth + 1;
            created = true;
        }
        key = child;
    }
    result = key;
    return created ? save() : 0;
}

int RegistryStore::deleteKey(const KeyRef& parent, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!parent || parent->deleted)
        return ENOENT;
    if (!validKeyName(name))
        return EINVAL;
    auto it = parent->children.find(Key::fold(name));
    if (it == parent->children.end())
        return ENOENT;
    if (!it->second->children.empty())
        return ENOTEMPTY;
    it->second->deleted = true;
    parent->children.erase(it);
    return save();
}

int RegistryStore::listSubkeys(const KeyRef& key, std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    for (const auto& [folded, child] : key->children)
        names.push_back(child->name);
    return 0;
}

int RegistryStore::listValues(const KeyRef& key, std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    for (const Key::Value& value : key->values)
        names.push_back(value.name);
    return 0;
}

int RegistryStore::setNumber(const KeyRef& key, const std::string& name, uint32_t number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    if (!validValueName(name))
        return EINVAL;
    Key::Value* value = key->findValue(Key::fold(name));
    if (!value) {
        key->values.push_back(Key::Value{name, ValueType::Number, 0, ""});
        value = &key->values.back();
    }
    value->type = ValueType::Number;
    value->number = number;
    value->text.clear();
    return save();
}

int RegistryStore::setText(const KeyRef& key, const std::string& name, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    if (!validValueName(name))
        return EINVAL;
    Key::Value* value = key->findValue(Key::fold(name));
    if (!value) {
        key->values.push_back(Key::Value{name, ValueType::Text, 0, ""});
        value = &key->values.back();
    }
    value->type = ValueType::Text;
    value->number = 0;
    value->text = text.substr(0, text.find('\0'));
    return save();
}

RegistryStore::ValueType RegistryStore::getValue(
    const KeyRef& key, const std::string& name, uint32_t& number, std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!key || key->deleted || !validValueName(name))
        return ValueType::None;
    const Key::Value* value = key->findValue(Key::fold(name));
    if (!value)
        return ValueType::None;
    number = value->number;
    text = value->text;
    return value->type;
}

std::string registryFolder(const std::string& company, const std::string& product)
{
    const char* override = std::getenv("OTTUM_REGISTRY_DIR");
    if (override && *override)
        return override;
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* entry = ::getpwuid(::getuid());
            home = entry ? entry->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    // The words come from the program's own resources; anything that could leave the folder is replaced.
    auto safe = [](std::string word) {
        for (char& c : word) {
            if (c == '/' || c == '\0')
                c = '_';
        }
        return word == "." || word == ".." || word.empty() ? std::string("_") : word;
    };
    return base + "/" + safe(company) + "/" + safe(product);
}

std::shared_ptr<RegistryStore> openRegistryStore(const std::string& folder, int root)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<RegistryStore>> stores;
    const std::string path = folder + (root == 0 ? "/machine.reg" : "/user.reg");
    std::lock_guard<std::mutex> lock(mutex);
    std::weak_ptr<RegistryStore>& slot = stores[path];
    std::shared_ptr<RegistryStore> store = slot.lock();
    if (!store) {
        store = std::make_shared<RegistryStore>(path);
        slot = store;
    }
    return store;
}

} // namespace os
