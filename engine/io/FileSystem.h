#pragma once
// Decides for every resource name whether it is read from the disk or from the mounted packed archives.

#include "engine/core/Object.h"

namespace engine {

class FileSystem : public Object {
};

} // namespace engine
