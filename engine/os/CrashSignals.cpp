/*
 * Catches fatal signals and std::terminate, and supplies the calls a crash report needs.
 * installCrashSignals puts onCrashSignal on each signal in kSignals; the first thread to crash
 * claims g_owner, fills g_info, runs the callback, chains to the earlier handler and then ends the
 * process by the signal's default action. onTerminate only prepares a note and ends in an abort,
 * which arrives as SIGABRT. Handler data and the large buffers are static, so they need neither
 * heap nor room on the alternate stack, but the functions that use them are not reentrant.
 */
#include "engine/os/CrashSignals.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "engine/os/RegularFile.h"

namespace os {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kMainAltStackSize = 256 * 1024;
constexpr size_t kThreadAltStackSize = 128 * 1024;
// How long a second crashing thread waits for the first one to end the process.
constexpr int kOtherThreadWaitSteps = 100;
// 100 steps of 100 ms make about ten seconds.
constexpr int kOtherThreadWaitMilliseconds = 100;
// Faults this close below or just above the stack pointer are taken for a stack overflow.
constexpr uintptr_t kStackOverflowBelow = 64 * 1024;
constexpr uintptr_t kStackOverflowAbove = 4096;

std::atomic<CrashCallback> g_callback{nullptr};
std::atomic<bool> g_installed{false};
// What was installed before, in the order of kSignals, for chaining and for removal. Zeroed
// entries read as SIG_DFL, so there is nothing to chain to before an install.
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
// Thread id of the first crashing thread, or 0. It is never reset, so one process makes at most
// one report.
std::atomic<int> g_owner{0};
std::atomic<bool> g_hasNote{false};
// Written by onTerminate and read by the handler only once g_hasNote is set.
char g_note[1024];
alignas(16) char g_mainAltStack[kMainAltStackSize];
CrashInfo g_info;
char g_memoryMap[1 << 20];
void* g_callStack[256];

int signalIndex(int signal)
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal)
            return i;
    }
    return -1;
}

// Ends the process with the signal itself, so that its parent sees the real cause of death. The
// signal is blocked while its handler runs, and raise would merely leave it pending; it is
// therefore unblocked first. The _exit is reached only if the signal did not kill, and gives 134
// for signal 6.
[[noreturn]] void takeDefaultAction(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void addRegister(CrashRegisters& registers, const char* name, uint64_t value)
{
    if (registers.count < CrashRegisters::kMaxCount)
        registers.values[registers.count++] = {name, value};
}

// Copies the interrupted thread's registers out of the signal context. On processors other than
// the two handled here the register list stays empty and the three pointers are not set.
void readContext(const void* context, CrashInfo& info)
{
    info.registers.count = 0;
    if (!context)
        return;
    const auto* ucontext = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    const greg_t* g = ucontext->uc_mcontext.gregs;
    CrashRegisters& r = info.registers;
    addRegister(r, "RAX", uint64_t(g[REG_RAX]));
    addRegister(r, "RBX", uint64_t(g[REG_RBX]));
    addRegister(r, "RCX", uint64_t(g[REG_RCX]));
    addRegister(r, "RDX", uint64_t(g[REG_RDX]));
    addRegister(r, "RSI", uint64_t(g[REG_RSI]));
    addRegister(r, "RDI", uint64_t(g[REG_RDI]));
    addRegister(r, "R8", uint64_t(g[REG_R8]));
    addRegister(r, "R9", uint64_t(g[REG_R9]));
    addRegister(r, "R10", uint64_t(g[REG_R10]));
    addRegister(r, "R11", uint64_t(g[REG_R11]));
    addRegister(r, "R12", uint64_t(g[REG_R12]));
    addRegister(r, "R13", uint64_t(g[REG_R13]));
    addRegister(r, "R14", uint64_t(g[REG_R14]));
    addRegister(r, "R15", uint64_t(g[REG_R15]));
    addRegister(r, "RIP", uint64_t(g[REG_RIP]));
    addRegister(r, "RSP", uint64_t(g[REG_RSP]));
    addRegister(r, "RBP", uint64_t(g[REG_RBP]));
    addRegister(r, "EFL", uint64_t(g[REG_EFL]));
    // Four 16-bit selectors share this one 64-bit slot, with CS in the lowest bits.
    const uint64_t segments = uint64_t(g[REG_CSGSFS]);
    addRegister(r, "CS", segments & 0xFFFF);
    addRegister(r, "GS", (segments >> 16) & 0xFFFF);
    addRegister(r, "FS", (segments >> 32) & 0xFFFF);
    addRegister(r, "SS", (segments >> 48) & 0xFFFF);
    info.programCounter = uintptr_t(g[REG_RIP]);
    info.stackPointer = uintptr_t(g[REG_RSP]);
    info.framePointer = uintptr_t(g[REG_RBP]);
#elif defined(__aarch64__)
    const auto& m = ucontext->uc_mcontext;
    // Stops two entries short of the limit, so that PC and SP still fit after the general
    // registers.
    for (int i = 0; i < 31 && info.registers.count < CrashRegisters::kMaxCount - 2; ++i) {
        static const char* const names[31] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",
                                              "X8",  "X9",  "X10", "X11", "X12", "X13", "X14", "X15",
                                              "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23",
                                              "X24", "X25", "X26", "X27", "X28", "FP",  "LR"};
        addRegister(info.registers, names[i], m.regs[i]);
    }
    addRegister(info.registers, "PC", m.pc);
    addRegister(info.registers, "SP", m.sp);
    info.programCounter = uintptr_t(m.pc);
    info.stackPointer = uintptr_t(m.sp);
    info.framePointer = uintptr_t(m.regs[29]);
#else
    (void)ucontext;
#endif
}

