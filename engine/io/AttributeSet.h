#pragma once
// Name-value pairs with typed getters: how every XML attribute is read (the getters' text forms are the
// grammar of attribute values) and a plain property bag for settings, profiles and scores. Numbers are
// read and written in the C locale whatever the process locale is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace engine {

class AttributeSet : public virtual Object {
public:
    using Entry = std::pair<std::string, std::string>;
    using const_iterator = std::vector<Entry>::const_iterator;

    AttributeSet() = default;
    AttributeSet(const AttributeSet& other)
        : Object()
        , m_entries(other.begin(), other.end())
        , m_size(other.m_size)
    {
    }
    AttributeSet& operator=(const AttributeSet& other)
    {
        if (this != &other) {
            const_iterator from = other.begin(), to = other.end();
            m_entries.assign(from, to);
            m_size = other.m_size;
            m_packed = false;
            m_repeats = 0;
        }
        return *this;
    }

    // Every getter returns its default when the name is absent.
    std::string getString(const std::string& name, const std::string& def) const;
    // The first byte of the value (the zero byte for an empty value).
    char getChar(const std::string& name, char def) const;
    // Like atoi, clamped to the 32-bit range; text without digits gives 0.
    int32_t getInt(const std::string& name, int32_t def) const;
    // Like atof; text without a number gives 0.
    float getFloat(const std::string& name, float def) const;
    // "( min , max )" or a single number for both.
    FloatRange getFloatRange(const std::string& name, const FloatRange& def) const;
    IntRange getIntRange(const std::string& name, const IntRange& def) const;
    // Seconds from "minutes:seconds" or a plain number of seconds.
    float getTime(const std::string& name, float def) const;
    // Exactly "true" or "false"; anything else gives the default.
    bool getBool(const std::string& name, bool def) const;
    Vec2 getVec2(const std::string& name, const Vec2& def) const;
    Point getPoint(const std::string& name, const Point& def) const;
    // "r, g, b, a" or "r, g, b" (alpha 1); fewer numbers give the default.
    Color getColor(const std::string& name, const Color& def) const;

    void setString(const std::string& name, const std::string& value);
    // setString that takes the value's storage instead of copying it; value is left empty (one of the
    // set's own values is copied instead).
    void takeString(const std::string& name, std::string& value);
    // Replaces the entries with the pairs, which need not be in order; a name given twice keeps its
    // last value. The texts must not be the set's own. The set copies them into one buffer it keeps
    // from fill to fill, so refilling it (the parser's, once per element) costs no allocation.
    using TextPair = std::pair<std::string_view, std::string_view>;
    void assign(const TextPair* pairs, size_t count);
    // assign that keeps views of the texts instead of copies: they, and the pairs themselves, must stay
    // as they are until the set is filled, changed or cleared again (the parser's, for the one handler
    // call that sees it).
    void view(const TextPair* pairs, size_t count)
    {
        // The names of a tag are mostly distinct, and then the pairs are the list as they stand.
        uint64_t seen = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint64_t bit = nameBit(pairs[i].first);
            if (seen & bit) {
                fill(pairs, count);
                return;
            }
            seen |= bit;
        }
        m_size = count;
        m_list = pairs;
        m_packed = true;
        m_unpacked = false;
        m_listSorted = false;
        m_repeats = 0;
    }
    void setInt(const std::string& name, int32_t value);
    void setFloat(const std::string& name, float value);
    void setFloatRange(const std::string& name, const FloatRange& value);
    void setIntRange(const std::string& name, const IntRange& value);

    // The steps this thread's sets have taken where their cost grows with their size: names compared while
    // fills sorted repeated names, lookups searched a sorted list and inserts found their place, and
    // entries moved to make that place. For tests that bound the work a hostile tag costs.
    static uint64_t workSteps();

    bool contains(const std::string& name) const
    {
        std::string_view value;
        return find(name, value);
    }
    bool empty() const { return m_size == 0; }
    // How many of the pairs of the last assign or view gave a name again (their values replaced the
    // earlier ones); 0 for a set filled any other way.
    size_t repeatedNames() const { return m_repeats; }
    size_t size() const { return m_size; }
    // Keeps the entries' storage, so a set filled again and again (the parser's, once per element)
    // allocates only for names and values longer than any before.
    void clear()
    {
        m_size = 0;
        m_packed = false;
        m_repeats = 0;
    }
    // In name order. A set filled by assign makes its entries here, on the first walk after the fill.
    const_iterator begin() const
    {
        unpack();
        return m_entries.begin();
    }
    const_iterator end() const
    {
        unpack();
        return m_entries.begin() + static_cast<std::ptrdiff_t>(m_size);
    }

private:
    // A name and its value: in the packed buffer, or the caller's texts for a set filled by view.
    using Packed = TextPair;

    // The value stored under the name, or false.
    bool find(std::string_view name, std::string_view& value) const;
    static std::string_view packedName(const Packed& p) { return p.first; }
    static std::string_view packedValue(const Packed& p) { return p.second; }
    // One bit per length and first byte: a name whose bit is clear in a mask of those before is none
    // of them.
    static uint64_t nameBit(std::string_view name)
    {
        return uint64_t(1) << ((name.size() + (name.empty() ? 0u : static_cast<unsigned char>(name[0]) * 5u)) & 63u);
    }
    // The fill both assign and view end with: the pairs' texts as given, a repeated name taking the
    // new value where it stands.
    void fill(const TextPair* pairs, size_t count);
    // fill for a list too long to scan for each repeated name: sorted once, then the last of each name kept.
    void fillSorted(const TextPair* pairs, size_t count);
    // Makes the entries of a packed set, once per fill.
    void unpack() const
    {
        if (m_packed && !m_unpacked)
            makeEntries();
    }
    void makeEntries() const;
    // Turns a packed set into plain entries before a change.
    void own()
    {
        unpack();
        m_packed = false;
    }
    // The value stored under the name, a new empty one where there was none.
    std::string& slot(const std::string& name);
    // slot for a name that is none of the set's own strings.
    std::string& place(std::string_view name);
    // Whether the string is one of the entries' own.
    bool holds(const std::string& text) const;

    // Sorted by name; the entries past m_size are spare storage. A packed set makes them only when
    // walked or changed.
    mutable std::vector<Entry> m_entries;
    size_t m_size = 0;
    // A set filled by assign or view: the names and values (in one buffer for assign), their places in
    // m_list (the first m_size, one per name, in the order the names first came): the pairs as given
    // when no name repeats, else m_order. A long list with a repeated name is m_order in name order
    // instead (m_listSorted), searched by halves.
    bool m_packed = false;
    mutable bool m_unpacked = false;
    bool m_listSorted = false;
    std::string m_text;
    // assign's pairs as views of m_text.
    std::vector<TextPair> m_copies;
    std::vector<Packed> m_order;
    const Packed* m_list = nullptr;
    size_t m_repeats = 0;
};

// An attribute set with a name: a user profile, or a command with its arguments.
class NamedAttributeSet {
public:
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    AttributeSet& attributes() { return m_attributes; }
    const AttributeSet& attributes() const { return m_attributes; }

private:
    std::string m_name;
    AttributeSet m_attributes;
};

} // namespace engine
