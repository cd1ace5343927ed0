#include "engine/io/AttributeSet.h"

#include "engine/io/NumberText.h"

namespace engine {

const std::string* AttributeSet::find(const std::string& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : &it->second;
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
    m_values[name] = value;
}

void AttributeSet::setInt(const std::string& name, int32_t value)
{
    m_values[name] = formatInt(value);
}

void AttributeSet::setFloat(const std::string& name, float value)
{
    m_values[name] = formatFloat(value);
}

void AttributeSet::setFloatRange(const std::string& name, const FloatRange& value)
{
    m_values[name] = formatRange(formatFloat(value.min), formatFloat(value.max));
}

void AttributeSet::setIntRange(const std::string& name, const IntRange& value)
{
    m_values[name] = formatRange(formatInt(value.min), formatInt(value.max));
}

} // namespace engine
