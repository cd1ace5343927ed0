#pragma once
// The player profiles: a name and a set of named texts each, kept in the registry below "users" (one
// subkey per profile), ordered by name with case ignored, one of them active. Every change of the active
// user is announced on the change signal. One manager serves the whole process.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/io/AttributeSet.h"
#include "engine/platform/RegistryKey.h"

namespace game {

class UserProfile : public virtual engine::Object, public engine::NamedAttributeSet {
public:
    UserProfile() = default;
    explicit UserProfile(const std::string& name) { setName(name); }
};

class UserManager {
public:
    UserManager() = default;
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;
    ~UserManager();

    static UserManager* instance();

    // Opens, creating it when missing, "Software\company\product\users" of the current user and reads
    // every profile in it; whatever was open before is closed and forgotten.
    bool open(const std::string& company, const std::string& product);
    bool close();
    bool isOpen() const { return m_store.get() != nullptr; }

    int32_t getUserCount() const { return static_cast<int32_t>(m_users.size()); }
    UserProfile* getUser(int32_t index) const;
    UserProfile* getActiveUser() const { return getUser(m_activeIndex); }
    int32_t getActiveIndex() const { return m_activeIndex; }
    // Makes the user active and stores its name as "activeUser"; nothing for the active or a missing index.
    void setActiveUser(int32_t index);
    // Stores the active user's name as "activeUser" when another name is stored; no change signal.
    void storeActiveUser();
    // False for an empty name, a name equal to another ignoring case, and a profile the registry refuses
    // (a name that cannot be a key name); the new profile becomes the active user.
    bool addUser(UserProfile* profile);
    bool removeUser(int32_t index);
    // Writes every value of the profile into its subkey in one write of the store.
    bool saveUser(UserProfile* profile);
    // The same, after merge has seen the values the store holds for the profile (another program may have
    // stored them) and brought the profile's values up to date with them, all in one locked
    // read-modify-write of the store, so that no other writer comes between the merge and the write.
    bool saveUser(UserProfile* profile, const std::function<void(const engine::AttributeSet& stored)>& merge);

    engine::Signal<> changeSignal;

private:
    bool loadAll();
    // Where a profile of that name belongs in name order, and whether one of an equal name is there.
    size_t findPlace(const std::string& name, bool& taken) const;

    engine::Ref<engine::RegistryKey> m_store;
    std::vector<engine::Ref<UserProfile>> m_users;
    int32_t m_activeIndex = 0;
};

} // namespace game