// Calls the handler that was there before, in the form its flags ask for: sa_sigaction and
// sa_handler share storage, so SA_SIGINFO must be tested before either is read. Default and ignore
// are not functions and are skipped. The earlier handler may return; the caller then ends the
// process.
void chainToPrevious(int signal, siginfo_t* signalInfo, void* context)
{
    const int index = signalIndex(signal);
    if (index < 0)
        return;
    const struct sigaction& previous = g_previous[index];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, signalInfo, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
}

void onCrashSignal(int signal, siginfo_t* signalInfo, void* context)
{
    const int self = int(gettid());
    int owner = 0;
    // The exchange lets exactly one thread through. On failure it loads the present owner into
    // owner, which tells a nested crash on the same thread from a crash on another one.
    if (!g_owner.compare_exchange_strong(owner, self)) {
        // A fault inside the handler itself; any other thread waits for the first report to end the process.
        if (owner == self)
            takeDefaultAction(signal);
        for (int i = 0; i < kOtherThreadWaitSteps; ++i)
            sleepMilliseconds(kOtherThreadWaitMilliseconds);
        takeDefaultAction(signal);
    }
    CrashInfo& info = g_info;
    info.signal = signal;
    info.signalCode = signalInfo ? signalInfo->si_code : 0;
    info.faultAddress = signalInfo ? uintptr_t(signalInfo->si_addr) : 0;
    readContext(context, info);
    info.note = g_hasNote.load() ? g_note : nullptr;
    info.processId = int(getpid());
    info.threadId = self;
    info.time = uint64_t(time(nullptr));
    // The callback runs inside the signal handler, on whatever state the crash left, so it should
    // keep to async-signal-safe work.
    if (CrashCallback callback = g_callback.load())
        callback(info);
    chainToPrevious(signal, signalInfo, context);
    takeDefaultAction(signal);
}

// Appends as much of the text as fits and keeps the note terminated. The length never passes 1023,
// so the final zero stays inside the buffer.
void appendNote(size_t& length, const char* text)
{
    while (*text && length + 1 < sizeof g_note)
        g_note[length++] = *text++;
    g_note[length] = '\0';
}

