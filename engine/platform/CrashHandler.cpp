/*
 * Keeps the program's log file and, when a fatal signal arrives, writes a binary dump, a text
 * report and a message for the user. One handler object is built before main; it installs the
 * signal hook and names its files, but the log is opened only by startLog or setProgramPath. In a
 * crash, crashFilter leads to handleException, which captures the call stack and memory map into
 * globals that the dump and report writers then read. Report text is gathered in one shared line
 * buffer and sent out by emitLine.
 */
#include "engine/platform/CrashHandler.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/App.h"
#include "engine/core/ResourceStrings.h"
#include "engine/core/LogText.h"
#include "engine/platform/CrashDumpFormat.h"
#include "engine/core/CrashText.h"
#include "engine/os/CrashSignals.h"
#include "engine/os/UserFolders.h"

namespace engine {

namespace {

// Used for either outcome when no template was set; it names no inserts, so it fits both insert
// lists.
constexpr const char* kBuiltInMessage =
    "We're sorry.  An unexpected internal error has forced the game to exit.%nThere may be a newer version of "
    "the game which fixes the problem.%n%nPlease contact the vendor you purchased the game from to download%nthe "
    "most recent version.";

// A crash that is still writing after this long is stuck (a lock held by the crashed code); the alarm ends it.
constexpr unsigned kCrashAlarmSeconds = 20;
constexpr int kMaxCallStack = 128;
constexpr int kMaxFrames = 256;
// Upper limit for the piece of stack copied into the dump.
constexpr uintptr_t kStackWindowBytes = 16 * 1024;

struct ExceptionNameEntry {
    uint32_t code;
    const char* name;
};

// Searched from the front by exceptionName, so the order of the rows has no effect on the result.
constexpr ExceptionNameEntry kExceptionNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

// Indexed by weekday with Sunday as 0.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Everything a crash writes is built in these, never on the heap nor in the shared text buffer.
char g_lineBuffer[4096];
// Shared by all the report writers: each adds its pieces and calls emitLine before the next block,
// which keeps a block within the 4096 bytes.
CrashText g_line(g_lineBuffer, sizeof g_lineBuffer);
char g_messageBuffer[4096];
uintptr_t g_callStack[kMaxCallStack];
int g_callStackSize = 0;
// Filled once per crash by handleException, before anything that looks up an address: the dump,
// writeLocation and the frame walk all read this copy.
os::MemoryMap g_memoryMap;
CrashDumpRegister g_dumpRegisters[os::CrashRegisters::kMaxCount];

// A plain pointer is null before any constructor runs, so another file's static initialiser may
// call instance first.
CrashHandler* g_instance = nullptr;

// Constructs the handler while the program's static objects are made, before main.
[[maybe_unused]] const bool g_constructed = (CrashHandler::instance(), true);

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A note means an uncaught exception ended the program, so its own code replaces the one derived
// from the signal.
uint32_t exceptionCodeOf(const os::CrashInfo& info)
{
    if (info.note)
        return CrashHandler::kUncaughtExceptionCode;
    return os::crashExceptionCode(info.signal, info.signalCode, info.faultAddress, info.stackPointer);
}

// Writes the 16-byte head and then the data, the layout parseCrashDump steps through.
void writeRecord(int fd, CrashDumpRecordType type, const void* data, uint64_t size)
{
    const CrashDumpRecordHead head = {uint32_t(type), 0, size};
    os::writeAll(fd, &head, sizeof head);
    if (size > 0)
        os::writeAll(fd, data, size_t(size));
}

} // namespace

CrashHandler& CrashHandler::instance()
{
    if (!g_instance)
        g_instance = new CrashHandler;
    return *g_instance;
}

CrashHandler::CrashHandler()
{
    installSignalHandlers();
    // The object itself is never deleted, so its log is closed by this exit function instead of a
    // destructor.
    std::atexit(&CrashHandler::crashCleanup);
    // Only named here: a program that answers --version and ends must leave the last run's log alone.
    choosePaths(os::programPath(), false);
}

const char* CrashHandler::exceptionName(uint32_t code)
{
    for (const ExceptionNameEntry& entry : kExceptionNames) {
        if (entry.code == code)
            return entry.name;
    }
    return nullptr;
}

// Replaces an extension of three or more characters and otherwise appends. With "log",
// "/opt/Game.x86" becomes "/opt/Game.log", while "/opt/game.so" becomes "/opt/game.so.log".
std::string CrashHandler::crashFilePath(const std::string& programPath, const char* extension)
{
    const size_t slash = programPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // This dot may belong to a folder, as in "/opt/v1.2/game"; it then lies before nameStart and
    // the test below rejects it.
    const size_t dot = programPath.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string::npos && dot > nameStart && programPath.size() - dot - 1 >= 3)
        return programPath.substr(0, dot + 1) + extension;
    return programPath + "." + extension;
}

