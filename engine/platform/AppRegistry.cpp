// App's registry-key factories over the file-backed registry store.

#include "engine/core/App.h"

namespace engine {

RegistryKey* App::openRegistrySubkey(RegistryKey*, const std::string&) { return nullptr; }
RegistryKey* App::openRegistryKey(RegistryRoot, const std::string&) { return nullptr; }

} // namespace engine