// Describes the active exception while it can still be examined, then goes on to the earlier
// terminate handler or to abort. A std::runtime_error with the text "disk full" gives "uncaught
// exception std::runtime_error: disk full".
void onTerminate()
{
    size_t length = 0;
    g_note[0] = '\0';
    std::exception_ptr current = std::current_exception();
    if (!current) {
        appendNote(length, "terminate called without an active exception");
    } else {
        appendNote(length, "uncaught exception");
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            int status = 0;
            char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            appendNote(length, " ");
            appendNote(length, status == 0 && demangled ? demangled : type->name());
            std::free(demangled);
        }
        // Rethrowing is the way to reach what() from an exception_ptr. Types not derived from
        // std::exception end in the empty catch, and the note keeps just their type name.
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            appendNote(length, ": ");
            appendNote(length, exception.what());
        } catch (...) {
        }
    }
    // Set after the text is complete, because the SIGABRT handler tests this flag before it uses
    // the note.
    g_hasNote.store(true);
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

// Reads hex digits up to the first other character and leaves the cursor there; false when there
// was no digit. "7f10-" gives 0x7f10 with the cursor on the dash.
bool parseHex(const char*& cursor, const char* end, uintptr_t& value)
{
    value = 0;
    const char* start = cursor;
    while (cursor < end) {
        const char c = *cursor;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + uintptr_t(digit);
        ++cursor;
    }
    return cursor > start;
}

// One line of /proc/self/maps: "start-end perms offset dev inode path".
bool parseMapping(const char* line, const char* end, Mapping& mapping)
{
    const char* cursor = line;
    if (!parseHex(cursor, end, mapping.start) || cursor >= end || *cursor != '-')
        return false;
    ++cursor;
    if (!parseHex(cursor, end, mapping.end) || cursor + 3 >= end)
        return false;
    ++cursor;
    // The cursor stands on the permissions, such as "rw-p", so the second character tells whether
    // the mapping can be written.
    mapping.writable = cursor[1] == 'w';
    // Skips permissions, offset, device and inode with the blanks after them, which leaves the
    // cursor on the path. An anonymous mapping has no path, so its size is 0. The path points into
    // the line and is not terminated.
    for (int field = 0; field < 4 && cursor < end; ++field) {
        while (cursor < end && *cursor != ' ')
            ++cursor;
        while (cursor < end && *cursor == ' ')
            ++cursor;
    }
    mapping.path = cursor;
    mapping.pathSize = size_t(end - cursor);
    return true;
}

// A new file is its owner's to read and write whatever the umask, so that the next run can replace it; one
// that exists keeps its mode. Made inside the signal handler too, so only async-signal-safe calls.
int createOwnersFile(const char* path, int flags)
{
    int error = 0;
    // O_EXCL tells a new file from an existing one, so that the mode is changed only on a file
    // made by this call.
    int fd = openRegular(path, flags | O_CREAT | O_EXCL, 0644, error);
    if (fd < 0 && error == EEXIST)
        return openRegular(path, flags | O_CREAT, 0644, error);
    struct stat info {};
    if (fd >= 0 && fstat(fd, &info) == 0)
        fchmod(fd, (info.st_mode & 0777) | S_IRUSR | S_IWUSR);
    return fd;
}

} // namespace

// An unknown name also gives 0, which cannot be told from a register that holds 0.
uint64_t CrashRegisters::value(const char* name) const
{
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(values[i].name, name) == 0)
            return values[i].value;
    }
    return 0;
}

void installCrashSignals(CrashCallback callback)
{
    // Stored before the installed check, so a second call only swaps the callback. It does not
    // save this module's own handler as the previous one, which would make chaining call itself.
    g_callback.store(callback);
    if (g_installed.exchange(true))
        return;
    // The first backtrace loads the unwinder, which must not happen inside a crash.
    void* warmUp[4];
    backtrace(warmUp, 4);

    stack_t current = {};
    // An overflowed stack has no room for a handler, so the handler needs a stack of its own. One
    // that the thread already has is kept. This covers the calling thread only; others use
    // CrashAltStack.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack = {};
        stack.ss_sp = g_mainAltStack;
        stack.ss_size = sizeof g_mainAltStack;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction action = {};
    action.sa_sigaction = &onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocks the whole set while the handler runs, so another of these signals sent to the thread
    // does not interrupt the report.
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(&onTerminate);
}

