#include "game/world/GridObject.h"

#include "engine/core/StringUtils.h"
#include "engine/io/AttributeSet.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"

namespace game {

GridObject::GridObject(Level* owner)
    : m_owner(owner)
{
}

GridObject::~GridObject() = default;

const ClassRecord& GridObject::getClassRecord() const
{
    static const ClassRecord record { "GridObject", nullptr, ObjectKind::None };
    return record;
}

void GridObject::attachEditorView(GameScreen* screen)
{
    m_screen = screen;
}

void GridObject::attachGameView(GameScreen* screen)
{
    m_screen = screen;
}

std::unique_ptr<engine::AttributeSet> GridObject::getParams() const
{
    return nullptr;
}

bool GridObject::collidesWith(const GridObject& other) const
{
    const CollisionShape* otherShape = other.getShape();
    return m_shape && otherShape && m_shape->collides(*otherShape);
}

namespace {

const char* const kDirectionNames[] = { "North", "East", "South", "West", "None" };
const char* const kColorNames[] = { "Green", "Blue", "Purple", "Yellow", "None" };
const int32_t kColorBytes[][3] = { { 42, 195, 36 }, { 76, 153, 245 }, { 233, 105, 8 }, { 245, 245, 132 },
    { 255, 255, 255 } };
const char* const kMedalNames[] = { "None", "Bronze", "Silver", "Gold", "Platinum", "Last" };

int32_t clampIndex(int32_t value, int32_t last)
{
    return value < 0 || value > last ? last : value;
}

// A colour outside the five reads as none.
int32_t colorRow(FollowerColor color)
{
    return clampIndex(followerColorIndex(color), followerColorIndex(FollowerColor::None));
}

} // namespace

const char* directionName(Direction direction)
{
    return kDirectionNames[clampIndex(directionNumber(direction), 4)];
}

const char* colorName(FollowerColor color)
{
    return kColorNames[colorRow(color)];
}

engine::Color colorValue(FollowerColor color)
{
    const int32_t* bytes = kColorBytes[colorRow(color)];
    return engine::Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, 1.0f);
}

const char* medalName(Medal medal)
{
    return kMedalNames[clampIndex(static_cast<int32_t>(medal), 5)];
}

PlayEvents* GridObject::getPlayEvents() const
{
    return m_level ? m_level->getPlayEvents() : nullptr;
}

} // namespace game
