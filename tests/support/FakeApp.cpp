/*
 * Keeps the log lines under one lock, so threads can write while the test reads.
 */
#include "support/FakeApp.h"

#include <cstdio>

namespace test {

void FakeApp::writeLog(const char* text)
{
    const std::lock_guard<std::mutex> lock(m_logLock);
    logLines.emplace_back(text);
    if (echoLog)
        std::fputs(text, stderr);
}

std::vector<std::string> FakeApp::takeLog()
{
    std::vector<std::string> lines;
    const std::lock_guard<std::mutex> lock(m_logLock);
    // Swapping under the lock empties the log in the same step, so no line is lost or returned
    // twice.
    lines.swap(logLines);
    return lines;
}

bool FakeApp::logContains(const std::string& text) const
{
    const std::lock_guard<std::mutex> lock(m_logLock);
    for (const std::string& line : logLines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace test
