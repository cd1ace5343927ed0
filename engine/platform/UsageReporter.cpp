/*
 * Builds a query address from one event's values and requests it on a new thread. The address is
 * finished on the caller's thread and moved into the job, so the job shares nothing with the
 * reporter but the session pointer.
 */
#include "engine/platform/UsageReporter.h"

#include "engine/core/Ref.h"
#include "engine/platform/HttpQuery.h"
#include "engine/platform/Runnable.h"
#include "engine/platform/Win32Thread.h"
#include "engine/os/CurlTransfer.h"

namespace engine {

namespace {

// One send's request, with the address made before the thread starts.
class UsageReportJob : public Object, public Runnable {
public:
    UsageReportJob(os::HttpSession* session, std::string address) : m_session(session), m_address(std::move(address))
    {
    }

    // The request is sent and the reply's headers awaited; the transfer then closes unread.
    int32_t run() override
    {
        if (m_session) {
            os::CurlTransfer transfer(*m_session, m_address, true);
            transfer.open();
        }
        return 0;
    }

private:
    // Not owned: the session must outlive the job, which may still run when the reporter is gone.
    os::HttpSession* m_session;
    std::string m_address;
};

} // namespace

UsageReporter::UsageReporter(os::HttpSession* session, std::string baseAddress, std::string game)
    : m_session(session), m_baseAddress(std::move(baseAddress)), m_game(std::move(game))
{
}

bool UsageReporter::send(const std::string& mode, int32_t level, int32_t time, const std::string& reason,
                         const std::string& version, int32_t appDataInt, const std::string& appDataString)
{
    m_mode = mode;
    m_level = level;
    m_time = time;
    m_reason = reason;
    m_version = version;
    m_appDataInt = appDataInt;
    m_appDataString = appDataString;
    // The address is built before the thread exists, since the next send overwrites the fields it
    // comes from.
    Ref<Thread> thread = new Win32Thread(new UsageReportJob(m_session, reportAddress()));
    return thread->start();
}

std::string UsageReporter::reportAddress() const
{
    // Mode "end", level 3 and time 40 begin the query as "?mode=end&level=3&time=40". Encoding
    // keeps an ampersand inside a text from starting another parameter.
    return m_baseAddress + "?mode=" + percentEncode(m_mode) + "&level=" + std::to_string(m_level) +
           "&time=" + std::to_string(m_time) + "&reason=" + percentEncode(m_reason) +
           "&appDataInt=" + std::to_string(m_appDataInt) + "&appDataString=" + percentEncode(m_appDataString) +
           "&game=" + percentEncode(m_game) + "&version=" + percentEncode(m_version);
}

} // namespace engine
