#pragma once
// The crash dump file, our own binary format. All numbers are little-endian.
//
// Header, 64 bytes:
//    0  char[8]  magic "OTTUMDMP"
//    8  uint32   format version, 1
//   12  uint32   header size, 64
//   16  int32    signal number
//   20  int32    signal code (si_code)
//   24  uint32   exception code, as in the log report
//   28  uint32   process id
//   32  uint32   thread id of the crashing thread
//   36  uint32   reserved, 0
//   40  uint64   fault address the signal reports (the data address of a memory fault)
//   48  uint64   program counter at the fault
//   56  uint64   time of the crash, seconds since 1970-01-01 UTC
//
// Then records, each a 16-byte head (uint32 type, uint32 reserved 0, uint64 data size) and its data, ending
// with a record of type End and size 0:
//   Registers   entries of 16 bytes: char[8] name (zero-padded), uint64 value
//   CallStack   uint64 program counters, innermost first
//   MemoryMap   the text of /proc/self/maps at the crash
//   StackWindow uint64 start address, then the bytes of the crashing thread's stack from there upwards
//   Note        text: the uncaught exception that ended the program

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct CrashDumpHeader {
    char magic[8];
    uint32_t version;
    uint32_t headerSize;
    int32_t signal;
    int32_t signalCode;
    uint32_t exceptionCode;
    uint32_t processId;
    uint32_t threadId;
    uint32_t reserved;
    uint64_t faultAddress;
    uint64_t programCounter;
    uint64_t time;
};
static_assert(sizeof(CrashDumpHeader) == 64);

enum class CrashDumpRecordType : uint32_t { End = 0, Registers = 1, CallStack = 2, MemoryMap = 3, StackWindow = 4, Note = 5 };

struct CrashDumpRecordHead {
    uint32_t type;
    uint32_t reserved;
    uint64_t size;
};
static_assert(sizeof(CrashDumpRecordHead) == 16);

struct CrashDumpRegister {
    char name[8];
    uint64_t value;
};
static_assert(sizeof(CrashDumpRegister) == 16);

constexpr char kCrashDumpMagic[8] = {'O', 'T', 'T', 'U', 'M', 'D', 'M', 'P'};
constexpr uint32_t kCrashDumpVersion = 1;

struct CrashDumpRecord {
    CrashDumpRecordType type;
    std::string data;
};

// Reads a whole dump; false when it is not one of ours or is cut short.
bool parseCrashDump(const std::string& bytes, CrashDumpHeader& header, std::vector<CrashDumpRecord>& records);

} // namespace engine
