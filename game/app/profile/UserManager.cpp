/*
 * Keeps the profiles in a sorted vector that mirrors the registry subkeys, with an index marking
 * the active one. open fills the vector, and adding, removing or saving a user needs the store it
 * opened. Changes reach the registry before they are final in memory: a profile that cannot be
 * saved is taken out again, and one whose subkey cannot be deleted stays. Since the index is a
 * position, adding and removing users must also adjust it.
 */
#include "game/app/profile/UserManager.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"

namespace game {

namespace {

constexpr const char* kActiveUserValue = "activeUser";

} // namespace

UserManager::~UserManager()
{
    close();
}

UserManager* UserManager::instance()
{
    static UserManager manager;
    return &manager;
}

bool UserManager::open(const std::string& company, const std::string& product)
{
    // The old state is dropped before anything can fail, so a failed open leaves no users of the
    // previous store behind.
    close();
    m_users.clear();
    m_activeIndex = 0;
    engine::App* app = engine::getApp();
    if (!app)
        return false;
    m_store = app->openRegistryKey(engine::RegistryRoot::CurrentUser, company + "\\" + product + "\\users");
    if (!m_store) {
        app->log("UserManager::open: unable to open the users key\n");
        return false;
    }
    return loadAll();
}

bool UserManager::close()
{
    if (!m_store)
        return false;
    const bool closed = m_store->close();
    // The reference is dropped even when closing fails, so isOpen is false afterwards. The
    // profiles stay in memory until the next open.
    m_store.reset();
    return closed;
}

UserProfile* UserManager::getUser(int32_t index) const
{
    // This check also makes getActiveUser return null for an empty manager, where the active index
    // is still 0.
    if (index < 0 || index >= getUserCount())
        return nullptr;
    return m_users[static_cast<size_t>(index)].get();
}

// A binary search that relies on m_users being sorted by the same case-blind comparison. With
// "Anna" and "Mike" present, "bob" gives place 1 and is not taken, while "MIKE" gives place 1 and
// is taken.
size_t UserManager::findPlace(const std::string& name, bool& taken) const
{
    auto at = std::lower_bound(m_users.begin(), m_users.end(), name,
        [](const engine::Ref<UserProfile>& user, const std::string& key) {
            return engine::compareNoCase(user->getName(), key) < 0;
        });
    taken = at != m_users.end() && engine::compareNoCase((*at)->getName(), name) == 0;
    return static_cast<size_t>(at - m_users.begin());
}

bool UserManager::loadAll()
{
    std::vector<std::string> names;
    if (!m_store->listSubkeys(names))
        return false;
    engine::App* app = engine::getApp();
    for (const std::string& name : names) {
        engine::Ref<engine::RegistryKey> key = app->openRegistrySubkey(m_store.get(), name);
        if (!key)
            continue;
        engine::Ref<UserProfile> profile = new UserProfile(name);
        std::vector<std::string> values;
        key->listValues(values);
        for (const std::string& value : values)
            profile->attributes().setString(value, key->getString(value, ""));
        key->close();
        bool taken = false;
        const size_t place = findPlace(name, taken);
        // Of two names that differ only in case, the one read first is kept.
        if (taken)
            continue;
        m_users.insert(m_users.begin() + static_cast<std::ptrdiff_t>(place), profile);
        // The fallback when no stored name matches below: the profile inserted last is active. Its
        // place stays right because no insertion follows it.
        m_activeIndex = static_cast<int32_t>(place);
    }
    const std::string active = m_store->getString(kActiveUserValue, "");
    for (size_t i = 0; i < m_users.size(); ++i)
        if (m_users[i]->getName() == active)
            m_activeIndex = static_cast<int32_t>(i);
    return true;
}

void UserManager::setActiveUser(int32_t index)
{
    // Leaving early for the current index keeps listeners from being told of a change that did not
    // happen.
    if (index == m_activeIndex || index < 0 || index >= getUserCount())
        return;
    m_activeIndex = index;
    if (m_store)
        m_store->setString(kActiveUserValue, m_users[static_cast<size_t>(index)]->getName());
    changeSignal.fire();
}

void UserManager::storeActiveUser()
{
    UserProfile* active = getActiveUser();
    if (m_store && active && m_store->getString(kActiveUserValue, "") != active->getName())
        m_store->setString(kActiveUserValue, active->getName());
}

bool UserManager::addUser(UserProfile* profile)
{
    // An empty key name would be the users key itself.
    if (!profile || profile->getName().empty())
        return false;
    bool taken = false;
    const size_t place = findPlace(profile->getName(), taken);
    if (taken)
        return false;
    // Holds a reference until the method returns, so that erasing the vector's own one after a
    // failed save does not destroy the profile in between.
    engine::Ref<UserProfile> held = profile;
    m_users.insert(m_users.begin() + static_cast<std::ptrdiff_t>(place), held);
    // Fails without an open store too, so no user is added then.
    if (!saveUser(profile)) {
        m_users.erase(m_users.begin() + static_cast<std::ptrdiff_t>(place));
        return false;
    }
    m_activeIndex = static_cast<int32_t>(place);
    // Fired once both the list and the index are set, so listeners find the new user active.
    changeSignal.fire();
    return true;
}

bool UserManager::removeUser(int32_t index)
{
    if (index < 0 || index >= getUserCount() || !m_store)
        return false;
    // The subkey goes first: if the registry refuses, the list still matches it.
    if (!m_store->deleteSubkey(m_users[static_cast<size_t>(index)]->getName()))
        return false;
    m_users.erase(m_users.begin() + index);
    const int32_t count = getUserCount();
    // Users behind the removed one move up by one. With three users and index 2 active, removing
    // index 0 makes 1 the active index, which is the same user.
    if (m_activeIndex > index)
        setActiveUser(m_activeIndex - 1);
    else if (m_activeIndex == count)
        setActiveUser(std::max(count - 1, 0));
    changeSignal.fire();
    return true;
}

bool UserManager::saveUser(UserProfile* profile)
{
    return saveUser(profile, nullptr);
}

bool UserManager::saveUser(
    UserProfile* profile, const std::function<void(const engine::AttributeSet& stored)>& merge)
{
    if (!profile || !m_store)
        return false;
    engine::Ref<engine::RegistryKey> key = engine::getApp()->openRegistrySubkey(m_store.get(), profile->getName());
    if (!key)
        return false;
    bool written = true;
    // Reading, merging and writing all happen inside this one update, and the attributes are
    // walked after the merge so that its changes are written. Values that only the store holds are
    // not deleted.
    const bool committed = key->update([&] {
        if (merge) {
            engine::AttributeSet stored;
            std::vector<std::string> names;
            key->listValues(names);
            for (const std::string& name : names)
                stored.setString(name, key->getString(name, ""));
            merge(stored);
        }
        for (const auto& [name, text] : profile->attributes()) {
            if (!key->setString(name, text)) {
                written = false;
                break;
            }
        }
    });
    key->close();
    // A refused value stops the loop without ending the update itself, so both results have to be
    // good.
    return written && committed;
}

} // namespace game
