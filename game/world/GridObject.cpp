/*
 * Holds the base behaviour shared by the grid objects and the lookups that turn directions,
 * colours and medals into table entries. The lookups go through one index clamp, so a bad number
 * still reads a valid row. Subclasses replace the virtual defaults; attaching a view here only
 * records the screen.
 */
#include "game/world/GridObject.h"

#include <iterator>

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
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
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

const char* const kMedalNames[] = { "None", "Bronze", "Silver", "Gold", "Platinum", "Last" };

// Sends a bad index to the last entry, even a negative one, not to the nearest: with 6 medal
// names, -1 and 9 both give 5. The last row of each table therefore serves as its fallback.
int32_t clampIndex(int32_t value, int32_t last)
{
    return value < 0 || value > last ? last : value;
}

// A colour outside the table reads as none.
const FollowerColorRow& colorRow(FollowerColor color)
{
    return kFollowerColorRows[clampIndex(followerColorIndex(color), kFollowerColorRowCount - 1)];
}

} // namespace

const char* directionName(Direction direction)
{
    return kDirectionRows[clampIndex(directionNumber(direction), kDirectionRowCount - 1)].name;
}

const char* colorName(FollowerColor color)
{
    return colorRow(color).name;
}

engine::Color colorValue(FollowerColor color)
{
    const uint8_t* tint = colorRow(color).tint;
    // Scales bytes to the 0 to 1 range; dividing by a float keeps the fraction, so 51 gives 0.2
    // and not 0.
    return engine::Color(tint[0] / 255.0f, tint[1] / 255.0f, tint[2] / 255.0f, 1.0f);
}

const char* medalName(Medal medal)
{
    return kMedalNames[clampIndex(static_cast<int32_t>(medal), static_cast<int32_t>(std::size(kMedalNames)) - 1)];
}

PlayEvents* GridObject::getPlayEvents() const
{
    return m_level ? m_level->getPlayEvents() : nullptr;
}

} // namespace game
