#pragma once
// A registry key of the current user or the machine. Runs on the file-backed registry store here: opening
// creates what is missing, below "Software\" for a root.

#include <memory>

#include "engine/core/Object.h"
#include "engine/platform/RegistryKey.h"
#include "engine/os/RegistryStore.h"

namespace engine {

class Win32RegistryKey : public Object, public RegistryKey {
public:
    Win32RegistryKey() = default;
    ~Win32RegistryKey() override;

    // A subkey name holding "\" is refused: it would open a key further down.
    bool openSubkey(RegistryKey* parent, const std::string& name) override;
    bool open(RegistryRoot root, const std::string& path) override;
    bool close() override;
    bool listSubkeys(std::vector<std::string>& names) override;
    bool deleteSubkey(const std::string& name) override;
    bool listValues(std::vector<std::string>& names) override;
    bool setString(const std::string& name, const std::string& text) override;
    std::string getString(const std::string& name, const std::string& defaultText) override;
    bool setInt(const std::string& name, int32_t value) override;
    int32_t getInt(const std::string& name, int32_t defaultValue) override;
    // The batch is the store's: every key open on it writes into the one commit. Closing the key commits
    // the batches it still has open.
    void beginBatch() override;
    bool commitBatch() override;
    bool update(const std::function<void()>& change) override;

    bool isOpen() const { return m_key != nullptr; }

private:
    bool create(const std::shared_ptr<os::RegistryStore>& store, const os::RegistryStore::KeyRef& parent,
        const std::string& path, bool nesting);
    // Logs a commit's error; whether there was none.
    static bool committed(int error);

    std::shared_ptr<os::RegistryStore> m_store;
    os::RegistryStore::KeyRef m_key;
    int32_t m_openBatches = 0;
};

} // namespace engine
