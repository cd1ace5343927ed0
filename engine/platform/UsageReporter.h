#pragma once
// Sends one game event (the end of a run, for example) to a web address as an HTTP GET on a thread of its
// own, without waiting for or reading the reply. The game holds an optional reporter and never creates one.

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace os {
class HttpSession;
}

namespace engine {

class UsageReporter : public Object {
public:
    // The session is the application's (see httpSession()); the base address has no query.
    UsageReporter(os::HttpSession* session, std::string baseAddress, std::string game);

    // Returns at once; the request goes out on its own thread with its own copy of the values, so sends may
    // overlap. False when no thread could be started.
    bool send(const std::string& mode, int32_t level, int32_t time, const std::string& reason,
              const std::string& version, int32_t appDataInt, const std::string& appDataString);

    // The address a send requests; every value is percent-encoded.
    std::string reportAddress() const;

private:
    os::HttpSession* m_session;
    std::string m_baseAddress;
    std::string m_mode;
    int32_t m_level = 0;
    int32_t m_time = 0;
    std::string m_reason;
    int32_t m_appDataInt = 0;
    std::string m_appDataString;
    std::string m_game;
    std::string m_version;
};

} // namespace engine
