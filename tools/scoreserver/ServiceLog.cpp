#include "ServiceLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace scoreserver {

namespace {

std::string utcNow()
{
    const auto now = std::chrono::system_clock::now();
    const auto whole = std::chrono::floor<std::chrono::seconds>(now);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(whole);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now - whole).count();
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char date[64];
    const size_t length = std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &parts);
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%03dZ", int(millis));
    return std::string(date, length) + fraction;
}

} // namespace

ServiceLog::~ServiceLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool ServiceLog::open(const std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (path.empty())
        return true;
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file) {
        error = "cannot open the log " + path + ": " + std::strerror(errno);
        return false;
    }
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    m_path = path;
    return true;
}

void ServiceLog::reopen()
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_path;
    }
    std::string error;
    if (!path.empty() && !open(path, error))
        line(error);
}

std::string ServiceLog::printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 32 && byte < 127) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(byte));
            out += escaped;
        }
    }
    return out;
}

void ServiceLog::line(const std::string& text)
{
    const std::string whole = utcNow() + " " + printable(text) + "\n";
    std::lock_guard<std::mutex> lock(m_mutex);
    std::FILE* out = m_file ? m_file : stderr;
    std::fwrite(whole.data(), 1, whole.size(), out);
    std::fflush(out);
}

} // namespace scoreserver