void removeCrashSignals()
{
    if (!g_installed.exchange(false))
        return;
    // The handlers go back before the callback is cleared, so a crash on another thread midway
    // still finds its callback. The main alternate stack stays in place.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_callback.store(nullptr);
}

bool hasPreviousCrashHandler(int signal)
{
    const int index = signalIndex(signal);
    if (index < 0)
        return false;
    const struct sigaction& previous = g_previous[index];
    if (previous.sa_flags & SA_SIGINFO)
        return previous.sa_sigaction != nullptr;
    return previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
}

// Maps a signal to a numeric code. Only a positive signalCode counts as a fault raised by the
// kernel; anything else takes the default branch, which puts the signal number in the low byte:
// SIGABRT, number 6, from abort gives 0xE0000006.
uint32_t crashExceptionCode(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackPointer)
{
    // A signal sent by a process or by raise() is no fault: it keeps a code of its own below.
    const bool fault = signalCode > 0;
    switch (fault ? signal : 0) {
    case SIGSEGV:
        if (signalCode == SEGV_BNDERR)
            return 0xC000008C;
        // With the stack pointer at 0x70000000, addresses from 0x6FFF0000 to 0x70001000 count as
        // an overflow, both ends included.
        if (faultAddress + kStackOverflowBelow >= stackPointer && faultAddress <= stackPointer + kStackOverflowAbove)
            return 0xC00000FD;
        return 0xC0000005;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0xC0000090;
        }
    default:
        return 0xE0000000u | uint32_t(signal & 0xFF);
    }
}

const char* signalDescription(int signal)
{
    const char* text = sigdescr_np(signal);
    return text ? text : "";
}

// Gives the calling thread an alternate signal stack for the object's lifetime. It must be created
// and destroyed on the same thread, because sigaltstack acts on the caller alone, and after
// installCrashSignals, since before that it does nothing. m_stack stays null unless the stack was
// really registered.
CrashAltStack::CrashAltStack()
{
    if (!g_installed.load())
        return;
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    m_stack = std::malloc(kThreadAltStackSize);
    if (!m_stack)
        return;
    stack_t stack = {};
    stack.ss_sp = m_stack;
    stack.ss_size = kThreadAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(m_stack);
        m_stack = nullptr;
    }
}

CrashAltStack::~CrashAltStack()
{
    if (!m_stack)
        return;
    // Unregisters the memory before it is freed; otherwise a later signal would run on released
    // memory.
    stack_t stack = {};
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
    std::free(m_stack);
}

int createCrashFile(const char* path)
{
    // O_SYNC makes each write reach the disk before it returns, so what was written survives if
    // the report breaks off.
    return createOwnersFile(path, O_WRONLY | O_TRUNC | O_SYNC);
}

