#pragma once
// How the rest of the program handles a picture: size, pivot, alpha type, fill and pixel visitor.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class Bitmap : public virtual Interface {
public:
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual int32_t getAlphaType() = 0;
};

} // namespace engine
