#include "game/creatures/ZoogData.h"

#include "game/creatures/ZoogStates.h"

namespace game {

ZoogData::ZoogData() = default;

ZoogData::~ZoogData() = default;

} // namespace game
