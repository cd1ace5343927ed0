#pragma once
// A debugging aid for leaked allocations: code names the allocation site before it allocates, and the one
// process-wide tracker counts what is outstanding at exit. Nothing enters allocations into its table, so
// its report counts 0 and goes to the engine's debug trace, which discards it.

#include <array>
#include <cstdint>
#include <string>

namespace engine {

class MemoryTracker {
public:
    struct Record {
        const void* address = nullptr;
        const char* file = nullptr;
        int32_t line = -1;
    };

    static constexpr int32_t kTableSize = 4192;

    MemoryTracker();
    ~MemoryTracker();
    MemoryTracker(const MemoryTracker&) = delete;
    MemoryTracker& operator=(const MemoryTracker&) = delete;

    // Stores the site of the next allocation; returns the file.
    static const char* setAllocationSite(const char* file, int32_t line);
    static const char* pendingFile();
    static int32_t pendingLine();
    // True while the process-wide tracker exists.
    static bool isAlive();

    int32_t outstanding() const { return m_outstanding; }
    // "%d memory allocations outstanding.\n", then one line per recorded allocation.
    std::string report() const;

private:
    const char* m_defaultFile = "unknown file";
    int32_t m_defaultLine = -1;
    std::array<Record, kTableSize> m_records {};
    int32_t m_outstanding = 0;
};

} // namespace engine