int createHeldLogFile(const char* path)
{
    const int fd = createOwnersFile(path, O_WRONLY | O_SYNC);
    if (fd < 0)
        return -1;
    // Truncates only once the lock is held, so a log still held by another process keeps its text.
    // The lock does not wait, and it lasts as long as the returned descriptor stays open.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // Bounded: every round writes something or ends the loop.
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// Takes a bare address, which may be unmapped: the kernel then reports an error instead of raising
// a fault here, and the result is false. Bytes before the unreadable part may already have been
// written.
bool writeMemory(int fd, uintptr_t address, size_t size)
{
    // Bounded as above.
    while (size > 0) {
        const long written = syscall(SYS_write, fd, address, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        address += uintptr_t(written);
        size -= size_t(written);
    }
    return true;
}

void closeCrashFile(int fd)
{
    if (fd >= 0)
        close(fd);
}

void writeStandardError(const char* text)
{
    writeAll(STDERR_FILENO, text, std::strlen(text));
}

// The result points into g_memoryMap, so the next call overwrites it. Reading takes several
// rounds, as the kernel hands the map out in pieces; text past 1 MiB is cut off. If the file
// cannot be opened, the map is returned as constructed.
MemoryMap readMemoryMap()
{
    MemoryMap map;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return map;
    size_t size = 0;
    while (size < sizeof g_memoryMap) {
        const ssize_t n = read(fd, g_memoryMap + size, sizeof g_memoryMap - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += size_t(n);
    }
    close(fd);
    map.text = g_memoryMap;
    map.size = size;
    return map;
}

// Finds the mapping that holds the address; the end is exclusive. The section counts neighbouring
// lines with the same path from 1, so an address in the second of three lines for one library
// gives section 2. The path found stays valid only as long as the map's text.
bool findMapping(const MemoryMap& map, uintptr_t address, Mapping& mapping)
{
    const char* cursor = map.text;
    const char* end = map.text + map.size;
    const char* lastPath = nullptr;
    size_t lastPathSize = 0;
    int section = 0;
    while (cursor && cursor < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(cursor, '\n', size_t(end - cursor)));
        if (!lineEnd)
            lineEnd = end;
        Mapping line;
        if (parseMapping(cursor, lineEnd, line)) {
            const bool samePath = lastPath && line.pathSize == lastPathSize &&
                                  std::memcmp(line.path, lastPath, lastPathSize) == 0;
            section = samePath ? section + 1 : 1;
            lastPath = line.path;
            lastPathSize = line.pathSize;
            if (address >= line.start && address < line.end) {
                mapping = line;
                mapping.section = section;
                return true;
            }
        }
        cursor = lineEnd + 1;
    }
    return false;
}

int captureCallStack(uintptr_t* programCounters, int maxCount)
{
    const int capacity = int(sizeof g_callStack / sizeof g_callStack[0]);
    // Capped by both the caller's array and the static buffer of 256 entries.
    const int count = backtrace(g_callStack, maxCount < capacity ? maxCount : capacity);
    for (int i = 0; i < count; ++i)
        programCounters[i] = uintptr_t(g_callStack[i]);
    return count < 0 ? 0 : count;
}

// Names the nearest symbol the dynamic linker knows at or below the address; a function absent
// from the dynamic symbol table may not be found. A symbol at 0x1000 and the address 0x1024 give a
// displacement of 0x24.
bool findSymbol(uintptr_t address, const char*& name, uintptr_t& displacement)
{
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_sname || !info.dli_saddr)
        return false;
    name = info.dli_sname;
    displacement = address - uintptr_t(info.dli_saddr);
    return true;
}

// The stack holds the sanitizer's red zones, which are ours to read here.
__attribute__((no_sanitize("address"))) bool readStackWord(const Mapping& stack, uintptr_t address, uintptr_t& value)
{
    // The word must be aligned and lie wholly inside the mapping: with 8-byte words and an end of
    // 0x8000 the last one read is at 0x7FF8.
    if (!stack.writable || address % sizeof(uintptr_t) != 0 || address < stack.start ||
        address + sizeof(uintptr_t) > stack.end)
        return false;
    value = *reinterpret_cast<const uintptr_t*>(address);
    return true;
}

void sleepMilliseconds(int milliseconds)
{
    // 1500 ms become 1 s and 500000000 ns, as tv_nsec must stay below one second.
    timespec delay = {milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    nanosleep(&delay, nullptr);
}

// Ends the process by SIGALRM if the time runs out, which bounds a report that hangs. The default
// action is restored and the signal unblocked first, since a handler or mask set elsewhere would
// defeat it. Zero cancels a pending alarm.
void setCrashAlarm(unsigned seconds)
{
    if (seconds > 0) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
    alarm(seconds);
}

std::string programPath()
{
    char path[4096];
    // readlink adds no terminator, so the string is built from the returned size.
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return "";
    return std::string(path, size_t(size));
}

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

UtcTime utcNow()
{
    const time_t now = time(nullptr);
    tm parts = {};
    gmtime_r(&now, &parts);
    UtcTime result;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. The weekday stays
    // as it is, with Sunday as 0.
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.weekday = parts.tm_wday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    return result;
}

} // namespace os
