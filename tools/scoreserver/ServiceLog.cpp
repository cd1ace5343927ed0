/*
 * Turns each text into one time-stamped line and sends it to the open file, or to stderr while
 * there is none, with a single write unless a signal interrupts it. line escapes the text before
 * it takes the mutex; the descriptor and the record of failed writes, which one call leaves for
 * the next, are used under it. reopen goes through open, so a rotation swaps the descriptor
 * between two writes, not during one.
 */
#include "ServiceLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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
    // gmtime_r fills the caller's struct; the static one of gmtime would be shared by threads, as
    // line calls this before locking.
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
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ServiceLog::open(const std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (path.empty())
        return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot open the log " + path + ": " + std::strerror(errno);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_path = path;
    return true;
}

void ServiceLog::reopen()
{
    std::string path;
    {
        // The lock ends with this block because open and line take the same mutex, which is not
        // recursive: holding it longer would deadlock.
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
        // Doubling keeps the escapes unambiguous: the four typed characters \x0A become \\x0A,
        // while a real line feed becomes \x0A.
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

// The caller must hold the mutex, since this reads the descriptor and changes the record of failed
// writes.
bool ServiceLog::writeWhole(const std::string& bytes)
{
    const int fd = m_fd >= 0 ? m_fd : STDERR_FILENO;
    const std::string whole = m_cut ? "\n" + bytes : bytes;
    ssize_t n = 0;
    do {
        n = ::write(fd, whole.data(), whole.size());
    } while (n < 0 && errno == EINTR);
    if (n == ssize_t(whole.size())) {
        m_cut = false;
        return true;
    }
    // A short write sets no errno, so a full disk is named as the cause. The rest is not sent
    // again: the line counts as lost.
    m_lostError = n < 0 ? errno : ENOSPC;
    m_cut = m_cut || n > 0;
    ++m_lost;
    return false;
}

void ServiceLog::line(const std::string& text)
{
    const std::string stamp = utcNow() + " ";
    const std::string whole = stamp + printable(text) + "\n";
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lost > 0) {
        const uint64_t lost = m_lost;
        const std::string note = stamp + "could not write " + std::to_string(lost) + " log line" +
                                 (lost == 1 ? "" : "s") + ": " + std::strerror(m_lostError) + "\n";
        if (!writeWhole(note)) {
            // The note was not written either: the line is lost with the others, counted once.
            m_lost = lost + 1;
            return;
        }
        m_lost = 0;
    }
    writeWhole(whole);
}

} // namespace scoreserver