void CrashHandler::installSignalHandlers()
{
    os::installCrashSignals(&CrashHandler::crashFilter);
}

void CrashHandler::removeSignalHandlers()
{
    os::removeCrashSignals();
}

void CrashHandler::setVersionText(const std::string& text)
{
    m_versionText = text;
}

// The template is only stored here and filled in by showMessage. Its inserts are, in order, the
// dump path, the log path and the version.
void CrashHandler::setDumpMessage(const std::string& templateText)
{
    m_dumpMessage = templateText;
}

// The inserts here are the log path and the version; there is no dump path, so the positions
// differ from those of the other template.
void CrashHandler::setNoDumpMessage(const std::string& templateText)
{
    m_noDumpMessage = templateText;
}

void CrashHandler::setMessageBoxHook(MessageBoxHook hook)
{
    m_messageBoxHook = hook;
}

void CrashHandler::write(const char* text)
{
    // Text is dropped while no log is open, so callers need not check first.
    if (m_logFile >= 0 && text)
        os::writeAll(m_logFile, text, std::strlen(text));
}

// Formats into the shared text buffer and so overwrites what was there. The crash writers use
// g_line instead and must not call this.
void CrashHandler::printf(const char* format, ...)
{
    char* buffer = getTextBuffer();
    va_list args;
    va_start(args, format);
    formatLogMessage(buffer, size_t(getTextBufferSize()), format, args);
    va_end(args);
    write(buffer);
}

void CrashHandler::setProgramPath(const std::string& programPath)
{
    // openLog does nothing while a log is open, so without closing first the lines would keep
    // going to the old path.
    closeLog();
    choosePaths(programPath, true);
    openLog();
}

void CrashHandler::startLog()
{
    if (m_logFile >= 0)
        return;
    // The constructor only named the paths; this second pass makes the folder and settles whether
    // the files go there or beside the program.
    choosePaths(m_programPath, true);
    openLog();
}

void CrashHandler::choosePaths(const std::string& programPath, bool makeFolder)
{
    // startLog passes this very member, so the assignment may be to itself, which leaves the
    // string unchanged.
    m_programPath = programPath;
    const std::string path = programPath.empty() ? std::string("OttumDash") : programPath;
    m_logPath = crashFilePath(path, "log");
    m_dumpPath = crashFilePath(path, "dmp");
    // What a program writes about its runs belongs in the user's state folder; beside the program only when
    // that folder cannot be made.
    const std::string folder = os::userFolder(os::UserFolderKind::State, resourceString(kCompanyNameString),
        resourceString(kProgramNameString));
    // Without makeFolder the paths are composed and the disk is left alone. With it, a failure
    // keeps the paths beside the program that were set above.
    if (!makeFolder || os::makeFolders(folder) == 0) {
        m_logPath = folder + "/" + fileNameOf(m_logPath);
        m_dumpPath = folder + "/" + fileNameOf(m_dumpPath);
    }
}

void CrashHandler::openLog()
{
    if (m_logFile >= 0)
        return;
    m_logFile = os::createHeldLogFile(m_logPath.c_str());
    // The handler carries on without a log: m_logFile stays negative, and the next startLog tries
    // again.
    if (m_logFile < 0)
        return;
    const os::UtcTime now = os::utcNow();
    char stamp[128];
    // Months count from 1, so January gives (1 + 11) % 12 = 0 and December gives 11; the
    // remainders also keep odd values inside the tables.
    std::snprintf(stamp, sizeof stamp, "Log file created at\n%s, %s %d, %d\n%02d:%02d:%02d\n\n",
                  kDayNames[now.weekday % 7], kMonthNames[(now.month + 11) % 12], now.day, now.year, now.hour,
                  now.minute, now.second);
    write(stamp);
    // A writer installed before the log could be opened (a test's, when another process held the log) keeps
    // the lines.
    if (!logFileWriter())
        setLogFileWriter(&CrashHandler::writeToLog);
}

