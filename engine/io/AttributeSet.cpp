#include "engine/io/AttributeSet.h"

#include <algorithm>
#include <functional>

#include "engine/io/NumberText.h"

namespace engine {

namespace {

bool nameBefore(const AttributeSet::Entry& entry, const std::string& name)
{
    return entry.first < name;
}

// The order std::string::compare gives, without a call for names that differ in their first byte.
int compareNames(std::string_view a, std::string_view b)
{
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
    return a.compare(b);
}

} // namespace

const std::string* AttributeSet::find(const std::string& name) const
{
    const auto it = std::lower_bound(begin(), end(), name, nameBefore);
    return it != end() && it->first == name ? &it->second : nullptr;
}

bool AttributeSet::holds(const std::string& text) const
{
    if (m_entries.empty())
        return false;
    const std::less<const void*> before;
    const void* at = &text;
    return !before(at, m_entries.data()) && before(at, m_entries.data() + m_entries.size());
}

std::string& AttributeSet::slot(const std::string& name)
{
    // A name that is one of this set's own strings moves when the entries do.
    if (holds(name)) {
        const std::string copy = name;
        return slot(copy);
    }
    return place(name);
}

std::string& AttributeSet::place(std::string_view name)
{
    // A set holds a few names: one pass finds the name or the place it goes.
    std::ptrdiff_t at = 0;
    for (; at < static_cast<std::ptrdiff_t>(m_size); ++at) {
        const int order = compareNames(m_entries[static_cast<size_t>(at)].first, name);
        if (order == 0)
            return m_entries[static_cast<size_t>(at)].second;
        if (order > 0)
            break;
    }
    if (m_size == m_entries.size())
        m_entries.emplace_back();
    Entry& spare = m_entries[m_size];
    spare.first.assign(name.data(), name.size());
    spare.second.clear();
    const auto first = m_entries.begin() + at;
    std::rotate(first, m_entries.begin() + static_cast<std::ptrdiff_t>(m_size),
                m_entries.begin() + static_cast<std::ptrdiff_t>(m_size) + 1);
    ++m_size;
    return first->second;
}

void AttributeSet::assign(const TextPair* pairs, size_t count)
{
    // The pairs' order by name, found on indexes: strings are assigned once each and never moved.
    constexpr size_t kInline = 32;
    uint32_t inlineOrder[kInline];
    std::vector<uint32_t> heapOrder;
    uint32_t* order = inlineOrder;
    if (count > kInline) {
        heapOrder.resize(count);
        order = heapOrder.data();
    }
    size_t distinct = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name = pairs[i].first;
        size_t at = distinct;
        int sign = 1;
        while (at > 0 && (sign = compareNames(name, pairs[order[at - 1]].first)) < 0)
            --at;
        if (at > 0 && sign == 0) {
            order[at - 1] = static_cast<uint32_t>(i);
            continue;
        }
        std::copy_backward(order + at, order + distinct, order + distinct + 1);
        order[at] = static_cast<uint32_t>(i);
        ++distinct;
    }
    if (m_entries.size() < distinct)
        m_entries.resize(distinct);
    for (size_t i = 0; i < distinct; ++i) {
        const TextPair& pair = pairs[order[i]];
        m_entries[i].first.assign(pair.first.data(), pair.first.size());
        m_entries[i].second.assign(pair.second.data(), pair.second.size());
    }
    m_size = distinct;
}

std::string AttributeSet::getString(const std::string& name, const std::string& def) const
{
    const std::string* value = find(name);
    return value ? *value : def;
}

char AttributeSet::getChar(const std::string& name, char def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    return value->empty() ? '\0' : (*value)[0];
}

int32_t AttributeSet::getInt(const std::string& name, int32_t def) const
{
    const std::string* value = find(name);
    return value ? textToInt(*value) : def;
}

float AttributeSet::getFloat(const std::string& name, float def) const
{
    const std::string* value = find(name);
    return value ? static_cast<float>(textToDouble(*value)) : def;
}

FloatRange AttributeSet::getFloatRange(const std::string& name, const FloatRange& def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    FloatRange range = def;
    if (!value->empty() && (*value)[0] == '(') {
        scanText(*value, "( %f , %f )", { &range.min, &range.max });
    } else {
        scanText(*value, "%f", { &range.min });
        range.max = range.min;
    }
    return range;
}

IntRange AttributeSet::getIntRange(const std::string& name, const IntRange& def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    IntRange range = def;
    if (!value->empty() && (*value)[0] == '(') {
        scanText(*value, "( %d , %d )", { &range.min, &range.max });
    } else {
        scanText(*value, "%d", { &range.min });
        range.max = range.min;
    }
    return range;
}

float AttributeSet::getTime(const std::string& name, float def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    int32_t minutes = 0;
    float seconds = 0.0f;
    if (scanText(*value, "%d:%f", { &minutes, &seconds }) == 2)
        return static_cast<float>(minutes) * 60.0f + seconds;
    float plain = def;
    scanText(*value, "%f", { &plain });
    return plain;
}

bool AttributeSet::getBool(const std::string& name, bool def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    if (*value == "true")
        return true;
    if (*value == "false")
        return false;
    return def;
}

Vec2 AttributeSet::getVec2(const std::string& name, const Vec2& def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    Vec2 result = def;
    scanText(*value, " %f , %f ", { &result.x, &result.y });
    return result;
}

Point AttributeSet::getPoint(const std::string& name, const Point& def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    Point result = def;
    scanText(*value, " %d , %d ", { &result.x, &result.y });
    return result;
}

Color AttributeSet::getColor(const std::string& name, const Color& def) const
{
    const std::string* value = find(name);
    if (!value)
        return def;
    Color color = def;
    const int count = scanText(*value, " %f , %f , %f , %f ", { &color.r, &color.g, &color.b, &color.a });
    if (count == 4)
        return color;
    if (count == 3)
        return Color(color.r, color.g, color.b, 1.0f);
    return def;
}

void AttributeSet::setString(const std::string& name, const std::string& value)
{
    if (holds(value)) {
        const std::string copy = value;
        slot(name) = copy;
        return;
    }
    slot(name) = value;
}

void AttributeSet::takeString(const std::string& name, std::string& value)
{
    if (holds(value)) {
        setString(name, value);
        return;
    }
    slot(name).swap(value);
    value.clear();
}

void AttributeSet::setInt(const std::string& name, int32_t value)
{
    slot(name) = formatInt(value);
}

void AttributeSet::setFloat(const std::string& name, float value)
{
    slot(name) = formatFloat(value);
}

void AttributeSet::setFloatRange(const std::string& name, const FloatRange& value)
{
    slot(name) = formatRange(formatFloat(value.min), formatFloat(value.max));
}

void AttributeSet::setIntRange(const std::string& name, const IntRange& value)
{
    slot(name) = formatRange(formatInt(value.min), formatInt(value.max));
}

} // namespace engine
