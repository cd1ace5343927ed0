#pragma once
// The face the play controller's collision phase sees of a home: the place that takes the chain of the
// home's colour.

#include "game/world/GridObject.h"

namespace game {

class Home : public GridObject {
public:
    explicit Home(Level* owner)
        : GridObject(owner)
    {
    }

    virtual FollowerColor getColor() const = 0;
    // Shows whether the chain holds the home's colour.
    virtual void setActive(bool active) = 0;
};

} // namespace game