void CrashHandler::closeLog()
{
    if (m_logFile < 0)
        return;
    // Only the handler's own writer is taken out, and before the file is closed, so that no log
    // line is sent to a closed descriptor; a writer installed by others stays.
    if (logFileWriter() == &CrashHandler::writeToLog)
        setLogFileWriter(nullptr);
    os::closeCrashFile(m_logFile);
    m_logFile = -1;
}

// The log writer is a plain function pointer, so this static function finds the object for it.
void CrashHandler::writeToLog(const char* text)
{
    instance().write(text);
}

void CrashHandler::crashCleanup()
{
    instance().closeLog();
    os::removeCrashSignals();
}

void CrashHandler::crashFilter(const os::CrashInfo& info)
{
    instance().handleException(info);
}

// Written to the log when it is open, and to standard error.
void CrashHandler::emitLine()
{
    // The log gets the line first and standard error second; the buffer is then emptied for the
    // next one.
    if (m_logFile >= 0)
        os::writeAll(m_logFile, g_line.c_str(), g_line.size());
    os::writeAll(2, g_line.c_str(), g_line.size());
    g_line.clear();
}

// Runs the steps in order of need: alarm, call stack and memory map, dump, report, and the message
// last. The dump does not depend on the log, but the report is written only when a log is open.
void CrashHandler::handleException(const os::CrashInfo& info)
{
    os::setCrashAlarm(kCrashAlarmSeconds);
    // A size of 0 makes writeReport follow the frame pointers instead.
    g_callStackSize = m_symbolicWalk ? os::captureCallStack(g_callStack, kMaxCallStack) : 0;
    g_memoryMap = os::readMemoryMap();
    const bool dumpWritten = writeMiniDump(info);
    if (m_logFile >= 0)
        writeReport(info);
    // Only the log text is chosen here; what happens after this function returns is not decided by
    // it.
    g_line.add(os::hasPreviousCrashHandler(info.signal) ? "calling previous filter\n"
                                                         : "returning EXCEPTION_EXECUTE_HANDLER\n");
    emitLine();
    // Everything is written; a message box that never returns loses nothing.
    os::setCrashAlarm(0);
    showMessage(dumpWritten);
}

// Writes the header, then one record after another, and closes with End. The result covers the
// creation of the file and the writes of the header and the End record.
bool CrashHandler::writeMiniDump(const os::CrashInfo& info)
{
    const int fd = os::createCrashFile(m_dumpPath.c_str());
    if (fd < 0) {
        g_line.add("Could not create file for mini-dump ").add(m_dumpPath.c_str()).add(".\n");
        emitLine();
        return false;
    }
    CrashDumpHeader header = {};
    std::memcpy(header.magic, kCrashDumpMagic, sizeof header.magic);
    header.version = kCrashDumpVersion;
    header.headerSize = sizeof header;
    header.signal = info.signal;
    header.signalCode = info.signalCode;
    header.exceptionCode = exceptionCodeOf(info);
    header.processId = uint32_t(info.processId);
    header.threadId = uint32_t(info.threadId);
    header.faultAddress = info.faultAddress;
    header.programCounter = info.programCounter;
    header.time = info.time;
    bool written = os::writeAll(fd, &header, sizeof header);

    for (int i = 0; i < info.registers.count; ++i) {
        // The static table has kMaxCount entries, so the register count must not exceed that.
        CrashDumpRegister& entry = g_dumpRegisters[i];
        std::memset(entry.name, 0, sizeof entry.name);
        // At most 7 characters are copied into the cleared 8-byte field, so the name stays
        // zero-terminated.
        std::strncpy(entry.name, info.registers.values[i].name, sizeof entry.name - 1);
        entry.value = info.registers.values[i].value;
    }
    writeRecord(fd, CrashDumpRecordType::Registers, g_dumpRegisters,
                uint64_t(info.registers.count) * sizeof(CrashDumpRegister));
    writeRecord(fd, CrashDumpRecordType::CallStack, g_callStack, uint64_t(g_callStackSize) * sizeof(uintptr_t));
    writeRecord(fd, CrashDumpRecordType::MemoryMap, g_memoryMap.text, g_memoryMap.size);

    os::Mapping stack;
    uint64_t windowStart = info.stackPointer;
    uint64_t windowSize = 0;
    // The window runs from the stack pointer up to the end of its mapping. With 24576 bytes above
    // it the size is cut to 16384; when the pointer lies in no writable mapping it is 0.
    if (os::findMapping(g_memoryMap, info.stackPointer, stack) && stack.writable) {
        windowSize = stack.end - info.stackPointer;
        if (windowSize > kStackWindowBytes)
            windowSize = kStackWindowBytes;
    }
    // The 8 counts the start address, which is written even for an empty window. A reader steps
    // over the record by this size, so a full window is announced as 8 + 16384 = 16392.
    const CrashDumpRecordHead windowHead = {uint32_t(CrashDumpRecordType::StackWindow), 0, 8 + windowSize};
    os::writeAll(fd, &windowHead, sizeof windowHead);
    os::writeAll(fd, &windowStart, sizeof windowStart);
    if (windowSize > 0)
        os::writeMemory(fd, info.stackPointer, size_t(windowSize));

    if (info.note)
        writeRecord(fd, CrashDumpRecordType::Note, info.note, std::strlen(info.note));
    const CrashDumpRecordHead end = {uint32_t(CrashDumpRecordType::End), 0, 0};
    // The write stands before the && so that the End record is attempted even when the header
    // failed.
    written = os::writeAll(fd, &end, sizeof end) && written;
    os::closeCrashFile(fd);
    if (!written) {
        g_line.add("Could not create file for mini-dump ").add(m_dumpPath.c_str()).add(".\n");
        emitLine();
        return false;
    }
    g_line.add("Mini-dump written to ").add(m_dumpPath.c_str()).add("\n");
    emitLine();
    return true;
}

