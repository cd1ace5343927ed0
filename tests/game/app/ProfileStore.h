#pragma once
// A registry store of its own for each test, in a fresh temporary folder, and helpers that read and write
// the users key the way the game lays it out.

#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/RegistryKey.h"
#include "engine/platform/TempFolder.h"
#include "game/app/profile/UserManager.h"
#include "support/FakeApp.h"

namespace test {

inline constexpr const char* kCompany = "Vantaro";
inline constexpr const char* kProduct = "OttumDash!";

class ProfileStore {
public:
    const std::string& folder() const { return m_folder.path(); }

    // The users key, or a user's subkey, opened directly.
    engine::Ref<engine::RegistryKey> usersKey(engine::App& app) const
    {
        return engine::Ref<engine::RegistryKey>(app.openRegistryKey(
            engine::RegistryRoot::CurrentUser, std::string(kCompany) + "\\" + kProduct + "\\users"));
    }
    engine::Ref<engine::RegistryKey> userKey(engine::App& app, const std::string& name) const
    {
        engine::Ref<engine::RegistryKey> users = usersKey(app);
        return engine::Ref<engine::RegistryKey>(users ? app.openRegistrySubkey(users.get(), name) : nullptr);
    }

private:
    TempFolder m_folder;
};

// Counts the change signals of a user manager.
class ChangeCounter : public engine::SignalReceiver {
public:
    explicit ChangeCounter(game::UserManager& users) { users.changeSignal.connect(this, &ChangeCounter::onChange); }
    void onChange() { ++count; }
    int count = 0;
};

} // namespace test
