// App's registry-key factories over the file-backed registry store.

#include "engine/core/App.h"
#include "engine/platform/Win32RegistryKey.h"

namespace engine {

RegistryKey* App::openRegistrySubkey(RegistryKey* key, const std::string& name)
{
    auto* subkey = new Win32RegistryKey;
    if (!subkey->openSubkey(key, name)) {
        // A key that did not open is deleted here, so the caller receives either an open key or
        // null.
        delete subkey;
        return nullptr;
    }
    return subkey;
}

RegistryKey* App::openRegistryKey(RegistryRoot root, const std::string& path)
{
    auto* key = new Win32RegistryKey;
    if (!key->open(root, path)) {
        delete key;
        return nullptr;
    }
    // The caller owns the returned key and must delete it.
    return key;
}

} // namespace engine
