/*
 * Keeps the pending allocation site and a process-wide tracker that can list its records as text.
 * The site and the alive flag live outside the tracker object, so the static functions need no
 * instance.
 */
#include "engine/io/MemoryTracker.h"

#include <atomic>
#include <cstdio>

namespace engine {

namespace {

std::atomic<const char*> g_pendingFile { "unknown file" };
std::atomic<int32_t> g_pendingLine { -1 };
std::atomic<bool> g_alive { false };

// The engine's debug trace: kept for a debugger, written nowhere.
void debugTrace(const std::string&)
{
}

MemoryTracker g_tracker;

} // namespace

MemoryTracker::MemoryTracker()
{
    g_alive = true;
}

MemoryTracker::~MemoryTracker()
{
    g_alive = false;
    debugTrace(report());
}

const char* MemoryTracker::setAllocationSite(const char* file, int32_t line)
{
    // Only the pointer is stored, so the text must outlive its use, as a string literal does.
    g_pendingFile = file;
    g_pendingLine = line;
    return file;
}

const char* MemoryTracker::pendingFile()
{
    return g_pendingFile;
}

int32_t MemoryTracker::pendingLine()
{
    return g_pendingLine;
}

bool MemoryTracker::isAlive()
{
    return g_alive;
}

std::string MemoryTracker::report() const
{
    std::string text = std::to_string(m_outstanding) + " memory allocations outstanding.\n";
    for (const Record& record : m_records) {
        // A null address marks an unused slot.
        if (!record.address)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "%p ", record.address);
        // A record without a file takes the default line as well, giving "unknown file(-1)".
        text += line + std::string(record.file ? record.file : m_defaultFile) + "("
            + std::to_string(record.file ? record.line : m_defaultLine) + ")\n";
    }
    return text;
}

} // namespace engine
