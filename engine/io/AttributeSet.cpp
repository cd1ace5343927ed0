/*
 * Stores attributes as text in one of two forms. Filling the set gives a packed list of views,
 * which is cheap to build; changing it needs m_entries, strings of its own sorted by name. m_size
 * counts the valid items of either form, and the vectors may be longer because spare elements are
 * kept for reuse. The typed getters go through find and then parse the text, while the setters
 * format a value into the string that slot returns.
 */
#include "engine/io/AttributeSet.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/io/NumberText.h"

namespace engine {

namespace {

// Up to this many pairs a fill finds a repeated name by scanning the names before it; a longer list is
// sorted once, so that a tag of many attributes costs n log n comparisons, not n squared.
constexpr size_t kScanLimit = 32;

// Counts comparisons, scan steps and moved entries for all the sets a thread uses; being per
// thread, it needs no lock.
thread_local uint64_t t_workSteps = 0;

// The order std::string::compare gives, without a call for names that differ in their first byte.
int compareNames(std::string_view a, std::string_view b)
{
    // The bytes are compared as unsigned, as std::string does, so 0xC3 sorts after 'z' even where
    // char is signed. Every sort and binary search here relies on this one order.
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
    return a.compare(b);
}

bool sameName(std::string_view a, std::string_view b)
{
    // The empty test must come before a[0] is read; equal sizes make it cover b too.
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

// memcpy without the call for the short texts attributes mostly are.
void copyText(char* out, std::string_view text)
{
    const size_t n = text.size();
    const char* in = text.data();
    // Two fixed-size copies that may overlap cover every length in the range. For 11 bytes, head
    // holds bytes 0 to 7 and tail bytes 3 to 10; the shared bytes are written twice with the same
    // values.
    if (n >= 8 && n <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t head, tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n > 16) {
        std::memcpy(out, in, n);
    } else {
        for (size_t i = 0; i < n; ++i)
            out[i] = in[i];
    }
}

} // namespace

uint64_t AttributeSet::workSteps()
{
    return t_workSteps;
}

// On a miss value is left untouched. On a hit it is a view of the stored text, so it must not be
// used after the set changes.
bool AttributeSet::find(std::string_view name, std::string_view& value) const
{
    if (m_packed && m_listSorted) {
        const Packed* last = m_list + m_size;
        const Packed* it = std::lower_bound(m_list, last, name, [](const Packed& p, std::string_view n) {
            ++t_workSteps;
            return compareNames(packedName(p), n) < 0;
        });
        // lower_bound gives the first name that is not smaller, which may be a different one.
        if (it == last || !sameName(packedName(*it), name))
            return false;
        value = packedValue(*it);
        return true;
    }
    if (m_packed) {
        // This list is in the order given, so it has to be scanned; its names are distinct, so the
        // first match is the answer.
        for (size_t i = 0; i < m_size; ++i) {
            if (sameName(packedName(m_list[i]), name)) {
                value = packedValue(m_list[i]);
                return true;
            }
        }
        return false;
    }
    // The search stops at m_size because the entries behind it are spares with stale text.
    const auto last = m_entries.begin() + static_cast<std::ptrdiff_t>(m_size);
    const auto it = std::lower_bound(m_entries.begin(), last, name,
                                     [](const Entry& entry, std::string_view n) { return entry.first < n; });
    if (it == last || it->first != name)
        return false;
    value = it->second;
    return true;
}

void AttributeSet::makeEntries() const
{
    // The vector only grows, so strings from an earlier use keep their capacity for the
    // assignments below.
    if (m_entries.size() < m_size)
        m_entries.resize(m_size);
    if (m_listSorted) {
        for (size_t i = 0; i < m_size; ++i) {
            m_entries[i].first.assign(packedName(m_list[i]));
            m_entries[i].second.assign(packedValue(m_list[i]));
        }
        m_unpacked = true;
        return;
    }
    // The walk is in name order: the pairs' places sorted by name (the names are distinct).
    constexpr size_t kInline = 32;
    // Up to 32 places fit on the stack, which spares small sets an allocation.
    uint32_t inlineOrder[kInline];
    std::vector<uint32_t> heapOrder;
    uint32_t* sorted = inlineOrder;
    if (m_size > kInline) {
        heapOrder.resize(m_size);
        sorted = heapOrder.data();
    }
    for (uint32_t i = 0; i < m_size; ++i)
        sorted[i] = i;
    // Places are sorted instead of pairs, so m_list keeps its order. The names y, b, x give the
    // places 1, 2, 0.
    std::sort(sorted, sorted + m_size, [this](uint32_t a, uint32_t b) {
        return compareNames(packedName(m_list[a]), packedName(m_list[b])) < 0;
    });
    for (size_t i = 0; i < m_size; ++i) {
        const Packed& p = m_list[sorted[i]];
        m_entries[i].first.assign(packedName(p));
        m_entries[i].second.assign(packedValue(p));
    }
    // m_packed stays set: the list remains what find reads, and the entries are a second copy of
    // it.
    m_unpacked = true;
}

bool AttributeSet::holds(const std::string& text) const
{
    if (m_entries.empty())
        return false;
    // std::less orders unrelated pointers reliably, which the plain operator does not promise. The
    // test is about the string object's address and not its contents, and it includes the spare
    // entries.
    const std::less<const void*> before;
    const void* at = &text;
    return !before(at, m_entries.data()) && before(at, m_entries.data() + m_entries.size());
}

std::string& AttributeSet::slot(const std::string& name)
{
    // Has to come first, because place searches and changes m_entries.
    own();
    // A name that is one of this set's own strings moves when the entries do.
    if (holds(name)) {
        // The copy lies outside m_entries, so the nested call goes straight on to place.
        const std::string copy = name;
        return slot(copy);
    }
    return place(name);
}

// Finds the value for a name or inserts an empty one, keeping the entries sorted. The name must
// not point into m_entries, and the returned reference holds only until the entries next move.
std::string& AttributeSet::place(std::string_view name)
{
    const auto last = m_entries.begin() + static_cast<std::ptrdiff_t>(m_size);
    const auto found = std::lower_bound(m_entries.begin(), last, name, [](const Entry& entry, std::string_view n) {
        ++t_workSteps;
        return compareNames(entry.first, n) < 0;
    });
    if (found != last && sameName(found->first, name))
        return found->second;
    // The place is kept as an index, because emplace_back may reallocate and make the iterator
    // invalid.
    const std::ptrdiff_t at = found - m_entries.begin();
    if (m_size == m_entries.size())
        m_entries.emplace_back();
    Entry& spare = m_entries[m_size];
    spare.first.assign(name.data(), name.size());
    // A reused spare may still hold an old value.
    spare.second.clear();
    const auto first = m_entries.begin() + at;
    t_workSteps += m_size - static_cast<size_t>(at);
    // The new entry is written behind the valid ones and rotated into place. With a, c, d and a
    // new b, at is 1 and a, c, d, b becomes a, b, c, d.
    std::rotate(first, m_entries.begin() + static_cast<std::ptrdiff_t>(m_size),
                m_entries.begin() + static_cast<std::ptrdiff_t>(m_size) + 1);
    ++m_size;
    return first->second;
}

void AttributeSet::assign(const TextPair* pairs, size_t count)
{
    // Every text once into the one buffer, in the pairs' order; the order by name is made only for a
    // walk. The buffer is sized before any view of it is taken.
    size_t total = 0;
    // The pairs id=7 and x=12 need 6 bytes and are laid out as id7x12. The given texts must not
    // lie in m_text, which may be reallocated and is overwritten here.
    for (size_t i = 0; i < count; ++i)
        total += pairs[i].first.size() + pairs[i].second.size();
    if (m_text.size() < total)
        m_text.resize(total);
    if (m_copies.size() < count)
        m_copies.resize(count);
    char* out = m_text.data();
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name = pairs[i].first, value = pairs[i].second;
        copyText(out, name);
        m_copies[i].first = std::string_view(out, name.size());
        out += name.size();
        copyText(out, value);
        m_copies[i].second = std::string_view(out, value.size());
        out += value.size();
    }
    fill(m_copies.data(), count);
}

void AttributeSet::fill(const TextPair* pairs, size_t count)
{
    // The pairs are the list as they stand up to the first name that may repeat.
    uint64_t seen = 0;
    // A shared bit means only that two names may be equal, while an unused bit proves a name new.
    // A chance match therefore costs a scan but never a wrong result.
    size_t i = 0;
    for (; i < count; ++i) {
        const uint64_t bit = nameBit(pairs[i].first);
        if (seen & bit)
            break;
        seen |= bit;
    }
    m_packed = true;
    m_unpacked = false;
    m_listSorted = false;
    m_size = count;
    // The caller's array is used directly, without a copy, when no bit repeats. The array and its
    // texts must then stay alive and unchanged for as long as this list is in use.
    m_list = pairs;
    m_repeats = 0;
    if (i == count)
        return;
    if (m_order.size() < count)
        m_order.resize(count);
    if (count > kScanLimit) {
        fillSorted(pairs, count);
        return;
    }
    // A name may repeat: the new value takes the place of the old one.
    Packed* order = m_order.data();
    // The pairs before i are known to be distinct and need no scan.
    std::copy(pairs, pairs + i, order);
    size_t distinct = i;
    for (; i < count; ++i) {
        const std::string_view name = pairs[i].first;
        const uint64_t bit = nameBit(name);
        // Starting at distinct means appending, unless the scan finds the name earlier.
        size_t same = distinct;
        if (seen & bit) {
            same = 0;
            while (same < distinct && !sameName(order[same].first, name))
                ++same;
            t_workSteps += same;
        }
        seen |= bit;
        // For x=1, y=2, x=3 the third pair overwrites the first, leaving x=3, y=2 with distinct 2
        // and one repeat. The count grows only when the pair was appended.
        order[same] = pairs[i];
        distinct += same == distinct;
    }
    m_size = distinct;
    m_list = order;
    m_repeats = count - distinct;
}

void AttributeSet::fillSorted(const TextPair* pairs, size_t count)
{
    Packed* order = m_order.data();
    std::copy(pairs, pairs + count, order);
    // Stable, so that of the pairs of one name the last given is the last of its run.
    std::stable_sort(order, order + count, [](const Packed& a, const Packed& b) {
        ++t_workSteps;
        return compareNames(packedName(a), packedName(b)) < 0;
    });
    size_t distinct = 0;
    for (size_t i = 0; i < count; ++i) {
        // Equal names are now neighbours, and each later one replaces the one kept. From b=1, a=2,
        // b=3 the sort makes a=2, b=1, b=3, and this loop leaves a=2, b=3.
        if (distinct > 0 && sameName(packedName(order[distinct - 1]), packedName(order[i])))
            order[distinct - 1] = order[i];
        else
            order[distinct++] = order[i];
    }
    t_workSteps += count;
    m_size = distinct;
    m_list = order;
    // Lets find use binary search and makeEntries copy without sorting again.
    m_listSorted = true;
    m_repeats = count - distinct;
}

std::string AttributeSet::getString(const std::string& name, const std::string& def) const
{
    std::string_view value;
    return find(name, value) ? std::string(value) : def;
}

char AttributeSet::getChar(const std::string& name, char def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    // A name that is present with an empty value gives a zero character, not the default.
    return value.empty() ? '\0' : value[0];
}

int32_t AttributeSet::getInt(const std::string& name, int32_t def) const
{
    std::string_view value;
    return find(name, value) ? textToInt(value) : def;
}

float AttributeSet::getFloat(const std::string& name, float def) const
{
    std::string_view value;
    return find(name, value) ? static_cast<float>(textToDouble(value)) : def;
}

FloatRange AttributeSet::getFloatRange(const std::string& name, const FloatRange& def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    // Starting from the default means that a bound the scan does not set keeps its default value.
    FloatRange range = def;
    if (!value.empty() && value[0] == '(') {
        scanText(value, "( %f , %f )", { &range.min, &range.max });
    } else {
        scanText(value, "%f", { &range.min });
        // A single number stands for both ends, so 3 gives the range 3 to 3.
        range.max = range.min;
    }
    return range;
}

IntRange AttributeSet::getIntRange(const std::string& name, const IntRange& def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    IntRange range = def;
    if (!value.empty() && value[0] == '(') {
        scanText(value, "( %d , %d )", { &range.min, &range.max });
    } else {
        scanText(value, "%d", { &range.min });
        range.max = range.min;
    }
    return range;
}

float AttributeSet::getTime(const std::string& name, float def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    int32_t minutes = 0;
    float seconds = 0.0f;
    // Both parts must be there: 1:30.5 gives 60 + 30.5 = 90.5 seconds. Otherwise the text is
    // scanned afresh as plain seconds, and the partial result is ignored.
    if (scanText(value, "%d:%f", { &minutes, &seconds }) == 2)
        return static_cast<float>(minutes) * 60.0f + seconds;
    float plain = def;
    scanText(value, "%f", { &plain });
    return plain;
}

bool AttributeSet::getBool(const std::string& name, bool def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    // Only these exact lower-case words count; other text, such as True or 1, gives the default.
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return def;
}

Vec2 AttributeSet::getVec2(const std::string& name, const Vec2& def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    Vec2 result = def;
    scanText(value, " %f , %f ", { &result.x, &result.y });
    return result;
}

Point AttributeSet::getPoint(const std::string& name, const Point& def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    Point result = def;
    scanText(value, " %d , %d ", { &result.x, &result.y });
    return result;
}

Color AttributeSet::getColor(const std::string& name, const Color& def) const
{
    std::string_view value;
    if (!find(name, value))
        return def;
    Color color = def;
    const int count = scanText(value, " %f , %f , %f , %f ", { &color.r, &color.g, &color.b, &color.a });
    if (count == 4)
        return color;
    // With three numbers alpha becomes 1, whatever the default's alpha is. With fewer, the whole
    // default is returned and not a mixture.
    if (count == 3)
        return Color(color.r, color.g, color.b, 1.0f);
    return def;
}

void AttributeSet::setString(const std::string& name, const std::string& value)
{
    // Inserting a name can move or reallocate the entries, so a value that is one of them is
    // copied before slot runs.
    if (holds(value)) {
        const std::string copy = value;
        slot(name) = copy;
        return;
    }
    slot(name) = value;
}

void AttributeSet::takeString(const std::string& name, std::string& value)
{
    // Swapping with one of the set's own strings would empty another attribute, so that case is
    // copied and value keeps its text.
    if (holds(value)) {
        setString(name, value);
        return;
    }
    // The swap hands the text over without copying it; the caller gets the old value's buffer
    // back, cleared.
    slot(name).swap(value);
    value.clear();
}

void AttributeSet::setInt(const std::string& name, int32_t value)
{
    // Numbers are kept as text, and getInt parses them again at each call.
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
