#include "support/FakeApp.h"

#include <cstdio>

namespace test {

void FakeApp::writeLog(const char* text)
{
    logLines.emplace_back(text);
    if (echoLog)
        std::fputs(text, stderr);
}

std::vector<std::string> FakeApp::takeLog()
{
    std::vector<std::string> lines;
    lines.swap(logLines);
    return lines;
}

bool FakeApp::logContains(const std::string& text) const
{
    for (const std::string& line : logLines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace test
