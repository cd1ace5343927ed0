/*
 * Reads and writes named texts and 32-bit numbers under one key of a registry store. Both open and
 * openSubkey end in create, which sets m_store and m_key together, and close clears them together.
 * A subkey shares its parent's store, so batches begun through either act on the same store, while
 * m_openBatches counts only those begun through this object. On a closed key the reads give their
 * default and the writes report false, but commitBatch reports true.
 */
#include "engine/platform/Win32RegistryKey.h"

#include "engine/core/ResourceStrings.h"

namespace engine {

Win32RegistryKey::~Win32RegistryKey()
{
    close();
}

bool Win32RegistryKey::create(const std::shared_ptr<os::RegistryStore>& store,
    const os::RegistryStore::KeyRef& parent, const std::string& path, bool nesting)
{
    os::RegistryStore::KeyRef key;
    const int error = store->createKey(parent, path, nesting, key);
    // A zero error without a key counts as failure too. The members are set only after this test,
    // so a failed object stays closed and can be opened again.
    if (error != 0 || !key) {
        getApp()->logEngine("Failed to open registry key %s.  %s\n", path.c_str(),
            getApp()->getSystemErrorText(error).c_str());
        return false;
    }
    m_store = store;
    m_key = key;
    return true;
}

bool Win32RegistryKey::open(RegistryRoot root, const std::string& path)
{
    // An open key must be closed first; otherwise its batch count would be carried over to a
    // different store.
    if (m_key)
        return false;
    const auto rootNumber = static_cast<int32_t>(root);
    if (rootNumber != 0 && rootNumber != 1)
        return false;
    App* app = getApp();
    const std::string folder =
        os::registryFolder(app->loadString(kCompanyNameString), app->loadString(kProgramNameString));
    std::shared_ptr<os::RegistryStore> store = os::openRegistryStore(folder, rootNumber);
    // With nesting allowed the path may span levels: "A\B" becomes "Software\A\B". openSubkey
    // passes false and so takes a single level.
    return create(store, store->root(), "Software\\" + path, true);
}

bool Win32RegistryKey::openSubkey(RegistryKey* parent, const std::string& name)
{
    if (m_key)
        return false;
    // The cast yields null for a null parent and for another kind of key, neither of which has a
    // store to share.
    auto* key = dynamic_cast<Win32RegistryKey*>(parent);
    if (!key || !key->m_key)
        return false;
    return create(key->m_store, key->m_key, name, false);
}

bool Win32RegistryKey::close()
{
    if (!m_key)
        return false;
    // Batches are committed while m_store is still set. With the store already reset, commitBatch
    // would return without lowering the count and this loop would not end.
    while (m_openBatches > 0)
        commitBatch();
    m_key.reset();
    m_store.reset();
    return true;
}

bool Win32RegistryKey::listSubkeys(std::vector<std::string>& names)
{
    return m_key && m_store->listSubkeys(m_key, names) == 0;
}

bool Win32RegistryKey::deleteSubkey(const std::string& name)
{
    return m_key && m_store->deleteKey(m_key, name) == 0;
}

bool Win32RegistryKey::listValues(std::vector<std::string>& names)
{
    return m_key && m_store->listValues(m_key, names) == 0;
}

bool Win32RegistryKey::setString(const std::string& name, const std::string& text)
{
    if (!m_key)
        return false;
    const int error = m_store->setText(m_key, name, text);
    if (error != 0) {
        getApp()->logEngine("Failed to set registry value %s.  %s\n", name.c_str(),
            getApp()->getSystemErrorText(error).c_str());
        return false;
    }
    return true;
}

std::string Win32RegistryKey::getString(const std::string& name, const std::string& defaultText)
{
    if (!m_key)
        return defaultText;
    uint32_t number = 0;
    std::string text;
    // A value stored as a number is not converted; it gives the default text, just as a missing
    // one does.
    return m_store->getValue(m_key, name, number, text) == os::RegistryStore::ValueType::Text ? text
                                                                                              : defaultText;
}

bool Win32RegistryKey::setInt(const std::string& name, int32_t value)
{
    // Negative values travel as their unsigned bit pattern: -1 is stored as 4294967295 and getInt
    // casts it back to -1.
    return m_key && m_store->setNumber(m_key, name, static_cast<uint32_t>(value)) == 0;
}

int32_t Win32RegistryKey::getInt(const std::string& name, int32_t defaultValue)
{
    if (!m_key)
        return defaultValue;
    uint32_t number = 0;
    std::string text;
    if (m_store->getValue(m_key, name, number, text) != os::RegistryStore::ValueType::Number)
        return defaultValue;
    return static_cast<int32_t>(number);
}

void Win32RegistryKey::beginBatch()
{
    if (!m_store)
        return;
    m_store->beginBatch();
    ++m_openBatches;
}

bool Win32RegistryKey::commitBatch()
{
    // Having no batch of its own counts as success, and stopping here keeps this key from ending a
    // batch that another key began on the shared store.
    if (!m_store || m_openBatches == 0)
        return true;
    // The count drops before the outcome is known, so a failing commit is not repeated and the
    // loop in close still finishes.
    --m_openBatches;
    return committed(m_store->commitBatch());
}

bool Win32RegistryKey::update(const std::function<void()>& change)
{
    if (!m_store)
        return false;
    return committed(m_store->update(change));
}

bool Win32RegistryKey::committed(int error)
{
    if (error != 0) {
        // A key closed at shut-down may commit after the application has gone.
        if (App* app = getApp())
            app->logEngine("Failed to store registry values.  %s\n", app->getSystemErrorText(error).c_str());
        return false;
    }
    return true;
}

} // namespace engine