// Adds the address as section, offset and file: 0x401234 in a mapping that starts at 0x400000 has
// offset 0x1234. An address in no mapping gets zeros in the same columns and no path.
void CrashHandler::writeLocation(uintptr_t address)
{
    os::Mapping mapping;
    if (os::findMapping(g_memoryMap, address, mapping))
        g_line.addHex(uint64_t(mapping.section), 2).addChar(':').addHex(address - mapping.start, 16).addChar(' ').add(
            mapping.path, mapping.pathSize);
    else
        g_line.addHex(0, 2).addChar(':').addHex(0, 16).addChar(' ');
}

void CrashHandler::writeReport(const os::CrashInfo& info)
{
    const uint32_t code = exceptionCodeOf(info);
    // The exception's own text comes first, then the table's name for the code, and last the
    // description of the signal.
    const char* name = info.note ? info.note : exceptionName(code);
    g_line.add("//=====================================================\n");
    g_line.add("Exception code: ").addHex(code, 8).addChar(' ').add(name ? name : os::signalDescription(info.signal));
    g_line.add("\n");
    g_line.add("Fault address:  ").addHex(info.programCounter, 16).addChar(' ');
    writeLocation(info.programCounter);
    g_line.add("\n");
    emitLine();

    const os::CrashRegisters& r = info.registers;
    g_line.add("\nRegisters:\n");
    // The name of the first register tells whether this is the x86-64 set, which gets a fixed
    // layout; any other set is listed in the order it was captured.
    if (r.count > 0 && std::strcmp(r.values[0].name, "RAX") == 0) {
        for (const char* reg : {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "R8", "R9", "R10", "R11", "R12", "R13",
                                "R14", "R15"})
            g_line.add(reg).addChar(':').addHex(r.value(reg), 16).addChar('\n');
        g_line.add("CS:RIP:").addHex(r.value("CS"), 4).addChar(':').addHex(r.value("RIP"), 16).addChar('\n');
        g_line.add("SS:RSP:").addHex(r.value("SS"), 4).addChar(':').addHex(r.value("RSP"), 16);
        g_line.add("  RBP:").addHex(r.value("RBP"), 16).addChar('\n');
        g_line.add("DS:").addHex(r.value("DS"), 4).add("  ES:").addHex(r.value("ES"), 4);
        g_line.add("  FS:").addHex(r.value("FS"), 4).add("  GS:").addHex(r.value("GS"), 4).addChar('\n');
        g_line.add("Flags:").addHex(r.value("EFL"), 8).addChar('\n');
    } else {
        for (int i = 0; i < r.count; ++i)
            g_line.add(r.values[i].name).addChar(':').addHex(r.values[i].value, 16).addChar('\n');
    }
    emitLine();

    // The stack is empty when symbolic walking is off or the capture found nothing.
    if (g_callStackSize > 0) {
        writeStackWalk(info);
    } else {
        g_line.add("Symbolic call stack not available.\n");
        emitLine();
        writeFrameChain(info);
    }
    g_line.add("\n");
    emitLine();
}

