#pragma once
// The score service's log: one line per request and per failure, each starting with the UTC time, written
// to stderr or appended to a file that can be reopened after it was rotated. Bytes that are not printable
// ASCII are written as \xNN, so no value a client sends can forge a line. Lines that cannot be written (a
// full disk) are counted, and the count is written once writing works again.

#include <cstdint>
#include <mutex>
#include <string>

namespace scoreserver {

class ServiceLog {
public:
    ServiceLog() = default;
    ~ServiceLog();
    ServiceLog(const ServiceLog&) = delete;
    ServiceLog& operator=(const ServiceLog&) = delete;

    // Appends to the file from now on, or writes to stderr when path is empty; false with the reason in error.
    bool open(const std::string& path, std::string& error);
    // Opens the file again under its name (after a rotation); the old one is kept on failure.
    void reopen();

    // Writes the text, made printable, after the time.
    void line(const std::string& text);

    // The text as it goes into a line: printable ASCII as it is, a backslash doubled, other bytes \xNN.
    static std::string printable(const std::string& text);

private:
    // Each line goes in one write, so that lines of several threads or a cut line never mix.
    bool writeWhole(const std::string& bytes);

    std::mutex m_mutex;
    std::string m_path;
    int m_fd = -1;
    uint64_t m_lost = 0;
    int m_lostError = 0;
    // A line was written in part: the next one starts on a line of its own.
    bool m_cut = false;
};

} // namespace scoreserver
