#pragma once
// The crash side of the os layer: handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate
// stack, a terminate hook that notes an uncaught exception before it aborts, and the async-signal-safe
// pieces a crash report is made of (files, the memory map, registers, the call stack, symbols).

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

struct CrashRegister {
    const char* name;
    uint64_t value;
};

struct CrashRegisters {
    static constexpr int kMaxCount = 32;
    CrashRegister values[kMaxCount];
    int count = 0;
    uint64_t value(const char* name) const;
};

struct CrashInfo {
    int signal = 0;
    int signalCode = 0;
    // The address the signal reports (the data address of a memory fault).
    uintptr_t faultAddress = 0;
    uintptr_t programCounter = 0;
    uintptr_t stackPointer = 0;
    uintptr_t framePointer = 0;
    CrashRegisters registers;
    // The uncaught exception that ended in abort, or null.
    const char* note = nullptr;
    int processId = 0;
    int threadId = 0;
    uint64_t time = 0;
};

// Runs inside the signal handler, on whichever thread crashed; it may use only async-signal-safe calls.
using CrashCallback = void (*)(const CrashInfo& info);

void installCrashSignals(CrashCallback callback);
// Puts back the handlers that were installed before.
void removeCrashSignals();
// Whether a handler other than the default action was installed before ours for the signal.
bool hasPreviousCrashHandler(int signal);

// The exception code of the log report for a signal (see CrashHandler for the names).
uint32_t crashExceptionCode(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer);
// The system's description of a signal ("Aborted"); empty when it has none.
const char* signalDescription(int signal);

// A thread's own alternate signal stack, for threads that have none, for the life of the object.
class CrashAltStack {
public:
    CrashAltStack();
    ~CrashAltStack();
    CrashAltStack(const CrashAltStack&) = delete;
    CrashAltStack& operator=(const CrashAltStack&) = delete;

private:
    void* m_stack = nullptr;
};

// Files, written through straight to the disk; a new one is its owner's to read and write whatever the
// umask. -1 when the file cannot be created, or when what the path names is no regular file (a pipe would
// hold the writer forever, a device would swallow the lines).
int createCrashFile(const char* path);
// A log file held for the run, made as above: an old log is replaced, unless another process holds it
// still (a copy of the program that is running), which gives -1 and leaves that log whole.
int createHeldLogFile(const char* path);
bool writeAll(int fd, const void* data, size_t size);
// Writes raw memory of the process (a stack, with whatever lies in it) unchecked by any sanitizer.
bool writeMemory(int fd, uintptr_t address, size_t size);
void closeCrashFile(int fd);
void writeStandardError(const char* text);

// The process's memory map (/proc/self/maps), read into a buffer of its own; cut when it does not fit.
struct MemoryMap {
    const char* text = nullptr;
    size_t size = 0;
};
MemoryMap readMemoryMap();

struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool writable = false;
    // The mapping's position among the mappings of its file, from 1.
    int section = 0;
    // Into the memory map's text; length pathSize.
    const char* path = "";
    size_t pathSize = 0;
};
bool findMapping(const MemoryMap& map, uintptr_t address, Mapping& mapping);

// Program counters of the current call stack, innermost first (backtrace); the count.
int captureCallStack(uintptr_t* programCounters, int maxCount);
// The exported symbol that holds the address: false without one.
bool findSymbol(uintptr_t address, const char*& name, uintptr_t& displacement);
// A word of memory that lies in a writable mapping; false when it does not.
bool readStackWord(const Mapping& stack, uintptr_t address, uintptr_t& value);

// Bounded waits inside a crash.
void sleepMilliseconds(int milliseconds);
// Ends the process if the crash handler is stuck for this long; 0 cancels.
void setCrashAlarm(unsigned seconds);

// Outside a crash: where the crash files go and when the log was made.
std::string programPath();
std::string environmentValue(const char* name);

struct UtcTime {
    int year = 0;
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int weekday = 0; // 0 Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
};
UtcTime utcNow();

} // namespace os
