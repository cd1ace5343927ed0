#pragma once
// A job that a thread runs: one operation, whose result becomes the thread's exit code.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class Runnable : public virtual Interface {
public:
    virtual int32_t run() = 0;
};

} // namespace engine
