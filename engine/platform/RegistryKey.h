#pragma once
// One open registry key: named 32-bit and text values, subkeys and their enumeration. Failures never throw:
// they answer false or the caller's default.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace engine {

class RegistryKey : public virtual Interface {
public:
    virtual bool openSubkey(RegistryKey* parent, const std::string& name) = 0;
    virtual bool open(RegistryRoot root, const std::string& path) = 0;
    virtual bool close() = 0;
    // Append to the list; true when the enumeration ran to its end.
    virtual bool listSubkeys(std::vector<std::string>& names) = 0;
    virtual bool deleteSubkey(const std::string& name) = 0;
    virtual bool listValues(std::vector<std::string>& names) = 0;
    virtual bool setString(const std::string& name, const std::string& text) = 0;
    virtual std::string getString(const std::string& name, const std::string& defaultText) = 0;
    virtual bool setInt(const std::string& name, int32_t value) = 0;
    virtual int32_t getInt(const std::string& name, int32_t defaultValue) = 0;

    // The writes between beginBatch and commitBatch are stored together in one write of the store, so a
    // reader or a crash sees all of them or none. Keys whose store has no such write store each at once.
    virtual void beginBatch() {}
    virtual bool commitBatch() { return true; }
    // A batch whose reads and writes are one locked read-modify-write of the store: what change reads is
    // what the store holds, and no other writer comes between that and the write. The commit's result.
    virtual bool update(const std::function<void()>& change)
    {
        beginBatch();
        change();
        return commitBatch();
    }
};

} // namespace engine