void CrashHandler::writeStackWalk(const os::CrashInfo& info)
{
    g_line.add("\nCall stack:\nAddress           Function\n");
    emitLine();
    // The first entries are this handler's own frames; the walk starts at the faulting instruction.
    int first = 0;
    // For a capture of two handler frames, the fault and its caller, this gives first = 2. If no
    // entry equals the program counter, first stays 0 and the whole capture is printed.
    for (int i = 0; i < g_callStackSize; ++i) {
        if (g_callStack[i] == info.programCounter) {
            first = i;
            break;
        }
    }
    for (int i = first; i < g_callStackSize; ++i) {
        const uintptr_t address = g_callStack[i];
        g_line.addHex(address, 16).add("  ");
        const char* symbol = nullptr;
        uintptr_t displacement = 0;
        // An address without a symbol is still reported, by its module and offset.
        if (os::findSymbol(address, symbol, displacement)) {
            g_line.add(symbol).addChar('+').addHex(displacement, 1).addChar('\n');
        } else {
            writeLocation(address);
            g_line.addChar('\n');
        }
        emitLine();
    }
}

// Follows saved frame pointers: the word at frame is the caller's frame and the word above it the
// return address. The faulting location is printed before anything is read, so at least one line
// appears.
void CrashHandler::writeFrameChain(const os::CrashInfo& info)
{
    g_line.add("\nCall stack:\nAddress           Frame             Logical addr        Module\n");
    emitLine();
    os::Mapping stack;
    const bool haveStack = os::findMapping(g_memoryMap, info.stackPointer, stack);
    uintptr_t pc = info.programCounter;
    uintptr_t frame = info.framePointer;
    for (int i = 0; i < kMaxFrames; ++i) {
        g_line.addHex(pc, 16).add("  ").addHex(frame, 16).add("  ");
        writeLocation(pc);
        g_line.addChar('\n');
        emitLine();
        uintptr_t nextFrame = 0;
        uintptr_t nextPc = 0;
        uintptr_t probe = 0;
        // Both words are read through the stack's mapping, so a damaged frame pointer ends the
        // walk instead of causing another fault.
        if (!haveStack || !os::readStackWord(stack, frame, nextFrame) ||
            !os::readStackWord(stack, frame + sizeof(uintptr_t), nextPc))
            break;
        // The stack grows downwards, so a caller's frame must lie higher. From 0x7000 a next frame
        // of 0x7000 or 0x6FF0 ends the walk, which rules out loops; the probes check that both
        // words of the next frame can be read before it is printed.
        if (nextFrame % sizeof(uintptr_t) != 0 || nextFrame <= frame || !os::readStackWord(stack, nextFrame, probe) ||
            !os::readStackWord(stack, nextFrame + sizeof(uintptr_t), probe))
            break;
        frame = nextFrame;
        pc = nextPc;
    }
}

// Fills the template that fits the outcome and shows it through the hook if one is set, otherwise
// on standard error.
void CrashHandler::showMessage(bool dumpWritten)
{
    // An unset version becomes empty text, so the insert is a valid string either way.
    const char* version = m_versionText ? m_versionText->c_str() : "";
    CrashText message(g_messageBuffer, sizeof g_messageBuffer);
    bool formatted;
    if (dumpWritten) {
        const char* inserts[] = {m_dumpPath.c_str(), m_logPath.c_str(), version};
        formatted = formatCrashTemplate(m_dumpMessage ? m_dumpMessage->c_str() : kBuiltInMessage, inserts, 3, message);
    } else {
        const char* inserts[] = {m_logPath.c_str(), version};
        formatted =
            formatCrashTemplate(m_noDumpMessage ? m_noDumpMessage->c_str() : kBuiltInMessage, inserts, 2, message);
    }
    // A template that could not be filled shows nothing; the dump and report are already written
    // by then.
    if (!formatted)
        return;
    if (m_messageBoxHook) {
        m_messageBoxHook("Exception", message.c_str());
    } else {
        os::writeStandardError(message.c_str());
        os::writeStandardError("\n");
    }
}

} // namespace engine
